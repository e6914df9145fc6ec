// Reading and writing speed of the UVF XML layer on a voice-sized document.

#include <benchmark/benchmark.h>

#include <sstream>

#include "crateloom/vsf/serializer.h"

namespace {

using namespace VSF;

// One common with `elements` elements of eight values each, the shape of a large voice.
class BENCH_COMMON : public UVF_SERIALIZER {
public:
    explicit BENCH_COMMON(int elements) : elements_(elements) {}

    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }

    DOM_DOCUMENT MakeUVF() override
    {
        document.Clear();
        DOM_ELEMENT root = document.CreateElement("voiceCommon");
        document.AppendChild(root);
        for (int n = 0; n < elements_; ++n) {
            DOM_ELEMENT element = document.CreateElement("voiceElement");
            element.SetAttribute("number", n);
            root.AppendChild(element);
            AddElement(element, "name", std::string("element"));
            AddElement(element, "volume", UVF_DB(-0.375 * n));
            AddElement(element, "pan", UVF_PAN(0.25));
            AddElement(element, "noteShift", UVF_SHIFT(-12));
            AddElement(element, "noteLimitHi", UVF_NOTE(127));
            AddElement(element, "noteLimitLo", UVF_NOTE(0));
            AddElement(element, "filterType", FILTER_TYPE_LPF24D_QS4);
            AddElement(element, "elementEnable", UVF_FLAG(true));
        }
        return document;
    }

    bool SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader) override
    {
        const std::string name = reader->Name();
        if (name == "volume") {
            ReadElement(reader, volume);
        } else if (name == "pan") {
            ReadElement(reader, pan);
        } else if (name == "noteShift") {
            ReadElement(reader, shift);
        } else if (name == "noteLimitHi" || name == "noteLimitLo") {
            ReadElement(reader, note);
        } else if (name == "filterType") {
            ReadElement(reader, filter);
        } else if (name == "elementEnable") {
            ReadElement(reader, flag);
        } else if (name == "name") {
            ReadElement(reader, text);
        }
        return true;
    }

    UVF_DB volume;
    UVF_PAN pan;
    UVF_SHIFT shift;
    UVF_NOTE note;
    UVF_FILTER_TYPE filter = FILTER_TYPE_THRU;
    UVF_FLAG flag;
    std::string text;

private:
    int elements_;
};

void BM_WriteDocument(benchmark::State& state)
{
    BENCH_COMMON common(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(common.MakeUVF().ToString(1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteDocument)->Arg(256)->Arg(1024)->Arg(4096);

void BM_ReadDocument(benchmark::State& state)
{
    BENCH_COMMON common(static_cast<int>(state.range(0)));
    const std::string text = common.MakeUVF().ToString(1);
    for (auto _ : state) {
        STANDARD_XML_STREAM_READER reader{std::istringstream(text)};
        reader.ReadNextStartElement();
        benchmark::DoNotOptimize(common.Load(&reader, UVF_VERSION::LatestVersion()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadDocument)->Arg(256)->Arg(4096);

} // namespace
