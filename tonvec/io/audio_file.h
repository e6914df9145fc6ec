#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "tonvec/error.h"
#include "tonvec/export.h"

namespace tonvec::io {

// Description of an open file, captured when it is opened.
struct AudioFileInfo {
  uint64_t channels = 0;         // 1 or 2
  uint64_t sample_rate = 0;      // Hz
  uint64_t bits_per_sample = 0;  // as the format chunk states it
  uint64_t num_frames = 0;       // as the reader reports it
};

// A WAV file read as 32-bit float samples, two channels mixed down to one.
class TONVEC_API AudioFile {
 public:
  static constexpr uint64_t kMaxChannels = 2;

  AudioFile();
  virtual ~AudioFile();
  AudioFile(AudioFile&& other) noexcept;
  AudioFile& operator=(AudioFile&& other) noexcept;
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  // FileOpenError when the file cannot be opened or is not a WAV file this reader takes,
  // UnsupportedChannelCount for more than two channels.
  static tl::expected<AudioFile, TonvecErrorCode> Open(const std::string& path);

  AudioFileInfo GetInfo() const;

  // Reads up to num_frames frames from the current position, mixed to mono. Fewer frames
  // than requested sets the end flag for good.
  std::vector<float> ReadFrames(uint64_t num_frames);

  bool IsEnd() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tonvec::io
