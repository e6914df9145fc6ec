#include "tools/keyboard_simulator/pack_install.h"

#include <fstream>
#include <iterator>

#include "crateloom/connection/file_protocol.h"
#include "crateloom/install/keyboard_layout.h"
#include "crateloom/install/pack_file.h"

namespace crateloom::tools {

namespace fs = std::filesystem;
namespace layout = Application::KeyboardLayout;
namespace result = connection::result;
using Application::PackFile::Bytes;

namespace {

std::optional<Bytes> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool writeAll(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool writeAll(const fs::path& path, const std::string& text) {
    return writeAll(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

bool looksLikePackFile(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 |
                                 uint32_t(bytes[2]) << 8 | bytes[3]) == Application::PackFile::kFileId;
}

int32_t applyPackFile(const fs::path& packFile, const fs::path& scratchFolder,
                      const std::function<std::optional<fs::path>(const std::string&)>& resolve) {
    const auto bytes = readAll(packFile);
    if (!bytes) return result::kFileNotFound;
    const auto file = Application::PackFile::read(*bytes);
    if (!file) return result::kFailure;

    // The side files sent beside it must be exactly the ones it names.
    const fs::path stagedFolder = packFile.parent_path();
    std::vector<std::pair<std::string, Bytes>> sideFiles;
    for (const auto& side : file->sideFiles) {
        auto content = readAll(stagedFolder / side.name);
        if (!content) return result::kFileNotFound;
        if (content->size() != side.size || connection::crc32(*content) != side.crc) {
            return result::kChecksumMismatch;
        }
        sideFiles.emplace_back(side.name, std::move(*content));
    }
    const auto voiceRoot = resolve(file->voiceRoot);
    const auto infoFolder = resolve(layout::kVoiceInfoFolder);
    if (!voiceRoot || !infoFolder) return result::kInvalidPath;

    // New waves follow the ones kept: the image is added to the wave memory, or replaces it
    // when the install rebuilds it.
    Bytes waveRom;
    if (file->downloadBase > 0 || file->streamBase > 0) {
        auto current = readAll(*infoFolder / layout::kWaveRomFileName);
        if (!current) return result::kOutOfSequence;
        waveRom = std::move(*current);
    }
    waveRom.insert(waveRom.end(), file->waveRom.begin(), file->waveRom.end());

    // Everything new is written aside first, then moved into place.
    std::error_code error;
    const fs::path scratch = scratchFolder / "install";
    fs::remove_all(scratch, error);
    const fs::path newRoot = scratch / "voices";
    const fs::path newInfo = scratch / "info";
    fs::create_directories(newRoot, error);
    fs::create_directories(newInfo, error);
    bool written = !error;
    for (const auto& pack : file->packs) {
        fs::create_directories(newRoot / pack.name, error);
        written = written && !error;
        for (const auto& item : pack.items) {
            written = written && writeAll(newRoot / pack.name / item.name,
                                          std::span(file->voiceRom).subspan(item.offset, item.size));
        }
    }
    written = written && writeAll(newInfo / layout::kVoiceRomFileName, file->voiceRom) &&
              writeAll(newInfo / layout::kWaveRomFileName, waveRom) &&
              writeAll(newInfo / layout::kWaveRomCacheFileName, file->waveCache);
    for (const auto& [name, content] : sideFiles) written = written && writeAll(newInfo / name, content);
    if (!written) {
        fs::remove_all(scratch, error);
        return result::kStorageFull;
    }

    // Every folder of the voice root is replaced, the install-now folder with the packs: one the
    // file does not carry is gone, and the program makes it anew after the install.
    fs::remove_all(*voiceRoot, error);
    fs::create_directories(voiceRoot->parent_path(), error);
    fs::rename(newRoot, *voiceRoot, error);
    fs::create_directories(*infoFolder, error);
    for (const auto& entry : fs::directory_iterator(newInfo, error)) {
        fs::rename(entry.path(), *infoFolder / entry.path().filename(), error);
    }
    fs::remove_all(scratch, error);
    fs::remove(packFile, error);
    for (const auto& side : file->sideFiles) fs::remove(stagedFolder / side.name, error);
    return result::kSuccess;
}

}  // namespace crateloom::tools
