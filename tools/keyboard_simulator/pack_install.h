#pragma once

// How the simulated keyboard applies a pack install file (crateloom/install/PACK_FORMAT.md). The
// file is taken apart as its bytes arrive: the images go into a scratch folder of the keyboard's
// and the records are kept, so nothing of it is ever held whole. When it is installed, the side
// files are checked and then the expansion voice packs, the ROM images, the wave cache and the
// side files replace the old ones together. A file that fails a check changes nothing.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "crateloom/install/pack_file.h"

namespace crateloom::tools {

// True when the bytes begin like a pack install file.
bool looksLikePackFile(std::span<const uint8_t> bytes);

// Turns a path below the pack file's drive ("/VOICE/Expansion") into its local folder, or
// nothing when it leaves the drive.
using DriveResolver = std::function<std::optional<std::filesystem::path>(const std::string&)>;

class PackStaging {
public:
    // `scratch` is a fresh folder of the keyboard's own, removed with the staging.
    explicit PackStaging(std::filesystem::path scratch);
    ~PackStaging();
    PackStaging(const PackStaging&) = delete;
    PackStaging& operator=(const PackStaging&) = delete;

    // The file's next bytes; false once it is refused.
    bool feed(std::span<const uint8_t> bytes);
    // After its last byte: cuts the voice files out of the voice image. The keyboard's result
    // code: 0 when the file is whole and sound.
    int32_t finish();
    // Checks the side files that lie beside `packFile`, then puts everything in place together
    // and removes the pack file and its side files. The keyboard's result code.
    int32_t apply(const std::filesystem::path& packFile, const DriveResolver& resolve);

private:
    std::filesystem::path scratch_;
    std::ofstream voiceRom_;
    std::ofstream waveImage_;
    Application::PackFile::StreamReader reader_;
    std::optional<Application::PackFile::PackRecords> records_;
    int32_t refused_ = 0;
};

// A pack file that is on the drive already, taken apart from there.
std::unique_ptr<PackStaging> stagePackFile(const std::filesystem::path& packFile,
                                           const std::filesystem::path& scratch);

// The size and CRC-32 of a local file, read in pieces; nothing when it cannot be read.
std::optional<std::pair<uint64_t, uint32_t>> fileCrc(const std::filesystem::path& path);

}  // namespace crateloom::tools
