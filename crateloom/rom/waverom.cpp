/*
 * Lays registered waves out in a ROM image for four chip targets and writes their sample data,
 * converted to the word layout that the chip's writer uses. An Add loads and validates a wave,
 * gives it the next free address and puts it in a registry; a MakeROM later reopens the source
 * files in address order and writes them. Addresses and sizes in the registries count 16-bit
 * words, while stream positions count bytes, hence the many factors of 2. The size worked out in
 * Add fixes where the next wave starts, so the size methods and the writers must agree. MakeROM
 * collects the keys of waves it could not write in failedWaves_, and filling the cache leaves
 * those out, so the cache is to be filled after MakeROM.
 */
#include "crateloom/rom/waverom.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/lib.h"

namespace VSF {

namespace {

// Bytes per output block. It must stay even: a full block then ends on a word boundary, and only
// the last block of a wave can need a completing byte. Half of it is the input block when 8-bit
// samples are doubled.
constexpr std::size_t WRITER_BLOCK = 262144;

// Integer division drops the remainder after unit - 1 has been added, so 17 in units of 16 gives
// 32 and 32 stays 32. The unit must not be 0.
std::uint64_t RoundUp(std::uint64_t value, std::uint64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// A loop end moved on by whole loops until the loop spans at least `minimum` units. The same
// rule as LIB::ExtendLoopEndPoint, in 64 bits, so that no field of a file can make it wrap.
std::uint64_t ExtendLoopEnd(std::uint64_t start, std::uint64_t end, std::uint64_t minimum)
{
    // An empty or reversed loop has no length to repeat; returning early also keeps the division
    // below from dividing by 0.
    if (end <= start) {
        return end;
    }
    const std::uint64_t length = end - start;
    // Rounds the minimum up to whole loops. With start 10, end 13 and minimum 5 the length is 3,
    // two loops make 6, and the end moves to 16. Adding part of a loop would make the wave jump at
    // the repeat.
    return length >= minimum ? end : start + (minimum + length - 1) / length * length;
}

// Samples of a wave with its loop extended for the TGQ3 chip: whole 16-sample frames for the
// compressed formats (loop end inclusive), samples for the others.
std::uint64_t ExtendedSamples(bool frames, std::uint64_t start, std::uint64_t end)
{
    // The inclusive end frame becomes exclusive by the + 1, so the extended end is also the count
    // of frames from the wave's start. Frames 2 to 3 form a loop of 2, three loops reach the
    // minimum of 5, the end becomes 8, and 8 * 16 gives 128 samples.
    if (frames) {
        return ExtendLoopEnd(start, end + 1, 5) * 16;
    }
    return ExtendLoopEnd(start, end, TGQ3_MIN_LOOP_SAMPLE_SIZE);
}

// A field of a UVF sample as a count; a negative one counts as 0.
std::uint64_t Count(std::int32_t field)
{
    return field > 0 ? static_cast<std::uint64_t>(field) : 0;
}

// Takes the bytes as words with the high byte first, converts them in place and writes them. An
// odd count stores one byte past the data, so the caller's buffer needs a spare byte; the callers
// here allocate one more than their block.
void WriteWords(std::ostream& stream, std::uint8_t* bytes, std::size_t count, ENDIAN_TYPE endian, bool encode)
{
    if (count % 2 != 0) {
        bytes[count++] = 0; // completes the last word
    }
    // Big-endian output without encoding already has its bytes in order, so the loop is skipped.
    // Little-endian output swaps each pair: 12 34 goes out as 34 12.
    for (std::size_t i = 0; (encode || endian != ENDIAN_BIG) && i < count; i += 2) {
        std::uint16_t word = static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]);
        if (encode) {
            word = LIB::EncodeWaveWord(word);
        }
        if (endian == ENDIAN_BIG) {
            bytes[i] = static_cast<std::uint8_t>(word >> 8);
            bytes[i + 1] = static_cast<std::uint8_t>(word);
        } else {
            bytes[i] = static_cast<std::uint8_t>(word);
            bytes[i + 1] = static_cast<std::uint8_t>(word >> 8);
        }
    }
    stream.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

// Positions the output for the next block when an address is given.
void Place(std::ostream& stream, const std::optional<std::uint64_t>& address)
{
    // Without an address the stream stays where it is and consecutive blocks simply follow one
    // another.
    if (address && !LIB::StretchSeekp(MSGCODE::WAVE_FILE, stream, static_cast<std::streamoff>(*address))) {
        throw MESSAGE_ERROR("Failed to position the wave image.");
    }
}

// Common body of PutWave and PutWave_Deprecated. In the doubling branch `size` counts input bytes
// and twice as many are written; in the other branch it counts bytes of the output. `endian` and
// `encode` have no effect on doubled samples.
void PutWaveAt(std::ostream& stream, WAVE_READER& reader, std::optional<std::uint64_t> address, std::uint64_t size,
               std::uint64_t pad, ENDIAN_TYPE endian, bool l08AsL16, bool encode)
{
    const bool eightBit = reader.Format() == WAVE_DATA_FORMAT::L08 || reader.Format() == WAVE_DATA_FORMAT::fake_L08;
    if (l08AsL16 && eightBit) {
        // Half a block of input becomes one full block of output.
        constexpr std::size_t inputBlock = WRITER_BLOCK / 2;
        std::vector<std::uint8_t> input(std::min<std::uint64_t>(inputBlock, size));
        std::vector<std::uint8_t> doubled(2 * input.size());
        if (pad > 0) {
            // Here the pad is input to pass over, whereas the branch for undoubled data writes it
            // as leading zeros.
            reader.Skip(pad);
        }
        for (std::uint64_t done = 0; done < size;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(inputBlock, size - done));
            reader.Fill(input.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                // The sample becomes the first byte of its word and a zero the second, which makes
                // it the high byte of a big-endian word: 7F is stored as 7F 00.
                doubled[2 * i] = input[i];
                doubled[2 * i + 1] = 0;
            }
            // `done` counts input bytes, and each has produced two output bytes.
            Place(stream, address ? std::optional(*address + 2 * done) : std::nullopt);
            stream.write(reinterpret_cast<const char*>(doubled.data()), static_cast<std::streamsize>(2 * n));
            done += n;
        }
        return;
    }
    // For L08 the pad comes on top of `size`; for the other formats it is part of it, and a size
    // no larger than the pad leaves no sample data to read.
    std::uint64_t remaining = reader.Format() == WAVE_DATA_FORMAT::L08 ? size : (size > pad ? size - pad : 0);
    // One block of the call's own, no larger than the wave needs.
    std::vector<std::uint8_t> block(std::min<std::uint64_t>(WRITER_BLOCK, remaining + pad) + 1);
    std::uint64_t written = 0;
    std::size_t leading = static_cast<std::size_t>(std::min<std::uint64_t>(pad, WRITER_BLOCK));
    // The second condition lets a wave without sample data still write its pad.
    while (remaining > 0 || leading > 0) {
        std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(leading), 0);
        // The first block has less room for samples because the pad stands in front of them. From
        // the second block on `leading` is 0 and the whole block is data.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(WRITER_BLOCK - leading, remaining));
        reader.Fill(block.data() + leading, n);
        const std::size_t count = leading + n;
        Place(stream, address ? std::optional(*address + written) : std::nullopt);
        WriteWords(stream, block.data(), count, endian, encode);
        // WriteWords completes an odd count to a word, so the position for the next block has to
        // advance by the rounded count.
        written += count + count % 2;
        remaining -= n;
        leading = 0;
    }
}

// Copies `size` bytes from the input's current position, which Locate has set to the sample data.
// A short file throws, and by then the blocks before the failing one are already in the output;
// the MakeROM methods deal with that.
void PutWaveAPCAt(std::ostream& stream, std::istream& input, std::optional<std::uint64_t> address,
                  std::uint64_t size, ENDIAN_TYPE endian, bool encode)
{
    // The extra byte is the spare one that WriteWords may fill.
    std::vector<std::uint8_t> block(std::min<std::uint64_t>(WRITER_BLOCK, size) + 1);
    for (std::uint64_t done = 0; done < size;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(WRITER_BLOCK, size - done));
        if (LIB::ReadWave(input, block.data(), n) < n) {
            throw MESSAGE_ERROR("Unexpected EOF on wave file.");
        }
        Place(stream, address ? std::optional(*address + done) : std::nullopt);
        WriteWords(stream, block.data(), n, endian, encode);
        done += n;
    }
}

// The sample data of a registered wave, located after the 12-byte container header.
struct LOCATED {
    // Size found for the sample data; Locate throws rather than return less than 1. The writers
    // compare it with the bytes up to the loop end before they read.
    std::int64_t dataBytes;
    std::int64_t position;
    bool compressed;
    // When set, the writers take the sample count from dataBytes and leave the loop points out of
    // the calculation.
    bool hasTgqc;
};

// Finds the sample data and leaves the file positioned there, so the readers and the plain copies
// that follow start at the first sample. It must run before either of them.
LOCATED Locate(std::istream& file, WAVE_DATA_FORMAT format)
{
    // A seek does nothing on a stream whose failure flag is set, so the state left by earlier
    // reading has to go first.
    file.clear();
    file.seekg(12);
    const SEEK_RESULT found = SeekWave(file, format);
    if (found.size < 1) {
        throw MESSAGE_ERROR("Failed to seek the sound data.");
    }
    // Accepts format values 0 to 10 only, which also turns away values cast from an integer that
    // names no format.
    if (static_cast<std::int32_t>(format) > 10 || static_cast<std::int32_t>(format) < 0) {
        throw MESSAGE_ERROR("Unsupported wave type.");
    }
    return {found.size, static_cast<std::int64_t>(file.tellg()), found.compressed, found.hasTgqc};
}

bool IsCompressed(WAVE_DATA_FORMAT f)
{
    return LIB::IsFrame(f);
}

// Turns loop points into byte offsets for the TGX1 frame calculations. ValidateWaveFile of that
// chip admits five formats, so there the default case serves L08 and APC_L08.
std::uint32_t BytesPerSampleTGX1(WAVE_DATA_FORMAT format)
{
    using enum WAVE_DATA_FORMAT;
    switch (format) {
    case L16:
    case APC:
    case DECS_L16:
    case APC_L16:
        return 2;
    case L24:
        return 3;
    case L32:
        return 4;
    default:
        return 1;
    }
}

// The linear formats whose samples the reader and the writers can carry.
bool IsReadableLinear(WAVE_DATA_FORMAT format)
{
    return format == WAVE_DATA_FORMAT::L16 || format == WAVE_DATA_FORMAT::L08 || format == WAVE_DATA_FORMAT::DECS_L16;
}

} // namespace

std::time_t SystemClock()
{
    return std::time(nullptr);
}

// ---- WAVEROM ---------------------------------------------------------------------------------

WAVE_DATA_FORMAT WAVEROM::GetWaveDataFormat(const std::string& path, const std::string& packKey) const
{
    const WAVE_FILE_INFO* info = nullptr;
    if (!IsWaveFileRegistered(toInternalKey(path, packKey), &info)) {
        // The marker for an unknown wave is cast into the enumeration, so callers must compare
        // with it before they use the result as a format.
        return static_cast<WAVE_DATA_FORMAT>(WAVE_DATA_FORMAT_NOT_SET);
    }
    return info->wave.Property().format;
}

// The address is in words, counted from the start of the area that holds the wave, without the
// offset that AppendWaveInfoToCache adds.
std::uint64_t WAVEROM::GetWaveROMSampleAddress(const std::string& path, const std::string& packKey) const
{
    const WAVE_FILE_INFO* info = nullptr;
    if (!IsWaveFileRegistered(toInternalKey(path, packKey), &info)) {
        return INVALID_ADDRESS;
    }
    return info->wave.Property().waveStartAddress;
}

std::uint64_t WAVEROM::GetWaveROMFrameAddress(const std::string& path, const std::string& packKey) const
{
    const std::uint64_t address = GetWaveROMSampleAddress(path, packKey);
    // A frame is 16 words, so address 48 is frame 3. The marker for an unknown wave is passed on
    // as it is, since dividing it would make it look like an address.
    return address == INVALID_ADDRESS ? INVALID_ADDRESS : (address + 15) / 16;
}

void WAVEROM::AppendWaveInfoToCache(const WAVE_FILE_INFO& info, WaveRomCache& cache,
                                    const WAVEROM_OFFSET_SET& offsets) const
{
    const std::uint64_t preload = GetWaveROMPreloadIndex(info.path, info.packKey);
    // A preload index below 0xFFFF marks a wave of the stream area, so the index picks the offset.
    // WAVEROM_TGQ3_NAND::Add gives its stream waves index 0 for this reason.
    const std::uint64_t base = preload >= 0xFFFF ? offsets.download : offsets.stream;
    // The offsets are added to word addresses, so here they count words, although AreaByteSizes
    // fills the same type with bytes. Address 64 with base 32 gives sample address 96 and frame
    // address 4 + 2 = 6. The 0 stands where TGX1 passes its loop start data.
    cache.add(toInternalKey(info.path, info.packKey),
              WaveFileCache(info.path, info.packKey, static_cast<std::int32_t>(GetWaveDataFormat(info.path, info.packKey)),
                            GetWaveROMSampleAddress(info.path, info.packKey) + base,
                            GetWaveROMFrameAddress(info.path, info.packKey) + (base + 15) / 16,
                            2 * GetRegisteredWaveDataSize(info.path, info.packKey), 0, preload));
}

// Overwrites the start of the image with a text line, so the header area must already be reserved
// and the final size known. A stream that cannot go to its start is left without the text.
void WAVEROM::WriteWaveHeader(std::ostream& stream, std::uint64_t byteSize, const std::string& chipCode,
                              std::time_t now)
{
    stream.seekp(0);
    if (!stream) {
        return;
    }
    // localtime_r fills storage of the calling thread, so threads that build images at the same
    // time do not overwrite each other's result.
    const std::tm time = LIB::LocalTime(&now, [](const std::time_t* t) {
        static thread_local std::tm result;
        return localtime_r(t, &result);
    });
    char text[256];
    // tm_year counts from 1900 and tm_mon from 0. A tm_year of 105 prints as 05 in the first group
    // and as 2005 at the end.
    const int length = std::snprintf(text, sizeof text,
                                     "ZOD WAVE%s %02d %02d %02d %02d %02d (%llu bytes) Generated by VIRE (build:%s) "
                                     "Crateloom wave image, %04d ",
                                     chipCode.c_str(), time.tm_year % 100, time.tm_mon + 1, time.tm_mday, time.tm_hour,
                                     time.tm_min, static_cast<unsigned long long>(byteSize), __DATE__,
                                     time.tm_year + 1900);
    // snprintf returns the length the whole text would have had, which can exceed the buffer after
    // a long chip code. The limit of 255 keeps the write within the characters really stored.
    stream.write(text, std::min<int>(length, static_cast<int>(sizeof text) - 1));
}

std::string WAVEROM::WaveDataFormatToString(WAVE_DATA_FORMAT format)
{
    return std::string(WaveDataFormatName(format));
}

// An explicit mode wins over the file's own flag, and other modes fall back to that flag.
// LoadForAdd stores the result in info.oneShot, which the TGQ3 and TGX1 writers read, while the
// validators read the property of the loaded wave; the two can differ.
bool WAVEROM::IsOneShot(LOOP_MODE loopMode, const LOADED_WAVE_FILE& wave)
{
    if (loopMode == LOOP_MODE_ONE_SHOT) {
        return true;
    }
    if (loopMode == LOOP_MODE_LOOP) {
        return false;
    }
    return wave.Property().oneShot;
}

// Takes words, not bytes, so callers halve their byte counts. It stops at the first failed write
// and returns whether the stream is still good.
bool WAVEROM::Write00Data(std::ostream& stream, std::uint64_t words)
{
    static const std::vector<char> zeros(8192, 0);
    for (std::uint64_t left = 2 * words; left > 0 && stream;) {
        const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(left, zeros.size()));
        stream.write(zeros.data(), n);
        left -= static_cast<std::uint64_t>(n);
    }
    return static_cast<bool>(stream);
}

// The list points into the registry, so it must not outlive it or be used after an entry has been
// removed.
WAVEROM::ENTRY_LIST WAVEROM::Filter(const REGISTRY& registry,
                                    const std::function<bool(const std::string&, const WAVE_FILE_INFO&)>& predicate)
{
    ENTRY_LIST list;
    for (const auto& [key, info] : registry) {
        if (predicate(key, info)) {
            list.emplace_back(key, &info);
        }
    }
    return list;
}

// WriteAllotment fills gaps only forwards, so the waves have to arrive by rising address; the
// registry itself is keyed by name.
WAVEROM::ENTRY_LIST WAVEROM::SortByWaveStartAddress(ENTRY_LIST list)
{
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second->wave.Property().waveStartAddress < b.second->wave.Property().waveStartAddress;
    });
    return list;
}

// The pack key keeps equal paths from different packs apart: pack "a" with "b.wav" gives
// "a/b.wav". Registration and lookup must both build their keys here.
std::string WAVEROM::toInternalKey(const std::string& path, const std::string& packKey)
{
    return packKey.empty() ? path : packKey + "/" + path;
}

// The part of Add that the chips share. It changes no registry, so a wave that fails to load or
// validate takes no address and Add simply returns false.
std::optional<WAVEROM::WAVE_FILE_INFO> WAVEROM::LoadForAdd(const std::string& path, const std::string& packKey,
                                                           IOSTREAM_FACTORY& factory, LOOP_MODE loopMode,
                                                           LOAD_FLAGS flags) const
{
    WAVE_FILE_INFO info(factory);
    const auto loaded = info.wave.Load(path, factory, flags.keepCompressed, flags.padLoopEnd, flags.ignoreOneShot);
    if (!loaded) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_PROPERTY, loaded.error().message + " (" + path + ")");
        return std::nullopt;
    }
    info.packKey = packKey;
    info.path = path;
    info.oneShot = IsOneShot(loopMode, info.wave);
    // The base class knows no chip's rules; the override of the chip decides. Unsupported formats
    // are reported there, while the other codes only lead to the empty result.
    if (ValidateWaveFile(info) != CHECK_OK) {
        return std::nullopt;
    }
    return info;
}

// A stream returned from here must go back through the factory's DestroyIStream. On null the wave
// is already marked and reported, so callers must not mark it a second time.
std::istream* WAVEROM::Reopen(const std::string& key, const WAVE_FILE_INFO& info)
{
    std::istream* file = IsPackRelativePath(info.path) ? info.factory->CreateIStream(info.path) : nullptr;
    if (file == nullptr) {
        MarkFailed(key, info, "Wave file cannot be opened.");
    }
    return file;
}

// The wave stays registered and keeps its address, so those of its neighbours hold. Its key in
// failedWaves_ keeps it out of the cache until the next MakeROM clears the set.
void WAVEROM::MarkFailed(const std::string& key, const WAVE_FILE_INFO& info, const std::string& why)
{
    failedWaves_.insert(key);
    LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_FILE, why + " (" + info.path + ")");
}

// ---- WAVEROM_STANDARD ------------------------------------------------------------------------

bool WAVEROM_STANDARD::IsWaveFileRegistered(const std::string& key, const WAVE_FILE_INFO** where) const
{
    // `where` receives a pointer into the registry and may be null for a plain test. It is left
    // untouched when the key is unknown.
    const auto found = registry_.find(key);
    if (found == registry_.end()) {
        return false;
    }
    if (where != nullptr) {
        *where = &found->second;
    }
    return true;
}

std::uint64_t WAVEROM_STANDARD::GetWaveROMPreloadIndex(const std::string&, const std::string&) const
{
    return NO_PRELOAD;
}

std::uint64_t WAVEROM_STANDARD::GetRegisteredWaveDataSize(const std::string& path, const std::string& packKey) const
{
    const WAVE_FILE_INFO* info = nullptr;
    return IsWaveFileRegistered(toInternalKey(path, packKey), &info) ? GetWaveDataSize(*info) : 0;
}

void WAVEROM_STANDARD::AppendWaveRomInfoToCache(WaveRomCache& cache, const WAVEROM_OFFSET_SET& offsets) const
{
    for (const auto& [key, info] : registry_) {
        if (!failedWaves_.contains(key)) {
            AppendWaveInfoToCache(info, cache, offsets);
        }
    }
}

WAVEROM_OFFSET_SET WAVEROM_STANDARD::AreaByteSizes() const
{
    // When next_ does not lie beyond the header no wave has taken space, and the size is 0, just
    // as MakeROM returns 0. Otherwise the size includes the header area.
    return {next_ > WAVEROM_HEADER_WORD_SIZE ? 2 * next_ : 0, 0};
}

// ---- TGQ2 ------------------------------------------------------------------------------------

bool WAVEROM_TGQ2::Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
                       LOOP_MODE loopMode)
{
    const std::string key = toInternalKey(path, packKey);
    // A repeated path counts as success and keeps its first registration, including the loop mode
    // given then.
    if (registry_.contains(key)) {
        return true;
    }
    auto info = LoadForAdd(path, packKey, factory, loopMode, {false, true, true});
    if (!info) {
        return false;
    }
    WAVE_PROPERTY& property = info->wave.Property();
    // Waves start on 16-word boundaries, that is every 32 bytes. With next_ at 100 the wave goes
    // to 112, and the words between stay unused.
    const std::uint64_t address = RoundUp(next_, 16);
    property.waveStartAddress = address;
    // Looped waves other than APC reserve 4 words behind their data. A looped L16 wave of 50 words
    // at 112 moves next_ to 166. WriteWave does not count these words in the size it writes.
    const std::uint64_t words =
        property.sampleSize + (property.format != WAVE_DATA_FORMAT::APC && !property.oneShot ? 4 : 0);
    // The size is worked out before this line because the move leaves `info` and the `property`
    // reference without usable content.
    registry_.emplace(key, std::move(*info));
    next_ = address + words;
    return true;
}

std::int32_t WAVEROM_TGQ2::ValidateWaveFile(const WAVE_FILE_INFO& info) const
{
    const WAVE_DATA_FORMAT format = info.wave.Property().format;
    // The reader has no reading rule for 24- and 12-bit samples.
    if (format == WAVE_DATA_FORMAT::L24 || format == WAVE_DATA_FORMAT::L12) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_FILE, WaveDataFormatToString(format) + ": Unsupported wave type.");
        return CHECK_UNSUPPORTED_FORMAT;
    }
    // The checks that follow compare blocks at the loop's ends, which a one-shot wave does not
    // play.
    if (info.wave.Property().oneShot) {
        return CHECK_OK;
    }
    return WAVE_FILE_VALIDATOR::ValidateWxc(info.wave, *info.factory, 0);
}

std::uint64_t WAVEROM_TGQ2::GetWaveDataSize(const WAVE_FILE_INFO& info) const
{
    return info.wave.Property().sampleSize;
}

// Size in bytes, found from the sample's fields without opening a file. The 8 bytes are the 4
// extra words of Add, but they are counted for one-shot samples too: 50 words of linear data give
// 108.
std::uint64_t WAVEROM_TGQ2::GetWaveByteSize(const UVF_SAMPLE& sample)
{
    const std::uint64_t words = Count(sample.sampleSize);
    const bool linear = sample.waveType == WAVE_TYPE_LINEAR8 || sample.waveType == WAVE_TYPE_LINEAR16;
    return 2 * words + (linear ? 8 : 0);
}

void WAVEROM_TGQ2::WriteWave(std::ostream& stream, std::istream& file, const WAVE_FILE_INFO& info,
                             ENDIAN_TYPE endian) const
{
    const WAVE_PROPERTY& p = info.wave.Property();
    const LOCATED at = Locate(file, p.format);
    const std::uint64_t address = 2 * p.waveStartAddress;
    const std::uint64_t size = 2 * p.sampleSize;
    // Compressed data is copied byte for byte in the requested word order, without the wave
    // encoding.
    if (IsCompressed(p.format)) {
        if (!at.compressed) {
            throw MESSAGE_ERROR("Not exist APCp chunk.");
        }
        WAVE_WRITER::PutWaveAPC_Deprecated(stream, file, address, size, endian, false);
        return;
    }
    const bool byteFormat = p.format == WAVE_DATA_FORMAT::L08 || p.format == WAVE_DATA_FORMAT::LPC;
    // The byte order is reversed for formats of single bytes, because WriteWords sees two samples
    // as one word. For a big-endian image the samples a, b are thus stored as b, a.
    const ENDIAN_TYPE e = byteFormat ? (endian == ENDIAN_BIG ? ENDIAN_LITTLE : ENDIAN_BIG) : endian;
    if (at.hasTgqc) {
        const std::uint64_t n = LIB::GetSampleCountInFile_WaveROM_TGQC(p.format, static_cast<std::uint64_t>(at.dataBytes));
        const auto bytes = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, n));
        // The end is passed as the loop start too, so the reader has no loop to go back to.
        WAVE_READER reader(file, p.format, bytes, bytes);
        WAVE_WRITER::PutWave_Deprecated(stream, reader, address, size, 0, e, false, false);
        return;
    }
    const auto end = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, p.loopEndPoint));
    // Checked before the first byte is written, so a file that ends before its loop end leaves
    // nothing of itself in the image.
    if (at.dataBytes < end) {
        throw MESSAGE_ERROR("Sound data is too small.");
    }
    const auto loopStart = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, p.loopStartPoint));
    // The pad below is the difference between the whole words before the loop and the bytes before
    // it. Pad plus loop start then equals 2 * loopWords, which puts the loop's first sample on a
    // word boundary. The subtraction is unsigned, so the words must cover the bytes.
    const std::uint64_t loopWords = LIB::GetSampleWords_WaveROM(p.format, p.loopStartPoint);
    // Past the loop end the reader starts the loop again, which gives the chip the loop's
    // first samples after its end.
    WAVE_READER reader(file, p.format, end, loopStart);
    WAVE_WRITER::PutWave_Deprecated(stream, reader, address, size, 2 * loopWords - static_cast<std::uint64_t>(loopStart), e,
                                    false, false);
}

// Writes each wave at its own address, so waves need not touch one another. One that fails is
// marked and the rest are still written. Returns the length of the image in bytes, or 0 if there
// is nothing to write or the length cannot be determined.
std::uint64_t WAVEROM_TGQ2::MakeROM(std::ostream& stream, ENDIAN_TYPE endian)
{
    failedWaves_.clear();
    if (next_ <= WAVEROM_HEADER_WORD_SIZE) {
        return 0;
    }
    for (const auto& [key, info] : SortByWaveStartAddress(Filter(registry_, [](auto&, auto&) { return true; }))) {
        std::istream* file = Reopen(key, *info);
        if (file == nullptr) {
            continue;
        }
        try {
            WriteWave(stream, *file, *info, endian);
        } catch (const std::exception& error) {
            MarkFailed(key, *info, error.what());
        }
        info->factory->DestroyIStream(file);
    }
    // The image spans at least the header area, also when no wave could be written, so that
    // the length the header states is the stream's.
    LIB::StretchSeekp(MSGCODE::WAVE_FILE, stream, static_cast<std::streamoff>(WAVEROM_HEADER_BYTE_SIZE));
    stream.seekp(0, std::ios::end);
    // The length comes from the stream and not from next_, since the words reserved behind the
    // last wave are not necessarily written. A failed stream gives -1 and so a result of 0.
    const std::int64_t length = stream ? static_cast<std::int64_t>(stream.tellp()) : -1;
    if (length < 0) {
        return 0;
    }
    WriteWaveHeader(stream, static_cast<std::uint64_t>(length), "Q2", Now());
    stream.flush();
    return static_cast<std::uint64_t>(length);
}

// ---- TGQ3 ------------------------------------------------------------------------------------

bool WAVEROM_TGQ3::Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
                       LOOP_MODE loopMode)
{
    const std::string key = toInternalKey(path, packKey);
    if (registry_.contains(key)) {
        return true;
    }
    auto info = LoadForAdd(path, packKey, factory, loopMode, {true, false, false});
    if (!info) {
        return false;
    }
    const std::uint64_t address = RoundUp(next_, 16);
    info->wave.Property().waveStartAddress = address;
    // GetWaveDataSize already rounds to 16 words, so next_ stays aligned, and WriteAllotment later
    // demands exactly this many words from the writer.
    const std::uint64_t words = GetWaveDataSize(*info);
    registry_.emplace(key, std::move(*info));
    next_ = address + words;
    return true;
}

std::int32_t WAVEROM_TGQ3::ValidateWaveFile(const WAVE_FILE_INFO& info) const
{
    const WAVE_PROPERTY& p = info.wave.Property();
    if (!IsReadableLinear(p.format) && !IsCompressed(p.format)) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_FILE, WaveDataFormatToString(p.format) + ": Unsupported wave type.");
        return CHECK_UNSUPPORTED_FORMAT;
    }
    if (p.oneShot) {
        return CHECK_OK;
    }
    if (const std::int32_t c = WAVE_FILE_VALIDATOR::ValidateWxc(info.wave, *info.factory, 1); c != CHECK_OK) {
        return c;
    }
    // Uses the inclusive frame numbers if either is set, otherwise the loop points rounded up to
    // frames. Frames 2 to 5 make 4 and are refused; so are points 100 to 164, while a loop of 65
    // samples makes 5 frames and passes.
    const std::uint64_t frames = p.loopStartFrame != 0 || p.loopEndFrame != 0
                                     ? p.loopEndFrame - p.loopStartFrame + 1
                                     : (p.loopEndPoint - p.loopStartPoint + 15) / 16;
    return frames <= 4 ? CHECK_LOOP_TOO_SHORT : CHECK_OK;
}

std::uint64_t WAVEROM_TGQ3::GetWaveDataSize(const WAVE_FILE_INFO& info) const
{
    using enum WAVE_DATA_FORMAT;
    // sampleSize counts words in which 8-bit formats pack two samples. On this chip each such
    // sample takes a word of its own, so 100 words of L08 become 200, rounded up to 208; 100 words
    // of L16 become 112.
    const std::uint64_t s = info.wave.Property().sampleSize;
    std::uint64_t words = s;
    switch (info.wave.Property().format) {
    case L08:
    case APC_L08:
    case fake_L08:
        words = 2 * s;
        break;
    case L24:
        words = 2 * s / 3;
        break;
    case L32:
        words = s / 2;
        break;
    case L12:
        words = 4 * s / 3;
        break;
    default:
        break;
    }
    return RoundUp(words, 16);
}

namespace {

// One wave's data for the TGQ3 family at the output's position: `words` words, the linear
// data wrapping at the loop, a one-shot wave followed by zeros.
void WriteTgq3Wave(std::ostream& stream, std::istream& file, const WAVEROM::WAVE_FILE_INFO& info,
                   std::uint64_t words, bool compressedFramesOf16)
{
    const WAVE_PROPERTY& p = info.wave.Property();
    const LOCATED at = Locate(file, p.format);
    const std::uint64_t bytes = 2 * words;
    if (IsCompressed(p.format)) {
        if (!at.compressed) {
            throw MESSAGE_ERROR("Not exist APCp chunk.");
        }
        // The plain TGQ3 image copies the compressed data as it lies in the file. The NAND image
        // goes through a reader, because its extended size can exceed the file's data and the
        // loop's frames must then be repeated.
        if (!compressedFramesOf16) {
            WAVE_WRITER::PutWaveAPC(stream, file, bytes, ENDIAN_BIG, false);
            return;
        }
        const std::int64_t frameBytes = p.format == WAVE_DATA_FORMAT::APC_L08 ? 16 : 32;
        // loopEndFrame is inclusive: an end frame of 7 at 32 bytes a frame gives 256 bytes.
        const auto total = static_cast<std::int64_t>(p.loopEndFrame + 1) * frameBytes;
        // A loop start equal to the end tells the reader that there is nothing to repeat.
        const std::int64_t loop = info.oneShot ? total : static_cast<std::int64_t>(p.loopStartFrame) * frameBytes;
        WAVE_READER reader(file, p.format, total, loop);
        WAVE_WRITER::PutWave(stream, reader, bytes, 0, ENDIAN_BIG, true, false);
        return;
    }
    // DECS_L16 is written as linear samples by the code below, but its source has to be a
    // compressed chunk.
    if (p.format == WAVE_DATA_FORMAT::DECS_L16 && !at.compressed) {
        throw MESSAGE_ERROR("Not exist APCp chunk.");
    }
    const bool eightBit = p.format == WAVE_DATA_FORMAT::L08;
    const ENDIAN_TYPE e = eightBit ? ENDIAN_LITTLE : ENDIAN_BIG;
    // PutWave doubles 8-bit data and expects its size in input bytes: 208 words are 208 samples
    // and come out as 416 bytes.
    const std::uint64_t q = eightBit ? words : bytes;
    if (at.hasTgqc) {
        const std::uint64_t n = LIB::GetSampleCountInFile_WaveROM_TGQC(p.format, static_cast<std::uint64_t>(at.dataBytes));
        const auto b = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, n));
        WAVE_READER reader(file, p.format, b, b);
        WAVE_WRITER::PutWave(stream, reader, q, 0, e, true, false);
        return;
    }
    const auto end = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, p.loopEndPoint));
    if (at.dataBytes < end) {
        throw MESSAGE_ERROR("Sound data is too small.");
    }
    const auto loopStart = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, p.loopStartPoint));
    const std::uint64_t loopWords = LIB::GetSampleWords_WaveROM(p.format, p.loopStartPoint);
    WAVE_READER reader(file, p.format, end, info.oneShot ? end : loopStart);
    // Looped and one-shot linear data is written with the wave encoding, whereas the TGQC and
    // compressed branches above leave their words as they are.
    WAVE_WRITER::PutWave(stream, reader, q, 2 * loopWords - static_cast<std::uint64_t>(loopStart), e, true, true);
}

// Writes `info` at byte `start` of an area that the caller has filled up to `written`; a
// wave that fails leaves zeros. Returns the bytes now written.
template <class WRITE>
std::uint64_t WriteAllotment(std::ostream& stream, std::uint64_t written, std::uint64_t start, std::uint64_t bytes,
                             WRITE&& write)
{
    // Alignment leaves gaps between waves, and this stream is written without seeking ahead, so a
    // gap has to be filled with real zeros.
    if (start > written) {
        WAVEROM::Write00Data(stream, (start - written) / 2);
        written = start;
    }
    const std::streampos before = stream.tellp();
    std::exception_ptr failure;
    try {
        // Everything thrown is held back until the allotment has been repaired; otherwise a broken
        // wave would shift the ones that follow it.
        write();
    } catch (...) {
        failure = std::current_exception();
    }
    // tellp returns -1 on a failed stream, so the state must be cleared before the position can
    // tell how much the wave wrote.
    stream.clear();
    const auto produced = static_cast<std::uint64_t>(stream.tellp() - before);
    // A wave without an exception still counts as failed if its length is off, since the next
    // wave's address relies on exactly `bytes`.
    if (failure || produced != bytes) {
        // Whatever the wave left is replaced by zeros of its exact allotment.
        stream.seekp(before);
        WAVEROM::Write00Data(stream, bytes / 2);
        if (!failure) {
            failure = std::make_exception_ptr(MESSAGE_ERROR("Wave data does not fill its allotment."));
        }
        // The caller gets the exception and not the return value, so it has to advance its own
        // count to start + bytes.
        std::rethrow_exception(failure);
    }
    return written + bytes;
}

} // namespace

// Writes from front to back: zeros for the header area, then each wave with the gap before it,
// then the header text over the reserved zeros. Returns the image size in bytes, or 0 when no wave
// is registered.
std::uint64_t WAVEROM_TGQ3::MakeROM(std::ostream& stream)
{
    failedWaves_.clear();
    if (next_ <= WAVEROM_HEADER_WORD_SIZE) {
        return 0;
    }
    const std::streampos origin = stream.tellp();
    Write00Data(stream, WAVEROM_HEADER_WORD_SIZE);
    std::uint64_t written = WAVEROM_HEADER_BYTE_SIZE;
    for (const auto& [key, info] : SortByWaveStartAddress(Filter(registry_, [](auto&, auto&) { return true; }))) {
        const std::uint64_t start = 2 * info->wave.Property().waveStartAddress;
        const std::uint64_t bytes = 2 * GetWaveDataSize(*info);
        // A null file does not end the turn: the function passed below throws, so WriteAllotment
        // still fills the allotment with zeros and the addresses after it hold.
        std::istream* file = Reopen(key, *info);
        try {
            written = WriteAllotment(stream, written, start, bytes, [&, wave = info] {
                if (file == nullptr) {
                    throw MESSAGE_ERROR("Wave file cannot be opened.");
                }
                WriteTgq3Wave(stream, *file, *wave, bytes / 2, false);
            });
        } catch (const std::exception& error) {
            // The allotment now holds zeros, and the return value that would have said so was lost
            // with the exception.
            written = start + bytes;
            // Reopen has already marked a wave whose file is missing.
            if (file != nullptr) {
                MarkFailed(key, *info, error.what());
            }
        }
        if (file != nullptr) {
            info->factory->DestroyIStream(file);
        }
    }
    // Fills up to the end given by next_. The min keeps the unsigned difference from wrapping if
    // more has been written.
    Write00Data(stream, (2 * next_ - std::min(written, 2 * next_)) / 2);
    stream.seekp(origin);
    WriteWaveHeader(stream, 2 * next_, "Q3", Now());
    stream.seekp(0, std::ios::end);
    stream.flush();
    return 2 * next_;
}

// ---- TGX1 ------------------------------------------------------------------------------------

bool WAVEROM_TGX1::Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
                       LOOP_MODE loopMode)
{
    const std::string key = toInternalKey(path, packKey);
    if (registry_.contains(key)) {
        return true;
    }
    auto info = LoadForAdd(path, packKey, factory, loopMode, {true, true, true});
    if (!info) {
        return false;
    }
    const std::uint64_t address = RoundUp(next_, 16);
    // The address must be set before the size is asked for: GetWaveDataSize calls
    // GetLoopEndFrameCompSize for linear waves, and that throws when the start does not lie on a
    // frame.
    info->wave.Property().waveStartAddress = address;
    const std::uint64_t words = GetWaveDataSize(*info);
    registry_.emplace(key, std::move(*info));
    next_ = address + words;
    return true;
}

std::int32_t WAVEROM_TGX1::ValidateWaveFile(const WAVE_FILE_INFO& info) const
{
    using enum WAVE_DATA_FORMAT;
    const WAVE_DATA_FORMAT f = info.wave.Property().format;
    if (f != L16 && f != APC && f != L08 && f != APC_L16 && f != APC_L08) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_FILE, WaveDataFormatToString(f) + ": Unsupported wave type.");
        return CHECK_UNSUPPORTED_FORMAT;
    }
    if (info.wave.Property().oneShot) {
        return CHECK_OK;
    }
    return WAVE_FILE_VALIDATOR::ValidateWxc(info.wave, *info.factory, 0);
}

// Bytes of the loop's beginning that are repeated to complete the last frame. With 32-byte frames,
// an end at byte 200 leaves 8 bytes in the last frame and needs 24 more. A loop starting at byte
// 190 holds only 10, and the result is 10. An empty loop or an end on a frame boundary gives 0.
std::uint8_t WAVEROM_TGX1::GetLoopEndFrameCompSize(const WAVE_FILE_INFO& info)
{
    const WAVE_PROPERTY& p = info.wave.Property();
    const std::uint64_t f = FrameBytes(p.format);
    if ((2 * p.waveStartAddress) % f != 0) {
        LIB::Report(VMSG_LEVEL(4), MSGCODE::WAVE_FILE, "startAddress: Not aligned with 32 bytes.");
        throw MESSAGE_ERROR("startAddress: not on the frame.");
    }
    const std::uint64_t b = BytesPerSampleTGX1(p.format);
    const std::uint64_t s = p.loopStartPoint * b;
    const std::uint64_t e = p.loopEndPoint * b;
    if (e != s && e % f != 0) {
        return static_cast<std::uint8_t>(std::min(f - e % f, e - s));
    }
    return 0;
}

std::uint64_t WAVEROM_TGX1::GetWaveDataSize(const WAVE_FILE_INFO& info) const
{
    using enum WAVE_DATA_FORMAT;
    const WAVE_PROPERTY& p = info.wave.Property();
    const auto n = static_cast<std::int64_t>(p.sampleSize);
    switch (p.format) {
    case APC_L16:
    case APC_L08:
        // Each stored group of 8 words carries 7 new ones, so the data grows by 8/7: 112 words
        // take 128. WriteWave builds these groups.
        return static_cast<std::uint64_t>(8 * n / 7);
    case L16:
    case L08: {
        // The completing bytes are counted as words, rounded up. For L16 with a sampleSize of 104
        // and 24 completing bytes, c is 12, 104 + 12 - 4 leaves 112 words, and they take 128.
        const std::int64_t c = (GetLoopEndFrameCompSize(info) + 1) / 2;
        const std::int64_t words = n + c - (p.format == L16 ? 4 : 2);
        // A very short wave can go below 0 here, which is why the sum is signed; it then takes no
        // words.
        return words > 0 ? static_cast<std::uint64_t>(8 * words / 7) : 0;
    }
    default:
        return static_cast<std::uint64_t>(n);
    }
}

// Size in bytes from the sample's fields alone; linear data is rounded up to a unit instead of
// using the loop's completing bytes.
std::uint64_t WAVEROM_TGX1::GetWaveByteSize(const UVF_SAMPLE& sample)
{
    const std::uint64_t n = Count(sample.sampleSize);
    std::uint64_t grouped;
    switch (sample.waveType) {
    case WAVE_TYPE_LINEAR16:
        grouped = RoundUp(n > 4 ? n - 4 : 0, 16);
        break;
    case WAVE_TYPE_LINEAR8:
        grouped = RoundUp(n > 2 ? n - 2 : 0, 8);
        break;
    case WAVE_TYPE_LINEAR16_FRAME:
        grouped = n;
        break;
    default:
        return 2 * n;
    }
    // The division truncates before the doubling, so the result is a whole number of words. A
    // linear 16-bit sample of 100 words gives 96, then 768 / 7 = 109 words, or 218 bytes.
    return 2 * (8 * grouped / 7);
}

std::uint64_t WAVEROM_TGX1::GetLoopStartData(const UVF_SAMPLE& sample, const std::string& packKey, bool flag) const
{
    std::uint32_t startFrame = 0;
    std::uint32_t endFrame = 0;
    std::uint8_t wordOffset = 0;
    std::uint8_t oddByte = 0;
    // Only the start frame and the word offset are needed here; the other two results are dropped.
    SAMPLE::ConvertLoopFrame(sample, flag, startFrame, endFrame, wordOffset, oddByte);
    return GetLoopStartData(sample.waveFilePath, packKey, startFrame, wordOffset);
}

// Opens the wave's file again for each call. The result is 0 if the wave is not registered, its
// path is not relative to the pack, or the file cannot be opened.
std::uint64_t WAVEROM_TGX1::GetLoopStartData(const std::string& path, const std::string& packKey,
                                             std::uint32_t frame, std::uint32_t wordOffset) const
{
    const WAVE_FILE_INFO* info = nullptr;
    if (!IsWaveFileRegistered(toInternalKey(path, packKey), &info) || !IsPackRelativePath(path)) {
        return 0;
    }
    std::istream* file = info->factory->CreateIStream(path);
    if (file == nullptr) {
        return 0;
    }
    // Gives the stream back to the factory on return, and also when reading the loop data throws.
    struct RELEASE {
        IOSTREAM_FACTORY* factory;
        std::istream* file;
        ~RELEASE() { factory->DestroyIStream(file); }
    } release{info->factory, file};
    return info->wave.Property().GetLoopStartData(*file, frame, wordOffset);
}

void WAVEROM_TGX1::AppendWaveInfoToCache(const WAVE_FILE_INFO& info, WaveRomCache& cache,
                                         const WAVEROM_OFFSET_SET& offsets) const
{
    const WAVE_PROPERTY& p = info.wave.Property();
    std::uint32_t startFrame = 0;
    std::uint32_t wordOffset = 0;
    // Compressed waves carry their start frame, and the low four bits of loopBegin are the offset
    // within it. Linear waves have only loop points, from which both values are calculated.
    if (IsCompressed(p.format)) {
        startFrame = static_cast<std::uint32_t>(p.loopStartFrame);
        wordOffset = p.loopBegin & 0x0F;
    } else {
        std::uint32_t endFrame = 0;
        std::uint8_t offset = 0;
        std::uint8_t oddByte = 0;
        LIB::ConvertLoopFrame(static_cast<std::uint32_t>(p.loopStartPoint), static_cast<std::uint32_t>(p.loopEndPoint),
                              BytesPerSampleTGX1(p.format), startFrame, endFrame, offset, oddByte);
        wordOffset = offset;
    }
    // Reads from the source file, so the pack must still be readable when the cache is filled.
    const std::uint64_t loopStartData = GetLoopStartData(info.path, info.packKey, startFrame, wordOffset);
    // This chip has no stream area, so the download offset applies to each wave.
    const std::uint64_t base = offsets.download;
    cache.add(toInternalKey(info.path, info.packKey),
              WaveFileCache(info.path, info.packKey, static_cast<std::int32_t>(p.format), p.waveStartAddress + base,
                            (p.waveStartAddress + 15) / 16 + (base + 15) / 16, 2 * GetWaveDataSize(info),
                            loopStartData, NO_PRELOAD));
}

void WAVEROM_TGX1::WriteWave(std::ostream& stream, std::istream& file, const WAVE_FILE_INFO& info) const
{
    using enum WAVE_DATA_FORMAT;
    const WAVE_PROPERTY& p = info.wave.Property();
    const LOCATED at = Locate(file, p.format);
    std::uint64_t address = 2 * p.waveStartAddress;
    const std::uint64_t words = GetWaveDataSize(info);
    // APC data is not regrouped; GetWaveDataSize correspondingly returns its plain word count.
    if (p.format == APC) {
        WAVE_WRITER::PutWaveAPC_Deprecated(stream, file, address, 2 * words, ENDIAN_BIG, false);
        return;
    }
    // Groups of eight words; each group after the first repeats the last word of the one
    // before, so group i starts at input word 7i. The input is read once and grouped in memory.
    const std::uint64_t groups = (words + 7) / 8;
    // The last group may be short. For 20 output words there are 3 groups, and the input is 7 * 2
    // + 4 = 18 words: the groups start at words 0, 7 and 14, and the last one takes 4.
    const std::uint64_t inputWords = groups == 0 ? 0 : 7 * (groups - 1) + (words - 8 * (groups - 1));
    // `fill` supplies the input and `convertWord` changes each output word in place. Nothing
    // reaches the stream before the input is complete, so a read error leaves the wave's range
    // untouched.
    auto writeGroups = [&](auto&& fill, auto&& convertWord) {
        std::vector<std::uint8_t> input(2 * inputWords);
        fill(input.data(), input.size());
        std::vector<std::uint8_t> output(2 * words);
        for (std::uint64_t i = 0, out = 0; out < words; ++i) {
            const std::uint64_t g = std::min<std::uint64_t>(8, words - out);
            std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(2 * 7 * i), 2 * g,
                        output.begin() + static_cast<std::ptrdiff_t>(2 * out));
            out += g;
        }
        // Conversion comes after grouping, so a repeated word gets the same form in both of its
        // places.
        for (std::size_t i = 0; i < output.size(); i += 2) {
            convertWord(&output[i]);
        }
        Place(stream, address);
        stream.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(output.size()));
    };
    if (p.format == APC_L16 || p.format == APC_L08) {
        writeGroups(
            [&](std::uint8_t* bytes, std::size_t n) {
                if (LIB::ReadWave(file, bytes, n) < n) {
                    throw MESSAGE_ERROR("Unexpected EOF on wave file.");
                }
            },
            [](std::uint8_t*) {});
        return;
    }
    if (at.hasTgqc) {
        const std::uint64_t n = LIB::GetSampleCountInFile_WaveROM_TGQC(p.format, static_cast<std::uint64_t>(at.dataBytes));
        const auto b = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, n));
        WAVE_READER reader(file, p.format, b, b);
        // An 8-bit chunk is stored two samples to the word, as its allotment counts them; one
        // sample to the word would run into the next wave.
        WAVE_WRITER::PutWave_Deprecated(stream, reader, address, 2 * words, 0, ENDIAN_BIG, false, false);
        return;
    }
    const auto end = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, p.loopEndPoint));
    if (at.dataBytes < end) {
        throw MESSAGE_ERROR("Sound data is too small.");
    }
    const auto loopStart = static_cast<std::int64_t>(LIB::GetSampleBytes_WaveROM(p.format, p.loopStartPoint));
    // Reading past the end continues at the loop start, which supplies the bytes that
    // GetLoopEndFrameCompSize counted for the last frame.
    WAVE_READER reader(file, p.format, end, info.oneShot ? end : loopStart);
    const bool swap = p.format == L08;
    writeGroups([&](std::uint8_t* bytes, std::size_t n) { reader.Fill(bytes, n); },
                [swap](std::uint8_t* bytes) {
                    // The word is encoded with the first byte as its high half, and only then are
                    // the halves exchanged for L08. Doing it the other way round would give the
                    // encoder a different word.
                    const std::uint16_t word = LIB::EncodeWaveWord(static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]));
                    bytes[0] = static_cast<std::uint8_t>(swap ? word : word >> 8);
                    bytes[1] = static_cast<std::uint8_t>(swap ? word >> 8 : word);
                });
}

// Seeks to each wave's address like the TGQ2 version, but replaces a failed wave by zeros and
// returns the full size given by next_, whatever the last wave wrote.
std::uint64_t WAVEROM_TGX1::MakeROM(std::ostream& stream)
{
    failedWaves_.clear();
    if (next_ <= WAVEROM_HEADER_WORD_SIZE) {
        return 0;
    }
    for (const auto& [key, info] : SortByWaveStartAddress(Filter(registry_, [](auto&, auto&) { return true; }))) {
        std::istream* file = Reopen(key, *info);
        if (file == nullptr) {
            continue;
        }
        const std::uint64_t start = 2 * info->wave.Property().waveStartAddress;
        try {
            WriteWave(stream, *file, *info);
        } catch (const std::exception& error) {
            // Seeking and writing do nothing on a failed stream, so its state is cleared before
            // zeros go over what the wave left behind.
            stream.clear();
            if (LIB::StretchSeekp(MSGCODE::WAVE_FILE, stream, static_cast<std::streamoff>(start))) {
                Write00Data(stream, GetWaveDataSize(*info));
            }
            MarkFailed(key, *info, error.what());
        }
        info->factory->DestroyIStream(file);
    }
    // The image always spans the allotments, so that its header tells the bytes it holds.
    LIB::StretchSeekp(MSGCODE::WAVE_FILE, stream, static_cast<std::streamoff>(2 * next_));
    WriteWaveHeader(stream, 2 * next_, "X1", Now());
    stream.seekp(0, std::ios::end);
    stream.flush();
    return 2 * next_;
}

// ---- TGQ3 NAND -------------------------------------------------------------------------------

std::uint64_t WAVEROM_TGQ3_NAND::GetExtendedWaveDataSize(const WAVE_FILE_INFO& info) const
{
    // The length follows from the loop end and not from sampleSize, so data behind the loop is not
    // stored, and a short loop is lengthened by whole repeats.
    const WAVE_PROPERTY& p = info.wave.Property();
    const bool frames = IsCompressed(p.format);
    const std::uint64_t n = frames ? ExtendedSamples(true, p.loopStartFrame, p.loopEndFrame)
                                   : ExtendedSamples(false, p.loopStartPoint, p.loopEndPoint);
    const std::uint64_t words = p.format == WAVE_DATA_FORMAT::LPC ? (n + 1) / 2 : n;
    return RoundUp(words, 16);
}

std::uint64_t WAVEROM_TGQ3_NAND::GetWaveDataSize(const WAVE_FILE_INFO& info) const
{
    const std::uint64_t extended = GetExtendedWaveDataSize(info);
    // The space reserved, as opposed to the data written. With a unit of 2048 words and a download
    // area, 1504 words stay 1504 and 3008 become 4096; without a download area the 1504 take 2048
    // as well.
    return !withDownload_ || extended > streamUnitWords_ ? RoundUp(extended, streamUnitWords_) : extended;
}

// Does the calculation of GetWaveDataSize on the fields of a sample, with the stream unit fixed at
// 2048 words, and returns bytes. Negative fields count as 0.
std::uint64_t WAVEROM_TGQ3_NAND::GetWaveByteSize(const UVF_SAMPLE& sample, bool downloadEnabled)
{
    const std::uint64_t n = LIB::IsFrame(sample.waveType)
                                ? ExtendedSamples(true, Count(sample.loopStartFrame), Count(sample.loopEndFrame))
                                : ExtendedSamples(false, Count(sample.loopStartPoint), Count(sample.loopEndPoint));
    std::uint64_t words = n;
    if (sample.waveType == WAVE_TYPE_LPC) {
        words = (n + 1) / 2;
    } else if (sample.waveType == WAVE_TYPE_LINEAR8) {
        words = RoundUp(n, 2);
    }
    words = !downloadEnabled || words > 2048 ? RoundUp(words, 2048) : RoundUp(words, 16);
    return 2 * words;
}

bool WAVEROM_TGQ3_NAND::Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
                            LOOP_MODE loopMode)
{
    const std::string key = toInternalKey(path, packKey);
    if (IsWaveFileRegistered(key)) {
        return true;
    }
    auto info = LoadForAdd(path, packKey, factory, loopMode, {true, false, false});
    if (!info) {
        return false;
    }
    const std::uint64_t words = GetWaveDataSize(*info);
    WAVE_PROPERTY& p = info->wave.Property();
    // A wave that fits into one unit goes to the download area if there is one; larger waves, or
    // all of them without that area, go to the stream area. Each area counts its addresses on its
    // own, so an address means nothing without its area.
    if (withDownload_ && words <= streamUnitWords_) {
        p.waveStartAddress = downloadNext_;
        downloadWaves_.emplace(key, std::move(*info));
        downloadNext_ += RoundUp(words, 16);
    } else {
        p.waveStartAddress = streamNext_;
        // An index below 0xFFFF is how AppendWaveInfoToCache recognizes a wave of the stream area.
        p.preloadIndex = 0;
        streamWaves_.emplace(key, std::move(*info));
        streamNext_ += RoundUp(words, streamUnitWords_);
    }
    return true;
}

bool WAVEROM_TGQ3_NAND::IsWaveFileRegistered(const std::string& key, const WAVE_FILE_INFO** where) const
{
    // Add looks in both maps before it registers a wave, so a key is in one of them at most and
    // the order of the search does not change the result.
    for (const REGISTRY* map : {withDownload_ ? &downloadWaves_ : nullptr, &streamWaves_}) {
        if (map == nullptr) {
            continue;
        }
        if (const auto found = map->find(key); found != map->end()) {
            if (where != nullptr) {
                *where = &found->second;
            }
            return true;
        }
    }
    return false;
}

std::uint64_t WAVEROM_TGQ3_NAND::GetWaveROMPreloadIndex(const std::string& path, const std::string& packKey) const
{
    const WAVE_FILE_INFO* info = nullptr;
    return IsWaveFileRegistered(toInternalKey(path, packKey), &info) ? info->wave.Property().preloadIndex : NO_PRELOAD;
}

std::uint64_t WAVEROM_TGQ3_NAND::GetRegisteredWaveDataSize(const std::string& path, const std::string& packKey) const
{
    const WAVE_FILE_INFO* info = nullptr;
    return IsWaveFileRegistered(toInternalKey(path, packKey), &info) ? GetWaveDataSize(*info) : 0;
}

std::int32_t WAVEROM_TGQ3_NAND::ValidateWaveFile(const WAVE_FILE_INFO& info) const
{
    const WAVE_PROPERTY& p = info.wave.Property();
    if (!IsReadableLinear(p.format) && !IsCompressed(p.format)) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_FILE, WaveDataFormatToString(p.format) + ": Unsupported wave type.");
        return CHECK_UNSUPPORTED_FORMAT;
    }
    if (p.oneShot) {
        return CHECK_OK;
    }
    std::int32_t c = WAVE_FILE_VALIDATOR::ValidateWxc(info.wave, *info.factory, 1);
    // Refuses APC loops of 4 frames or fewer: frames 3 to 6 are 4, frames 3 to 7 are 5 and pass.
    // Short loops of the other formats pass here and are lengthened by GetExtendedWaveDataSize.
    if (c == CHECK_OK && p.format == WAVE_DATA_FORMAT::APC && p.loopEndFrame + 1 - p.loopStartFrame <= 4) {
        c = CHECK_LOOP_TOO_SHORT;
    }
    return c;
}

// `written` and the wave addresses count from the area's beginning, which is the stream's position
// on entry, right behind the area's header.
void WAVEROM_TGQ3_NAND::WriteArea(std::ostream& stream, const REGISTRY& waves, std::uint64_t areaBytes)
{
    std::uint64_t written = 0;
    const std::streampos origin = stream.tellp();
    for (const auto& [key, info] : SortByWaveStartAddress(Filter(waves, [](auto&, auto&) { return true; }))) {
        const std::uint64_t start = 2 * info->wave.Property().waveStartAddress;
        // Only the extended data is written as the wave. The rest of its last unit is filled with
        // zeros as the gap before the next wave, or by the code after the loop.
        const std::uint64_t bytes = 2 * GetExtendedWaveDataSize(*info);
        std::istream* file = Reopen(key, *info);
        try {
            written = WriteAllotment(stream, written, start, bytes, [&, wave = info] {
                if (file == nullptr) {
                    throw MESSAGE_ERROR("Wave file cannot be opened.");
                }
                WriteWave(stream, *file, *wave);
            });
        } catch (const std::exception& error) {
            written = start + bytes;
            if (file != nullptr) {
                MarkFailed(key, *info, error.what());
            }
        }
        if (file != nullptr) {
            info->factory->DestroyIStream(file);
        }
    }
    // Zeros after the last wave up to the declared size (the stream area's last page).
    if (written < areaBytes) {
        Write00Data(stream, (areaBytes - written) / 2);
    }
    // Leaves the stream at the declared end of the area, where the next area header has to begin.
    stream.seekp(origin + static_cast<std::streamoff>(areaBytes));
}

void WAVEROM_TGQ3_NAND::WriteWave(std::ostream& stream, std::istream& file, const WAVE_FILE_INFO& info) const
{
    WriteTgq3Wave(stream, file, info, GetExtendedWaveDataSize(info), true);
}

WAVEROM_OFFSET_SET WAVEROM_TGQ3_NAND::AreaByteSizes() const
{
    // Sizes in bytes without the area headers. Unlike the other chips' images, there is no header
    // area within the count.
    return {withDownload_ ? 2 * downloadNext_ : 0, 2 * streamNext_};
}

// Writes a download area and a stream area, each behind its own header, and no text header. A wave
// that fails is handled in WriteArea; an exception that gets this far gives the result 0.
std::uint64_t WAVEROM_TGQ3_NAND::MakeROM(std::ostream& stream)
{
    failedWaves_.clear();
    // The area headers hold 32-bit sizes; a larger area is refused before anything is written.
    if (const WAVEROM_OFFSET_SET areas = AreaByteSizes(); areas.download > 0xFFFFFFFF || areas.stream > 0xFFFFFFFF) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_FILE, "Wave image area exceeds 4 GiB.");
        return 0;
    }
    try {
        auto writeHeader = [&stream](const CHUNK_ID& id, std::uint64_t size) {
            CHUNK_HEADER header{id, {}};
            header.size.set(static_cast<std::uint32_t>(size));
            stream.write(reinterpret_cast<const char*>(&header), sizeof header);
        };
        const std::uint64_t download = AreaByteSizes().download;
        // The header is written even for an empty area, with size 0, so both are present in the
        // image.
        writeHeader(MakeChunkId("VWDL"), download);
        if (download > 0) {
            WriteArea(stream, downloadWaves_, download);
        }
        const std::uint64_t streamBytes = 2 * streamNext_;
        writeHeader(MakeChunkId("VWST"), streamBytes);
        if (streamBytes > 0) {
            WriteArea(stream, streamWaves_, streamBytes);
        }
        stream.flush();
        // The 16 accounts for the two area headers. A stream that has failed gives 0 even if the
        // areas seemed complete.
        return stream ? download + streamBytes + 16 : 0;
    } catch (...) {
        return 0;
    }
}

void WAVEROM_TGQ3_NAND::AppendWaveRomInfoToCache(WaveRomCache& cache, const WAVEROM_OFFSET_SET& offsets) const
{
    for (const REGISTRY* map : {&downloadWaves_, &streamWaves_}) {
        for (const auto& [key, info] : *map) {
            if (!failedWaves_.contains(key)) {
                AppendWaveInfoToCache(info, cache, offsets);
            }
        }
    }
}

// ---- WAVE_WRITER -----------------------------------------------------------------------------

void WAVE_WRITER::PutWave(std::ostream& stream, WAVE_READER& reader, std::uint64_t size, std::uint64_t pad,
                          ENDIAN_TYPE endian, bool l08AsL16, bool encode)
{
    // Writes at the stream's current position, so consecutive calls append; the TGQ3 writers use
    // it inside WriteAllotment.
    PutWaveAt(stream, reader, std::nullopt, size, pad, endian, l08AsL16, encode);
}

void WAVE_WRITER::PutWaveAPC(std::ostream& stream, std::istream& input, std::uint64_t size, ENDIAN_TYPE endian,
                             bool encode)
{
    PutWaveAPCAt(stream, input, std::nullopt, size, endian, encode);
}

void WAVE_WRITER::PutWave_Deprecated(std::ostream& stream, WAVE_READER& reader, std::uint64_t address,
                                     std::uint64_t size, std::uint64_t pad, ENDIAN_TYPE endian, bool l08AsL16,
                                     bool encode)
{
    // `address` is a byte position in the stream, which is sought again before each block.
    PutWaveAt(stream, reader, address, size, pad, endian, l08AsL16, encode);
}

void WAVE_WRITER::PutWaveAPC_Deprecated(std::ostream& stream, std::istream& input, std::uint64_t address,
                                        std::uint64_t size, ENDIAN_TYPE endian, bool encode)
{
    PutWaveAPCAt(stream, input, address, size, endian, encode);
}

// ---- WAVE_FILE_VALIDATOR ---------------------------------------------------------------------

std::int32_t WAVE_FILE_VALIDATOR::ValidateWxc(const LOADED_WAVE_FILE& wave, IOSTREAM_FACTORY& factory,
                                              std::uint32_t flags)
{
    const WAVE_PROPERTY& p = wave.Property();
    // There is something to compare only for APC waves with wxc1 content that are not premium
    // files; the others pass unchecked.
    if (p.format != WAVE_DATA_FORMAT::APC || !wave.Content().wxc1 || wave.IsPremiumWaveFile(factory)) {
        return WAVEROM::CHECK_OK;
    }
    // Block length for each value of the low three bits of a block's third coefficient.
    static constexpr std::array<std::uint32_t, 8> sFmtLen{96, 64, 48, 32, 96, 64, 48, 128};
    std::array<std::uint16_t, 3> z{};
    std::array<std::uint16_t, 3> coef{};
    std::array<unsigned, 3> codes{};
    // The loop's first block, the one after it and its last block. Having the same length in these
    // three is the condition for the loop to be accepted.
    const std::array<std::uint64_t, 3> blocks{p.loopStartFrame, p.loopStartFrame + 1, p.loopEndFrame};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!wave.GetWxcCompressData(factory, blocks[i], z, coef)) {
            return WAVEROM::CHECK_UNREADABLE;
        }
        codes[i] = coef[2] & 7u;
    }
    // Lengths are compared, not codes: codes 1 and 5 both mean 64 and go together, while 0 and 3
    // mean 96 and 32 and are refused.
    if (sFmtLen[codes[0]] != sFmtLen[codes[1]] || sFmtLen[codes[0]] != sFmtLen[codes[2]]) {
        return WAVEROM::CHECK_BLOCK_LENGTHS_DIFFER;
    }
    // The TGQ3 family sets bit 0 of the flags; TGQ2 and TGX1 pass 0 and skip this check. With code
    // 6 in the loop's first block, a loopBegin of 0x0F is still accepted and 0x10 is not.
    if ((flags & 1u) != 0 && codes[0] == 6 && p.loopBegin >= 0x10) {
        return WAVEROM::CHECK_LOOP_BEGIN_INDEX;
    }
    return WAVEROM::CHECK_OK;
}

} // namespace VSF
