#pragma once

// Where installed content lives on the keyboard's expansion drive, and where it comes from in
// the content folder tree the UI app prepares. Shared by the install pipeline and the keyboard
// simulator.

#include <array>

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
struct ContentFolder {
    const char* localFolder;
    const char* keyboardFolder;
    const char* installNowFolder;
};

inline constexpr ContentFolder kStyle{"UVF-Style", "/STYLE", "STYLE_INSTALL_NOW"};
inline constexpr ContentFolder kMultiPad{"MultiPad", "/MULTI PAD", "MULTI PAD_INSTALL_NOW"};
inline constexpr ContentFolder kSong{"Song", "/SONG", "SONG_INSTALL_NOW"};
inline constexpr std::array kContentFolders{kStyle, kMultiPad, kSong};

// The UVF files of a carried voice lie in "<installed data path>/<voice id>/UVF-Voice".
inline constexpr char kCarriedVoiceFolder[] = "UVF-Voice";
// The wave files of every voice of an install lie in this subfolder of the contents root (of the
// defragmentation root for a rebuild); UVF files name them relative to it.
inline constexpr char kWaveFolder[] = "UVF-Waves";
inline constexpr char kUvfExtension[] = ".uvf";

}  // namespace Application::KeyboardLayout
