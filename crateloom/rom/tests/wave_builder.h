#pragma once
// Builds wave and audio files in memory for the tests: IFF FORM (AIFF, QTWV) and RIFF WAVE,
// chunk by chunk, so that a test shows the bytes it feeds in.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "crateloom/rom/wave_format.h"

namespace VSF::TEST {

inline std::string Be16(std::uint16_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string Be32(std::uint32_t v)
{
    return Be16(static_cast<std::uint16_t>(v >> 16)) + Be16(static_cast<std::uint16_t>(v));
}
inline std::string Le16(std::uint16_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
inline std::string Le32(std::uint32_t v)
{
    return Le16(static_cast<std::uint16_t>(v)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

// An IFF chunk: id, big-endian size, body and the pad byte of an odd body.
inline std::string Chunk(const std::string& id, const std::string& body)
{
    return id + Be32(static_cast<std::uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

inline std::string Form(const std::string& type, const std::string& chunks)
{
    return "FORM" + Be32(static_cast<std::uint32_t>(4 + chunks.size())) + type + chunks;
}

inline std::string Comm(std::uint16_t channels, std::uint32_t frames, std::uint16_t bits, double rate = 44100.0)
{
    COMM comm{};
    comm.SetSampleRate(rate);
    return Chunk("COMM", Be16(channels) + Be32(frames) + Be16(bits) +
                             std::string(reinterpret_cast<const char*>(comm.sampleRate.data()), 10));
}

using MARKER = std::tuple<std::uint16_t, std::uint32_t, std::string>;
inline std::string Mark(const std::vector<MARKER>& markers)
{
    std::string body = Be16(static_cast<std::uint16_t>(markers.size()));
    for (const auto& [id, position, name] : markers) {
        body += Be16(id) + Be32(position) + static_cast<char>(name.size()) + name;
        if (name.size() % 2 == 0) {
            body += '\0';
        }
    }
    return Chunk("MARK", body);
}

inline std::string Inst(std::uint8_t baseNote, std::uint16_t playMode, std::uint16_t begin = 1, std::uint16_t end = 2)
{
    return Chunk("INST", std::string{static_cast<char>(baseNote), 0, 0, 127, 1, 127} + Be16(0) + Be16(playMode) +
                             Be16(begin) + Be16(end) + Be16(0) + Be16(0) + Be16(0));
}

inline std::string Ssnd(const std::string& data)
{
    return Chunk("SSND", Be32(0) + Be32(0) + data);
}

// 16-bit big-endian samples.
inline std::string L16(const std::vector<std::int16_t>& samples)
{
    std::string out;
    for (std::int16_t s : samples) {
        out += Be16(static_cast<std::uint16_t>(s));
    }
    return out;
}

// Samples 1, 2, 3 ... n as 16-bit words, so that positions are visible in images.
inline std::vector<std::int16_t> Ramp(int n, int first = 1)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < n; ++i) {
        samples.push_back(static_cast<std::int16_t>(first + i));
    }
    return samples;
}

// A looped 16-bit mono AIFF wave.
inline std::string LoopedL16(const std::vector<std::int16_t>& samples, std::uint32_t loopStart, std::uint32_t loopEnd,
                             const std::string& formType = "AIFF")
{
    return Form(formType, Comm(1, static_cast<std::uint32_t>(samples.size()), 16) +
                              Mark({{1, loopStart, "beg loop"}, {2, loopEnd, "end loop"}}) + Inst(60, 1) +
                              Ssnd(L16(samples)));
}

// A QTWV wave compressed with WXC: frames `loopStart` ... `loopEnd` loop, `data` the blocks.
inline std::string CompressedWave(std::uint32_t loopStartFrame, std::uint32_t loopEndFrame, const std::string& data)
{
    const std::string apcp = "WXCC" + Be32(64) + std::string(8, '\0') + Be32(0) + Be32(64) + std::string(12, '\0');
    const std::string wxc1 = std::string(4, '\0') + Be16(0) + Be32(loopStartFrame) + Be32(loopEndFrame) +
                             std::string(2, '\0') + std::string(12, '\0') + std::string(40, '\0') + data;
    return Form("QTWV", Chunk("APCp", apcp) + Chunk("WXC1", wxc1));
}

// A RIFF chunk: id, little-endian size, body, and the pad byte of an odd body.
inline std::string RiffChunk(const std::string& id, const std::string& body)
{
    return id + Le32(static_cast<std::uint32_t>(body.size())) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

inline std::string Riff(const std::string& chunks)
{
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

inline std::string Fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint16_t blockAlign,
                       std::uint16_t tag = 1)
{
    return RiffChunk("fmt ", Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * blockAlign) + Le16(blockAlign) +
                                 Le16(bits));
}

inline std::string Smpl(std::uint32_t unityNote, std::uint32_t loopStart, std::uint32_t loopEnd,
                        std::uint32_t playCount)
{
    std::string body = Le32(0) + Le32(0) + Le32(22676) + Le32(unityNote) + Le32(0) + Le32(0) + Le32(0) + Le32(1) +
                       Le32(0);
    body += Le32(0) + Le32(0) + Le32(loopStart) + Le32(loopEnd) + Le32(0) + Le32(playCount);
    return RiffChunk("smpl", body);
}

} // namespace VSF::TEST
