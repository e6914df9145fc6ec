#pragma once

// How the simulated keyboard applies a pack install file (crateloom/install/PACK_FORMAT.md):
// checked whole first, then the expansion voice packs, the ROM images, the wave cache and the
// side files replace the old ones together. A file that fails a check changes nothing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace crateloom::tools {

// True when the bytes begin like a pack install file.
bool looksLikePackFile(std::span<const uint8_t> bytes);

// `resolve` turns a path below the pack file's drive ("/VOICE/Expansion") into its local
// folder, or nothing when it leaves the drive; `scratchFolder` is the keyboard's own.
// Returns the keyboard's result code.
int32_t applyPackFile(const std::filesystem::path& packFile, const std::filesystem::path& scratchFolder,
                      const std::function<std::optional<std::filesystem::path>(const std::string&)>& resolve);

}  // namespace crateloom::tools
