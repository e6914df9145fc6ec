#include "tools/keyboard_simulator/pack_install.h"

#include <vector>

#include "crateloom/connection/file_protocol.h"
#include "crateloom/install/keyboard_layout.h"

namespace crateloom::tools {

namespace fs = std::filesystem;
namespace layout = Application::KeyboardLayout;
namespace result = connection::result;
namespace PackFile = Application::PackFile;

namespace {

constexpr size_t kCopyBlock = 1u << 20;

const char kVoiceRomName[] = "voice.rom";
const char kWaveImageName[] = "wave.rom";
const char kVoicesName[] = "voices";
const char kInfoName[] = "info";

// Appends `length` bytes of `from` at `offset` to `to`, a block at a time.
bool copyRange(std::ifstream& from, uint64_t offset, uint64_t length, std::ostream& to) {
    std::vector<char> block(size_t(std::min<uint64_t>(length, kCopyBlock)));
    from.clear();
    from.seekg(std::streamoff(offset));
    while (length > 0 && from && to) {
        const auto step = std::streamsize(std::min<uint64_t>(length, block.size()));
        from.read(block.data(), step);
        to.write(block.data(), from.gcount());
        if (from.gcount() != step) return false;
        length -= uint64_t(step);
    }
    return from && to;
}

bool appendFile(const fs::path& from, std::ostream& to) {
    std::ifstream in(from, std::ios::binary);
    std::error_code error;
    const uint64_t size = fs::file_size(from, error);
    return in && !error && copyRange(in, 0, size, to);
}

}  // namespace

bool looksLikePackFile(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                 uint32_t(bytes[2]) << 8 | bytes[3]) == PackFile::kFileId;
}

std::optional<std::pair<uint64_t, uint32_t>> fileCrc(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> block(kCopyBlock);
    uint64_t size = 0;
    uint32_t crc = 0;
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()));
        const auto got = size_t(in.gcount());
        crc = connection::crc32(std::span(block).first(got), crc);
        size += got;
    }
    if (!in.eof()) return std::nullopt;
    return std::pair{size, crc};
}

PackStaging::PackStaging(fs::path scratch)
    : scratch_(std::move(scratch)),
      reader_([this](PackFile::Image image, std::span<const uint8_t> bytes) {
          std::ofstream& out = image == PackFile::Image::Voice ? voiceRom_ : waveImage_;
          out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
          return bool(out);
      }) {
    std::error_code error;
    fs::create_directories(scratch_ / kVoicesName, error);
    fs::create_directories(scratch_ / kInfoName, error);
    voiceRom_.open(scratch_ / kVoiceRomName, std::ios::binary | std::ios::trunc);
    waveImage_.open(scratch_ / kWaveImageName, std::ios::binary | std::ios::trunc);
    if (error || !voiceRom_ || !waveImage_) refused_ = result::kStorageFull;
}

PackStaging::~PackStaging() {
    voiceRom_.close();
    waveImage_.close();
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
}

bool PackStaging::feed(std::span<const uint8_t> bytes) {
    if (refused_ != 0) return false;
    if (!reader_.feed(bytes)) refused_ = voiceRom_ && waveImage_ ? result::kFailure : result::kStorageFull;
    return refused_ == 0;
}

int32_t PackStaging::finish() {
    if (refused_ != 0) return refused_;
    auto records = reader_.finish();
    voiceRom_.close();
    waveImage_.close();
    if (!records) return refused_ = result::kFailure;
    // Each voice becomes a file of its pack: its bytes of the voice image.
    std::ifstream voiceRom(scratch_ / kVoiceRomName, std::ios::binary);
    for (const auto& pack : records->packs) {
        std::error_code error;
        fs::create_directories(scratch_ / kVoicesName / pack.name, error);
        for (const auto& item : pack.items) {
            std::ofstream out(scratch_ / kVoicesName / pack.name / item.name, std::ios::binary | std::ios::trunc);
            if (error || !copyRange(voiceRom, item.offset, item.size, out)) return refused_ = result::kStorageFull;
        }
    }
    records_ = std::move(*records);
    return result::kSuccess;
}

int32_t PackStaging::apply(const fs::path& packFile, const DriveResolver& resolve) {
    if (!records_) return refused_ != 0 ? refused_ : result::kFailure;
    const PackFile::PackRecords& records = *records_;
    // The side files sent beside it must be exactly the ones it names.
    const fs::path stagedFolder = packFile.parent_path();
    for (const auto& side : records.sideFiles) {
        const auto found = fileCrc(stagedFolder / side.name);
        if (!found) return result::kFileNotFound;
        if (found->first != side.size || found->second != side.crc) return result::kChecksumMismatch;
    }
    const auto voiceRoot = resolve(records.voiceRoot);
    const auto infoFolder = resolve(layout::kVoiceInfoFolder);
    if (!voiceRoot || !infoFolder) return result::kInvalidPath;

    // Everything new is made aside first, then moved into place.
    const fs::path newInfo = scratch_ / kInfoName;
    std::error_code error;
    bool written = true;
    // New waves follow the ones kept: the image is added to a copy of the wave memory, or
    // replaces it when the install rebuilds it.
    const fs::path newWaveRom = newInfo / layout::kWaveRomFileName;
    if (records.downloadBase > 0 || records.streamBase > 0) {
        const fs::path current = *infoFolder / layout::kWaveRomFileName;
        if (!fs::is_regular_file(current, error)) return result::kOutOfSequence;
        fs::copy_file(current, newWaveRom, fs::copy_options::overwrite_existing, error);
        std::ofstream waveRom(newWaveRom, std::ios::binary | std::ios::app);
        written = !error && appendFile(scratch_ / kWaveImageName, waveRom);
    } else {
        fs::rename(scratch_ / kWaveImageName, newWaveRom, error);
        written = !error;
    }
    fs::rename(scratch_ / kVoiceRomName, newInfo / layout::kVoiceRomFileName, error);
    written = written && !error;
    {
        std::ofstream cache(newInfo / layout::kWaveRomCacheFileName, std::ios::binary | std::ios::trunc);
        cache << records.waveCache;
        written = written && bool(cache);
    }
    for (const auto& side : records.sideFiles) {
        fs::copy_file(stagedFolder / side.name, newInfo / side.name, fs::copy_options::overwrite_existing, error);
        written = written && !error;
    }
    if (!written) return result::kStorageFull;

    // Every folder of the voice root is replaced, the install-now folder with the packs: one the
    // file does not carry is gone, and the program makes it anew after the install.
    fs::remove_all(*voiceRoot, error);
    fs::create_directories(voiceRoot->parent_path(), error);
    fs::rename(scratch_ / kVoicesName, *voiceRoot, error);
    fs::create_directories(*infoFolder, error);
    for (const auto& entry : fs::directory_iterator(newInfo, error)) {
        fs::rename(entry.path(), *infoFolder / entry.path().filename(), error);
    }
    fs::remove(packFile, error);
    for (const auto& side : records.sideFiles) fs::remove(stagedFolder / side.name, error);
    return result::kSuccess;
}

std::unique_ptr<PackStaging> stagePackFile(const fs::path& packFile, const fs::path& scratch) {
    auto staging = std::make_unique<PackStaging>(scratch);
    std::ifstream in(packFile, std::ios::binary);
    std::vector<uint8_t> block(kCopyBlock);
    while (in) {
        in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()));
        if (!staging->feed(std::span(block).first(size_t(in.gcount())))) break;
    }
    staging->finish();
    return staging;
}

}  // namespace crateloom::tools
