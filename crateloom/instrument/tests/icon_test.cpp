// Icon tables and order lists of the models, and the look-up of a content file's bitmap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "crateloom/instrument/content_file_name.h"
#include "crateloom/instrument/icon_tables.h"
#include "crateloom/instrument/registry.h"

namespace {

using namespace Instrument::ModelSpec;
namespace Icons = Instrument::ModelSpec::Icons;

const std::string common = "instruments/zrd-qt51/icons/";
const std::string maristel5 = "instruments/maristel5/icons/";

std::set<std::string> asSet(const Icons::KeyList& keys) { return {keys.begin(), keys.end()}; }

std::size_t fileKindCodes(const Icons::KeyList& keys)
{
    return std::count_if(keys.begin(), keys.end(), [](const std::string& key) {
        const bool numbered = std::isdigit(static_cast<unsigned char>(key[1])) && std::isdigit(static_cast<unsigned char>(key[2]));
        return key.size() == 3 && !(numbered && (key[0] == 'C' || key[0] == 'E' || key[0] == 'P'));
    });
}

TEST(IconKeys, CommonListInWrittenOrder)
{
    const Icons::KeyList& keys = Icons::commonKeysInWrittenOrder();
    ASSERT_EQ(keys.size(), 1973u);
    EXPECT_EQ(asSet(keys).size(), 1973u) << "no key repeats";
    EXPECT_EQ(keys[0], "AIF");
    EXPECT_EQ(keys[104], "CWN");
    EXPECT_EQ(keys[105], "CQV");
    EXPECT_EQ(keys[1369], "S999");
    EXPECT_EQ(keys[1370], "S000");
    EXPECT_EQ(keys.back(), "T602");
    EXPECT_EQ(fileKindCodes(keys), 71u);
}

TEST(IconKeys, Maristel5ListIsTheCommonListLessSomeKeys)
{
    const Icons::KeyList& keys = Icons::maristel5Keys();
    ASSERT_EQ(keys.size(), 1828u);
    const std::set<std::string> commonKeys = asSet(Icons::commonKeysInWrittenOrder());
    for (const std::string& key : keys) {
        EXPECT_EQ(commonKeys.count(key), 1u) << key;
    }
    EXPECT_EQ(fileKindCodes(keys), 65u);
    const std::set<std::string> maristel5Keys = asSet(keys);
    for (const char* absent : {"CLB", "CLD", "KQD", "KQS", "SCP", "TSV", "T464", "T602"}) {
        EXPECT_EQ(maristel5Keys.count(absent), 0u) << absent;
    }
    EXPECT_EQ(maristel5Keys.count("S000"), 1u);
    EXPECT_EQ(maristel5Keys.count("T463"), 1u);

    const Icons::KeyList& own = Icons::maristel5OwnPictureKeys();
    EXPECT_EQ(own.size(), 126u);
    EXPECT_EQ(asSet(own).size(), 126u);
    for (const std::string& key : own) {
        EXPECT_EQ(maristel5Keys.count(key), 1u) << key;
    }
}

TEST(IconKeys, CuratedOrderSequences)
{
    const auto count = [](const Icons::KeyList& keys, char family) {
        return std::count_if(keys.begin(), keys.end(), [family](const std::string& key) { return key[0] == family; });
    };
    const Icons::KeyList& commonOrder = Icons::commonOrderKeys();
    EXPECT_EQ(commonOrder.size(), 164u);
    EXPECT_EQ(asSet(commonOrder).size(), 164u);
    EXPECT_EQ(count(commonOrder, 'S'), 114);
    EXPECT_EQ(count(commonOrder, 'T'), 50);

    const Icons::KeyList& maristel5Order = Icons::maristel5OrderKeys();
    EXPECT_EQ(maristel5Order.size(), 169u);
    EXPECT_EQ(asSet(maristel5Order).size(), 169u);
    EXPECT_EQ(count(maristel5Order, 'S'), 126);
    EXPECT_EQ(count(maristel5Order, 'T'), 43);
    EXPECT_TRUE(std::equal(commonOrder.begin(), commonOrder.begin() + 83, maristel5Order.begin()));

    const std::set<std::string> maristel5Keys = asSet(Icons::maristel5Keys());
    for (const std::string& key : maristel5Order) {
        EXPECT_EQ(maristel5Keys.count(key), 1u) << key;
    }
}

TEST(IconKeys, FileKindCodesOfTheExtensions)
{
    const std::set<std::string> commonKeys = asSet(Icons::commonKeysInWrittenOrder());
    const std::set<std::string> maristel5Keys = asSet(Icons::maristel5Keys());
    const std::set<std::string> noIcon = {"SAS", "ENV", "GSN", "GSD", "VQM", "VFM", "ATD", "ATS", "SPV"};
    const std::set<std::string> notOnMaristel5 = {"SCP", "TSV", "KQD", "KQS", "CLB", "CLD"};
    for (const char* extension : {"STY", "ST2", "SST", "PCS", "PST", "PRS", "BCS", "FPS", "SCP", "AUS", "SAS", "ENV",
                                  "MID", "WAV", "MP3", "PAD", "PD2", "RGT", "MFD", "TSV", "TXT", "VCE", "DRM", "SFX",
                                  "KBQ", "XQR", "XQ2", "CQV", "SQV", "LQV", "LDR", "LSF", "ORG", "POF", "NLV", "GSN",
                                  "GSD", "VQM", "KQD", "KQS", "VFM", "ATD", "ATS", "SPV", "CLB", "CLD"}) {
        EXPECT_EQ(commonKeys.count(extension), noIcon.count(extension) ? 0u : 1u) << extension;
        EXPECT_EQ(maristel5Keys.count(extension), noIcon.count(extension) || notOnMaristel5.count(extension) ? 0u : 1u)
            << extension;
    }
}

TEST(IconTables, EveryPathLiesInTheModelsFolder)
{
    for (const auto& [key, path] : Icons::commonTable()) {
        EXPECT_EQ(path.rfind(common, 0), 0u) << key;
    }
    for (const auto& [key, path] : Icons::maristel5Table()) {
        EXPECT_EQ(path.rfind(maristel5, 0), 0u) << key;
    }
    EXPECT_EQ(Icons::commonTable().at("C42"), common + "Security_VGA_Lock.bmp");
    EXPECT_EQ(Icons::commonTable().at("C05"), common + "vgaC_OS_Org_FaRa.bmp");
    EXPECT_EQ(Icons::commonTable().at("E05"), common + "vgaC_OS_Ed_FaRa.bmp");
    EXPECT_EQ(Icons::commonTable().at("P99"), common + "st053Note82L_1.bmp");
    EXPECT_EQ(Icons::maristel5Table().at("E42"), maristel5 + "Security_VGA_Edit.bmp");
    EXPECT_EQ(Icons::maristel5Table().at("PLL"), maristel5 + "i38Playlistfile.bmp");
    EXPECT_EQ(Icons::maristel5Table().at("S958"), maristel5 + "T268_EthnicKit.bmp");
    EXPECT_EQ(Icons::maristel5Table().count("T602"), 0u);
    EXPECT_EQ(Icons::maristel5Table().count("SCP"), 0u);
}

struct LookUpCase {
    const char* label;
    std::string model;
    std::string iconId;
    std::string extension;
    std::string expected;
};

class IconLookUpTest : public ::testing::TestWithParam<LookUpCase> {};

TEST_P(IconLookUpTest, IconIdFirstThenExtension)
{
    const LookUpCase& c = GetParam();
    const std::string fileName = "Item." + c.iconId + "." + c.extension;
    EXPECT_EQ(getIconImagePathFrom(c.model, fileName), c.expected) << fileName;
}

INSTANTIATE_TEST_SUITE_P(
    Models, IconLookUpTest,
    ::testing::Values(
        LookUpCase{"LowerCaseIconId", "ZRD-QT21", "s001", "sty", common + "T228_GrandPiano.bmp"},
        LookUpCase{"OtherModelNameCase", "zrd-qt21", "s001", "sty", common + "T228_GrandPiano.bmp"},
        LookUpCase{"EmptyIconIdUsesExtension", "ZRD-QT21", "", "sty", common + "S_style.bmp"},
        LookUpCase{"IconIdBlankIsNoKey", "ZRD-QT21", "S001 ", "sty", common + "S_style.bmp"},
        LookUpCase{"IconIdMayNameAFileKind", "Corvane", "sty", "xyz", common + "S_style.bmp"},
        LookUpCase{"Maristel5HasNoT500", "MARISTEL5", "T500", "txt", maristel5 + "i37TextFile.bmp"},
        LookUpCase{"CaseOfStoredPathKept", "Corvane2", "S914", "sty", common + "ST052S_.BMP"},
        LookUpCase{"Maristel5OwnPath", "maristel5", "S914", "sty", maristel5 + "ST052S_.bmp"},
        LookUpCase{"Maristel5SameFileOtherFolder", "MARISTEL5", "C00", "mid", maristel5 + "Security_VGA_Lock.bmp"},
        LookUpCase{"QK46SharesTheCommonTable", "ZRD-QK46", "T602", "", common + "S_pack_security.bmp"},
        LookUpCase{"NeitherIsAKey", "ZRD-QT21", "X99", "xyz", ""},
        LookUpCase{"T603IsNoKey", "ZRD-QT21", "T603", "", ""},
        LookUpCase{"UnknownModel", "ZRD-QX99", "S001", "sty", ""}, LookUpCase{"EmptyModelName", "", "S001", "sty", ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(IconLookUp, ByIconId)
{
    EXPECT_EQ(getIconImagePathFromIconId("ZRD-QT21", "S001"), common + "T228_GrandPiano.bmp");
    EXPECT_EQ(getIconImagePathFromIconId("ZRD-QT21", "pd2"), common + "taD08Mpad.bmp");
    EXPECT_EQ(getIconImagePathFromIconId("MARISTEL5", "PLL"), maristel5 + "i38Playlistfile.bmp");
    EXPECT_EQ(getIconImagePathFromIconId("ZRD-QT21", "X99"), "");
    EXPECT_EQ(getIconImagePathFromIconId("", "S001"), "");
}

TEST(IconLookUp, FileNameWithoutIconIdUsesItsExtension)
{
    EXPECT_EQ(getIconImagePathFrom("Kelvon-1", "Song.mid"), common + "st053Note82L_1.bmp");
    EXPECT_EQ(getIconImagePathFrom("Kelvon-1", "Song"), "");
}

TEST(IconOrders, EveryPairIsTheTablesEntry)
{
    for (const SPEC* spec : registeredSpecs()) {
        for (const auto& [key, path] : spec->iconOrder()) {
            ASSERT_EQ(spec->iconTable().count(key), 1u) << spec->modelName() << " " << key;
            EXPECT_EQ(spec->iconTable().at(key), path) << spec->modelName() << " " << key;
        }
    }
}

TEST(IconOrders, ModelsShareTheirLists)
{
    const IconOrder& qt21 = getIconOrder("ZRD-QT21");
    ASSERT_FALSE(qt21.empty());
    EXPECT_EQ(qt21.front(), (std::pair<std::string, std::string>{"S001", common + "T228_GrandPiano.bmp"}));
    for (const SPEC* spec : {&Kelvon_1::spec(), &Corvane::spec(), &ZRD_QT32::spec(), &ZRD_QK27::spec(),
                             &ZRD_QT52::spec(), &Corvane2::spec(), &ZRD_QW30::spec(), &ZRD_QK16::spec(),
                             &ZRD_QK26::spec(), &ZRD_QK47::spec(), &ZRD_QT31::spec(), &ZRD_QW50::spec(), &ZRD_QT51::spec()}) {
        EXPECT_EQ(spec->iconOrder(), qt21) << spec->modelName();
        EXPECT_EQ(spec->iconTable(), ZRD_QT21::spec().iconTable()) << spec->modelName();
    }
    EXPECT_EQ(MARISTEL5_76::spec().iconOrder(), MARISTEL5_61::spec().iconOrder());
    EXPECT_EQ(MARISTEL5_76::spec().iconTable(), MARISTEL5_61::spec().iconTable());
    EXPECT_EQ(MARISTEL5_61::spec().iconOrder().front().second, maristel5 + "T228_GrandPiano.bmp");
}

TEST(IconOrders, Qk46OrderFollowsTheWrittenOrder)
{
    const IconOrder& order = ZRD_QK46::spec().iconOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front().first, "AIF");
    EXPECT_EQ(order.size(), ZRD_QK46::spec().iconTable().size()) << "every table entry, once";
    const Icons::KeyList& written = Icons::commonKeysInWrittenOrder();
    auto position = written.begin();
    for (const auto& [key, path] : order) {
        position = std::find(position, written.end(), key);
        ASSERT_NE(position, written.end()) << key << " out of written order";
    }
}

TEST(IconOrders, FallbackHasNoIcons)
{
    EXPECT_TRUE(getIconTable("unknown").empty());
    EXPECT_TRUE(getIconOrder("").empty());
    EXPECT_TRUE(NONE::spec().iconTable().empty());
    EXPECT_TRUE(NONE::spec().iconOrder().empty());
}

} // namespace
