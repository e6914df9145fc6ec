#pragma once
// The voice image of an expansion install. Layout (numbers in the setting's byte order):
//
//   0    32  text header "ZOD VPRM yy mm dd hh mm A|O    v p "
//   32    4  waveform area offset        36  4  bank table offset H (48, or 64 from 1.0.0)
//   40    4  program table offset P      44  4  voice area offset V
//   48   16  zeros (binary version 1.0.0 or later)
//   H        bank table: [MSB][LSB] -> line, one byte (<= 255 lines) or two bytes each
//   P        program lines: 128 x u16 voice numbers per line
//   V        one u32 offset per voice with a common, then the voice records back to back
//   then     the waveform area (offset table and waveform records)

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "crateloom/rom/wave_rom_cache.h"
#include "crateloom/rom/waverom.h"
#include "crateloom/vsf/voice/voice_data.h"
#include "crateloom/vsf/waveform/waveform_set.h"

namespace VSF {

// Waveform numbers that the voice image accepts, in every step of a build.
inline constexpr int MAX_WAVEFORM_NUMBER = 32767;

// What the ROM build needs of particular voice types beyond the voice base classes: the drum
// kit's wave-cycle maxima, and the oscillators that live in element banks. This base knows no
// drum kit and no bank oscillator; ROM_VOICE_TYPE_SUPPORT (voice_type_support.h) knows the
// library's voice types and is what a build uses unless it is given another.
class VOICE_TYPE_SUPPORT {
public:
    struct BANK_OSCILLATOR {
        int element;
        int bank;
        int waveform; // the user waveform it plays
    };

    virtual ~VOICE_TYPE_SUPPORT() = default;
    // The voice is one of the editable classes (or the plain drum kit); the base knows the
    // universal and drum kit types by their type number only.
    virtual bool IsEditable(const VSF_VOICE& voice) const
    {
        return voice.VoiceType() == VOICE_TYPE_UNIVERSAL || voice.VoiceType() == VOICE_TYPE_DRUM_KIT;
    }
    // The voice is exactly the plain (not editable) drum kit class.
    virtual bool IsDrumKit(const VSF_VOICE&) const { return false; }
    // Largest wave-cycle count of the element (its own trigger block, or its banks' when the
    // trigger bank is enabled), 0 without one.
    virtual int WaveCycleCount(const VSF_VOICE&, int /*element*/) const { return 0; }
    virtual void SetWaveCycleMaxNumber(VSF_VOICE&, int /*element*/, int /*count*/) const {}
    // Bank oscillators that play a user waveform of the voice, and the setter for them.
    virtual std::vector<BANK_OSCILLATOR> BankOscillators(const VSF_VOICE&) const { return {}; }
    virtual void SetBankWaveformNumber(VSF_VOICE&, int /*element*/, int /*bank*/, int /*waveform*/) const {}
};

class ITNLBNK_TABLE {
public:
    virtual ~ITNLBNK_TABLE() = default;
    std::array<std::uint16_t, 128 * 128> lines;
    ITNLBNK_TABLE() { lines.fill(0xFFFF); }
    std::uint32_t MakeBinFor1Bank1Byte(std::ostream& stream, const UVF_BINARY_SETTING& setting) const;
    std::uint32_t MakeBinFor1Bank2Byte(std::ostream& stream, const UVF_BINARY_SETTING& setting) const;
};

class PCNUM_TABLE_LINE {
public:
    virtual ~PCNUM_TABLE_LINE() = default;
    std::array<std::uint16_t, 128> voices;
    PCNUM_TABLE_LINE() { voices.fill(0xFFFF); }
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) const;
};

class PCNUM_TABLE {
public:
    static constexpr std::size_t MAX_LINES = 16384;
    virtual ~PCNUM_TABLE() = default;
    PCNUM_TABLE() : lines(MAX_LINES) {}
    std::uint16_t AddLine();
    // Lines 0, 1, ... up to the first unused number.
    std::uint32_t LeadingLines() const;
    std::vector<std::unique_ptr<PCNUM_TABLE_LINE>> lines;
    std::uint16_t count = 0;
};

class VOICE_POINTING_TABLE {
public:
    bool AddVoiceNumber(int msb, int lsb, int program, std::uint16_t voice, const UVF_BINARY_SETTING& setting);
    std::uint16_t GetAddableNumberInBank(int msb, int lsb, const UVF_BINARY_SETTING& setting);
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) const;
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting) const;
    char GetAsciiCharacterCodeOfHeader(const UVF_BINARY_SETTING& setting) const;
    std::uint32_t MakeBinOfOffsetAddress(std::ostream& stream, const UVF_BINARY_SETTING& setting) const;
    // Clears every program entry that names `voice`.
    void RemoveVoiceNumber(std::uint16_t voice);

    static std::uint32_t AddressOfInternalBankTableArea(const UVF_BINARY_SETTING& setting);
    static std::uint32_t AddressOfInternalBankTableAreaFor1Bank1Byte(const UVF_BINARY_SETTING& setting);
    static std::uint32_t AddressOfInternalBankTableAreaFor1Bank2Byte(const UVF_BINARY_SETTING& setting);
    std::uint32_t ProgramTableAddress(const UVF_BINARY_SETTING& setting) const;
    bool TwoByteBanks() const { return pcnum.LeadingLines() > 255; }

    ITNLBNK_TABLE banks;
    PCNUM_TABLE pcnum;
};

class VOICEROM {
public:
    VOICEROM(const UVF_BINARY_SETTING& setting, IOSTREAM_FACTORY& factory);
    virtual ~VOICEROM() = default;

    // The image refers to the voices and waveform sets and writes into them while it
    // synchronises (wave addresses) and writes (drum-kit wave-cycle maxima).
    bool AddVoice(VSF_VOICE* voice);
    bool AddVoice(VSF_VOICE* voice, int msb, int lsb, int program);
    // Takes a voice out again, with its program entries and the waveform sets listed.
    void RemoveVoice(const VSF_VOICE* voice, const std::vector<int>& waveforms);
    bool AddWaveform(VSF_WAVEFORM* waveform, int number);
    std::uint16_t GetEmptyNumberInVoiceArea() const;
    const VSF_VOICE* Voice(int msb, int lsb, int program) const;
    const VSF_WAVEFORM* Waveform(std::uint16_t number) const { return waveforms_[number]; }

    // Carries the wave addresses into the registered samples; throws a MESSAGE_ERROR that
    // lists every sample whose wave was found neither in the cache nor in the wave image.
    void Sync(const WAVEROM& waveRom, WAVEFORM_SYNC_MAP& map, std::uint8_t chipNumber,
              const WAVEROM_OFFSET_SET* wordOffsets, const WaveRomCache* cache, bool deleteMissingWaveforms);
    // Writes the image from position 0 of `stream`; true, or throws a MESSAGE_ERROR.
    bool MakeROM(std::ostream& stream, const WAVEFORM_SYNC_MAP* map);
    std::uint32_t GetROMByteSize() const;
    bool IsBinaryTypeCrossfadeSupport() const;

    void SetClock(HEADER_CLOCK clock) { clock_ = std::move(clock); }
    // Null restores the default support; the support must outlive the image.
    void SetVoiceTypeSupport(const VOICE_TYPE_SUPPORT* support);

private:
    void SetWaveCycleMaxNumber(VSF_VOICE& voice) const;
    bool Is128KeyDrumKit(const VSF_VOICE& voice) const;
    std::unique_ptr<VSF_WAVEFORM> CollectWaveforms() const;
    void WriteVoiceArea(std::ostream& stream, std::uint32_t start);
    void WriteBinaryHeader(std::ostream& stream, std::uint32_t waveformArea, std::uint32_t voiceArea) const;

    std::vector<VSF_VOICE*> voices_;
    std::vector<VSF_WAVEFORM*> waveforms_;
    VOICE_POINTING_TABLE table_;
    UVF_BINARY_SETTING setting_;
    IOSTREAM_FACTORY& factory_;
    HEADER_CLOCK clock_;
    const VOICE_TYPE_SUPPORT* typeSupport_;
};

} // namespace VSF
