#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tonvec::testing {

// Builds WAV files byte by byte, so tests control every header field, including wrong ones.
struct WavSpec {
  uint16_t format_tag = 1;  // 1 integer PCM, 3 IEEE float
  uint16_t channels = 1;
  uint32_t sample_rate = 44100;
  uint16_t bits_per_sample = 16;
  int block_align = -1;           // -1: channels * bytes per sample
  int64_t data_size_field = -1;   // -1: the size of the data actually written
};

inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(v >> shift));
  }
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<uint8_t>(tag[i]));
  }
}

// Interleaved samples in [-1, 1] encoded as the spec's format: 8-bit unsigned, 16/24/32-bit
// signed integers scaled by 2^(bits-1), or 32-bit float.
inline std::vector<uint8_t> EncodeSamples(const WavSpec& spec, const std::vector<double>& samples) {
  std::vector<uint8_t> out;
  for (const double s : samples) {
    if (spec.format_tag == 3) {
      const float f = static_cast<float>(s);
      uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      PutU32(out, bits);
      continue;
    }
    const int bytes = spec.bits_per_sample / 8;
    if (bytes == 1) {
      out.push_back(static_cast<uint8_t>(static_cast<int>(s * 128.0) + 128));
      continue;
    }
    const auto value = static_cast<int64_t>(s * static_cast<double>(int64_t{1} << (spec.bits_per_sample - 1)));
    const auto clamped = std::min<int64_t>(value, (int64_t{1} << (spec.bits_per_sample - 1)) - 1);
    for (int b = 0; b < bytes; ++b) {
      out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(clamped) >> (8 * b)));
    }
  }
  return out;
}

inline std::vector<uint8_t> BuildWav(const WavSpec& spec, const std::vector<uint8_t>& data) {
  const int bytes_per_sample = spec.bits_per_sample / 8;
  const uint16_t block_align =
      spec.block_align >= 0 ? static_cast<uint16_t>(spec.block_align) : static_cast<uint16_t>(spec.channels * bytes_per_sample);
  const uint32_t data_size =
      spec.data_size_field >= 0 ? static_cast<uint32_t>(spec.data_size_field) : static_cast<uint32_t>(data.size());
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  PutU32(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, spec.format_tag);
  PutU16(out, spec.channels);
  PutU32(out, spec.sample_rate);
  PutU32(out, spec.sample_rate * block_align);
  PutU16(out, block_align);
  PutU16(out, spec.bits_per_sample);
  PutTag(out, "data");
  PutU32(out, data_size);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder for one test, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tonvec-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tonvec::testing
