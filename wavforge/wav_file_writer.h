#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include <tl/expected.hpp>

namespace wavforge {

// The one format that wavforge writes: PCM, 16-bit signed little-endian, one channel, 44.1 kHz,
// in a canonical 44-byte RIFF/WAVE header ("RIFF" size "WAVE", "fmt " chunk of 16 bytes, "data"
// chunk).
struct WavFormat {
    static constexpr uint32_t kSampleRate = 44100;
    static constexpr uint16_t kChannels = 1;
    static constexpr uint16_t kBitsPerSample = 16;
    static constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
    static constexpr uint32_t kByteRate = kSampleRate * kBlockAlign;
    static constexpr size_t kHeaderSize = 44;
    // The RIFF size field counts everything after its own 8 bytes and is 32 bits wide.
    static constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderSize - 8);
};

// Writes a WAV file to a temporary name next to its destination and moves it into place only on
// commit, so that a failed conversion never leaves a partial file at the destination. An
// unfinished file is removed when the writer goes away.
class WavFileWriter {
public:
    // Opens the temporary file; an error text when the destination's folder cannot take it.
    static tl::expected<WavFileWriter, std::string> create(const std::filesystem::path& destination);

    WavFileWriter(WavFileWriter&& other) noexcept;
    WavFileWriter& operator=(WavFileWriter&&) = delete;
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;
    ~WavFileWriter();

    // Appends mono frames. Fails when the disk refuses them or the file would outgrow the format.
    tl::expected<void, std::string> append(std::span<const int16_t> frames);

    // Writes the final header, flushes to disk and renames the file over the destination.
    tl::expected<void, std::string> commit();

    uint64_t framesWritten() const { return dataBytes_ / WavFormat::kBlockAlign; }

private:
    WavFileWriter(std::FILE* file, std::filesystem::path temporary, std::filesystem::path destination);
    void discard();

    std::FILE* file_ = nullptr;
    std::filesystem::path temporary_;
    std::filesystem::path destination_;
    uint64_t dataBytes_ = 0;
};

}  // namespace wavforge
