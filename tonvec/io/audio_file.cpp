#include "tonvec/io/audio_file.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "tonvec/io/regular_file.h"
#include "tonvec/logfault/logfault.h"

namespace tonvec::io {
namespace {

// The fields of a WAV "fmt " chunk that decide whether the file is taken at all.
struct WavFormat {
  uint16_t channels = 0;
  uint32_t sample_rate = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
};

// Limits of what is accepted as a WAV file; anything beyond is refused as unreadable.
constexpr uint32_t kMaxSampleRate = 384000;
constexpr uint16_t kMaxContainerChannels = 256;
constexpr uint16_t kMaxBitsPerSample = 64;
constexpr uint64_t kReadBlockFrames = 1 << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
struct SndfileCloser {
  void operator()(SNDFILE* sndfile) const { sf_close(sndfile); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

uint32_t ReadU32(const unsigned char* p, bool big_endian) {
  return big_endian ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
                    : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}
uint16_t ReadU16(const unsigned char* p, bool big_endian) {
  return static_cast<uint16_t>(big_endian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
}

// What a walk over chunks does after one chunk.
enum class Step { Next, Stop, Refuse };

// Walks the chunks from `begin` to `end`, handing `visit` each id, the position of its data
// and its declared size; a chunk that runs past `end` (unless `visit` stops at it) refuses the
// walk. A chunk of odd size is followed by a zero pad byte; some writers leave it out. True when
// `visit` stopped the walk, or the chunks ended at `end` (the last pad byte may be missing), or,
// unless `exact`, fewer bytes than a chunk header are left.
template <class Visit>
bool WalkChunks(std::FILE* file, uint64_t begin, uint64_t end, bool big_endian, bool exact, Visit&& visit) {
  uint64_t position = begin;
  std::array<unsigned char, 8> header{};
  while (position + header.size() <= end) {
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0 ||
        std::fread(header.data(), 1, header.size(), file) != header.size()) {
      return false;
    }
    const uint64_t size = ReadU32(header.data() + 4, big_endian);
    const Step step = visit(header.data(), position + header.size(), size);
    if (step != Step::Next) {
      return step == Step::Stop;
    }
    position += header.size() + size;
    if (position > end) {
      return false;
    }
    if (size % 2 != 0 && position < end && fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0 &&
        std::fgetc(file) == 0) {
      ++position;
    }
  }
  return position == end || !exact;
}

bool IsFourCc(const unsigned char* id) {
  return std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

// A LIST chunk (a list type, then sub-chunks) or an INFO chunk (sub-chunks alone): libsndfile
// loops forever on some sub-chunk sizes, so every sub-chunk must be named and lie inside it.
bool IsWellFormedList(std::FILE* file, uint64_t begin, uint64_t end, bool with_type, bool big_endian) {
  if (with_type) {
    std::array<unsigned char, 4> type{};
    if (begin + type.size() > end || fseeko(file, static_cast<off_t>(begin), SEEK_SET) != 0 ||
        std::fread(type.data(), 1, type.size(), file) != type.size() || !IsFourCc(type.data())) {
      return false;
    }
    begin += type.size();
  }
  return WalkChunks(file, begin, end, big_endian, true,
                    [](const unsigned char* id, uint64_t, uint64_t) { return IsFourCc(id) ? Step::Next : Step::Refuse; });
}

// Walks every chunk of a RIFF (or big-endian RIFX) WAVE file, and the sub-chunks of its lists,
// and returns the "fmt " fields. libsndfile never returns from some files whose chunks claim
// more bytes than they hold, so a file reaches it only when each chunk lies inside the file.
// The data chunk alone may run past the end, as in a file cut short or written by a stream that
// never learnt its length; the walk ends there. The RIFF size is not checked: common writers get
// it wrong. MP3 and every other container is not a WAV file here.
std::optional<WavFormat> WalkWavChunks(std::FILE* file, uint64_t length) {
  std::array<unsigned char, 12> riff{};
  if (std::fread(riff.data(), 1, riff.size(), file) != riff.size()) {
    return std::nullopt;
  }
  const bool big_endian = std::memcmp(riff.data(), "RIFX", 4) == 0;
  if ((!big_endian && std::memcmp(riff.data(), "RIFF", 4) != 0) || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::optional<WavFormat> format;
  bool has_data = false;
  const auto visit = [&](const unsigned char* id, uint64_t start, uint64_t size) {
    if (std::memcmp(id, "data", 4) == 0) {
      has_data = true;
      return start + size >= length ? Step::Stop : Step::Next;
    }
    if (start + size > length) {
      return Step::Refuse;
    }
    const bool list = std::memcmp(id, "LIST", 4) == 0;
    if ((list || std::memcmp(id, "INFO", 4) == 0) && !IsWellFormedList(file, start, start + size, list, big_endian)) {
      return Step::Refuse;
    }
    if (std::memcmp(id, "fmt ", 4) == 0 && !format) {
      std::array<unsigned char, 16> fields{};
      if (size < fields.size() || fseeko(file, static_cast<off_t>(start), SEEK_SET) != 0 ||
          std::fread(fields.data(), 1, fields.size(), file) != fields.size()) {
        return Step::Refuse;
      }
      format = WavFormat{ReadU16(fields.data() + 2, big_endian), ReadU32(fields.data() + 4, big_endian),
                         ReadU16(fields.data() + 12, big_endian), ReadU16(fields.data() + 14, big_endian)};
    }
    return Step::Next;
  };
  // Bytes too few for a chunk header may trail the last chunk.
  if (!WalkChunks(file, riff.size(), length, big_endian, false, visit) || !has_data) {
    return std::nullopt;
  }
  return format;
}

bool IsAcceptable(const WavFormat& format) {
  return format.sample_rate > 0 && format.sample_rate <= kMaxSampleRate && format.channels > 0 &&
         format.channels <= kMaxContainerChannels && format.bits_per_sample > 0 &&
         format.bits_per_sample <= kMaxBitsPerSample && format.block_align > 0;
}

// libsndfile reads through the already open stdio stream.
sf_count_t VioLength(void* user) {
  struct stat status {};
  return fstat(fileno(static_cast<std::FILE*>(user)), &status) == 0 ? status.st_size : -1;
}
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<std::FILE*>(user);
  return fseeko(file, offset, whence) == 0 ? ftello(file) : -1;
}
sf_count_t VioRead(void* buffer, sf_count_t count, void* user) {
  return static_cast<sf_count_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), static_cast<std::FILE*>(user)));
}
sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t VioTell(void* user) { return ftello(static_cast<std::FILE*>(user)); }

}  // namespace

struct AudioFile::Impl {
  FileHandle file;        // declared first: closed after the decoder that reads it
  SndfileHandle sndfile;
  AudioFileInfo info;
  uint64_t frames_in_file = 0;  // upper bound for PCM: file size / block alignment
  uint64_t frames_read = 0;
  bool end = false;
};

AudioFile::AudioFile() : impl_(std::make_unique<Impl>()) {}
AudioFile::~AudioFile() = default;
AudioFile::AudioFile(AudioFile&& other) noexcept = default;
AudioFile& AudioFile::operator=(AudioFile&& other) noexcept = default;

tl::expected<AudioFile, TonvecErrorCode> AudioFile::Open(const std::string& path) {
  const auto refuse = [&path] {
    LFLOG_ERROR << fmt::format("Failed to open audio file '{}'", path);
    return tl::unexpected(TonvecErrorCode::FileOpenError);
  };

  auto impl = std::make_unique<Impl>();
  const int fd = OpenRegularFile(path);
  if (fd < 0) {
    return refuse();
  }
  impl->file.reset(fdopen(fd, "rb"));
  struct stat status {};
  if (!impl->file) {
    close(fd);
    return refuse();
  }
  if (fstat(fd, &status) != 0) {
    return refuse();
  }
  const auto length = static_cast<uint64_t>(status.st_size);
  const std::optional<WavFormat> format = WalkWavChunks(impl->file.get(), length);
  if (!format || !IsAcceptable(*format) || fseeko(impl->file.get(), 0, SEEK_SET) != 0) {
    return refuse();
  }

  SF_VIRTUAL_IO io{VioLength, VioSeek, VioRead, VioWrite, VioTell};
  SF_INFO sf_info{};
  impl->sndfile.reset(sf_open_virtual(&io, SFM_READ, &sf_info, impl->file.get()));
  const int container = sf_info.format & SF_FORMAT_TYPEMASK;
  if (!impl->sndfile || (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) ||
      sf_info.channels != format->channels) {
    return refuse();
  }

  const auto channels = static_cast<uint64_t>(sf_info.channels);
  if (channels > kMaxChannels) {
    LFLOG_ERROR << fmt::format("Expected the number of channels <= {}, but got {}.", kMaxChannels, channels);
    return tl::unexpected(TonvecErrorCode::UnsupportedChannelCount);
  }
  if (channels != 1) {
    LFLOG_WARN << "Multi-channel audio file will be converted to mono.";
  }
  impl->frames_in_file = length / format->block_align;
  impl->info = AudioFileInfo{channels, static_cast<uint64_t>(sf_info.samplerate), format->bits_per_sample,
                             static_cast<uint64_t>(std::max<sf_count_t>(sf_info.frames, 0))};
  LFLOG_INFO << fmt::format("Opened audio file '{}' successfully.", path);

  AudioFile audio_file;
  audio_file.impl_ = std::move(impl);
  return audio_file;
}

AudioFileInfo AudioFile::GetInfo() const { return impl_ ? impl_->info : AudioFileInfo{}; }

bool AudioFile::IsEnd() const { return impl_ && impl_->end; }

std::vector<float> AudioFile::ReadFrames(uint64_t num_frames) {
  std::vector<float> mono;
  if (!impl_ || !impl_->sndfile) {
    if (impl_ && num_frames > 0) {
      impl_->end = true;
    }
    return mono;
  }
  // Read block by block so memory follows the data actually present, never a count taken
  // from the header or the caller alone.
  const uint64_t channels = impl_->info.channels;
  // The reservation only avoids regrowth; it is bounded by the bytes the file holds.
  const uint64_t left_in_file =
      impl_->frames_in_file > impl_->frames_read ? impl_->frames_in_file - impl_->frames_read : 0;
  mono.reserve(std::min(num_frames, left_in_file));
  std::vector<float> interleaved;
  uint64_t remaining = num_frames;
  while (remaining > 0) {
    const uint64_t wanted = std::min(remaining, kReadBlockFrames);
    interleaved.assign(wanted * channels, 0.0f);
    const auto got = static_cast<uint64_t>(
        std::max<sf_count_t>(sf_readf_float(impl_->sndfile.get(), interleaved.data(), static_cast<sf_count_t>(wanted)), 0));
    if (channels == 1) {
      mono.insert(mono.end(), interleaved.begin(), interleaved.begin() + static_cast<std::ptrdiff_t>(got));
    } else {
      for (uint64_t i = 0; i < got; ++i) {
        mono.push_back((interleaved[2 * i] + interleaved[2 * i + 1]) * 0.5f);
      }
    }
    remaining -= got;
    impl_->frames_read += got;
    if (got < wanted) {
      break;
    }
  }
  if (remaining > 0) {
    impl_->end = true;
  }
  return mono;
}

}  // namespace tonvec::io
