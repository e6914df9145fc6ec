// The installed-wave cache as the keyboard hands it over. Whatever a load takes, a save writes so
// that a second load takes exactly the same: the program never loses an entry of the keyboard's
// cache through its own round trip.

#include <sstream>

#include "crateloom/rom/wave_rom_cache.h"
#include "fuzz/fuzz_input.h"

using namespace VSF;

namespace {

bool Load(WaveRomCache& cache, const std::string& document)
{
    std::istringstream in(document);
    STANDARD_XML_STREAM_READER reader(in);
    return cache.load(reader);
}

std::string Save(const WaveRomCache& cache)
{
    std::ostringstream out;
    {
        STANDARD_XML_STREAM_WRITER writer(out);
        FUZZ_CHECK(cache.save(writer));
    }
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WaveRomCache first;
    if (!Load(first, std::string(reinterpret_cast<const char*>(data), size))) {
        return 0;
    }
    const std::string saved = Save(first);
    WaveRomCache second;
    FUZZ_CHECK(Load(second, saved));
    FUZZ_CHECK(second.entries() == first.entries());
    FUZZ_CHECK(second.getTotalWaveByteSize() == first.getTotalWaveByteSize());
    FUZZ_CHECK(Save(second) == saved);
    return 0;
}
