/*
 * Generates the benchmarks' input files on first use and returns their paths. A file that already
 * exists is taken as it is, so a change to a generator shows only after the old file is deleted.
 * The song and model paths are settled once per process in function-local statics, while a
 * database is looked up on each call because its name depends on the entry count.
 */
#include "harmlet/bench/bench_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "harmlet/embedding_database.h"

namespace harmlet::bench {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = HARMLET_BENCH_DIR;

void WriteDatabase(const fs::path& path, std::size_t entries) {
  // The fixed seed makes a regenerated database repeat the same values with the same standard
  // library, so runs stay comparable.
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
      tonvec::bench::WriteSong(song);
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
        // A partial file left here would pass the exists check in the next run. The empty path
        // tells the caller of the failure and stays for this process, with no second try.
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
  // 10000 entries give styles-10000.jsonl, so databases of different sizes lie side by side.
  const fs::path database = kFolder / ("styles-" + std::to_string(entries) + ".jsonl");
  fs::create_directories(kFolder);
  if (!fs::exists(database)) {
    WriteDatabase(database, entries);
  }
  return database.string();
}

}  // namespace harmlet::bench
