#include "harmlet/bench/bench_inputs.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

#include "harmlet/embedding_database.h"

namespace harmlet::bench {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = HARMLET_BENCH_DIR;

void PutLE(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

void WriteSong(const fs::path& path) {
  const uint32_t frames = kSongRate * kSongSeconds;
  const uint32_t data_bytes = frames * 4;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  PutLE(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);
  PutLE(out, 2, 2);
  PutLE(out, kSongRate, 4);
  PutLE(out, kSongRate * 4, 4);
  PutLE(out, 4, 2);
  PutLE(out, 16, 2);
  out.write("data", 4);
  PutLE(out, data_bytes, 4);
  uint32_t noise = 1;
  std::string block;
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSongRate;
    const double chord = 0.2 * std::sin(2 * std::numbers::pi * 220.0 * t) + 0.15 * std::sin(2 * std::numbers::pi * 277.2 * t) +
                         0.1 * std::sin(2 * std::numbers::pi * 329.6 * t);
    const double beat = 0.3 * std::exp(-20.0 * std::fmod(t, 0.5)) * std::sin(2 * std::numbers::pi * 60.0 * t);
    noise = noise * 1664525u + 1013904223u;
    const double hiss = 0.02 * (static_cast<double>(noise >> 8) / (1u << 24) - 0.5);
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
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void WriteDatabase(const fs::path& path, std::size_t entries) {
  std::mt19937 random(7);
  std::normal_distribution<float> value(0.0f, 1.0f);
  EmbeddingDatabase database;
  for (std::size_t style = 0; style < entries; ++style) {
    std::vector<float> values(kEmbeddingSize);
    for (float& v : values) {
      v = value(random);
    }
    database.Push(Embedding(std::move(values), "style-" + std::to_string(style)));
  }
  if (database.Dump(path.string()) != ErrorCode::Succeeded) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
}

}  // namespace

const std::string& SongPath() {
  static const std::string path = [] {
    const fs::path song = kFolder / "song-3min-44k1-stereo.wav";
    fs::create_directories(kFolder);
    if (!fs::exists(song)) {
      WriteSong(song);
    }
    return song.string();
  }();
  return path;
}

const std::string& StandInModelPath() {
  static const std::string path = []() -> std::string {
    const fs::path model = kFolder / "standin-embedding-model.onnx";
    fs::create_directories(kFolder);
    if (!fs::exists(model)) {
      std::printf("Generating the STAND-IN embedding model (random weights, real shapes, ~288 MB) in %s\n",
                  kFolder.c_str());
      const std::string command = std::string("'") + HARMLET_BENCH_PYTHON + "' '" + HARMLET_BENCH_MODEL_SCRIPT + "' '" +
                                  model.string() + "'";
      if (std::system(command.c_str()) != 0) {
        fs::remove(model);
        return {};
      }
    }
    std::printf("Model: STAND-IN with random weights, %ju bytes, not the downloaded model: %s\n",
                static_cast<uintmax_t>(fs::file_size(model)), model.c_str());
    return model.string();
  }();
  return path;
}

std::string DatabasePath(std::size_t entries) {
  const fs::path database = kFolder / ("styles-" + std::to_string(entries) + ".jsonl");
  fs::create_directories(kFolder);
  if (!fs::exists(database)) {
    WriteDatabase(database, entries);
  }
  return database.string();
}

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

}  // namespace harmlet::bench
