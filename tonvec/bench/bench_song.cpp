/*
 * Generates WAV files for benchmarks and reads the process's memory figures from getrusage. Both
 * writers put out a header computed from the frame count and then stream the samples in blocks of
 * about 64 KiB, so the audio is not held in memory as a whole. The song is computed from formulas
 * and a fixed noise seed, which makes its content repeatable.
 */
#include "tonvec/bench/bench_song.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace tonvec::bench {
namespace {

// Puts the lowest byte first, whatever the machine's byte order: 44100, or 0xAC44, comes out in
// two bytes as 44 AC.
void PutLE(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// The header of a 16-bit PCM WAV file of `frames` frames.
void WriteHeader(std::ofstream& out, uint32_t rate, uint16_t channels, uint32_t frames) {
  const uint32_t frame_bytes = channels * 2u;
  // Sizes are 32-bit, so the data must stay below 4 GiB; the song has 7,938,000 frames of 4 bytes,
  // 31,752,000 in all.
  const uint32_t data_bytes = frames * frame_bytes;
  out.write("RIFF", 4);
  // 36 is the rest of the header after this field: 8 bytes of tags, 4 + 16 of format, 8 of data
  // tag and size.
  PutLE(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, channels, 2);
  PutLE(out, rate, 4);
  PutLE(out, rate * frame_bytes, 4);
  PutLE(out, frame_bytes, 2);
  PutLE(out, 16, 2);
  out.write("data", 4);
  PutLE(out, data_bytes, 4);
}

}  // namespace

void WriteSong(const std::filesystem::path& path) {
  const uint32_t frames = kSongRate * kSongSeconds;
  std::ofstream out(path, std::ios::binary);
  WriteHeader(out, kSongRate, 2, frames);

  uint32_t noise = 1;
  std::vector<char> block;
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSongRate;
    const double chord = 0.2 * std::sin(2 * std::numbers::pi * 220.0 * t) + 0.15 * std::sin(2 * std::numbers::pi * 277.2 * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 329.6 * t);
    // The beat restarts each half second and has decayed to exp(-10), about 0.00005, by then.
    const double beat = 0.3 * std::exp(-20.0 * std::fmod(t, 0.5)) * std::sin(2 * std::numbers::pi * 60.0 * t);
    noise = noise * 1664525u + 1013904223u;
    // The upper 24 bits scale to a range of 0 to 1, so the hiss stays within 0.01 either way.
    const double hiss = 0.02 * (static_cast<double>(noise >> 8) / (1u << 24) - 0.5);
    // Left peaks below 0.45 + 0.3 + 0.01 = 0.76, so the conversion to 16 bits cannot overflow.
    for (const double sample : {chord + beat + hiss, chord - 0.5 * beat + hiss}) {
      const auto value = static_cast<int16_t>(std::lround(sample * 32767.0));
      block.push_back(static_cast<char>(value & 0xFF));
      block.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    if (block.size() >= 1 << 16) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  // Writes the remainder that did not fill a block.
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void WriteSilence(const std::filesystem::path& path, uint32_t rate, uint16_t channels, double seconds) {
  const auto frames = static_cast<uint32_t>(seconds * rate);
  std::ofstream out(path, std::ios::binary);
  WriteHeader(out, rate, channels, frames);
  const std::vector<char> block(1 << 16, '\0');
  // Counts in 64 bits and cuts the last block to what is left, so the data matches the size in the
  // header.
  for (uint64_t left = uint64_t{frames} * channels * 2; left > 0;) {
    const uint64_t size = std::min<uint64_t>(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(size));
    left -= size;
  }
}

double PeakResidentMiB() {
  // Zeroed first, so a failing getrusage yields 0.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Counts from the start of the process, so the cost of one step is the difference of two
  // readings.
  return static_cast<double>(usage.ru_minflt);
}

}  // namespace tonvec::bench
