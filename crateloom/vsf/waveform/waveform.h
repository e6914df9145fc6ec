#pragma once
// Waveforms and key banks: a waveform is a numbered set of key banks; a key bank maps a key and
// velocity range to one, two or four samples with the tuning, level and pan that apply to them.
//
// Waveform record:  u16 keybank count | u8 maxSampleCount | u8 0 | keybank records, ascending
// Keybank record:   12-byte header | one 36-byte sample record per filled slot, slots 0..3
//                   (a keybank's single sample twice when maxSampleCount is 2)
//   header: noteLimitHi, noteLimitLo, velocityLimitHi, velocityLimitLo, centerNote, coarse tune,
//           fine tune (100/128 cent), tuneLoop (7 bits), attenuation (0.375 dB), pan (1..127),
//           flags (0x80 | oneShot << 1 | fixedPitch), target byte

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crateloom/vsf/serializer.h"
#include "crateloom/vsf/waveform/sample.h"
#include "crateloom/vsf/waveform/wave_helpers.h"

namespace VSF {

struct UVF_WAVEFORM {
    virtual ~UVF_WAVEFORM() = default;
    // name, maxSampleCount and useStereoCh; the number takes no part.
    virtual bool compare(const UVF_WAVEFORM& other) const;
    // Also requires the same dynamic type.
    bool operator==(const UVF_WAVEFORM& other) const;

    std::int32_t number = 0; // attribute "number"
    std::string name;
    std::int32_t maxSampleCount = 1; // 1, 2 or 4
    UVF_FLAG useStereoCh = false;
};

struct UVF_KEYBANK {
    virtual ~UVF_KEYBANK() = default;
    // Every field but the number.
    virtual bool compare(const UVF_KEYBANK& other) const;
    bool operator==(const UVF_KEYBANK& other) const;

    std::int32_t number = 0; // attribute "number"
    UVF_NOTE noteLimitHi = 127;
    UVF_NOTE noteLimitLo = 0;
    UVF_VELOCITY velocityLimitHi = 127;
    UVF_VELOCITY velocityLimitLo = 1;
    UVF_DB volume = 0.0;
    UVF_PAN pan = 0.0; // -1 left .. +1 right
    UVF_NOTE centerNote = 60;
    UVF_SHIFT tuneCoarse = 0;
    UVF_CENT tuneFine = 0.0;
    UVF_SHIFT tuneLoop = 0;
    UVF_HZ samplingFrequency = 44100.0;
    UVF_FLAG fixedPitch = false;
    UVF_FLAG oneShot = false;
};

// Stereo L/R samples of a TGQ3 NAND image must all be stream waves or all download waves.
class PAIRED_SAMPLE_INTEGRITY_CHECKER {
public:
    struct INFO {
        std::string waveFilePath;
        int playType = 0; // 2 stream wave, 0 download wave
    };

    explicit PAIRED_SAMPLE_INTEGRITY_CHECKER(BIN_TYPE binType) : binType_(binType) {}

    void AddData(const UVF_SAMPLE& sample);
    // False (reported by LogOutput) when the play types differ.
    bool IsConvertible() const;
    void LogOutput() const;

private:
    BIN_TYPE binType_;
    std::vector<INFO> entries_;
};

class KEYBANK : public UVF_SERIALIZER {
public:
    static constexpr int SLOT_COUNT = 4;
    static constexpr std::uint32_t HEADER_BIN_SIZE = 12;
    using SORTED_SAMPLES = std::array<const SAMPLE*, SLOT_COUNT>;

    KEYBANK();
    KEYBANK(const KEYBANK& other);
    KEYBANK& operator=(const KEYBANK&) = delete;

    const UVF_KEYBANK& GetData() const { return *data_; }
    UVF_KEYBANK& GetData() { return *data_; }

    // False when the slot is outside 0..3 or filled.
    bool CreateSample(int slot);
    // Empties the slot; nothing for an empty slot or one outside 0..3.
    void DeleteSample(int slot);
    // The slot's record, filling an empty slot with a default sample; a slot outside 0..3
    // throws ERRCODE_MAX_INDEX_OVER.
    UVF_SAMPLE& Sample(int slot);
    bool HasSample(int slot) const;
    // Null for an empty slot or one outside 0..3.
    const SAMPLE* FindSample(int slot) const;
    SAMPLE* FindSample(int slot);
    int SampleCount() const;

    void SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(bool enable) { strict_ = enable; }
    bool IsStrict() const { return strict_; }

    // Writes the keybank record; throws MESSAGE_ERROR for a failed check and std::domain_error
    // when a sample record cannot be written.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo, int maxSampleCount,
                          const SAMPLE_SYNC_MAP* sync);
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting, int maxSampleCount) const;
    // Every check of MakeBin, reported, nothing thrown.
    bool IsConvertible(BIN_TYPE binType, bool stereo, int maxSampleCount) const;
    // The samples by sort index (holes empty) and their count; false when a position is outside
    // MONO..REAR or two samples take the same index.
    bool SortedSamples(SORTED_SAMPLES& sorted, int& count) const;

    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    bool LoadSample(const UVF_VERSION& version, XML_STREAM_READER* reader);

private:
    std::unique_ptr<UVF_KEYBANK> data_;
    std::array<std::unique_ptr<SAMPLE>, SLOT_COUNT> slots_;
    bool strict_ = false;
};

class WAVEFORM : public UVF_SERIALIZER {
public:
    static constexpr int MAX_KEYBANK_NUMBER = 16255;
    using KEYBANK_MAP = std::map<int, std::shared_ptr<KEYBANK>>;

    WAVEFORM();
    WAVEFORM(const WAVEFORM& other);
    WAVEFORM& operator=(const WAVEFORM&) = delete;

    const UVF_WAVEFORM& GetData() const { return *data_; }
    UVF_WAVEFORM& GetData() { return *data_; }
    const KEYBANK_MAP& Keybanks() const { return keybanks_; }

    // False when k is outside 0..16255 or exists.
    bool CreateKeybank(int k);
    bool HasKeybank(int k) const;
    // Keybank k; an absent one is reported ("Not exist.") and throws ERRCODE_NOT_EXIST.
    std::shared_ptr<const KEYBANK> GetpKeybank(int k) const;
    // Keybank k, created first when absent; outside 0..16255 throws ERRCODE_MAX_INDEX_OVER.
    std::shared_ptr<KEYBANK> GetOrCreateKeybank(int k);
    // The record of keybank k, creating the keybank when absent.
    UVF_KEYBANK& Keybank(int k);
    bool HasSample(int k, int slot) const;
    // The record of slot `slot` of keybank k, creating both when absent.
    UVF_SAMPLE& Sample(int k, int slot);
    // Neighbouring keybank numbers; -1 when k is absent or has no neighbour on that side.
    int NextKeybankNumber(int k) const;
    int PrevKeybankNumber(int k) const;
    // -1 without keybanks.
    int BeginKeybankNumber() const;
    int EndKeybankNumber() const;

    // Deep copies. False when the source keybank is absent or dst is outside 0..16255.
    bool CopyKeybank(int src, int dst);
    bool CopyKeybank(const WAVEFORM& other, int src, int dst);

    void SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(bool enable) { strict_ = enable; }
    bool IsStrict() const { return strict_; }

    // Writes the waveform record with the keybank level of the sync map (may be null).
    // Throws MESSAGE_ERROR for a failed check and std::domain_error ("KEYBANK(k)...") when a
    // keybank cannot be written.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting, const KEYBANK_SYNC_MAP* sync);
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting) const;
    bool IsConvertible(BIN_TYPE binType) const;

    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    bool LoadKeybank(const UVF_VERSION& version, XML_STREAM_READER* reader);

    // Replaces the wave of the sample in slot `slot` of keybank k; false when there is none or
    // the file's data format has no wave type.
    bool SetWaveFile(int k, int slot, const WAVE_FILE& file);

private:
    std::unique_ptr<UVF_WAVEFORM> data_;
    KEYBANK_MAP keybanks_;
    bool strict_ = false;
};

} // namespace VSF
