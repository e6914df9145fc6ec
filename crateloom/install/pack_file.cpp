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

template <class IO>
void describeWaveRom(IO& io, PackInstallFile& file) {
    io.u64(file.downloadBase);
    io.u64(file.streamBase);
    io.tail(file.waveRom);
}

// The chunks in their fixed order; PACK repeats once per pack.
template <class IO>
void describeFixedChunks(IO& io, uint32_t id, PackInstallFile& file) {
    switch (id) {
        case kVoiceRomId: io.tail(file.voiceRom); break;
        case kWaveRomId: describeWaveRom(io, file); break;
        case kWaveCacheId: io.tail(file.waveCache); break;
        case kSideFilesId: describeSideFiles(io, file.sideFiles); break;
        default: break;
    }
}
constexpr uint32_t kFixedChunks[] = {kHeaderId, kVoiceRomId, kWaveRomId, kWaveCacheId, kSideFilesId};

void appendChunk(Bytes& out, uint32_t id, const Bytes& payload) {
    Writer chunk;
    chunk.u32(id);
    chunk.u32(uint32_t(payload.size()));
    chunk.tail(payload);
    const Bytes bytes = chunk.take();
    out.insert(out.end(), bytes.begin(), bytes.end());
}

tl::unexpected<Error> failure(uint64_t offset, std::string message) {
    return tl::unexpected(Error{offset, std::move(message)});
}

// The checks beyond the layout: names usable on the keyboard, voices inside the voice ROM.
std::optional<std::string> contentFault(const PackInstallFile& file) {
    if (file.voiceRoot.empty() || file.voiceRoot.front() != '/') return "voice root is not a folder path";
    for (const Pack& pack : file.packs) {
        if (!isPlainName(pack.name)) return "pack name \"" + pack.name + "\" is not a plain name";
        for (const Item& item : pack.items) {
            if (!isPlainName(item.name)) return "voice name \"" + item.name + "\" is not a plain name";
            if (uint64_t(item.offset) + item.size > file.voiceRom.size()) {
                return "voice \"" + item.name + "\" lies outside the voice-ROM image";
            }
        }
    }
    for (const SideFile& side : file.sideFiles) {
        if (!isPlainName(side.name)) return "side file name is not a plain name";
    }
    return std::nullopt;
}

}  // namespace

bool isPlainName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

Bytes writeXpid(const std::vector<Pack>& packs) {
    Writer out;
    out.u32(uint32_t(packs.size()));
    for (uint32_t number = 1; const Pack& pack : packs) {
        out.u32(number++);
        out.text(pack.name);
    }
    return out.take();
}

Bytes writeWaveOffsets(const std::vector<WaveSpan>& spans) {
    Writer out;
    out.u32(uint32_t(spans.size()));
    for (const WaveSpan& span : spans) {
        out.u64(span.start);
        out.u64(span.size);
    }
    return out.take();
}

Bytes write(const PackInstallFile& input) {
    PackInstallFile file = input;
    Bytes chunks;
    for (uint32_t id : kFixedChunks) {
        Writer payload;
        if (id == kHeaderId) {
            Header header{kFormatVersion, file.modelName, file.voiceRoot, uint32_t(file.packs.size())};
            describe(payload, header);
        } else {
            describeFixedChunks(payload, id, file);
        }
        appendChunk(chunks, id, payload.take());
    }
    for (Pack& pack : file.packs) {
        Writer payload;
        describe(payload, pack);
        appendChunk(chunks, kPackId, payload.take());
    }
    Bytes out;
    appendChunk(out, kFileId, chunks);
    return out;
}

tl::expected<PackInstallFile, Error> read(std::span<const uint8_t> bytes) {
    Reader outer(bytes, 0);
    uint32_t fileId = 0;
    uint32_t fileSize = 0;
    outer.u32(fileId);
    outer.u32(fileSize);
    if (outer.failed() || fileId != kFileId) return failure(0, "not a pack install file");
    if (uint64_t(fileSize) != bytes.size() - 8) return failure(4, "file size does not match its header");

    PackInstallFile file;
    Header header;
    size_t offset = 8;
    size_t chunkIndex = 0;
    while (offset < bytes.size()) {
        Reader head(bytes.subspan(offset), offset);
        uint32_t id = 0;
        uint32_t size = 0;
        head.u32(id);
        head.u32(size);
        if (head.failed() || size > bytes.size() - offset - 8) {
            return failure(offset, "chunk runs past the end of the file");
        }
        const uint32_t expected =
            chunkIndex < std::size(kFixedChunks) ? kFixedChunks[chunkIndex] : kPackId;
        if (id != expected) return failure(offset, "chunk out of order");
        if (id == kPackId && file.packs.size() >= header.packCount) {
            return failure(offset, "more packs than the header announces");
        }
        Reader payload(bytes.subspan(offset + 8, size), offset + 8);
        if (id == kHeaderId) {
            describe(payload, header);
        } else if (id == kPackId) {
            describe(payload, file.packs.emplace_back());
        } else {
            describeFixedChunks(payload, id, file);
        }
        if (!payload.failed() && !payload.done()) payload.fail("bytes left over in chunk");
        if (payload.failed()) return tl::unexpected(payload.error());
        if (id == kHeaderId && header.version != kFormatVersion) {
            return failure(offset + 8, "unknown format version " + std::to_string(header.version));
        }
        offset += 8 + size;
        ++chunkIndex;
    }
    if (chunkIndex < std::size(kFixedChunks) || file.packs.size() != header.packCount) {
        return failure(bytes.size(), "file ends before its last chunk");
    }
    file.modelName = header.modelName;
    file.voiceRoot = header.voiceRoot;
    if (auto fault = contentFault(file)) return failure(0, *fault);
    return file;
}

}  // namespace Application::PackFile
