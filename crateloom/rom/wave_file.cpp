/*
 * Reads chunked wave files, in big-endian FORM or little-endian RIFF layout, and derives from
 * their records the format, loop and size values that the ROM writers use. WalkChunks splits a
 * stream into chunks, WAVE_FILE_CONTENT keeps the known records, and WAVE_PROPERTY turns them into
 * loop points, frames and data sizes. LOADED_WAVE_FILE::Load runs these steps in order and checks
 * the resulting loop against the data before storing the outcome. SeekWave later finds the sample
 * bytes again in a fresh stream, because the records keep only the head of a chunk. WAVE_READER
 * then delivers such bytes, repeating the loop for as long as the caller asks.
 */
#include "crateloom/rom/wave_file.h"

#include <algorithm>
#include <cstring>

#include "crateloom/vsf/diagnostics.h"

namespace VSF {

namespace {

constexpr std::uint32_t WAVE_PROPERTY_CODE = MSGCODE::WAVE_PROPERTY;

// Measures by seeking to the end and then returns to the old position, so a caller can ask in the
// middle of a walk.
std::int64_t StreamLength(std::istream& stream)
{
    const std::streampos here = stream.tellg();
    stream.seekg(0, std::ios::end);
    const std::int64_t length = stream.tellg();
    stream.seekg(here);
    return length;
}

// Records include the 8 byte chunk header, since head starts at the chunk id. A head shorter than
// the record returns false and leaves the optional as it was.
template <class R>
bool Store(std::optional<R>& record, const FOUND_CHUNK& chunk)
{
    if (chunk.head.size() < sizeof(R)) {
        return false;
    }
    record = RecordFrom<R>(chunk.head.data());
    return true;
}

// Releases a factory stream on every way out.
struct ISTREAM_LEASE {
    IOSTREAM_FACTORY& factory;
    std::istream* stream;
    ~ISTREAM_LEASE()
    {
        if (stream != nullptr) {
            factory.DestroyIStream(stream);
        }
    }
};

// With restore false, a match leaves the stream just behind the id. A mismatch or short read
// clears the state and goes back in either case, so another id can be tried next.
bool TestId(std::istream& stream, std::streamoff offset, const CHUNK_ID& id, bool restore)
{
    const std::streampos here = stream.tellg();
    stream.seekg(offset);
    CHUNK_ID read{};
    stream.read(read.data(), 4);
    const bool ok = stream.gcount() == 4 && read == id;
    if (restore || !ok) {
        stream.clear();
        stream.seekg(here);
    }
    return ok;
}

tl::unexpected<ROM_ERROR> Fail(ROM_ERROR::CATEGORY category, std::string message, std::int64_t offset = -1)
{
    return tl::unexpected(ROM_ERROR{category, std::move(message), offset});
}

// Every size the writers derive from a wave (allotments, loop repetition, the compressed-block
// walk) follows from its loop fields, so a loop that reaches past the data would let a small
// file claim gigabytes.
tl::expected<void, ROM_ERROR> CheckLoopInsideData(const WAVE_PROPERTY& p)
{
    if (LIB::IsFrame(p.format)) {
        if (p.loopStartFrame > p.loopEndFrame) {
            return Fail(ROM_ERROR::CONTENT, "Loop start frame " + std::to_string(p.loopStartFrame) +
                                                " lies after the loop end frame " + std::to_string(p.loopEndFrame) + ".");
        }
        // The end frame is inclusive and a frame takes 32 bytes, so end frame 9 needs 320 bytes.
        // SetFrames sets dataBytes to 0 when the frames exceed their chunk, and that case is
        // refused here.
        if (p.dataBytes < (p.loopEndFrame + 1) * 32) {
            return Fail(ROM_ERROR::CONTENT, "Loop end frame " + std::to_string(p.loopEndFrame) +
                                                " lies past the compressed data.");
        }
        return {};
    }
    if (p.dataBytes == 0) {
        return Fail(ROM_ERROR::CONTENT, "Wave file holds no sample data.");
    }
    // The end point is converted to bytes for the format, because dataBytes counts bytes while the
    // loop fields count samples.
    if (p.loopStartPoint > p.loopEndPoint || LIB::GetSampleBytes_WaveROM(p.format, p.loopEndPoint) > p.dataBytes) {
        return Fail(ROM_ERROR::CONTENT, "Loop " + std::to_string(p.loopStartPoint) + " .. " +
                                            std::to_string(p.loopEndPoint) + " lies past the sample data.");
    }
    return {};
}

} // namespace

// Accepts only paths that stay below the pack folder: no empty path, no leading slash or
// backslash, no drive letter, and no "." or ".." part. For example "kick/../a.aif" splits into
// "kick", ".." and is refused at the second part.
bool IsPackRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':')) {
        return false;
    }
    std::size_t begin = 0;
    // The bound includes size() so that a path ending in a separator gets one last, empty part;
    // substr accepts a start equal to the length.
    while (begin <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", begin);
        const std::string part = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (part == ".." || part == ".") {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
        begin = end + 1;
    }
    return true;
}

// Starts at the stream's current position, so the caller must have passed the form head. At most
// maxBytes of a chunk are kept, header included, while size holds the full payload length. Fewer
// than 8 trailing bytes end the walk without an error, but a negative or overlong size fails the
// whole walk.
tl::expected<std::vector<FOUND_CHUNK>, ROM_ERROR> WalkChunks(std::istream& stream, std::size_t maxBytes,
                                                              bool littleEndian)
{
    std::vector<FOUND_CHUNK> chunks;
    stream.clear();
    const std::int64_t length = StreamLength(stream);
    std::int64_t start = stream.tellg();
    while (start >= 0 && start + 8 <= length) {
        FOUND_CHUNK chunk;
        chunk.start = start;
        chunk.head.resize(8);
        stream.seekg(start);
        if (!stream.read(reinterpret_cast<char*>(chunk.head.data()), 8)) {
            break;
        }
        std::memcpy(chunk.id.data(), chunk.head.data(), 4);
        const std::uint32_t raw = littleEndian ? RecordFrom<le32>(chunk.head.data() + 4).get()
                                               : RecordFrom<be32>(chunk.head.data() + 4).get();
        // Sizes are taken as signed 32 bit values, so a raw size of 0x80000000 or more turns
        // negative and is refused below.
        chunk.size = static_cast<std::int32_t>(raw);
        if (chunk.size < 0) {
            return Fail(ROM_ERROR::CHUNK, "Chunk size is negative.", start);
        }
        if (start + 8 + chunk.size > length) {
            return Fail(ROM_ERROR::CHUNK, "Chunk runs past the end of the file.", start);
        }
        // The max with 8 keeps the unsigned subtraction from wrapping when maxBytes is tiny. With
        // maxBytes 44, a 1000 byte payload keeps 36 bytes and a 20 byte payload keeps all 20.
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(chunk.size, static_cast<std::int64_t>(std::max<std::size_t>(maxBytes, 8) - 8)));
        chunk.head.resize(8 + wanted);
        stream.read(reinterpret_cast<char*>(chunk.head.data() + 8), static_cast<std::streamsize>(wanted));
        start += 8 + chunk.size;
        if (chunk.size % 2 != 0) {
            // Big-endian chunks are padded to an even length without looking at the byte: a 5 byte
            // payload starting at 20 ends at 25, and the next chunk starts at 26.
            if (!littleEndian) {
                ++start;
            } else if (start < length) {
                // A RIFF pad byte is zero; a non-zero byte is the next chunk.
                stream.seekg(start);
                if (stream.get() == 0) {
                    ++start;
                }
            }
        }
        chunks.push_back(std::move(chunk));
    }
    stream.clear();
    // The stream is left behind the last chunk. The min matters when an odd final chunk has no pad
    // byte, as start then lies one past the end.
    stream.seekg(std::min(start, length));
    return chunks;
}

// Collects the records of a big-endian wave file. Unknown chunks are skipped, and when an id
// occurs twice the later chunk wins. The separate size fields keep the true payload length, which
// the head, cut at 300 bytes, cannot give.
tl::expected<void, ROM_ERROR> WAVE_FILE_CONTENT::Load(std::istream& stream)
{
    auto chunks = WalkChunks(stream, 300, false);
    if (!chunks) {
        return tl::unexpected(chunks.error());
    }
    for (const FOUND_CHUNK& chunk : *chunks) {
        bool stored = true;
        if (chunk.id == CHUNK::COMM) {
            stored = Store(comm, chunk);
        } else if (chunk.id == CHUNK::INST) {
            stored = Store(inst, chunk);
        } else if (chunk.id == CHUNK::SSND) {
            stored = Store(ssnd, chunk);
            ssndSize = chunk.size;
        } else if (chunk.id == CHUNK::TGQC) {
            stored = Store(tgqc, chunk);
        } else if (chunk.id == CHUNK::APCP) {
            stored = Store(apcp, chunk);
        } else if (chunk.id == CHUNK::WXC1) {
            stored = Store(wxc1, chunk);
            wxc1Size = chunk.size;
        } else if (chunk.id == CHUNK::QL08 || chunk.id == CHUNK::QL12 || chunk.id == CHUNK::QLPC) {
            stored = Store(qlxx, chunk);
            qlxxSize = chunk.size;
        } else if (chunk.id == CHUNK::DECS) {
            stored = Store(decs, chunk);
        } else if (chunk.id == CHUNK::MARK) {
            MARK parsed;
            parsed.SetMark(chunk.head.data(), chunk.head.size());
            mark = parsed;
        } else if (chunk.id == CHUNK::CMP1 && apcp) {
            // The kind in APCP decides which record layout a CMP1 chunk has, so APCP must come
            // first; a CMP1 met before it is passed over.
            if (apcp->kind == CHUNK::WXCC) {
                stored = Store(wxc1, chunk);
                wxc1Size = chunk.size;
            } else if (apcp->kind == CHUNK::TGLC) {
                stored = Store(cmp1, chunk);
                cmp1Size = chunk.size;
            }
        }
        if (!stored) {
            return Fail(ROM_ERROR::CONTENT, "Chunk is too short for its record.", chunk.start);
        }
    }
    return {};
}

// Little-endian counterpart of Load, for the fmt, smpl and data chunks. It works from the current
// stream position in the same way and fills other fields of the same object.
tl::expected<void, ROM_ERROR> WAVE_FILE_CONTENT::Load_wave(std::istream& stream)
{
    auto chunks = WalkChunks(stream, 300, true);
    if (!chunks) {
        return tl::unexpected(chunks.error());
    }
    for (const FOUND_CHUNK& chunk : *chunks) {
        bool stored = true;
        if (chunk.id == CHUNK::FMT) {
            stored = Store(fmt, chunk);
        } else if (chunk.id == CHUNK::SMPL) {
            // A sampler chunk without a loop record is kept with its loop fields zero.
            std::vector<std::uint8_t> bytes = chunk.head;
            bytes.resize(std::max(bytes.size(), sizeof(SMPL)));
            smpl = RecordFrom<SMPL>(bytes.data());
            // Keeps the size stated in the file, not the padded one, so a chunk that came without
            // a loop record can still be told apart.
            smplSize = chunk.size;
        } else if (chunk.id == CHUNK::DATA) {
            stored = Store(data, chunk);
        }
        if (!stored) {
            return Fail(ROM_ERROR::CONTENT, "Chunk is too short for its record.", chunk.start);
        }
    }
    return {};
}

void WAVE_FILE_CONTENT::SetMark(const MARK& record)
{
    mark = record;
}

// The format, marker ids and play mode must be set beforehand. The first step takes raw loop
// points from the markers, which may lie far outside the data; the second clamps and aligns them
// and computes the size from the result.
void WAVE_PROPERTY::SetupAIFF(const WAVE_FILE_CONTENT& content, bool padLoopEnd, bool ignoreOneShot)
{
    SetupAIFFParam(content, ignoreOneShot);
    FixupAIFF(content, padLoopEnd);
}

void WAVE_PROPERTY::SetupAIFFParam(const WAVE_FILE_CONTENT& content, bool ignoreOneShot)
{
    // The SSND payload opens with 8 bytes of offset and block size, so a chunk size of 1008 means
    // 1000 bytes of samples. A shorter chunk counts as 0.
    dataBytes = content.ssnd ? static_cast<std::uint64_t>(std::max<std::int64_t>(content.ssndSize - 8, 0)) : 0;
    const std::uint16_t count = content.mark ? content.mark->count : 0;
    auto resolve = [&](std::uint64_t id) -> std::uint64_t {
        // Marker ids run from 1 to count and index positions directly. Id 0 or an unknown id gives
        // a huge point, which FixupAIFF later pulls down to the sample count.
        return id > 0 && id <= count ? content.mark->positions[id] : 0x7FFFFFFF;
    };
    loopStartPoint = resolve(markerLoopStart);
    loopEndPoint = resolve(markerLoopEnd);
    // Play mode 0 means the sound does not loop, so the end comes from the frame count in COMM, if
    // there is one, instead of the end marker.
    if (loopPlayMode == 0) {
        if (content.comm) {
            loopEndPoint = content.comm->numSampleFrames.get();
        }
        if (!ignoreOneShot) {
            oneShot = true;
        }
    } else if (!ignoreOneShot) {
        oneShot = false;
    }
    // A loop shorter than 8 points gets its start moved back by 8, but not below 0: 100 .. 104
    // becomes 92 .. 104, and 5 .. 6 becomes 0 .. 6. The signed difference also catches an end that
    // lies before the start, which unsigned arithmetic would turn into a huge length.
    if (format != WAVE_DATA_FORMAT::LPC &&
        static_cast<std::int64_t>(loopEndPoint) - static_cast<std::int64_t>(loopStartPoint) < 8) {
        loopStartPoint = loopStartPoint >= 8 ? loopStartPoint - 8 : 0;
    }
}

void WAVE_PROPERTY::FixupAIFF(const WAVE_FILE_CONTENT& content, bool padLoopEnd)
{
    const std::uint64_t count = LIB::GetSampleCountInFile_WaveProperty(format, dataBytes);
    // The end is clamped first and the start then against the clamped end, which gives start <=
    // end <= count. With 1000 samples, 1200 .. 1500 becomes 1000 .. 1000.
    loopEndPoint = std::min(loopEndPoint, count);
    loopStartPoint = std::min(loopStartPoint, loopEndPoint);
    // An odd LPC start moves forward together with the end, so the loop keeps its length: 101 ..
    // 200 becomes 102 .. 201. loopStartAdjust records the shift.
    if (format == WAVE_DATA_FORMAT::LPC && loopStartPoint % 2 != 0) {
        ++loopStartPoint;
        ++loopEndPoint;
        loopStartAdjust = 1;
    } else if (format == WAVE_DATA_FORMAT::L12) {
        LIB::Report(VMSG_LEVEL(4), WAVE_PROPERTY_CODE, "12 bit linear wave is not supported.");
        // This leaves by exception, not by a ROM_ERROR, and passes through Load to its caller.
        throw MESSAGE_ERROR("error:L12 wave.");
    } else if (format == WAVE_DATA_FORMAT::L08 && loopStartPoint % 2 != 0) {
        // 8 bit samples lie two to a 16 bit word, so an odd start moves back to the word edge and
        // the end follows: 101 .. 200 becomes 100 .. 199.
        --loopStartPoint;
        --loopEndPoint;
    }
    // With a TGQC record the size covers all samples in the file. Otherwise it covers the part
    // before the loop plus the loop itself, with 4 extra points when padding is asked for; samples
    // behind the loop end are not counted.
    if (content.tgqc) {
        sampleSize = LIB::GetSampleWords_WaveProperty(format, count);
    } else {
        sampleSize = LIB::GetSampleWords_WaveProperty(format, loopStartPoint);
        if (loopEndPoint > loopStartPoint) {
            sampleSize += LIB::GetSampleWords_WaveProperty(format,
                                                           loopEndPoint - loopStartPoint + (padLoopEnd ? 4 : 0));
        }
    }
}

namespace {

WAVE_DATA_FORMAT FrameLinearFormat(std::uint16_t mode)
{
    return mode == 2 ? WAVE_DATA_FORMAT::APC_L08 : WAVE_DATA_FORMAT::APC_L16;
}

// Frames, one-shot flag and data size shared by the two compressed kinds.
void SetFrames(WAVE_PROPERTY& p, std::uint32_t startFrame, std::uint32_t endFrame, std::int64_t dataLimit)
{
    p.loopEndFrame = endFrame;
    // A start frame of 0xFFFFFFFF marks a wave without a loop. The start is then set to the end
    // frame so that start <= end still holds.
    if (startFrame == 0xFFFFFFFF) {
        p.oneShot = true;
        p.loopStartFrame = endFrame;
    } else {
        p.loopStartFrame = startFrame;
    }
    p.dataBytes = p.loopEndFrame * 32 + 32;
    // Frames that would not fit the chunk set the data size to 0, which CheckLoopInsideData then
    // reports as an error.
    if (static_cast<std::int64_t>(p.dataBytes) > dataLimit) {
        p.dataBytes = 0;
    }
    p.sampleSize = (p.dataBytes + 1) / 2;
}

} // namespace

// Fills the property from the record that belongs to the kind named in APCP, and needs
// content.apcp to be set. It returns false for an unknown kind or a missing record. The format
// chosen here replaces one set earlier from COMM or TGQC.
bool WAVE_PROPERTY::SetupAPCp(const WAVE_FILE_CONTENT& content, bool decodeLinear)
{
    const APCP& apcp = *content.apcp;
    loopStartPoint = apcp.loopStart.get();
    loopEndPoint = apcp.loopEnd.get();
    oneShot = false;
    if (apcp.kind == CHUNK::WXCC) {
        if (!content.wxc1) {
            return false;
        }
        const WXC1& wxc = *content.wxc1;
        format = content.cmp1 && content.cmp1->frameLinear == 1 ? FrameLinearFormat(wxc.compressionMode.get())
                                                                : WAVE_DATA_FORMAT::APC;
        compressionMode = static_cast<std::uint8_t>(wxc.compressionMode.get());
        loopBegin = wxc.loopBegin;
        z1 = wxc.z[0].get();
        z2 = wxc.z[1].get();
        z3 = wxc.z[2].get();
        coef1 = wxc.coef[0].get();
        coef2 = wxc.coef[1].get();
        coef3 = wxc.coef[2].get();
        lpcCoef = 0;
        // The compressed frames start 68 bytes into the payload; SeekWave uses the same split when
        // it adds 76, header included.
        SetFrames(*this, wxc.loopStartFrame.get(), wxc.loopEndFrame.get(), content.wxc1Size - 68);
        return true;
    }
    if (apcp.kind == CHUNK::TGLC) {
        if (!content.cmp1) {
            return false;
        }
        const CMP1& cmp = *content.cmp1;
        const bool frameLinear = cmp.frameLinear == 1;
        if (decodeLinear && frameLinear) {
            const bool wasOneShot = oneShot;
            format = WAVE_DATA_FORMAT::L16;
            // The linear samples in SSND are used here, so the APCP loop points set above give way
            // to those from the markers. Passing true for ignoreOneShot leaves the one-shot flag
            // alone.
            SetupAIFFParam(content, true);
            FixupAIFF(content, true);
            oneShot = wasOneShot;
            // Replaces the size from FixupAIFF, which stops at the loop end, with the whole sample
            // data in words, rounded up.
            sampleSize = (dataBytes + 1) / 2;
            return true;
        }
        format = frameLinear ? FrameLinearFormat(cmp.compressionMode.get()) : WAVE_DATA_FORMAT::APC;
        compressionMode = static_cast<std::uint8_t>(cmp.compressionMode.get());
        loopBegin = cmp.loopBegin;
        z1 = z2 = z3 = 0;
        // Joins the packed bytes with the first one highest, so the three coefficients can be cut
        // out by bit number across byte borders.
        std::uint64_t v = 0;
        for (std::uint8_t byte : cmp.packedCoefficients) {
            v = v << 8 | byte;
        }
        // Both bounds are inclusive: bits(5, 3) shifts right by 3 and masks with 7.
        auto bits = [v](int high, int low) {
            return static_cast<std::uint16_t>((v >> low) & ((std::uint64_t{1} << (high - low + 1)) - 1));
        };
        // A coefficient is split into its upper 13 and lower 3 bits, stored apart. If bits 44 to
        // 32 hold 0x1000 and bits 5 to 3 hold 5, coef1 becomes 0x8000 | 5 = 0x8005.
        coef1 = static_cast<std::uint16_t>(bits(44, 32) << 3 | bits(5, 3));
        coef2 = static_cast<std::uint16_t>(bits(31, 19) << 3 | bits(2, 0));
        coef3 = static_cast<std::uint16_t>(bits(18, 6) << 3 | bits(47, 45));
        SetFrames(*this, cmp.loopStartFrame.get(), cmp.loopEndFrame.get(), content.cmp1Size - 22);
        return true;
    }
    if (apcp.kind == CHUNK::TGQC) {
        if (!content.qlxx) {
            return false;
        }
        const CHUNK_ID id = content.qlxx->header.id;
        format = id == CHUNK::QLPC ? WAVE_DATA_FORMAT::LPC
                 : id == CHUNK::QL12 ? WAVE_DATA_FORMAT::L12
                                     : WAVE_DATA_FORMAT::L08;
        lpcCoef = content.qlxx->lpcCoef;
        // The first 4 payload bytes belong to the record and are not sample data; SeekWave skips
        // the same 4.
        dataBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(content.qlxxSize - 4, 0));
        // The wave keeps the size of its sample data, so that the writers reserve room for it.
        FixupAIFF(content, true);
        return true;
    }
    return false;
}

// Walks on from the current position, so callers first seek to 12, behind the form head. On
// success the stream stands on the first data byte and size holds the bytes from there. If the
// data is not found, size keeps its default and the stream position has no meaning for the caller.
SEEK_RESULT SeekWave(std::istream& stream, WAVE_DATA_FORMAT format)
{
    struct AREA {
        std::int64_t position = -1;
        std::int64_t size = -1;
    };
    AREA ssnd, decs, cmp1, wxc1, qlxx;
    CHUNK_ID kind{};
    SEEK_RESULT result;
    // 44 bytes are enough, because only the kind at bytes 8 to 11 of APCP is read; the areas come
    // from chunk positions and sizes.
    auto chunks = WalkChunks(stream, 44, false);
    if (!chunks) {
        return result;
    }
    for (const FOUND_CHUNK& c : *chunks) {
        if (c.id == CHUNK::SSND) {
            ssnd = {c.start + 16, c.size - 8};
        } else if (c.id == CHUNK::DECS) {
            decs = {c.start + 8, c.size};
        } else if (c.id == CHUNK::CMP1) {
            cmp1 = {c.start + 30, c.size - 22};
            // A CMP1 chunk stands in for WXC1 only if APCP has already named that kind and no WXC1
            // area is known. A real WXC1 chunk met later replaces it.
            if (kind == CHUNK::WXCC && wxc1.position < 0) {
                wxc1 = {c.start + 76, c.size - 68};
            }
        } else if (c.id == CHUNK::WXC1) {
            wxc1 = {c.start + 76, c.size - 68};
        } else if (c.id == CHUNK::QL08 || c.id == CHUNK::QL12 || c.id == CHUNK::QLPC) {
            qlxx = {c.start + 12, c.size - 4};
        } else if (c.id == CHUNK::APCP && c.head.size() >= 12) {
            std::memcpy(kind.data(), c.head.data() + 8, 4);
        } else if (c.id == CHUNK::TGQC) {
            result.hasTgqc = true;
        }
    }
    // The linear data is the default, and the kind may redirect it. WXCC moves all formats but
    // DECS_L16 to the compressed data, TGQC moves all formats, and TGLC only the frame formats, so
    // a TGLC wave loaded as L16 still reads SSND.
    AREA chosen = format == WAVE_DATA_FORMAT::DECS_L16 ? decs : ssnd;
    if (kind == CHUNK::WXCC) {
        result.compressed = true;
        if (format != WAVE_DATA_FORMAT::DECS_L16) {
            chosen = wxc1;
        }
    } else if (kind == CHUNK::TGQC) {
        result.hasTgqc = true;
        chosen = qlxx;
    } else if (kind == CHUNK::TGLC) {
        result.compressed = true;
        if (LIB::IsFrame(format)) {
            chosen = cmp1;
        }
    }
    if (chosen.position < 0 || chosen.size < 0) {
        return result;
    }
    stream.clear();
    stream.seekg(chosen.position);
    result.size = chosen.size;
    return result;
}

// Fetches one 16 bit word from the given frame in the form the ROM stores. Formats other than the
// four tested, and positions past the end of the file, give 0, while a file without sound data
// throws.
std::uint16_t WAVE_PROPERTY::GetLoopStartData(std::istream& stream, std::uint64_t frame,
                                              std::uint64_t wordOffset) const
{
    using enum WAVE_DATA_FORMAT;
    if (format != L16 && format != L08 && format != APC_L16 && format != APC_L08) {
        return 0;
    }
    stream.clear();
    stream.seekg(12);
    const SEEK_RESULT found = SeekWave(stream, format);
    if (found.size < 1) {
        LIB::Report(VMSG_LEVEL(3), WAVE_PROPERTY_CODE, "Failed to seek the sound data.");
        throw MESSAGE_ERROR("no sound data");
    }
    const std::int64_t start = stream.tellg();
    // Only the word's place within a 16 word frame counts: wordOffset 18 gives word 2, which is
    // byte 4 of the frame.
    stream.seekg(start + static_cast<std::int64_t>(frame * FrameBytes(format) + 2 * (wordOffset % 16)));
    std::uint8_t bytes[2];
    if (!stream || !stream.read(reinterpret_cast<char*>(bytes), 2)) {
        stream.clear();
        return 0;
    }
    const auto word = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    if (format == L16) {
        return LIB::EncodeWaveWord(word);
    }
    if (format == L08) {
        const std::uint16_t encoded = LIB::EncodeWaveWord(word);
        // 8 bit samples need their two bytes swapped after encoding: 0x1234 becomes 0x3412.
        return static_cast<std::uint16_t>(encoded << 8 | encoded >> 8);
    }
    return word;
}

bool LOADED_WAVE_FILE::IsQCFormatFile(std::istream& stream, bool restore)
{
    return TestId(stream, 0, CHUNK::FORM, restore);
}

bool LOADED_WAVE_FILE::IsLinearWaveFile(std::istream& stream, bool restore)
{
    return TestId(stream, 8, CHUNK::AIFF, restore);
}

bool LOADED_WAVE_FILE::IsPremiumWaveFile(std::istream& stream, bool restore)
{
    return TestId(stream, 8, CHUNK::QTWV, restore);
}

// Opens its own stream on the path of the last successful Load. It answers false when nothing was
// loaded or the file no longer opens.
bool LOADED_WAVE_FILE::IsPremiumWaveFile(IOSTREAM_FACTORY& factory) const
{
    if (path_.empty()) {
        return false;
    }
    ISTREAM_LEASE lease{factory, factory.CreateIStream(path_)};
    return lease.stream != nullptr && IsPremiumWaveFile(*lease.stream, true);
}

// Works on local copies and stores them only after the last check, so a failed load keeps the wave
// loaded before. padLoopEnd and ignoreOneShot take effect only for waves without an APCP record.
tl::expected<void, ROM_ERROR> LOADED_WAVE_FILE::Load(const std::string& path, IOSTREAM_FACTORY& factory,
                                                     bool keepCompressed, bool padLoopEnd, bool ignoreOneShot)
{
    // Checked before the factory sees the path, so a path outside the pack is not opened.
    if (!IsPackRelativePath(path)) {
        return Fail(ROM_ERROR::OPEN, "Wave path leaves the pack folder: " + path);
    }
    ISTREAM_LEASE lease{factory, factory.CreateIStream(path)};
    if (lease.stream == nullptr) {
        return Fail(ROM_ERROR::OPEN, "Wave file cannot be opened: " + path);
    }
    std::istream& stream = *lease.stream;
    if (!IsQCFormatFile(stream, false)) {
        return Fail(ROM_ERROR::CONTAINER, "Not a FORM file.", 0);
    }
    if (!IsLinearWaveFile(stream, false) && !IsPremiumWaveFile(stream, false)) {
        return Fail(ROM_ERROR::CONTAINER, "Form type is neither AIFF nor QTWV.", 8);
    }
    std::array<std::uint8_t, sizeof(FORM)> head{};
    // The id tests moved the stream. Reading the FORM head from 0 leaves it on the first chunk,
    // where content.Load begins its walk.
    stream.seekg(0);
    stream.read(reinterpret_cast<char*>(head.data()), head.size());
    WAVE_FILE_CONTENT content;
    content.form = RecordFrom<FORM>(head.data());
    if (auto loaded = content.Load(stream); !loaded) {
        return tl::unexpected(loaded.error());
    }
    WAVE_PROPERTY property;
    // Must run before the setup calls below, which resolve these marker ids. Without an INST chunk
    // the defaults stay.
    if (content.inst) {
        property.markerLoopStart = content.inst->sustainBegin.get();
        property.markerLoopEnd = content.inst->sustainEnd.get();
        property.loopPlayMode = content.inst->sustainPlayMode.get();
    }
    // TGQC takes precedence over the sample size in COMM, which is used only when TGQC is absent.
    if (content.tgqc) {
        const std::uint8_t code = content.tgqc->formatCode;
        property.format = code == 0 ? WAVE_DATA_FORMAT::LPC
                          : code == 1 ? WAVE_DATA_FORMAT::L12
                          : code == 2 ? WAVE_DATA_FORMAT::L16
                                      : WAVE_DATA_FORMAT::L08;
        property.lpcCoef = content.tgqc->lpcCoef;
    } else if (content.comm) {
        switch (content.comm->sampleSize.get()) {
        case 8:
            property.format = WAVE_DATA_FORMAT::L08;
            break;
        case 12:
            property.format = WAVE_DATA_FORMAT::L12;
            break;
        case 24:
            property.format = WAVE_DATA_FORMAT::L24;
            break;
        case 32:
            property.format = WAVE_DATA_FORMAT::L32;
            break;
        default:
            property.format = WAVE_DATA_FORMAT::L16;
        }
    }
    if (content.apcp) {
        // Decoding to linear needs the samples in SSND, so without that chunk the wave stays
        // compressed even if keepCompressed is false.
        const bool decodeLinear = content.cmp1 && !keepCompressed && content.ssnd;
        if (!property.SetupAPCp(content, decodeLinear)) {
            return Fail(ROM_ERROR::CONTENT, "Compressed wave without the records of its kind.");
        }
    } else {
        property.SetupAIFF(content, padLoopEnd, ignoreOneShot);
    }
    if (auto fits = CheckLoopInsideData(property); !fits) {
        return tl::unexpected(fits.error());
    }
    path_ = path;
    property_ = property;
    content_ = std::move(content);
    return {};
}

// Finds the three preceding samples (z) and the coefficients with which decoding can start at the
// given block. Block 0 has both in the WXC1 record. For later blocks the coefficients come from
// the header of the block before, and z from the decoded samples in DECS. It returns false if a
// record, the file or a read fails.
bool LOADED_WAVE_FILE::GetWxcCompressData(IOSTREAM_FACTORY& factory, std::uint64_t block,
                                          std::array<std::uint16_t, 3>& z,
                                          std::array<std::uint16_t, 3>& coef) const
{
    if (!content_.wxc1 || !content_.decs) {
        return false;
    }
    const WXC1& wxc = *content_.wxc1;
    if (block == 0) {
        z = {wxc.z[0].get(), wxc.z[1].get(), wxc.z[2].get()};
        coef = {wxc.coef[0].get(), wxc.coef[1].get(), wxc.coef[2].get()};
        return true;
    }
    ISTREAM_LEASE lease{factory, factory.CreateIStream(path_)};
    if (lease.stream == nullptr) {
        return false;
    }
    std::istream& stream = *lease.stream;
    stream.seekg(12);
    const SEEK_RESULT found = SeekWave(stream, WAVE_DATA_FORMAT::APC);
    if (found.size < 0) {
        return false;
    }
    const std::int64_t dataStart = stream.tellg();
    // Indexed by the low 3 bits of a block's third coefficient; the entries are summed as counts
    // of 16 bit samples.
    static constexpr std::array<std::uint64_t, 8> sFmtLen{96, 64, 48, 32, 96, 64, 48, 128};
    std::array<std::uint16_t, 16> header{};
    auto readHeader = [&](std::uint64_t index) {
        stream.seekg(dataStart + static_cast<std::int64_t>(32 * index));
        std::uint8_t bytes[32];
        if (!stream.read(reinterpret_cast<char*>(bytes), 32)) {
            return false;
        }
        for (std::size_t i = 0; i < 16; ++i) {
            header[i] = LIB::EncodeWaveWord(static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]));
        }
        return true;
    };
    if (!readHeader(0)) {
        return false;
    }
    // A header describes the block after it, so the length of block 0 comes from the record. For
    // block 3 the loop adds the lengths held in headers 0 and 1 and ends with header 2 loaded,
    // which holds the coefficients of block 3.
    std::uint64_t total = sFmtLen[wxc.coef[2].get() & 7];
    for (std::uint64_t i = 1; i < block; ++i) {
        total += sFmtLen[(header[13] >> 12) & 7];
        if (!readHeader(i)) {
            return false;
        }
    }
    // Relies on the decoded samples' chunk following the compressed data directly: 8 skips its
    // header and 6 steps back over three samples. With a total of 96 the read starts at payload
    // byte 186, which is sample 93.
    const std::int64_t history = dataStart + found.size + 8 + static_cast<std::int64_t>(2 * total) - 6;
    stream.seekg(history);
    std::uint8_t samples[6];
    if (history < 0 || !stream.read(reinterpret_cast<char*>(samples), 6)) {
        return false;
    }
    // The samples are read oldest first, while z[0] is the newest; in the example above z[0] is
    // sample 95 and z[2] is sample 93.
    z[2] = static_cast<std::uint16_t>(samples[0] << 8 | samples[1]);
    z[1] = static_cast<std::uint16_t>(samples[2] << 8 | samples[3]);
    z[0] = static_cast<std::uint16_t>(samples[4] << 8 | samples[5]);
    MakeCoefC(header, coef);
    return true;
}

// Narrows the sizes and loop fields to the 32 bit signed fields of WAVE_FILE. The combined
// coefficient list holds the three z values first, then the three coefficients.
WAVE_FILE LOADED_WAVE_FILE::ToWaveFile() const
{
    WAVE_FILE file;
    file.path = path_;
    file.format = property_.format;
    file.sampleSize = static_cast<std::int32_t>(property_.sampleSize);
    file.waveStartAddress = property_.waveStartAddress;
    file.loopStartPoint = static_cast<std::int32_t>(property_.loopStartPoint);
    file.loopEndPoint = static_cast<std::int32_t>(property_.loopEndPoint);
    file.loopStartFrame = static_cast<std::int32_t>(property_.loopStartFrame);
    file.loopEndFrame = static_cast<std::int32_t>(property_.loopEndFrame);
    file.lpcCoef = property_.lpcCoef;
    file.compressionKind = property_.compressionMode;
    file.loop = property_.loopBegin;
    file.wxcCoefficients = {property_.z1, property_.z2, property_.z3, property_.coef1, property_.coef2, property_.coef3};
    return file;
}

// Gathers three coefficients from the top bits of a block's 16 words, which must already have
// passed through EncodeWaveWord. Bit 15 of the words is not used.
void MakeCoefC(const std::array<std::uint16_t, 16>& block, std::array<std::uint16_t, 3>& coef)
{
    coef = {0, 0, 0};
    for (int i = 0; i <= 12; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Word i gives bit 15 - i of the coefficients: its bit 14 goes to the first, 13 to the
            // second and 12 to the third. Words 0 to 12 thus fill bits 15 to 3.
            const unsigned bit = (block[static_cast<std::size_t>(i)] >> (14 - c)) & 1u;
            coef[static_cast<std::size_t>(c)] |= static_cast<std::uint16_t>(bit << (15 - i));
        }
    }
    // The lowest 3 bits come from bits 14 to 12 of one word per coefficient, in this order. Word 0
    // = 0x4000 and word 14 = 0x5000 alone give a first coefficient of 0x8005.
    static constexpr std::array<std::size_t, 3> lowWords{14, 15, 13};
    for (std::size_t c = 0; c < 3; ++c) {
        coef[c] |= static_cast<std::uint16_t>((block[lowWords[c]] >> 12) & 7);
    }
}

namespace LIB {

// Returns the number of bytes really read, which may be less than count. The stream state is
// reported and then cleared, since a stream left at eof would refuse later reads.
std::size_t ReadWave(std::istream& stream, std::uint8_t* buffer, std::size_t count)
{
    stream.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const auto read = static_cast<std::size_t>(stream.gcount());
    if (!stream.good()) {
        if (stream.eof()) {
            Report(VMSG_LEVEL(2), MSGCODE::WAVE_FILE, "ifstream state is eof.");
        }
        if (stream.fail()) {
            Report(VMSG_LEVEL(2), MSGCODE::WAVE_FILE, "ifstream state is fail.");
        }
        if (stream.bad()) {
            Report(VMSG_LEVEL(2), MSGCODE::WAVE_FILE, "ifstream state is bad.");
        }
        Report(VMSG_LEVEL(2), MSGCODE::WAVE_FILE, "ifstream state was cleared.");
        stream.clear();
    }
    return read;
}

} // namespace LIB

// The stream must stand on the first data byte and outlive the reader, which keeps a reference to
// it. The bytes from loopStartBytes to totalBytes form the loop; if the total is not larger than
// the loop start, no loop is set up.
WAVE_READER::WAVE_READER(std::istream& stream, WAVE_DATA_FORMAT format, std::int64_t totalBytes,
                         std::int64_t loopStartBytes)
    : stream_(stream), format_(format), remaining_(totalBytes)
{
    const std::streampos start = stream_.tellg();
    if (totalBytes > loopStartBytes) {
        loopLength_ = totalBytes - loopStartBytes;
        loopPosition_ = start + static_cast<std::streamoff>(loopStartBytes);
    }
}

// Zeroes whatever the file could not supply, so the caller gets a full buffer even from a
// truncated file.
void WAVE_READER::ReadLxx(std::uint8_t* buffer, std::size_t count)
{
    const std::size_t read = LIB::ReadWave(stream_, buffer, count);
    std::fill(buffer + read, buffer + count, std::uint8_t{0});
}

// Delivers exactly count bytes: first the data, then the loop over and over, or zeros if there is
// none. With 100 bytes in total and a loop from 60, a call for 150 gives bytes 0 to 99, 60 to 99
// and 60 to 69, and leaves 30 remaining.
void WAVE_READER::Fill(std::uint8_t* buffer, std::size_t count)
{
    std::size_t filled = 0;
    while (filled < count) {
        if (remaining_ > 0) {
            const auto k = static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(count - filled), remaining_));
            ReadLxx(buffer + filled, k);
            // Advances by the requested amount even after a short read, so a truncated file cannot
            // keep this loop running.
            filled += k;
            remaining_ -= static_cast<std::int64_t>(k);
            // Rewinds as soon as the data is used up, even if the buffer is full, so Pos then
            // already reports the loop start.
            if (remaining_ <= 0 && loopLength_ > 0) {
                stream_.seekg(loopPosition_);
                remaining_ = loopLength_;
            }
        } else {
            std::fill(buffer + filled, buffer + count, std::uint8_t{0});
            filled = count;
        }
    }
}

std::streampos WAVE_READER::Pos() const
{
    return stream_.tellg();
}

void WAVE_READER::Seek(std::streampos position)
{
    // Must come before the seek, as it needs the old position: going back 10 bytes adds 10 to what
    // is left.
    remaining_ += static_cast<std::int64_t>(Pos() - position);
    stream_.seekg(position);
}

} // namespace VSF

namespace VSF {

// Moves relative to the current position and leaves remaining_ as it is, whereas Seek adjusts it.
void WAVE_READER::Skip(std::uint64_t bytes)
{
    stream_.seekg(static_cast<std::streamoff>(bytes), std::ios::cur);
}

} // namespace VSF
