#pragma once

// The song the recommendation benchmarks read (libtonvec's and libharmlet's, and the program's
// through libharmlet's): 3 minutes of 16-bit stereo at 44.1 kHz.

#include <cstdint>
#include <filesystem>

namespace tonvec::bench {

inline constexpr int kSongRate = 44100;
inline constexpr int kSongSeconds = 180;

// A chord, a beat and a little noise, written in blocks so that making it costs no memory
// worth measuring.
void WriteSong(const std::filesystem::path& path);

// Silence of 16-bit samples: a WAV file of any rate, channel count and length.
void WriteSilence(const std::filesystem::path& path, uint32_t rate, uint16_t channels, double seconds);

// The process's peak resident memory so far.
double PeakResidentMiB();

// The process's minor page faults so far: a figure of loading that noise moves little.
double MinorPageFaults();

}  // namespace tonvec::bench
