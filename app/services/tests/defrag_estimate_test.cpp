// The clean-up estimate: the bytes of the catalogue voices named in an installed voice list.
// The estimate read from the keyboard is tested with the drive view against the simulator.

#include "app/services/defrag_estimate.h"

#include <gtest/gtest.h>

namespace app::services {
namespace {

// The size is text, as in the catalogue record, so a case can give one that is not a number.
struct Voice {
    std::string name;
    std::string filesize;
};

struct EstimateCase {
    const char* name;
    std::vector<Voice> catalogue;
    std::vector<std::vector<std::string>> packs;  // the installed items of each pack
    double bytes;
};
void PrintTo(const EstimateCase& c, std::ostream* os) { *os << c.name; }

class EstimateTest : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(EstimateTest, SumsTheInstalledCatalogueVoices) {
    const auto& c = GetParam();
    VoiceContentsList::List catalogue;
    // Each voice gets an id of its own, though the reply refers to voices by name only.
    int id = 0;
    for (const auto& voice : c.catalogue) {
        auto record = model::emptyRecord<model::VoiceMetaData>();
        record.productid = "V" + std::to_string(id++);
        record.productname = voice.name;
        record.filesize = voice.filesize;
        catalogue.push_back(std::make_shared<VoiceData>(record));
    }
    ContentsInfoListWithResultCode reply;
    for (const auto& items : c.packs) {
        auto* pack = reply.add_contentsinfolist();
        // All packs share one name, so nothing in the expected sums can depend on it.
        pack->set_packname("Pack");
        for (const auto& item : items) pack->add_contentsinfolist()->set_contentsname(item);
    }
    EXPECT_DOUBLE_EQ(calcInstVoiceDataSize(catalogue, reply), c.bytes);
}

// The unreadable "abc" and the empty size add nothing and do not spoil the sum: "12.5" and "" give
// 12.5. A voice found in two packs adds its 2048 bytes once. An installed name without a catalogue
// entry is ignored, and "warm pad" does not match "Warm Pad". An empty reply gives zero.
INSTANTIATE_TEST_SUITE_P(
    Replies, EstimateTest,
    ::testing::Values(
        EstimateCase{"AnUnreadableSizeIsLeftOut",
                     {{"Warm Pad", "1048576"}, {"Nylon Guitar", "abc"}},
                     {{"Warm Pad", "Nylon Guitar"}},
                     1048576.0},
        EstimateCase{"AVoiceInstalledTwiceCountsOnce",
                     {{"Warm Pad", "2048"}},
                     {{"Warm Pad"}, {"Warm Pad"}},
                     2048.0},
        EstimateCase{"OnlyInstalledVoicesCount",
                     {{"Warm Pad", "2048"}, {"Bright Piano", "4096"}},
                     {{"Bright Piano", "Not In The Catalogue"}},
                     4096.0},
        EstimateCase{"NamesCompareExactly", {{"Warm Pad", "2048"}}, {{"warm pad"}}, 0.0},
        EstimateCase{"ADecimalSizeCounts", {{"Warm Pad", "12.5"}, {"Pad", ""}}, {{"Warm Pad", "Pad"}}, 12.5},
        EstimateCase{"NothingInstalled", {{"Warm Pad", "2048"}}, {}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app::services
