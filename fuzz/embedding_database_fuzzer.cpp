// The style embedding database as it is read from its JSON Lines file. What loads, dumps to a
// file that loads as the same entries, ranked the same way against a query.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "harmlet/embedding_database.h"

namespace {

// Two files, rewritten for every input, in a memory-backed folder where there is one.
std::string TempPath(const char* stem)
{
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/" + stem + "-" + std::to_string(getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string input = TempPath("embedding-database-fuzz-in");
    static const std::string dumped = TempPath("embedding-database-fuzz-out");
    static const int cleanUp = std::atexit([] {
        std::remove(input.c_str());
        std::remove(dumped.c_str());
    });
    (void)cleanUp;
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto database = harmlet::EmbeddingDatabase::Load(input);
    if (!database) {
        return 0;
    }
    std::vector<float> values(harmlet::kEmbeddingSize);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<float>(i % 7) - 3.0f;
    }
    const harmlet::Embedding query(values, std::nullopt);
    const auto ranked = database->Recommend(query, 1000);
    if (database->Dump(dumped) != harmlet::ErrorCode::Succeeded) {
        return 0; // an entry that the file form cannot hold
    }
    auto again = harmlet::EmbeddingDatabase::Load(dumped);
    FUZZ_CHECK(again.has_value());
    const auto rankedAgain = again->Recommend(query, 1000);
    FUZZ_CHECK(rankedAgain.size() == ranked.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        FUZZ_CHECK(rankedAgain[i].first == ranked[i].first);
    }
    return 0;
}
