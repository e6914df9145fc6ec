#include "crateloom/install/pack_file.h"

#include <limits>
#include <optional>

namespace Application::PackFile {
namespace {

// Big-endian fields, written or read through one description of each record (`describe`).
class Writer {
public:
    void u16(const uint16_t& value) { put(value, 2); }
    void u32(const uint32_t& value) { put(value, 4); }
    void u64(const uint64_t& value) { put(value, 8); }
    void text(const std::string& value) {
        u16(uint16_t(value.size()));
        bytes_.insert(bytes_.end(), value.begin(), value.end());
    }
    // The rest of the chunk.
    template <class Container>
    void tail(const Container& value) {
        bytes_.insert(bytes_.end(), value.begin(), value.end());
    }
    template <class T, class Describe>
    void list(std::vector<T>& values, Describe describe) {
        u32(uint32_t(values.size()));
        for (T& value : values) describe(*this, value);
    }
    Bytes take() { return std::move(bytes_); }

private:
    void put(uint64_t value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) bytes_.push_back(uint8_t(value >> shift));
    }
    Bytes bytes_;
};

class Reader {
public:
    Reader(std::span<const uint8_t> bytes, uint64_t base) : bytes_(bytes), base_(base) {}

    void u16(uint16_t& value) { value = uint16_t(get(2)); }
    void u32(uint32_t& value) { value = uint32_t(get(4)); }
    void u64(uint64_t& value) { value = get(8); }
    void text(std::string& value) {
        uint16_t length = 0;
        u16(length);
        if (!need(length)) return;
        value.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
        offset_ += length;
    }
    template <class Container>
    void tail(Container& value) {
        value.assign(bytes_.begin() + offset_, bytes_.end());
        offset_ = bytes_.size();
    }
    template <class T, class Describe>
    void list(std::vector<T>& values, Describe describe) {
        uint32_t count = 0;
        u32(count);
        values.clear();
        // Each entry takes at least two bytes; a count beyond that is a damaged file.
        if (failed() || count > (bytes_.size() - offset_) / 2) {
            fail("list count past the end of its chunk");
            return;
        }
        values.resize(count);
        for (T& value : values) {
            if (failed()) return;
            describe(*this, value);
        }
    }

    bool failed() const { return !error_.message.empty(); }
    bool done() const { return offset_ == bytes_.size(); }
    const Error& error() const { return error_; }
    void fail(std::string message) {
        if (!failed()) error_ = {base_ + offset_, std::move(message)};
    }

private:
    bool need(size_t width) {
        if (failed()) return false;
        if (bytes_.size() - offset_ < width) {
            fail("field past the end of its chunk");
            return false;
        }
        return true;
    }
    uint64_t get(int width) {
        if (!need(size_t(width))) return 0;
        uint64_t value = 0;
        for (int i = 0; i < width; ++i) value = value << 8 | bytes_[offset_++];
        return value;
    }

    std::span<const uint8_t> bytes_;
    uint64_t base_;
    size_t offset_ = 0;
    Error error_;
};

// ---- The one description of each record.

struct Header {
    uint16_t version = kFormatVersion;
    std::string modelName;
    std::string voiceRoot;
    uint32_t packCount = 0;
};

template <class IO>
void describe(IO& io, Header& header) {
    io.u16(header.version);
    io.text(header.modelName);
    io.text(header.voiceRoot);
    io.u32(header.packCount);
}

template <class IO>
void describe(IO& io, Item& item) {
    io.text(item.name);
    io.u32(item.offset);
    io.u32(item.size);
}

template <class IO>
void describe(IO& io, Pack& pack) {
    io.text(pack.name);
    io.list(pack.items, [](IO& inner, Item& item) { describe(inner, item); });
}

template <class IO>
void describe(IO& io, SideFile& side) {
    io.text(side.name);
    io.u64(side.size);
    io.u32(side.crc);
}

template <class IO>
void describeSideFiles(IO& io, std::vector<SideFile>& sides) {
    io.list(sides, [](IO& inner, SideFile& side) { describe(inner, side); });
}

// A pack of XPID.bin: its number (from 1) and name.
struct XpidEntry {
    uint32_t number = 0;
    std::string name;
};

template <class IO>
void describe(IO& io, XpidEntry& entry) {
    io.u32(entry.number);
    io.text(entry.name);
}

template <class IO>
void describe(IO& io, WaveSpan& span) {
    io.u64(span.start);
    io.u64(span.size);
}

// A side file is one counted list.
template <class T>
Bytes writeList(std::vector<T> values) {
    Writer out;
    out.list(values, [](Writer& inner, T& value) { describe(inner, value); });
    return out.take();
}

template <class T>
tl::expected<std::vector<T>, Error> readList(std::span<const uint8_t> bytes) {
    Reader in(bytes, 0);
    std::vector<T> values;
    in.list(values, [](Reader& inner, T& value) { describe(inner, value); });
    if (!in.failed() && !in.done()) in.fail("bytes after the list");
    if (in.failed()) return tl::unexpected(in.error());
    return values;
}

template <class IO>
void describeWaveBases(IO& io, PackRecords& records) {
    io.u64(records.downloadBase);
    io.u64(records.streamBase);
}
constexpr size_t kWaveBasesSize = 16;

// The chunks in their fixed order; PACK repeats once per pack. VROM and the image part of WROM
// stream; every other chunk is held whole.
constexpr uint32_t kFixedChunks[] = {kHeaderId, kVoiceRomId, kWaveRomId, kWaveCacheId, kSideFilesId};

template <class IO>
void describeHeldChunk(IO& io, uint32_t id, PackRecords& records, Header& header) {
    switch (id) {
        case kHeaderId: describe(io, header); break;
        case kWaveCacheId: io.tail(records.waveCache); break;
        case kSideFilesId: describeSideFiles(io, records.sideFiles); break;
        case kPackId: describe(io, records.packs.emplace_back()); break;
        default: break;
    }
}

void appendChunkHeader(Bytes& out, uint32_t id, uint64_t size) {
    Writer header;
    header.u32(id);
    header.u32(uint32_t(size));
    const Bytes bytes = header.take();
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendChunk(Bytes& out, uint32_t id, const Bytes& payload) {
    appendChunkHeader(out, id, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

tl::unexpected<Error> failure(uint64_t offset, std::string message) {
    return tl::unexpected(Error{offset, std::move(message)});
}

}  // namespace

bool isPlainName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

Bytes writeXpid(const std::vector<Pack>& packs) {
    std::vector<XpidEntry> entries;
    for (const Pack& pack : packs) entries.push_back({uint32_t(entries.size() + 1), pack.name});
    return writeList(std::move(entries));
}

tl::expected<std::vector<std::string>, Error> readXpid(std::span<const uint8_t> bytes) {
    auto entries = readList<XpidEntry>(bytes);
    if (!entries) return tl::unexpected(entries.error());
    std::vector<std::string> names;
    for (XpidEntry& entry : *entries) {
        if (entry.number != names.size() + 1) return failure(0, "pack numbers out of order");
        names.push_back(std::move(entry.name));
    }
    return names;
}

Bytes writeWaveOffsets(const std::vector<WaveSpan>& spans) { return writeList(spans); }

tl::expected<std::vector<WaveSpan>, Error> readWaveOffsets(std::span<const uint8_t> bytes) {
    return readList<WaveSpan>(bytes);
}

PackRecords recordsOf(const PackInstallFile& file) {
    return {file.modelName, file.voiceRoot,  file.voiceRom.size(), file.downloadBase, file.streamBase,
            file.waveRom.size(), file.waveCache, file.sideFiles,   file.packs};
}

std::optional<Error> contentFault(const PackRecords& records) {
    auto fault = [](std::string message) { return Error{0, std::move(message)}; };
    if (records.voiceRoot.empty() || records.voiceRoot.front() != '/') return fault("voice root is not a folder path");
    for (const Pack& pack : records.packs) {
        if (!isPlainName(pack.name)) return fault("pack name \"" + pack.name + "\" is not a plain name");
        for (const Item& item : pack.items) {
            if (!isPlainName(item.name)) return fault("voice name \"" + item.name + "\" is not a plain name");
            if (uint64_t(item.offset) + item.size > records.voiceRomSize) {
                return fault("voice \"" + item.name + "\" lies outside the voice-ROM image");
            }
        }
    }
    for (const SideFile& side : records.sideFiles) {
        if (!isPlainName(side.name)) return fault("side file name is not a plain name");
    }
    return std::nullopt;
}

tl::expected<std::vector<Piece>, Error> layOut(const PackRecords& input) {
    PackRecords records = input;
    Header header{kFormatVersion, records.modelName, records.voiceRoot, uint32_t(records.packs.size())};
    auto held = [&](uint32_t id) {
        Writer payload;
        describeHeldChunk(payload, id, records, header);
        return payload.take();
    };
    std::vector<Bytes> tail;
    for (uint32_t id : {kWaveCacheId, kSideFilesId}) tail.push_back(held(id));
    for (Pack& pack : records.packs) {
        Writer payload;
        describe(payload, pack);
        tail.push_back(payload.take());
    }
    const Bytes head = held(kHeaderId);

    uint64_t size = (8 + head.size()) + (8 + records.voiceRomSize) + (8 + kWaveBasesSize + records.waveRomSize);
    for (const Bytes& payload : tail) {
        if (payload.size() > kMaxHeldChunk) return failure(0, "a record chunk is over the size a reader holds");
        size += 8 + payload.size();
    }
    if (records.packs.size() > UINT32_MAX || size > UINT32_MAX ||
        records.waveRomSize + kWaveBasesSize > UINT32_MAX || head.size() > kMaxHeldChunk) {
        return failure(0, "the file is over the 4 GiB its sizes can say");
    }

    std::vector<Piece> pieces;
    Bytes bytes;
    appendChunkHeader(bytes, kFileId, size);
    appendChunk(bytes, kHeaderId, head);
    appendChunkHeader(bytes, kVoiceRomId, records.voiceRomSize);
    pieces.emplace_back(std::move(bytes));
    pieces.emplace_back(Image::Voice);
    bytes.clear();
    appendChunkHeader(bytes, kWaveRomId, kWaveBasesSize + records.waveRomSize);
    Writer bases;
    describeWaveBases(bases, records);
    const Bytes basesBytes = bases.take();
    bytes.insert(bytes.end(), basesBytes.begin(), basesBytes.end());
    pieces.emplace_back(std::move(bytes));
    pieces.emplace_back(Image::Wave);
    bytes.clear();
    appendChunk(bytes, kWaveCacheId, tail[0]);
    appendChunk(bytes, kSideFilesId, tail[1]);
    for (size_t i = 2; i < tail.size(); ++i) appendChunk(bytes, kPackId, tail[i]);
    pieces.emplace_back(std::move(bytes));
    return pieces;
}

bool StreamReader::fail(uint64_t offset, std::string message) {
    if (!error_) error_ = Error{offset, std::move(message)};
    return false;
}

bool StreamReader::feed(std::span<const uint8_t> bytes) {
    while (!error_ && !bytes.empty()) {
        if (state_ == State::Done) return fail(offset_, "bytes after the end of the file");
        if (state_ == State::Streaming) {
            const auto piece = bytes.first(size_t(std::min<uint64_t>(streamLeft_, bytes.size())));
            if (!images_(streaming_, piece)) return fail(offset_, "the image's bytes could not be taken");
            bytes = bytes.subspan(piece.size());
            offset_ += piece.size();
            streamLeft_ -= piece.size();
            if (streamLeft_ == 0) chunkDone();
            continue;
        }
        const size_t take = std::min(need_ - held_.size(), bytes.size());
        held_.insert(held_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(take));
        bytes = bytes.subspan(take);
        offset_ += take;
        if (held_.size() == need_) complete();
    }
    return !error_;
}

void StreamReader::complete() {
    switch (state_) {
        case State::FileHeader: {
            Reader reader(held_, 0);
            uint32_t id = 0;
            uint32_t size = 0;
            reader.u32(id);
            reader.u32(size);
            if (id != kFileId) {
                fail(0, "not a pack install file");
                return;
            }
            fileEnd_ = 8 + uint64_t(size);
            // The file's own header counts as a chunk done: what follows is its first chunk.
            chunkIndex_ = size_t(-1);
            chunkDone();
            return;
        }
        case State::ChunkHeader: chunkHeader(); return;
        case State::WaveBases: {
            Reader reader(held_, chunkStart_ + 8);
            describeWaveBases(reader, records_);
            held_.clear();
            state_ = State::Streaming;
            streaming_ = Image::Wave;
            streamLeft_ = records_.waveRomSize;
            if (streamLeft_ == 0) chunkDone();
            return;
        }
        case State::Held: {
            Reader payload(held_, chunkStart_ + 8);
            Header header;
            describeHeldChunk(payload, chunkId_, records_, header);
            if (!payload.failed() && !payload.done()) payload.fail("bytes left over in chunk");
            if (payload.failed()) {
                fail(payload.error().offset, payload.error().message);
                return;
            }
            if (chunkId_ == kHeaderId) {
                if (header.version != kFormatVersion) {
                    fail(chunkStart_ + 8, "unknown format version " + std::to_string(header.version));
                    return;
                }
                records_.modelName = header.modelName;
                records_.voiceRoot = header.voiceRoot;
                packCount_ = header.packCount;
            }
            chunkDone();
            return;
        }
        case State::Streaming:
        case State::Done: return;
    }
}

void StreamReader::chunkHeader() {
    Reader head(held_, offset_ - 8);
    uint32_t size = 0;
    head.u32(chunkId_);
    head.u32(size);
    held_.clear();
    chunkStart_ = offset_ - 8;
    if (size > fileEnd_ - offset_) {
        fail(chunkStart_, "chunk runs past the end of the file");
        return;
    }
    const uint32_t expected = chunkIndex_ < std::size(kFixedChunks) ? kFixedChunks[chunkIndex_] : kPackId;
    if (chunkId_ != expected) {
        fail(chunkStart_, "chunk out of order");
        return;
    }
    if (chunkId_ == kPackId && records_.packs.size() >= packCount_) {
        fail(chunkStart_, "more packs than the header announces");
        return;
    }
    if (chunkId_ == kVoiceRomId) {
        records_.voiceRomSize = size;
        state_ = State::Streaming;
        streaming_ = Image::Voice;
        streamLeft_ = size;
        if (size == 0) chunkDone();
    } else if (chunkId_ == kWaveRomId) {
        if (size < kWaveBasesSize) {
            fail(offset_, "field past the end of its chunk");
            return;
        }
        records_.waveRomSize = size - kWaveBasesSize;
        state_ = State::WaveBases;
        need_ = kWaveBasesSize;
    } else {
        if (size > kMaxHeldChunk) {
            fail(chunkStart_, "chunk over the size a reader holds");
            return;
        }
        state_ = State::Held;
        need_ = size;
        held_.reserve(size);
        if (size == 0) complete();
    }
}

void StreamReader::chunkDone() {
    ++chunkIndex_;
    held_.clear();
    if (offset_ == fileEnd_) {
        state_ = State::Done;
    } else if (fileEnd_ - offset_ < 8) {
        fail(offset_, "chunk runs past the end of the file");
    } else {
        state_ = State::ChunkHeader;
        need_ = 8;
    }
}

tl::expected<PackRecords, Error> StreamReader::finish() {
    if (!error_) {
        if (state_ == State::FileHeader) {
            fail(0, "not a pack install file");
        } else if (state_ != State::Done) {
            fail(offset_, "file ends before its end");
        } else if (chunkIndex_ < std::size(kFixedChunks) || records_.packs.size() != packCount_) {
            fail(offset_, "file ends before its last chunk");
        } else if (auto fault = contentFault(records_)) {
            error_ = *fault;
        }
    }
    if (error_) return tl::unexpected(*error_);
    return records_;
}

Bytes write(const PackInstallFile& file) {
    const auto pieces = layOut(recordsOf(file));
    Bytes out;
    if (!pieces) return out;
    for (const Piece& piece : *pieces) {
        if (const Bytes* bytes = std::get_if<Bytes>(&piece)) {
            out.insert(out.end(), bytes->begin(), bytes->end());
        } else {
            const Bytes& image = std::get<Image>(piece) == Image::Voice ? file.voiceRom : file.waveRom;
            out.insert(out.end(), image.begin(), image.end());
        }
    }
    return out;
}

tl::expected<PackInstallFile, Error> read(std::span<const uint8_t> bytes) {
    PackInstallFile file;
    StreamReader reader([&](Image image, std::span<const uint8_t> piece) {
        Bytes& into = image == Image::Voice ? file.voiceRom : file.waveRom;
        into.insert(into.end(), piece.begin(), piece.end());
        return true;
    });
    reader.feed(bytes);
    auto records = reader.finish();
    if (!records) return tl::unexpected(records.error());
    file.modelName = std::move(records->modelName);
    file.voiceRoot = std::move(records->voiceRoot);
    file.downloadBase = records->downloadBase;
    file.streamBase = records->streamBase;
    file.waveCache = std::move(records->waveCache);
    file.sideFiles = std::move(records->sideFiles);
    file.packs = std::move(records->packs);
    return file;
}

}  // namespace Application::PackFile
