// A user's AIFF or RIFF WAVE sample converted into the program's own QTWV wave file, channel by
// channel. What comes out must be a wave file the image writers take, no larger than the
// samples the input holds.

#include <sstream>

#include "crateloom/rom/audio_file.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "fuzz/fuzz_input.h"

using namespace VSF;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<AUDIO_FILE> source = AUDIOFILE_FACTORY::CreateAudioFile(in);
    if (!source || !source->Load(in)) {
        return 0;
    }
    // The chunks as the AIFF writer puts them back (markers included).
    std::ostringstream settings;
    source->WriteSetting(settings);

    const CONVERT_AUDIOFILE converter;
    for (std::uint16_t channel = 1; channel <= 2; ++channel) {
        std::ostringstream out;
        if (!converter.ConvertToQTWV(*source, out, channel)) {
            continue;
        }
        const std::string converted = out.str();
        // 16-bit samples of one channel: at most twice the input's bytes, plus the headers.
        FUZZ_CHECK(converted.size() <= 2 * size + 256);
        TEST::MEMORY_STREAM_FACTORY factory;
        factory.files["c.qtwv"] = converted;
        LOADED_WAVE_FILE wave;
        const auto loaded = wave.Load("c.qtwv", factory, true, false, false);
        FUZZ_CHECK(loaded || loaded.error().message == "Wave file holds no sample data.");
    }
    return 0;
}
