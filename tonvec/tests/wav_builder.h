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
  bool extensible = false;        // WAVE_FORMAT_EXTENSIBLE format chunk
  bool big_endian = false;        // "RIFX" container, every field and sample big-endian
};

inline void PutBytes(std::vector<uint8_t>& out, uint64_t v, int bytes, bool big_endian = false) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (big_endian ? bytes - 1 - i : i);
    out.push_back(static_cast<uint8_t>(v >> shift));
  }
}
inline void PutU16(std::vector<uint8_t>& out, uint16_t v, bool big_endian = false) { PutBytes(out, v, 2, big_endian); }
inline void PutU32(std::vector<uint8_t>& out, uint32_t v, bool big_endian = false) { PutBytes(out, v, 4, big_endian); }
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<uint8_t>(tag[i]));
  }
}

// Interleaved samples in [-1, 1] encoded in the header's sample format: 8-bit unsigned, 16/24/32-bit
// signed integers scaled by 2^(bits-1), or 32-bit float.
inline std::vector<uint8_t> EncodeSamples(const WavSpec& spec, const std::vector<double>& samples) {
  std::vector<uint8_t> out;
  for (const double s : samples) {
    if (spec.format_tag == 3) {
      const float f = static_cast<float>(s);
      uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      PutU32(out, bits, spec.big_endian);
      continue;
    }
    const int bytes = spec.bits_per_sample / 8;
    if (bytes == 1) {
      out.push_back(static_cast<uint8_t>(static_cast<int>(s * 128.0) + 128));
      continue;
    }
    const auto value = static_cast<int64_t>(s * static_cast<double>(int64_t{1} << (spec.bits_per_sample - 1)));
    const auto clamped = std::min<int64_t>(value, (int64_t{1} << (spec.bits_per_sample - 1)) - 1);
    PutBytes(out, static_cast<uint64_t>(clamped), bytes, spec.big_endian);
  }
  return out;
}

inline std::vector<uint8_t> BuildWav(const WavSpec& spec, const std::vector<uint8_t>& data) {
  const int bytes_per_sample = spec.bits_per_sample / 8;
  const uint16_t block_align =
      spec.block_align >= 0 ? static_cast<uint16_t>(spec.block_align) : static_cast<uint16_t>(spec.channels * bytes_per_sample);
  const uint32_t data_size =
      spec.data_size_field >= 0 ? static_cast<uint32_t>(spec.data_size_field) : static_cast<uint32_t>(data.size());
  const bool be = spec.big_endian;
  const uint32_t fmt_size = spec.extensible ? 40 : 16;
  std::vector<uint8_t> out;
  PutTag(out, be ? "RIFX" : "RIFF");
  PutU32(out, static_cast<uint32_t>(4 + 8 + fmt_size + 8 + data.size()), be);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, fmt_size, be);
  PutU16(out, spec.extensible ? 0xFFFE : spec.format_tag, be);
  PutU16(out, spec.channels, be);
  PutU32(out, spec.sample_rate, be);
  PutU32(out, spec.sample_rate * block_align, be);
  PutU16(out, block_align, be);
  PutU16(out, spec.bits_per_sample, be);
  if (spec.extensible) {
    PutU16(out, 22, be);                    // extension size
    PutU16(out, spec.bits_per_sample, be);  // valid bits
    PutU32(out, 0, be);                     // channel mask
    // Sub-format GUID: the format tag followed by the fixed tail 00000000-0010-8000-00AA00389B71.
    PutU16(out, spec.format_tag, be);
    for (const uint8_t byte : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
      out.push_back(byte);
    }
  }
  PutTag(out, "data");
  PutU32(out, data_size, be);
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
