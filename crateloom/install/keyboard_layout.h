#pragma once

// Where installed content lives on the keyboard's expansion drive, and where it comes from in
// the content folder tree the UI app prepares. Shared by the install pipeline and the keyboard
// simulator.

#include <array>
#include <span>
#include <string_view>

#include "crateloom/instrument/model_spec.h"

namespace Application::KeyboardLayout {

// The pack install file and its side files are sent here, below the drive.
inline constexpr char kSystemFolder[] = "/SYSTEM";
// The keyboard's voice information: the wave cache, the side files and the ROM images.
inline constexpr char kVoiceInfoFolder[] = "/SYSTEM/DO_NOT_DELETE";
inline constexpr char kWaveRomCacheFileName[] = "WaveRomCache.xml";
inline constexpr char kVoiceRomFileName[] = "VoiceROM.bin";
inline constexpr char kWaveRomFileName[] = "WaveROM.bin";

// Made after an install (the voice one after a defragmentation too) so the keyboard takes the new
// content in at once; listed as packs, they tell the UI app that it filled the expansion memory.
inline constexpr char kVoiceInstallNowFolder[] = "VOICE_INSTALL_NOW";

// A kind of content that is installed as plain files: from the local subfolder into
// "<keyboard folder>/<install folder name>" on the drive.
// Its files are listed by name without one of `extensions` (lower case, no dot): the name the
// content bears in the catalogue, which the UI app matches installed items by.
struct ContentFolder {
    const char* localFolder;
    const char* keyboardFolder;
    const char* installNowFolder;
    std::span<const std::string_view> extensions;
};

namespace Ext = Instrument::ModelSpec::Ext;
inline constexpr std::string_view kStyleExtensions[] = {
    Ext::Style::STY, Ext::Style::ST2, Ext::Style::SST, Ext::Style::PCS, Ext::Style::PST, Ext::Style::PRS,
    Ext::Style::BCS, Ext::Style::FPS, Ext::Style::SCP, Ext::AudioStyle::AUS, Ext::AudioStyle::SAS};
inline constexpr std::string_view kMultiPadExtensions[] = {Ext::MultiPad::PAD, Ext::MultiPad::PD2};
inline constexpr std::string_view kSongExtensions[] = {Ext::Song::MID, Ext::AudioSong::WAV, Ext::AudioSong::MP3};

inline constexpr ContentFolder kStyle{"UVF-Style", "/STYLE", "STYLE_INSTALL_NOW", kStyleExtensions};
inline constexpr ContentFolder kMultiPad{"MultiPad", "/MULTI PAD", "MULTI PAD_INSTALL_NOW", kMultiPadExtensions};
inline constexpr ContentFolder kSong{"Song", "/SONG", "SONG_INSTALL_NOW", kSongExtensions};
inline constexpr std::array kContentFolders{kStyle, kMultiPad, kSong};

// The UVF files of a carried voice lie in "<installed data path>/<voice id>/UVF-Voice".
inline constexpr char kCarriedVoiceFolder[] = "UVF-Voice";
// The wave files of every voice of an install lie in this subfolder of the contents root (of the
// defragmentation root for a rebuild); UVF files name them relative to it.
inline constexpr char kWaveFolder[] = "UVF-Waves";
inline constexpr char kUvfExtension[] = ".uvf";

}  // namespace Application::KeyboardLayout
