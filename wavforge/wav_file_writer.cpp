/*
 * Writes 16-bit samples to a temporary file and gives it the destination's name only once it is
 * complete. create reserves room for the header, append adds samples and counts their bytes, and
 * commit rewrites the header with the real size, syncs and renames. An open file_ means the
 * temporary file still belongs to the object; the destructor deletes it unless commit or a move
 * has cleared file_.
 */
#include "wavforge/wav_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

namespace wavforge {
namespace {

using HeaderBytes = std::array<uint8_t, WavFormat::kHeaderSize>;

// Lays out little-endian fields one after the other.
class HeaderBuilder {
public:
    HeaderBuilder& tag(const char (&fourCc)[5]) {
        for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<uint8_t>(fourCc[i]);
        return *this;
    }
    HeaderBuilder& u16(uint16_t v) { return little(v, 2); }
    HeaderBuilder& u32(uint32_t v) { return little(v, 4); }
    const HeaderBytes& bytes() const { return bytes_; }

private:
    // Lowest byte first, whatever the byte order of the machine: 44100 is 0xAC44 and gives 44 AC
    // 00 00 with width 4.
    HeaderBuilder& little(uint32_t v, int width) {
        for (int i = 0; i < width; ++i) bytes_[at_++] = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }

    HeaderBytes bytes_{};
    size_t at_ = 0;
};

// The fields add up to 12 + 24 + 8 = 44 bytes, and HeaderBuilder does no bounds check, so a new
// field needs a larger kHeaderSize. The RIFF size leaves out its own tag and size field: 1000 data
// bytes give 36 + 1000 = 1036.
HeaderBytes encodeHeader(uint32_t dataBytes) {
    constexpr uint16_t kPcm = 1;
    constexpr uint32_t kFmtChunkSize = 16;
    return HeaderBuilder()
        .tag("RIFF").u32(static_cast<uint32_t>(WavFormat::kHeaderSize - 8) + dataBytes).tag("WAVE")
        .tag("fmt ").u32(kFmtChunkSize)
        .u16(kPcm)
        .u16(WavFormat::kChannels)
        .u32(WavFormat::kSampleRate)
        .u32(WavFormat::kByteRate)
        .u16(WavFormat::kBlockAlign)
        .u16(WavFormat::kBitsPerSample)
        .tag("data").u32(dataBytes)
        .bytes();
}

// Reads errno, so it must be called before any cleanup that could change it.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

tl::expected<WavFileWriter, std::string> WavFileWriter::create(
    const std::filesystem::path& destination) {
    const std::filesystem::path name = destination.filename();
    // "out/" has an empty filename and is refused here, as are "." and "..".
    if (name.empty() || name == "." || name == "..") {
        return tl::unexpected("output path names no file: " + destination.string());
    }
    // Same folder as the destination, so that the final rename cannot cross file systems.
    std::string pattern = (destination.parent_path() / ("." + name.string() + ".XXXXXX")).string();
    // mkostemp replaces the six X characters in place, so afterwards pattern holds the real name:
    // "out/song.wav" gives "out/.song.wav." plus six characters.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return tl::unexpected(systemError("cannot create a file next to " + destination.string()));
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        const std::string error = systemError("cannot open " + pattern);
        // Without a FILE the descriptor still has to be closed here; once fdopen succeeds, fclose
        // does that.
        close(fd);
        unlink(pattern.c_str());
        return tl::unexpected(error);
    }
    WavFileWriter writer(file, pattern, destination);
    // Takes up the header's space so that samples start right behind it. If this write fails, the
    // writer's destructor removes the file.
    const HeaderBytes placeholder = encodeHeader(0);
    if (std::fwrite(placeholder.data(), 1, placeholder.size(), file) != placeholder.size()) {
        return tl::unexpected(systemError("cannot write " + pattern));
    }
    return writer;
}

WavFileWriter::WavFileWriter(std::FILE* file, std::filesystem::path temporary,
                             std::filesystem::path destination)
    : file_(file), temporary_(std::move(temporary)), destination_(std::move(destination)) {}

WavFileWriter::WavFileWriter(WavFileWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      temporary_(std::move(other.temporary_)),
      destination_(std::move(other.destination_)),
      dataBytes_(other.dataBytes_) {}

WavFileWriter::~WavFileWriter() { discard(); }

void WavFileWriter::discard() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    unlink(temporary_.c_str());
}

tl::expected<void, std::string> WavFileWriter::append(std::span<const int16_t> frames) {
    if (file_ == nullptr) return tl::unexpected(std::string("the file is already closed"));
    if (frames.empty()) return {};
    const uint64_t bytes = frames.size_bytes();
    // Checked before writing, so a refused block leaves the file and the count unchanged. The cast
    // to 32 bits in commit relies on this limit.
    if (dataBytes_ + bytes > WavFormat::kMaxDataBytes) {
        return tl::unexpected(std::string("the audio is too long for a WAV file"));
    }
    size_t written = 0;
    if constexpr (std::endian::native == std::endian::little) {
        written = std::fwrite(frames.data(), sizeof(int16_t), frames.size(), file_);
    } else {
        std::vector<uint8_t> little;
        little.reserve(bytes);
        for (const int16_t sample : frames) {
            // Goes through unsigned so that the shift works on the plain bit pattern: -2 is 0xFFFE
            // and is stored as FE FF.
            const auto bits = static_cast<uint16_t>(sample);
            little.push_back(static_cast<uint8_t>(bits));
            little.push_back(static_cast<uint8_t>(bits >> 8));
        }
        written = std::fwrite(little.data(), 2, frames.size(), file_);
    }
    if (written != frames.size()) return tl::unexpected(systemError("cannot write " + temporary_.string()));
    // Counts only blocks written in full, as this sum becomes the size in the header.
    dataBytes_ += bytes;
    return {};
}

tl::expected<void, std::string> WavFileWriter::commit() {
    if (file_ == nullptr) return tl::unexpected(std::string("the file is already closed"));
    const HeaderBytes header = encodeHeader(static_cast<uint32_t>(dataBytes_));
    // The order matters: fflush hands the buffered bytes to the system, fsync brings them to disk,
    // and only then may the rename replace the old file.
    const bool written = std::fseek(file_, 0, SEEK_SET) == 0 &&
                         std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
                         std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    if (!written) {
        const std::string error = systemError("cannot finish " + temporary_.string());
        discard();
        return tl::unexpected(error);
    }
    // Cleared first because fclose ends the FILE even when it fails; the destructor must not close
    // it again. discard would now do nothing, so the error path below unlinks the temporary file
    // itself.
    std::FILE* file = std::exchange(file_, nullptr);
    if (std::fclose(file) != 0 || std::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const std::string error = systemError("cannot move the file to " + destination_.string());
        unlink(temporary_.c_str());
        return tl::unexpected(error);
    }
    return {};
}

}  // namespace wavforge
