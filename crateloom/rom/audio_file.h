#pragma once
// A user's own AIFF or RIFF WAVE sample, and its conversion into the program's own QTWV wave
// file: one channel, 16-bit big-endian, 44100 Hz, with the base note and the loop carried over.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include <tl/expected.hpp>

#include "crateloom/rom/wave_file.h"

namespace VSF {

class AUDIO_FILE {
public:
    virtual ~AUDIO_FILE() = default;

    // Reads the container and its chunks; keeps `stream` for WriteWave.
    virtual tl::expected<void, ROM_ERROR> Load(std::istream& stream) = 0;
    virtual bool IsQCFormat() const { return false; }
    virtual bool HasExtraSetting() const = 0;
    virtual bool SetExtraSetting(const AUDIO_FILE& other);
    virtual bool WriteSetting(std::ostream& stream);
    // Positions the input at the first sample byte; false when there is none.
    virtual bool SeekWave() = 0;
    // Writes the chosen channel as 16-bit big-endian samples; the frames written. Sample data
    // shorter than the frame count is zero-filled up to the frame it ends in, and only the
    // frames that the file actually holds are counted.
    virtual std::uint32_t WriteWave(std::ostream& stream, std::uint16_t channel, std::uint16_t targetBits);

    std::uint16_t GetChannels() const { return channels; }
    std::uint32_t GetDataSectionSize() const { return dataSectionSize; }
    double GetSampleRate() const { return sampleRate; }
    std::uint16_t GetSampleSize() const { return sampleSize; }
    std::uint32_t GetSampleFrames() const { return sampleFrames; }
    std::uint8_t GetBaseNote() const { return baseNote; }
    std::uint32_t GetLoopStart() const { return loopStart; }
    std::uint32_t GetLoopEnd() const { return loopEnd; }
    std::int16_t GetLoopPlayMode() const { return loopPlayMode; }
    bool IsOneShot() const { return oneShot; }

    // One block of `frames` frames of `channel` (1-based) into 16-bit big-endian samples.
    bool ConvertWave(const std::uint8_t* in, std::uint8_t* out, std::uint32_t frames, std::uint16_t channel) const;

protected:
    // Where the most significant and the next byte of a sample lie (-1: a zero byte) and
    // whether an 8-bit sample is unsigned.
    struct SAMPLE_LAYOUT {
        int high;
        int low;
        bool unsigned8;
    };
    virtual SAMPLE_LAYOUT Layout(std::uint16_t bits) const = 0;

    WAVE_FILE_CONTENT content;
    std::istream* stream = nullptr;
    std::uint16_t channels = 0;
    std::uint32_t dataSectionSize = 0;
    double sampleRate = 0.0;
    std::uint16_t sampleSize = 0;
    std::uint32_t sampleFrames = 0;
    std::uint8_t baseNote = 60;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::int16_t loopPlayMode = 0;
    bool oneShot = false;
};

class AUDIO_FILE_AIFF : public AUDIO_FILE {
public:
    tl::expected<void, ROM_ERROR> Load(std::istream& stream) override;
    bool IsQCFormat() const override;
    bool HasExtraSetting() const override { return content.inst && content.mark; }
    bool WriteSetting(std::ostream& stream) override;
    bool SeekWave() override;
    // Fills in the FORM size, the frame count and the SSND size from the output's end.
    bool UpdateSetting(std::ostream& stream, std::uint32_t frames);

protected:
    SAMPLE_LAYOUT Layout(std::uint16_t bits) const override;

    std::int32_t formPos = -1;
    std::int32_t soundPos = -1;
    std::int32_t commonPos = -1;
};

// The converted file: headers built from a source file.
class AUDIO_FILE_QTWV : public AUDIO_FILE_AIFF {
public:
    void InitSetting();
    bool SetExtraSetting(const AUDIO_FILE& other) override;
};

class AUDIO_FILE_WAVE : public AUDIO_FILE {
public:
    tl::expected<void, ROM_ERROR> Load(std::istream& stream) override;
    bool HasExtraSetting() const override { return content.smpl.has_value(); }
    bool SeekWave() override;

protected:
    SAMPLE_LAYOUT Layout(std::uint16_t bits) const override;
};

class AUDIOFILE_FACTORY {
public:
    // FORM AIFF, FORM QTWV or RIFF; null for anything else.
    static std::unique_ptr<AUDIO_FILE> CreateAudioFile(std::istream& stream);
};

class CONVERT_AUDIOFILE {
public:
    virtual ~CONVERT_AUDIOFILE() = default;

    // Writes channel `channel` (1-based) of `source` as a QTWV wave file.
    bool ConvertToQTWV(AUDIO_FILE& source, std::ostream& stream, std::uint16_t channel) const;
    bool IsSupport(const AUDIO_FILE& file) const;
    bool CheckChannels(const AUDIO_FILE& file) const;
    bool CheckSampleSize(const AUDIO_FILE& file) const;
    bool CheckSampleRate(const AUDIO_FILE& file) const;
};

} // namespace VSF
