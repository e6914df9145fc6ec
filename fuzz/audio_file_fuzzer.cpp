// A song as the recommendation reads it, after conversion to WAV: opened, described and read
// whole. Opening must return promptly whatever the chunks claim, and a read must yield no more
// frames than the file's bytes can hold.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "tonvec/io/audio_file.h"

namespace {

// One file, rewritten for every input.
const std::string& InputPath()
{
    static const std::string path = [] {
        // A memory-backed folder where there is one: the file is written for every input.
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr ? folder : "/tmp") + "/audio-file-fuzz-XXXXXX";
        const int fd = mkstemp(pattern.data());
        FUZZ_CHECK(fd >= 0);
        close(fd);
        std::atexit([] { std::remove(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto file = tonvec::io::AudioFile::Open(InputPath());
    if (!file) {
        return 0;
    }
    const tonvec::io::AudioFileInfo info = file->GetInfo();
    FUZZ_CHECK(info.channels >= 1 && info.channels <= 2);
    // At most a second's worth per call keeps a run quick; the end flag follows the count.
    const std::uint64_t wanted = std::min<std::uint64_t>(info.num_frames, 16000);
    const std::vector<float> samples = file->ReadFrames(wanted);
    FUZZ_CHECK(samples.size() <= wanted);
    FUZZ_CHECK(samples.size() <= 8 * size); // ADPCM and GSM hold several frames per byte
    FUZZ_CHECK(file->IsEnd() == (samples.size() < wanted));
    return 0;
}
