// A wave file (FORM AIFF or QTWV) through every wave-image writer: registration, the image, the
// loop-start words and the cache records. The image must stay in proportion to the file: no
// field of a small file may make a writer produce gigabytes.

#include <memory>
#include <vector>

#include "crateloom/rom/byte_stream.h"
#include "crateloom/rom/waverom.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "fuzz/fuzz_input.h"

using namespace VSF;
using crateloom::fuzz::FUZZ_INPUT;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZ_INPUT input(data, size);
    const auto loopMode = static_cast<WAVEROM::LOOP_MODE>(input.Byte() % 3);
    TEST::MEMORY_STREAM_FACTORY factory;
    const std::string file = FUZZ_INPUT::Text(input.Rest());
    factory.files["w.aif"] = file;

    // What a load takes lies inside the file: the loop inside the data, at most eight markers.
    LOADED_WAVE_FILE wave;
    try {
        if (wave.Load("w.aif", factory, true, false, false)) {
            const WAVE_PROPERTY& p = wave.Property();
            FUZZ_CHECK(p.dataBytes <= file.size());
            FUZZ_CHECK(p.loopStartPoint <= p.loopEndPoint || LIB::IsFrame(p.format));
            FUZZ_CHECK(p.loopStartFrame <= p.loopEndFrame);
            FUZZ_CHECK(!wave.Content().mark || wave.Content().mark->idCount <= 8);
        }
    } catch (const MESSAGE_ERROR&) {
    }

    std::vector<std::unique_ptr<WAVEROM>> writers;
    writers.push_back(std::make_unique<WAVEROM_TGQ2>());
    writers.push_back(std::make_unique<WAVEROM_TGQ3>());
    writers.push_back(std::make_unique<WAVEROM_TGX1>());
    writers.push_back(std::make_unique<WAVEROM_TGQ3_NAND>(true));
    writers.push_back(std::make_unique<WAVEROM_TGQ3_NAND>(false));
    for (const auto& writer : writers) {
        writer->SetClock([] { return std::time_t{0}; });
        bool added = false;
        try {
            added = writer->Add("w.aif", "P", factory, loopMode);
        } catch (const MESSAGE_ERROR&) {
            continue; // the 12-bit wave's text
        }
        // Every allotment follows from the file: header, loop repetition and page rounding
        // aside, an image is a small multiple of the file's bytes.
        const WAVEROM_OFFSET_SET areas = writer->AreaByteSizes();
        FUZZ_CHECK(areas.download + areas.stream <= 8 * file.size() + 16384);
        std::vector<std::uint8_t> image;
        BYTE_VECTOR_OSTREAM out(image);
        const std::uint64_t written = writer->MakeROM(out);
        FUZZ_CHECK(written == image.size() || !added);
        FUZZ_CHECK(image.size() <= 8 * file.size() + 16384);
        WaveRomCache cache;
        writer->AppendWaveRomInfoToCache(cache, {0x1000, 0x20000});
        FUZZ_CHECK(cache.entries().size() <= 1);
    }
    return 0;
}
