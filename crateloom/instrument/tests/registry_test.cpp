// Finding a model by name or identity reply, and the look-ups that do more than forward.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "crateloom/instrument/registry.h"

namespace {

using namespace Instrument::ModelSpec;
namespace ROM = VSF;

// The expected model is held as a function pointer, so its object is asked for when the test runs,
// not while the table is being built.
struct ReferCase {
    std::string name;
    const SPEC& (*expected)();
};

class ReferTest : public ::testing::TestWithParam<ReferCase> {};

// Addresses are compared because names alone could not tell the two Maristel5 variants apart: the
// lookup has to return the very object that the model's own spec() returns.
TEST_P(ReferTest, FindsTheModelIgnoringLetterCase)
{
    EXPECT_EQ(&refer(GetParam().name), &GetParam().expected()) << GetParam().name;
}

// Letter case is the one difference the lookup forgives. An underscore for the hyphen, a space for
// the hyphen and a trailing space all end at the fallback, so names are neither trimmed nor
// normalised. "Corvane" and "Corvane2" must stay apart, which rules out prefix matching. The cases
// carry no labels, so gtest numbers them by position, and inserting one shifts the numbers after
// it.
INSTANTIATE_TEST_SUITE_P(
    Names, ReferTest,
    ::testing::Values(ReferCase{"corvane2", &Corvane2::spec}, ReferCase{"Corvane2", &Corvane2::spec},
                      ReferCase{"CORVANE2", &Corvane2::spec}, ReferCase{"Corvane", &Corvane::spec},
                      ReferCase{"kelvon-1", &Kelvon_1::spec}, ReferCase{"zrd-qt21", &ZRD_QT21::spec},
                      ReferCase{"ZRD-QK16", &ZRD_QK16::spec}, ReferCase{"ZRD-QT51", &ZRD_QT51::spec},
                      // The two Maristel5 variants share their name; the first registered one answers.
                      ReferCase{"MARISTEL5", &MARISTEL5_61::spec}, ReferCase{"maristel5", &MARISTEL5_61::spec},
                      // Anything else is the fallback.
                      ReferCase{"ZRD_QT21", &NONE::spec}, ReferCase{"", &NONE::spec},
                      ReferCase{"Kelvon 1", &NONE::spec}, ReferCase{"Corvane2 ", &NONE::spec},
                      ReferCase{"Corvane\xC3\xA9", &NONE::spec}));

// The order matters as much as the contents, because the first match wins. ZRD-QW50 at index 4 has
// to stay ahead of ZRD-QT51 at index 13, since both answer to member code 4012 in the identity
// replies below.
TEST(Registry, HoldsSeventeenModelsInMatchOrder)
{
    const std::vector<std::string> expected = {"Corvane2", "Kelvon-1", "Corvane",  "ZRD-QW30", "ZRD-QW50", "ZRD-QK16",
                                               "ZRD-QK26", "ZRD-QK27", "ZRD-QK46", "ZRD-QK47", "ZRD-QT21", "ZRD-QT31",
                                               "ZRD-QT32", "ZRD-QT51", "ZRD-QT52", "MARISTEL5", "MARISTEL5"};
    std::vector<std::string> names;
    for (const SPEC* spec : registeredSpecs()) {
        names.push_back(spec->modelName());
    }
    EXPECT_EQ(names, expected);
    // Both entries read "MARISTEL5" in the name list, so only the addresses show that the 61
    // variant precedes the 76 one. That order decides which of them refer("maristel5") returns.
    EXPECT_EQ(registeredSpecs()[15], &MARISTEL5_61::spec());
    EXPECT_EQ(registeredSpecs()[16], &MARISTEL5_76::spec());
}

TEST(Registry, FirstUseFromManyThreadsSeesOneObject)
{
    // The vector gets its full size before any thread starts, so it never reallocates and each
    // thread writes to a slot of its own without a lock.
    std::vector<const SPEC*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&seen, i] { seen[i] = &refer("corvane2"); });
    }
    // All threads are joined before the results are read; this orders their writes before the
    // reads below and keeps a joinable thread from being destroyed, which would terminate the
    // program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const SPEC* spec : seen) {
        EXPECT_EQ(spec, &Corvane2::spec());
    }
}

// A name that refer sends to the fallback counts as not available, and the empty name is one of
// those.
TEST(Available, TrueOnlyForRegisteredNames)
{
    EXPECT_TRUE(available(std::string("Kelvon-1")));
    EXPECT_TRUE(available(std::string("zrd-qw30")));
    EXPECT_FALSE(available(std::string("Kelvon 1")));
    EXPECT_FALSE(available(std::string("")));
}

// The free function lowers the extension before it asks the model, while the model's own method
// compares it as given. Code that calls the method directly must therefore pass "sty", not "STY".
// "SPV" stays refused for ZRD-QT21 in spite of the lowering, so that refusal is about the
// extension itself.
TEST(Available, ExtensionIsLowerCasedByTheFreeFunctionOnly)
{
    EXPECT_TRUE(available("ZRD-QT21", std::string("STY")));
    EXPECT_TRUE(available("ZRD-QT21", std::string("sty")));
    EXPECT_FALSE(ZRD_QT21::spec().available(std::string("STY")));
    EXPECT_FALSE(available("ZRD-QT21", std::string("SPV")));
    EXPECT_FALSE(available("unknown", std::string("sty")));
}

struct BinTypeCase {
    std::string name;
    ROM::ROM_TYPE expected;
};

class BinTypeTest : public ::testing::TestWithParam<BinTypeCase> {};

TEST_P(BinTypeTest, FollowsChipClassAndByteOrder)
{
    EXPECT_EQ(binType(GetParam().name), GetParam().expected) << GetParam().name;
}

// Unknown and empty names get the stream type, which none of the registered models in this table
// has, so a caller can tell the fallback from a real answer.
INSTANTIATE_TEST_SUITE_P(
    Models, BinTypeTest,
    ::testing::Values(BinTypeCase{"ZRD-QT21", ROM::ROM_TYPE_TGQ3_NAND_LITTLE}, BinTypeCase{"Kelvon-1", ROM::ROM_TYPE_TGQ3_NAND_LITTLE},
                      BinTypeCase{"ZRD-QT32", ROM::ROM_TYPE_TGQ3_NAND_LITTLE}, BinTypeCase{"ZRD-QT52", ROM::ROM_TYPE_TGQ3_NAND_LITTLE},
                      BinTypeCase{"Corvane", ROM::ROM_TYPE_TGQ3_NAND_LITTLE}, BinTypeCase{"corvane2", ROM::ROM_TYPE_TGQ3_NAND_LITTLE},
                      BinTypeCase{"ZRD-QK27", ROM::ROM_TYPE_TGQ3_NAND_BIG}, BinTypeCase{"MARISTEL5", ROM::ROM_TYPE_TGQ2},
                      BinTypeCase{"no such model", ROM::ROM_TYPE_TGQ3_NAND_STREAM}, BinTypeCase{"", ROM::ROM_TYPE_TGQ3_NAND_STREAM}));

// Pins the numeric values behind the enumerators, which the table above cannot do: reordering the
// enum would leave that table passing and fail here.
TEST(BinType, CodesAreTheRomGeneratorsNumbers)
{
    EXPECT_EQ(static_cast<int>(binType("MARISTEL5")), 0);
    EXPECT_EQ(static_cast<int>(binType("ZRD-QK27")), 2);
    EXPECT_EQ(static_cast<int>(binType("ZRD-QT21")), 3);
    EXPECT_EQ(static_cast<int>(binType("NONE")), 4);
}

// False covers two cases, a big-endian model and an unknown name, so it does not prove that the
// model exists.
TEST(Endian, FollowsTheDataByteOrder)
{
    EXPECT_TRUE(endian("ZRD-QT21"));
    EXPECT_FALSE(endian("ZRD-QK27"));
    EXPECT_FALSE(endian("unknown"));
}

// The three models have three different versions, so an answer taken from the wrong model would
// show up. An unknown name yields 0.50.0 and raises no error.
TEST(UvfVersion, ReachesTheModelThroughItsName)
{
    EXPECT_EQ(uvfVersion("corvane2"), VSF::UVF_BINARY_VERSION(1, 2, 4));
    EXPECT_EQ(uvfVersion("ZRD-QT32"), VSF::UVF_BINARY_VERSION(1, 2, 2));
    EXPECT_EQ(uvfVersion("Kelvon-1"), VSF::UVF_BINARY_VERSION(1, 2, 0));
    EXPECT_EQ(uvfVersion("unknown"), VSF::UVF_BINARY_VERSION::Version0_50_0());
}

// This look-up is case-sensitive, unlike refer: "MARISTEL5" becomes "Maristel5", but "maristel5"
// comes back untouched. Unregistered names pass through as well, so the result says nothing about
// whether a model exists.
TEST(VsfModelName, OnlyTheExactMaristel5NameChanges)
{
    EXPECT_EQ(vsfModelName("MARISTEL5"), "Maristel5");
    EXPECT_EQ(vsfModelName("maristel5"), "maristel5");
    EXPECT_EQ(vsfModelName("Maristel5"), "Maristel5");
    EXPECT_EQ(vsfModelName("Corvane2"), "Corvane2");
    EXPECT_EQ(vsfModelName("anything"), "anything");
}

// An unregistered name must give harmless answers and not fail: chip number -1, the effect type
// unchanged, an empty list and a default path.
TEST(InstallRoad, UnknownModelGetsTheFallbackAnswers)
{
    const std::string name = "ZRD-QX99";
    EXPECT_EQ(tgWaveChipNumber(name), -1);
    EXPECT_EQ(normalizeDSPType(name, {98, 99}), (EffectType{98, 99}));
    EXPECT_TRUE(getVariationFastSMF(name, {1, 21}).empty());
    // Comparing addresses checks that the shared empty recipe itself is returned, not an equal
    // copy.
    EXPECT_EQ(&moldRecipe(name), &SPEC::emptyMoldRecipe);
    EXPECT_EQ(getExpantionVoicePath(name), "/VOICE/Expansion/");
}

// Each expected value differs from the fallback answer in the test above, so a call that missed
// its model would fail. For example, {98, 99} becomes {98, 0} for ZRD-QK16 but stays {98, 99} for
// an unknown name.
TEST(InstallRoad, ForwardsToTheModel)
{
    EXPECT_EQ(tgWaveChipNumber("CORVANE"), 1);
    EXPECT_EQ(normalizeDSPType("zrd-qk16", {98, 99}), (EffectType{98, 0}));
    EXPECT_EQ(getVariationFastSMF("zrd-qk16", {22, 17}).size(), 3u);
    EXPECT_TRUE(moldRecipe("kelvon-1").flag1);
    EXPECT_EQ(getExpantionVoicePath("Corvane2"), "/Expansion/");
}

// One or two calls per look-up are enough here, because the point is that the name reaches the
// right model. Lower-case names are used so that the case-insensitive search is part of every path
// that finds a model.
TEST(Forwarding, OtherLookUpsAnswerForTheNamedModel)
{
    EXPECT_EQ(getSupportedDrumKitElementCount("corvane2"), DrumKit128);
    EXPECT_FALSE(needsPortamentoOnWhenMono("corvane2"));
    EXPECT_TRUE(available("corvane2", DrumKit128));
    EXPECT_TRUE(available("corvane2", Function4));
    EXPECT_TRUE(available("corvane2", VSF::VOICE_TYPE_FM));
    EXPECT_EQ(tgLSI("maristel5"), 0);
    EXPECT_EQ(tgDataEndian("zrd-qk27"), 0);
    // 524288000 is 500 * 1048576, so the size is given in bytes.
    EXPECT_EQ(size("maristel5", Capacity3), 524288000u);
    EXPECT_TRUE(visible("maristel5", Capacity5));
    // The 3584 is 1000 rounded up to 1024 by a unit of 512, plus 2560 of overhead for this style
    // extension.
    EXPECT_EQ(userAreaSize("zrd-qt21", "sty", 1000), 3584u);
    EXPECT_EQ(getPresetWaveformProduct("corvane"), "Corvane");
    EXPECT_EQ(getPresetWaveformNumber("corvane", "Maristel5", 0), (PresetOscillator{"Corvane", 5052}));
    EXPECT_EQ(getPresetVoiceDataUVFFilePath("maristel5"), "/voices/maristel5");
    EXPECT_EQ(&getPresetNormalTreeRoot("zrd-qt21"), &DirEntry::__);
    EXPECT_EQ(&getPresetDrumTreeRoot("corvane"), &detail::Corvane::node_DRUM_KIT);
    EXPECT_EQ(getPresetVoiceInfo("corvane", 0, 0, 0), nullptr);
    EXPECT_TRUE(findPresetElement("maristel5", {.waveformNumber = 1}).found);
    EXPECT_FALSE(findPresetElement("corvane", {.waveformNumber = 1}).found);
    EXPECT_EQ(getVoiceCompatibility("corvane2", {"Maristel5"}), 1);
    EXPECT_FALSE(needsTriggerBank("zrd-qk27"));
    EXPECT_TRUE(getEffectCategoryTypeResolver("maristel5"));
    EXPECT_FALSE(getEffectCategoryTypeResolver("zrd-qt21"));
    EXPECT_EQ(isValidPackName("zrd-qt21", std::vector<char>(51, 'x')), 1);
    // An empty model name reaches the fallback, whose answer is 2, distinct from the 0 and 1 that
    // the shared file name rule gives.
    EXPECT_EQ(isValidFileName("", {}, {}), 2);
    EXPECT_EQ(getFileSystemCharCode("zrd-qk27"), 0);
    Network::InstrumentInformationBuffer buffer;
    buffer.setVoiceWaveRomSize(278);
    // The buffer is changed in place, so its size has to be read after this call. The same input
    // of 278 becomes 274 here but 276 in correctCapacityWaveRomMiB, so the two corrections are not
    // interchangeable.
    EXPECT_TRUE(normalize("zrd-qk27", buffer));
    EXPECT_EQ(buffer.getVoiceWaveRomSize(), 274u);
    EXPECT_EQ(correctCapacityWaveRomMiB("zrd-qk27", 278), 276u);
}

using Reply = std::vector<std::uint8_t>;

// Builds a 15-byte MIDI identity reply. The member code travels as two 7-bit groups, low group
// first: 0x2D, 0x1F stands for 0x1F * 128 + 0x2D = 4013.
Reply identityReply(std::uint8_t familyLow, std::uint8_t familyHigh, std::uint8_t member1, std::uint8_t member2,
                    std::uint8_t version = 0x01)
{
    return {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, familyLow, familyHigh, member1, member2, version, 0x00, 0x00, 0x00, 0xF7};
}

struct IdentityCase {
    // Becomes part of the gtest case name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* label;
    Reply reply;
    std::string model;
    std::uint8_t version;
};

class ParseIdentityReplyTest : public ::testing::TestWithParam<IdentityCase> {};

// A refused reply is reported as an empty model name with version 0, not as an exception. For an
// accepted one the version is the byte after the member code, such as 7 in the Kelvon case.
TEST_P(ParseIdentityReplyTest, NamesTheModel)
{
    const auto [model, version] = parseIdentityReply(GetParam().reply);
    EXPECT_EQ(model, GetParam().model);
    EXPECT_EQ(version, GetParam().version);
}

// Takes the reply by value, so the shared qt31Reply stays intact for the other cases.
Reply changed(Reply reply, std::size_t at, std::uint8_t value)
{
    reply[at] = value;
    return reply;
}

// Growing pads with F7, so the 16-byte case still ends in F7 and has F7 at index 14 too; its
// length is all that is wrong with it.
Reply resized(Reply reply, std::size_t size)
{
    reply.resize(size, 0xF7);
    return reply;
}

// The accepted reply from which most refused cases are made by a single change, so that each
// refusal has one cause.
const Reply qt31Reply = identityReply(0x00, 0x44, 0x2D, 0x1F);

INSTANTIATE_TEST_SUITE_P(
    Replies, ParseIdentityReplyTest,
    ::testing::Values(
        IdentityCase{"Qt31", qt31Reply, "ZRD-QT31", 1},
        IdentityCase{"Kelvon", identityReply(0x00, 0x42, 0x20, 0x1F, 0x07), "Kelvon-1", 7},
        IdentityCase{"Qt21", identityReply(0x00, 0x44, 0x31, 0x1F, 0x02), "ZRD-QT21", 2},
        IdentityCase{"Corvane2", identityReply(0x00, 0x44, 0x39, 0x1F), "Corvane2", 1},
        IdentityCase{"Maristel5of61", identityReply(0x00, 0x44, 0x0B, 0x1A), "MARISTEL5", 1},
        IdentityCase{"Maristel5of76", identityReply(0x00, 0x44, 0x38, 0x1B), "MARISTEL5", 1},
        // Member code 4012 belongs to ZRD-QW50 and ZRD-QT51; the earlier registered one answers.
        IdentityCase{"SharedCode4012", identityReply(0x00, 0x44, 4012 & 0x7F, 4012 >> 7), "ZRD-QW50", 1},
        IdentityCase{"Qk16", identityReply(0x00, 0x44, 3340 & 0x7F, 3340 >> 7), "ZRD-QK16", 1},
        IdentityCase{"WrongFamilyHigh", identityReply(0x00, 0x43, 0x2D, 0x1F), "", 0},
        IdentityCase{"UnknownMember", identityReply(0x00, 0x44, 0x2E, 0x1F), "", 0},
        // Only device number 7F is recognised.
        IdentityCase{"DeviceNumber10", changed(qt31Reply, 2, 0x10), "", 0},
        IdentityCase{"DeviceNumber00", changed(qt31Reply, 2, 0x00), "", 0},
        IdentityCase{"OtherMaker", changed(qt31Reply, 5, 0x41), "", 0},
        IdentityCase{"NotAReply", changed(qt31Reply, 4, 0x01), "", 0},
        IdentityCase{"LastByteNotF7", changed(qt31Reply, 14, 0x00), "", 0},
        IdentityCase{"OneByteShort", resized(qt31Reply, 14), "", 0},
        IdentityCase{"OneByteLong", resized(qt31Reply, 16), "", 0}, IdentityCase{"Empty", Reply{}, "", 0}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
