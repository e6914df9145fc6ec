/*
 * Decodes what plain field access cannot give from wave-file records, the 80-bit sample rate in
 * COMM and the marker list in MARK, and maps each WAVE_DATA_FORMAT to its name and sizes. The size
 * functions keep two measures apart: the room samples take in wave memory, in bytes or 16-bit
 * words, and the number of samples a run of file bytes holds. IsByteFormat settles the one-byte
 * case for both.
 */
#include "crateloom/rom/wave_format.h"

#include <bit>

namespace VSF {

double COMM::GetSampleRate() const
{
    // For 44100 these two bytes are 0x400E, 16398. Trading the bias 16383 for 1023 gives 1038, the
    // double's exponent field for 2^15.
    const std::uint16_t signExponent = static_cast<std::uint16_t>(sampleRate[0] << 8 | sampleRate[1]);
    std::uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) {
        mantissa = mantissa << 8 | sampleRate[i];
    }
    const std::uint64_t sign = signExponent >> 15;
    const std::int64_t exponent = static_cast<std::int64_t>(signExponent & 0x7FFF) - 16383 + 1023;
    // The extended format stores its leading 1 in bit 63, while a double implies it. The shift
    // brings it to bit 52, where the mask drops it; the lowest 11 bits are cut off, not rounded.
    const std::uint64_t fraction = (mantissa >> 11) & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t bits = sign << 63 | (static_cast<std::uint64_t>(exponent) & 0x7FF) << 52 | fraction;
    return std::bit_cast<double>(bits);
}

void COMM::SetSampleRate(double rate)
{
    const auto bits = std::bit_cast<std::uint64_t>(rate);
    const std::uint64_t sign = bits >> 63;
    const std::int64_t exponent = static_cast<std::int64_t>((bits >> 52) & 0x7FF) - 1023 + 16383;
    // Writes out the leading 1 that the double implies. The 11 bits below the fraction are zero,
    // so GetSampleRate gives back the same double.
    const std::uint64_t mantissa = std::uint64_t{1} << 63 | (bits & ((std::uint64_t{1} << 52) - 1)) << 11;
    const auto signExponent = static_cast<std::uint16_t>(sign << 15 | (static_cast<std::uint64_t>(exponent) & 0x7FFF));
    sampleRate[0] = static_cast<std::uint8_t>(signExponent >> 8);
    sampleRate[1] = static_cast<std::uint8_t>(signExponent);
    for (int i = 0; i < 8; ++i) {
        sampleRate[9 - i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    }
}

void MARK::SetMark(const std::uint8_t* chunk, std::size_t size)
{
    *this = MARK{};
    if (size < 10) {
        return;
    }
    // The declared size may exceed the bytes at hand, so the smaller bound wins.
    const std::size_t end = std::min<std::size_t>(size, 8 + RecordFrom<CHUNK_HEADER>(chunk).size.get());
    const std::uint16_t markers = static_cast<std::uint16_t>(chunk[8] << 8 | chunk[9]);
    std::size_t at = 10;
    std::uint16_t highest = 0;
    bool complete = true;
    for (std::uint16_t m = 0; m < markers; ++m) {
        // id (2), position (4), length byte (1) must lie inside the chunk.
        if (at + 7 > end) {
            complete = false;
            break;
        }
        const std::uint16_t id = static_cast<std::uint16_t>(chunk[at] << 8 | chunk[at + 1]);
        if (id > 7) {
            complete = false;
            break;
        }
        const std::uint32_t position = static_cast<std::uint32_t>(chunk[at + 2]) << 24 | chunk[at + 3] << 16 |
                                       chunk[at + 4] << 8 | chunk[at + 5];
        const std::size_t length = chunk[at + 6];
        // A name of 4 takes 5 bytes with its length byte, padded to 6; a name of 5 takes 6 and
        // needs no padding.
        const std::size_t padded = (length + 1 + 1) / 2 * 2; // length byte and text, made even
        if (at + 6 + padded > end) {
            complete = false;
            break;
        }
        // A well-formed chunk names each of the eight ids once; further entries have no slot.
        if (idCount < ids.size()) {
            ids[idCount++] = id;
        }
        // Slots go by id, so a repeated id overwrites the earlier position and name.
        positions[id] = position;
        names[id].assign(reinterpret_cast<const char*>(chunk + at + 7), length);
        highest = std::max(highest, id);
        at += 6 + padded;
    }
    // This is the highest id, not the number of markers. A parse that broke off or left bytes over
    // gives 0, though the markers read so far stay filled in.
    count = complete && at == end ? highest : 0;
}

void MARK::SetMarkerName(int id, const char* name, std::size_t length)
{
    if (id >= 0 && id <= 7) {
        names[static_cast<std::size_t>(id)].assign(name, length);
    }
}

std::string_view WaveDataFormatName(WAVE_DATA_FORMAT format)
{
    // Indexed by the enum's numeric value, so the order here must follow the enum.
    static constexpr std::array<std::string_view, 11> names{
        "L16", "APC", "L08", "LPC", "L24", "L32", "L12", "DECS_L16", "APC_L16", "APC_L08", "fake_L08"};
    const auto index = static_cast<std::size_t>(format);
    return index < names.size() ? names[index] : std::string_view("UNKNOWN");
}

std::uint32_t FrameBytes(WAVE_DATA_FORMAT format)
{
    using enum WAVE_DATA_FORMAT;
    switch (format) {
    case L08:
    case LPC:
    case fake_L08:
        return 16;
    case L24:
        return 48;
    case L32:
        return 64;
    case L12:
        return 24;
    // Two bytes per sample, for APC as well.
    default:
        return 32;
    }
}

namespace LIB {

bool IsFrame(WAVE_DATA_FORMAT format)
{
    return format == WAVE_DATA_FORMAT::APC || format == WAVE_DATA_FORMAT::APC_L16 ||
           format == WAVE_DATA_FORMAT::APC_L08;
}

namespace {
bool IsByteFormat(WAVE_DATA_FORMAT f)
{
    // fake_L08 and APC_L08 are not listed, so the functions below count them at two bytes per
    // sample.
    return f == WAVE_DATA_FORMAT::APC || f == WAVE_DATA_FORMAT::L08 || f == WAVE_DATA_FORMAT::LPC;
}
} // namespace

std::uint64_t GetSampleBytes_WaveROM(WAVE_DATA_FORMAT format, std::uint64_t n)
{
    if (n == 0) {
        return 0;
    }
    if (IsByteFormat(format)) {
        return n;
    }
    return format == WAVE_DATA_FORMAT::L32 ? 4 * n : 2 * n;
}

std::uint64_t GetSampleWords_WaveROM(WAVE_DATA_FORMAT format, std::uint64_t n)
{
    if (n == 0) {
        return 0;
    }
    if (IsByteFormat(format)) {
        // Two samples share a word and an odd one takes a word of its own: 5 samples need 3 words.
        return (n + 1) / 2;
    }
    return format == WAVE_DATA_FORMAT::L32 ? 2 * n : n;
}

std::uint64_t GetSampleWords_WaveProperty(WAVE_DATA_FORMAT format, std::uint64_t n)
{
    return GetSampleWords_WaveROM(format, n);
}

std::uint64_t GetSampleCountInFile_WaveROM_TGQC(WAVE_DATA_FORMAT format, std::uint64_t bytes)
{
    using enum WAVE_DATA_FORMAT;
    if (IsByteFormat(format)) {
        return bytes;
    }
    switch (format) {
    case L32:
        return bytes / 4;
    case L12:
        // Two samples fill 3 bytes. Multiplying first keeps a sample that dividing first would
        // lose: 5 bytes give 3, not 2.
        return 2 * bytes / 3;
    case L24:
        return bytes / 3;
    default:
        return bytes / 2;
    }
}

std::uint64_t GetSampleCountInFile_WaveProperty(WAVE_DATA_FORMAT format, std::uint64_t bytes)
{
    // APC counts two file bytes per sample here, in line with FrameBytes: 64 bytes are 32 samples,
    // where the TGQC count gives 64.
    return format == WAVE_DATA_FORMAT::APC ? bytes / 2 : GetSampleCountInFile_WaveROM_TGQC(format, bytes);
}

} // namespace LIB
} // namespace VSF
