// Editable voices: the factory's choice of class, the edit record in UVF both ways, the edit
// cycle around the binary writer (apply, write, restore) and its invariants, copies, and the
// EKB variants built from the same templates.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_editable.h"
#include "crateloom/vsf/types/drum_kit/tests/type_test_support.h"
#include "crateloom/vsf/types/ekb_legacy/ekb_legacy.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/fm/fm_voice.h"
#include "crateloom/vsf/types/voice_types.h"

namespace VSF::TEST::voice_editing_test {
namespace {

using Bytes = std::vector<unsigned char>;
using ELEMENT = VOICE_ELEMENT_DRUM_KIT_EDITABLE;

// Positions of the block kinds in bankEnable, the element's array of flags. A set flag means that
// blocks of that kind live in the banks and not in the element itself, and the tests below set
// these flags by hand.
constexpr std::size_t TRG = static_cast<std::size_t>(KindIndex(BLOCK_KIND::Trg));
constexpr std::size_t PAN = static_cast<std::size_t>(KindIndex(BLOCK_KIND::Pan));
constexpr std::size_t PIT = static_cast<std::size_t>(KindIndex(BLOCK_KIND::Pit));
constexpr std::size_t FLT = static_cast<std::size_t>(KindIndex(BLOCK_KIND::Flt));

// Pastes the attributes straight after the type's closing quote, so a non-empty string must bring
// its own leading space, as in " editable=\"ON\"". An empty one leaves the attribute out
// altogether.
std::string Common(const std::string& type, const std::string& attributes, const std::string& inside)
{
    return "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_" + type + "\"" + attributes + ">" + inside + "</voiceCommon>";
}

// Wraps ready-made block text in one numbered bank. Bank elements may be joined end to end, since
// each string is a complete element.
std::string Bank(const std::string& type, int number, const std::string& blocks)
{
    return "<elementBank xsi:type=\"uvf:ELEMENT_BANK_" + type + "\" number=\"" + std::to_string(number) +
           "\"><blockComposition>" + blocks + "</blockComposition></elementBank>";
}

// Derives the tag and the xsi:type from one lower-case kind: "trigger" with type "DRUM_KIT" gives
// a triggerBlock tag of type uvf:TRIGGER_BLOCK_DRUM_KIT.
std::string Block(const std::string& kind, const std::string& type, const std::string& fields)
{
    std::string upper;
    for (char c : kind) {
        // The cast to unsigned char comes first because toupper is undefined for a negative char
        // value other than EOF.
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return "<" + kind + "Block xsi:type=\"uvf:" + upper + "_BLOCK_" + type + "\">" + fields + "</" + kind + "Block>";
}

// Writes the key-on delay alone. The delay is a whole number, which makes the rounding of means
// and the shifts in the edit tests easy to follow by hand.
std::string Trigger(int delay)
{
    return Block("trigger", "DRUM_KIT", "<keyOnDelayTime>" + std::to_string(delay) + "</keyOnDelayTime>");
}

class VoiceEditingTest : public ::testing::Test {
protected:
    // Runs once before the first test of the fixture, because the factory has to know the voice
    // types before a document can be read. The VoiceEditingCycle tests build their elements
    // directly and don't use this fixture.
    static void SetUpTestSuite() { RegisterVoiceTypes(); }

    std::unique_ptr<VSF_VOICE> Read(const std::string& type, const std::string& common)
    {
        return ReadVoice(VoiceDocument(type, common), files);
    }
    // An editable drum kit whose element 0 moves its trigger blocks into the banks.
    std::unique_ptr<VSF_VOICE> ReadDrumKit(const std::string& elementInside)
    {
        // Only the trigger flag is set here. A test that wants another kind in the banks must pass
        // that kind's enable tag in elementInside, as the pan test does.
        return Read("DRUM_KIT", Common("DRUM_KIT", " editable=\"ON\"",
                                       "<voiceElement number=\"0\"><triggerBankEnable>ON</triggerBankEnable>" +
                                           elementInside + "</voiceElement>"));
    }
    // The cast is to a reference, so an element of the plain class raises std::bad_cast and fails
    // the test instead of yielding a null pointer.
    static ELEMENT& ElementOf(VSF_VOICE& voice, int number = 0)
    {
        return dynamic_cast<ELEMENT&>(voice.VsfVoiceCommon().VsfVoiceElement(number));
    }

    MEMORY_STREAM_FACTORY files;
};

// ---- The factory's choice ---------------------------------------------------------------------

struct CLASS_CASE {
    // One document and the three dynamic classes it must produce. Voice, common and element are
    // checked separately, because an editable voice holding a plain common or element would lose
    // the edit record.
    const char* type;
    const char* attribute;
    std::type_index voice;
    std::type_index common;
    std::type_index element;
};

// Reads the same small document with different values of the attribute and compares the dynamic
// class at each of the three levels, for the three voice types that have an editable variant.
TEST_F(VoiceEditingTest, TheFactoryMakesTheEditableClassExactlyForEditableOn)
{
    const std::type_index dkVoice = typeid(VSF_VOICE_DRUM_KIT), dkEdit = typeid(VSF_VOICE_DRUM_KIT_EDITABLE);
    const std::type_index dkCommon = typeid(VOICE_COMMON_DRUM_KIT), dkCommonEdit = typeid(VOICE_COMMON_DRUM_KIT_EDITABLE);
    const std::type_index dkElement = typeid(VOICE_ELEMENT_DRUM_KIT), dkElementEdit = typeid(ELEMENT);
    const std::type_index enVoice = typeid(VSF_VOICE_EKB_NORMAL), enEdit = typeid(VSF_VOICE_EKB_NORMAL_EDITABLE);
    const std::type_index enCommon = typeid(VOICE_COMMON_EKB_NORMAL),
                          enCommonEdit = typeid(VOICE_COMMON_EKB_NORMAL_EDITABLE);
    const std::type_index enElement = typeid(VOICE_ELEMENT_EKB_NORMAL),
                          enElementEdit = typeid(VOICE_ELEMENT_EKB_NORMAL_EDITABLE);
    const std::type_index elVoice = typeid(VSF_VOICE_EKB_LEGACY), elEdit = typeid(VSF_VOICE_EKB_LEGACY_EDITABLE);
    const std::type_index elCommon = typeid(VOICE_COMMON_EKB_LEGACY),
                          elCommonEdit = typeid(VOICE_COMMON_EKB_LEGACY_EDITABLE);
    const std::type_index elElement = typeid(VOICE_ELEMENT_EKB_LEGACY),
                          elElementEdit = typeid(VOICE_ELEMENT_EKB_LEGACY_EDITABLE);
    // Only the exact text ON selects the editable classes. Lower case, a trailing space, OFF and a
    // missing attribute all give the plain ones, without an error.
    const std::vector<CLASS_CASE> cases = {
        {"DRUM_KIT", " editable=\"ON\"", dkEdit, dkCommonEdit, dkElementEdit},
        {"DRUM_KIT", " editable=\"on\"", dkVoice, dkCommon, dkElement},
        {"DRUM_KIT", " editable=\"ON \"", dkVoice, dkCommon, dkElement},
        {"DRUM_KIT", " editable=\"OFF\"", dkVoice, dkCommon, dkElement},
        {"DRUM_KIT", "", dkVoice, dkCommon, dkElement},
        {"EKB_NORMAL", " editable=\"ON\"", enEdit, enCommonEdit, enElementEdit},
        {"EKB_NORMAL", " editable=\"on\"", enVoice, enCommon, enElement},
        {"EKB_NORMAL", " editable=\"ON \"", enVoice, enCommon, enElement},
        {"EKB_NORMAL", " editable=\"OFF\"", enVoice, enCommon, enElement},
        {"EKB_NORMAL", "", enVoice, enCommon, enElement},
        {"EKB_LEGACY", " editable=\"ON\"", elEdit, elCommonEdit, elElementEdit},
        {"EKB_LEGACY", " editable=\"on\"", elVoice, elCommon, elElement},
        {"EKB_LEGACY", " editable=\"ON \"", elVoice, elCommon, elElement},
        {"EKB_LEGACY", " editable=\"OFF\"", elVoice, elCommon, elElement},
        {"EKB_LEGACY", "", elVoice, elCommon, elElement},
    };
    for (const CLASS_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.type) + c.attribute);
        // The document needs an element 0, since the last check of the loop asks for the class of
        // that element.
        const auto voice = Read(c.type, Common(c.type, c.attribute, "<voiceElement number=\"0\"></voiceElement>"));
        ASSERT_NE(voice, nullptr);
        // typeid on a dereferenced polymorphic object gives the class it was created as, so a
        // class derived from the expected one doesn't pass either.
        EXPECT_EQ(std::type_index(typeid(*voice)), c.voice);
        EXPECT_EQ(std::type_index(typeid(voice->VsfVoiceCommon())), c.common);
        EXPECT_EQ(std::type_index(typeid(voice->VsfVoiceCommon().VsfVoiceElement(0))), c.element);
    }
    // Any other type ignores the attribute.
    const auto fm = Read("FM", Common("FM", " editable=\"ON\"", ""));
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(std::type_index(typeid(*fm)), std::type_index(typeid(VSF_VOICE_FM)));
}

// ---- The edit record in UVF --------------------------------------------------------------------

TEST_F(VoiceEditingTest, TheEditRecordReadsInAnyOrderAndIsWrittenLast)
{
    // The record is deliberately scrambled: blocks sit between identity fields, unknown tags are
    // mixed in, and the MSB has spaces around it. The bank delays 100 and 300 have a mean of 200,
    // so an edit delay of 250 can only come from the record. Pan has no edit block, so it is
    // seeded with (-1.0 + 0.5) / 2 = -0.25.
    const auto voice = ReadDrumKit(
        "<panBankEnable>ON</panBankEnable><unknownChild><x>1</x></unknownChild>" +
        Bank("DRUM_KIT", 0, Trigger(100) + Block("pan", "DRUM_KIT", "<pan>-1.0</pan>")) +
        Bank("DRUM_KIT", 3, Trigger(300) + Block("pan", "DRUM_KIT", "<pan>0.5</pan>")) +
        "<elementEditable><originalElementNum>3</originalElementNum><somethingElse>7</somethingElse>"
        "<originalPcNum>5</originalPcNum><blockComposition>" +
        Trigger(250) +
        "</blockComposition><originalLsb>112</originalLsb><originalMsb> 7 </originalMsb>"
        "<originalProduct>ZRD-QT52</originalProduct></elementEditable>");
    ASSERT_NE(voice, nullptr);
    ELEMENT& element = ElementOf(*voice);
    const UVF_ELEMENT_EDITABLE& identity = element.Editable().Identity();
    EXPECT_EQ(identity.originalProduct, "ZRD-QT52");
    EXPECT_EQ(int(identity.originalMsb), 7);
    EXPECT_EQ(int(identity.originalLsb), 112);
    EXPECT_EQ(int(identity.originalPcNum), 5);
    EXPECT_EQ(identity.originalElementNum, 3);
    EXPECT_EQ(int(element.EditTrgBlock().keyOnDelayTime), 250);   // read: kept
    EXPECT_EQ(double(element.EditPanBlock().pan), -0.25);         // missing: the banks' mean
    EXPECT_FALSE(element.Editable().Composition().HasBlock(BLOCK_KIND::Pit)); // kind not in banks

    const std::string text = WrittenVoice(*voice);
    EXPECT_NE(text.find("<voiceCommon xsi:type=\"uvf:VOICE_COMMON_DRUM_KIT\" editable=\"ON\">"), std::string::npos)
        << text;
    // Only the element is written here, so its closing tag ends the text. With the line breaks
    // removed below, tag order can be compared as one plain string.
    const std::string elementText = element.MakeUVF().ToString(0);
    const std::string tail = "<originalProduct>ZRD-QT52</originalProduct><originalMsb>7</originalMsb>"
                             "<originalLsb>112</originalLsb><originalPcNum>5</originalPcNum>"
                             "<originalElementNum>3</originalElementNum></elementEditable></voiceElement>";
    std::string compact;
    for (char c : elementText) {
        if (c != '\n' && c != '\r') {
            compact += c;
        }
    }
    ASSERT_GE(compact.size(), tail.size());
    // Comparing the end of the text shows two things at once: the identity fields have a fixed
    // order whatever order they were read in, and the edit record is the last child of the
    // element.
    EXPECT_EQ(compact.substr(compact.size() - tail.size()), tail) << compact;
    const std::size_t editable = compact.find("<elementEditable>");
    // Both searches must stop at the same place, which means that the first edit record opens
    // directly with its block composition and that the trigger block leads it.
    EXPECT_EQ(compact.find("<elementEditable><blockComposition><triggerBlock"), editable);
    // The search starts at the edit record because the banks before it write pan blocks of their
    // own, and a search from the beginning would find one of those.
    EXPECT_LT(compact.find("<panBlock", editable), compact.find("<originalProduct>", editable));

    // Read back: editable again, with the same record and edit blocks; written the same.
    const auto again = ReadVoice(text, files);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(typeid(*again), typeid(VSF_VOICE_DRUM_KIT_EDITABLE));
    ELEMENT& read = ElementOf(*again);
    EXPECT_TRUE(read.Editable().Identity() == identity);
    EXPECT_TRUE(read.Editable().Composition() == element.Editable().Composition());
    EXPECT_EQ(WrittenVoice(*again), text);
}

TEST_F(VoiceEditingTest, AnElementWithoutEditRecordWritesTheDefaults)
{
    // With a single bank the mean is that bank's own value, so the edit block is seeded with 40.
    const auto voice = ReadDrumKit(Bank("DRUM_KIT", 1, Trigger(40)));
    ASSERT_NE(voice, nullptr);
    std::string text = ElementOf(*voice).MakeUVF().ToString(0);
    std::erase(text, '\n');
    EXPECT_NE(text.find("<originalMsb>0</originalMsb><originalLsb>0</originalLsb><originalPcNum>0</originalPcNum>"
                        "<originalElementNum>0</originalElementNum></elementEditable></voiceElement>"),
              std::string::npos)
        << text;
    // Both spellings of an empty element are accepted, as they mean the same in XML.
    EXPECT_TRUE(text.find("<originalProduct/>") != std::string::npos ||
                text.find("<originalProduct></originalProduct>") != std::string::npos)
        << text;
    EXPECT_EQ(int(ElementOf(*voice).EditTrgBlock().keyOnDelayTime), 40);

    // A common without elements still writes the attribute.
    const auto empty = Read("DRUM_KIT", Common("DRUM_KIT", " editable=\"ON\"", ""));
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(WrittenVoice(*empty).find("editable=\"ON\""), std::string::npos);
}

// Separates two failures: a number that doesn't fit its field raises out_of_range, while text that
// can't be a number for that field raises invalid_argument.
TEST_F(VoiceEditingTest, IdentityNumbersOutsideTheirRangeAreRefused)
{
    struct NUMBER_CASE {
        const char* field;
        const char* text;
        // The two markers share the field with real expected values, so an accepted case can't
        // expect -1 or -2. The negative number that is accepted uses -12 for that reason.
        int value; // -1: out of range, -2: not a number
    };
    // The MSB holds 0 to 255, and a minus sign there counts as malformed text, not as a range
    // error. The element number is signed, so -12 is taken, while 2147483648 is one more than a
    // 32-bit int can hold.
    const std::vector<NUMBER_CASE> cases = {
        {"originalMsb", "255", 255},    {"originalMsb", "256", -1},        {"originalMsb", "-1", -2},
        {"originalPcNum", "x", -2},     {"originalElementNum", "-12", -12}, {"originalElementNum", "2147483648", -1},
    };
    for (const NUMBER_CASE& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        const std::string inside =
            std::string("<elementEditable><") + c.field + ">" + c.text + "</" + c.field + "></elementEditable>";
        if (c.value == -1) {
            EXPECT_THROW(ReadDrumKit(inside), std::out_of_range);
        } else if (c.value == -2) {
            EXPECT_THROW(ReadDrumKit(inside), std::invalid_argument);
        } else {
            const auto voice = ReadDrumKit(inside);
            ASSERT_NE(voice, nullptr);
            const UVF_ELEMENT_EDITABLE& identity = ElementOf(*voice).Editable().Identity();
            // Accepted cases concern either the MSB or the element number. An accepted case for
            // another field would need its own branch here, or it would be compared with the
            // element number.
            EXPECT_EQ(std::string(c.field) == "originalMsb" ? int(identity.originalMsb) : identity.originalElementNum,
                      c.value);
        }
    }
}

// These spellings are valid input for the usual C and C++ floating-point parsers, so a successful
// parse isn't enough and finiteness has to be checked as well.
TEST_F(VoiceEditingTest, AnEditValueThatIsNoFiniteNumberIsRefused)
{
    for (const char* text : {"nan", "inf", "-infinity"}) {
        SCOPED_TRACE(text);
        // Made anew for each text and before the read, so that the last message found below
        // belongs to this case.
        CAPTURING_MESSENGER sink;
        EXPECT_THROW(ReadDrumKit(std::string("<elementEditable><blockComposition>") +
                                 Block("pan", "DRUM_KIT", std::string("<pan>") + text + "</pan>") +
                                 "</blockComposition></elementEditable>"),
                     std::invalid_argument);
        ASSERT_FALSE(sink.Messages().empty());
        EXPECT_EQ(sink.Messages().back().message, "pan: Invalid value.");
        EXPECT_EQ(sink.Messages().back().code, MSGCODE::PAN_BLOCK);
    }
}

// The filter flag is on but there is no bank to take a mean from, and the seeded block then holds
// zeros. This differs from a block that an accessor creates because it is missing: that one starts
// from the defaults, with a cutoff of 120000.
TEST_F(VoiceEditingTest, AKindWithoutBanksSeedsZerosNotTheDefaults)
{
    // Uses Read directly because ReadDrumKit would add a trigger flag and this test wants the
    // filter flag alone.
    const auto voice = Read("DRUM_KIT", Common("DRUM_KIT", " editable=\"ON\"",
                                               "<voiceElement number=\"0\"><filterBankEnable>ON</filterBankEnable>"
                                               "</voiceElement>"));
    ASSERT_NE(voice, nullptr);
    const UVF_FILTER_BLOCK_DRUM_KIT& edit = ElementOf(*voice).EditFltBlock();
    EXPECT_EQ(double(edit.dcfCutoff), 0.0);
    EXPECT_EQ(double(edit.dcf2Cutoff), 0.0);
    EXPECT_EQ(double(edit.ceg1stRate), 0.0);
}

// ---- The edit cycle -------------------------------------------------------------------------

// An editable drum kit element whose trigger blocks live in banks 3 and 254 (delays 100 and 301)
// and bank 7 (200), created in that order.
std::unique_ptr<ELEMENT> ThreeBankElement()
{
    auto element = std::make_unique<ELEMENT>();
    // The flag has to be set before InitializeEditBlock runs, since seeding and applying look only
    // at kinds whose flag is on.
    element->GetData().bankEnable[TRG] = true;
    // The numbers are sparse and out of order, so code that assumes banks 0 to n - 1, or the order
    // of creation, gives different results.
    const std::vector<std::pair<int, int>> banks = {{254, 301}, {3, 100}, {7, 200}};
    for (const auto& [bank, delay] : banks) {
        element->EnsureElementBank(bank).VsfBlockComposition().EnsureBlock<UVF_TRIGGER_BLOCK_DRUM_KIT>(
            BLOCK_KIND::Trg).keyOnDelayTime = delay;
    }
    // An edit block that already exists may hold a value of its own. Deleting it first makes sure
    // that the next call seeds the block from the three banks.
    element->Editable().Composition().DeleteBlock(BLOCK_KIND::Trg);
    element->InitializeEditBlock();
    return element;
}

int Delay(const VOICE_ELEMENT& element, int bank)
{
    return element.VsfElementBank(bank).VsfBlockComposition().Block<UVF_TRIGGER_BLOCK_DRUM_KIT>(BLOCK_KIND::Trg)
        .keyOnDelayTime;
}

// Ascending bank order, the same as the list of delays given to PlainImage, so one triple can be
// read against the other.
std::vector<int> Delays(const VOICE_ELEMENT& element)
{
    return {Delay(element, 3), Delay(element, 7), Delay(element, 254)};
}

// The same element written by the plain writer with its banks set to `delays`.
Bytes PlainImage(const ELEMENT& element, const std::vector<int>& delays, const UVF_BINARY_SETTING& setting)
{
    // Copying into the plain base class drops the editing part, so writing this copy applies
    // nothing. The delays are set on the copy, and the element under test keeps its banks.
    VOICE_ELEMENT_DRUM_KIT plain(element);
    const int banks[] = {3, 7, 254};
    for (int i = 0; i < 3; ++i) {
        plain.VsfElementBank(banks[i]).VsfBlockComposition().Block<UVF_TRIGGER_BLOCK_DRUM_KIT>(BLOCK_KIND::Trg)
            .keyOnDelayTime = delays[static_cast<std::size_t>(i)];
    }
    return BinOf(plain, setting);
}

// The edit is relative: the edit value less the banks' mean is added to every bank. Here 250 - 200
// = 50 turns 100, 200 and 301 into 150, 250 and 351 in the image, and the banks hold the loaded
// values again once the write returns.
TEST(VoiceEditingCycle, TheImageCarriesTheEditAndTheBanksComeBack)
{
    const auto element = ThreeBankElement();
    EXPECT_EQ(int(element->EditTrgBlock().keyOnDelayTime), 200); // seeded with 601 / 3, rounded
    element->EditTrgBlock().keyOnDelayTime = 250;

    EXPECT_EQ(BinOf(*element, Setting()), PlainImage(*element, {150, 250, 351}, Setting()));
    EXPECT_EQ(Delays(*element), (std::vector<int>{100, 200, 301}));
    EXPECT_FALSE(element->IsApplied());
}

// When the edit blocks still hold the seeded means, the shift of every kind is zero, so the image
// may differ from the plain one only where a value has to be brought within its limits.
TEST(VoiceEditingCycle, AnEditAtTheMeansLeavesTheValuesWithinTheLimitsAsThePlainImage)
{
    ELEMENT element;
    auto& flags = element.GetData().bankEnable;
    for (BLOCK_KIND kind : ELEMENT::EDITED_KINDS) {
        flags[static_cast<std::size_t>(KindIndex(kind))] = true;
    }
    // Both references stay in use through the seeding and the write, so a bank's block composition
    // must keep its address during the whole cycle.
    auto& first = element.EnsureElementBank(0).VsfBlockComposition();
    auto& second = element.EnsureElementBank(1).VsfBlockComposition();
    first.EnsureBlock<UVF_PAN_BLOCK_DRUM_KIT>(BLOCK_KIND::Pan).pan = -1.0;
    second.EnsureBlock<UVF_PAN_BLOCK_DRUM_KIT>(BLOCK_KIND::Pan).pan = 0.5;
    // The mean of 2 and 3 isn't a whole number. The image stays unchanged only if seeding and
    // applying round it in the same way; otherwise each tune would move by one.
    first.EnsureBlock<UVF_PITCH_BLOCK_DRUM_KIT>(BLOCK_KIND::Pit).tuneCoarse = 2;
    second.EnsureBlock<UVF_PITCH_BLOCK_DRUM_KIT>(BLOCK_KIND::Pit).tuneCoarse = 3;
    second.EnsureBlock<UVF_AMPLITUDE_BLOCK_DRUM_KIT>(BLOCK_KIND::Amp).volume = -12.0;
    second.EnsureBlock<UVF_FILTER_BLOCK_DRUM_KIT>(BLOCK_KIND::Flt).dcf2OutputLevel = -6.0; // first: off
    element.Editable().Composition().DeleteAllBlocks();
    element.InitializeEditBlock();

    // Every value within its limits goes out unchanged; the first bank's off output level, below
    // the lowest level, goes out raised to it and is back in the bank afterwards.
    VOICE_ELEMENT_DRUM_KIT plain(element);
    plain.VsfElementBank(0).VsfBlockComposition().Block<UVF_FILTER_BLOCK_DRUM_KIT>(BLOCK_KIND::Flt).dcf2OutputLevel =
        -77.25;
    EXPECT_EQ(BinOf(element, Setting()), BinOf(plain, Setting()));
    EXPECT_EQ(double(first.Block<UVF_FILTER_BLOCK_DRUM_KIT>(BLOCK_KIND::Flt).dcf2OutputLevel), -77.625);
}

// The shift is 19990 - 200 = 19790. Bank 254 would reach 20091 and is held at the limit of 20000,
// so its old value can't be worked out backwards: 20000 - 19790 is 210, not 301. Restoring needs
// the saved values.
TEST(VoiceEditingCycle, ApplyTwiceIsApplyOnceAndRestoreGivesTheExactBanksBack)
{
    const auto element = ThreeBankElement();
    element->EditTrgBlock().keyOnDelayTime = 19990;
    const VOICE_ELEMENT_DRUM_KIT before(*element);

    element->Restore(); // not applied: nothing
    EXPECT_EQ(Delays(*element), (std::vector<int>{100, 200, 301}));
    element->ApplyEditBlock();
    // The second call must do nothing. If it started again from the moved banks, their mean would
    // be 19960 and the edit would add another 30, taking bank 3 from 19890 to 19920.
    element->ApplyEditBlock();
    EXPECT_TRUE(element->IsApplied());
    EXPECT_EQ(Delays(*element), (std::vector<int>{19890, 19990, 20000}));
    element->Restore();
    // Compares whole banks with the copy taken before applying, so a change to another field of a
    // bank would show up too.
    for (int bank : {3, 7, 254}) {
        EXPECT_TRUE(element->VsfElementBank(bank) == before.VsfElementBank(bank)) << bank;
    }
}

// The restore has to happen on the way out of a failed write as well. Otherwise the shifted delays
// would stay in the banks and be taken for loaded values by the next write or copy.
TEST(VoiceEditingCycle, AWriteThatThrowsStillRestores)
{
    const auto element = ThreeBankElement();
    element->EditTrgBlock().keyOnDelayTime = 250;
    // A key-off sound has no place in the 8-byte trigger record before binary 1.1.0.
    element->VsfElementBank(7).VsfBlockComposition().Block<UVF_TRIGGER_BLOCK_DRUM_KIT>(BLOCK_KIND::Trg).keyOffSound =
        true;
    std::ostringstream stream;
    EXPECT_THROW(element->MakeBin(stream, Setting(UVF_BINARY_VERSION(1, 0, 0))), MESSAGE_ERROR);
    EXPECT_FALSE(element->IsApplied());
    EXPECT_EQ(Delays(*element), (std::vector<int>{100, 200, 301}));

    // A copy made afterwards edits from the loaded values too.
    auto copy = element->Clone();
    EXPECT_EQ(Delays(*copy), (std::vector<int>{100, 200, 301}));
}

// Text output must contain the loaded bank values, with the edit kept apart in its own record. If
// shifted banks were written, reading the text back would start from changed values.
TEST(VoiceEditingCycle, WritingTheTextOfAnAppliedElementRestoresFirst)
{
    const auto element = ThreeBankElement();
    element->EditTrgBlock().keyOnDelayTime = 250;
    element->ApplyEditBlock();
    const std::string text = element->MakeUVF().ToString(0);
    EXPECT_FALSE(element->IsApplied());
    EXPECT_EQ(Delays(*element), (std::vector<int>{100, 200, 301}));
    // Bank 254 tells the two states apart: 301 is its loaded delay and 351 the shifted one.
    EXPECT_NE(text.find("<keyOnDelayTime>301</keyOnDelayTime>"), std::string::npos);
    EXPECT_EQ(text.find("<keyOnDelayTime>351</keyOnDelayTime>"), std::string::npos);
}

// Restore must go by what was applied, not by the flags as they stand now, or turning a flag off
// between the two calls would leave the banks shifted for good.
TEST(VoiceEditingCycle, RestorePutsBackTheKindsThatWereApplied)
{
    const auto element = ThreeBankElement();
    element->EditTrgBlock().keyOnDelayTime = 250;
    element->ApplyEditBlock();
    element->GetData().bankEnable[TRG] = false; // cleared in between
    element->Restore();
    EXPECT_EQ(Delays(*element), (std::vector<int>{100, 200, 301}));
}

// The mean is taken from the banks present when the edit is applied, not remembered from seeding,
// and the saved values must belong to the new bank. Bank 3 would fall to -117 and is held at 0.
TEST(VoiceEditingCycle, ABankReplacedAfterInitialisingIsTheOneEdited)
{
    const auto element = ThreeBankElement();
    element->EditTrgBlock().keyOnDelayTime = 250;
    element->DeleteElementBank(7);
    element->EnsureElementBank(7).VsfBlockComposition().EnsureBlock<UVF_TRIGGER_BLOCK_DRUM_KIT>(BLOCK_KIND::Trg)
        .keyOnDelayTime = 1000;
    // Means of 100, 1000 and 301 (467): the edit moves every bank by -217.
    EXPECT_EQ(BinOf(*element, Setting()), PlainImage(*element, {0, 783, 84}, Setting()));
    EXPECT_EQ(Delays(*element), (std::vector<int>{100, 1000, 301}));
}

// The pitch edit block of -20 exists but its flag is off, so applying must leave the bank's pitch
// of 5 alone. Pan has one bank, so its mean is 0.5 and an edit of -0.5 moves it by -1.0.
TEST(VoiceEditingCycle, KindsFollowTheirFlags)
{
    ELEMENT element;
    element.GetData().bankEnable[PAN] = true;
    auto& bank = element.EnsureElementBank(0).VsfBlockComposition();
    bank.EnsureBlock<UVF_PAN_BLOCK_DRUM_KIT>(BLOCK_KIND::Pan).pan = 0.5;
    bank.EnsureBlock<UVF_PITCH_BLOCK_DRUM_KIT>(BLOCK_KIND::Pit).tuneCoarse = 5;
    element.Editable().Composition().EnsureBlock<UVF_PITCH_BLOCK_DRUM_KIT>(BLOCK_KIND::Pit).tuneCoarse = -20;
    element.InitializeEditBlock();
    element.EditPanBlock().pan = -0.5;

    element.ApplyEditBlock();
    EXPECT_EQ(double(bank.Block<UVF_PAN_BLOCK_DRUM_KIT>(BLOCK_KIND::Pan).pan), -0.5);
    EXPECT_EQ(int(bank.Block<UVF_PITCH_BLOCK_DRUM_KIT>(BLOCK_KIND::Pit).tuneCoarse), 5);
    element.Restore();

    // The accessors follow the flags: pitch edits the element's own block until it lives in banks.
    EXPECT_EQ(&element.EditPitBlock(), &element.VsfBlockComposition().Block<UVF_PITCH_BLOCK_DRUM_KIT>(BLOCK_KIND::Pit));
    EXPECT_EQ(&element.EditPanBlock(),
              &element.Editable().Composition().Block<UVF_PAN_BLOCK_DRUM_KIT>(BLOCK_KIND::Pan));
    element.GetData().bankEnable[PIT] = true;
    element.GetData().bankEnable[PAN] = false;
    // The edit block made earlier was kept while the flag was off, and turning the flag on brings
    // it into use with its -20.
    EXPECT_EQ(int(element.EditPitBlock().tuneCoarse), -20);
    EXPECT_EQ(&element.EditPanBlock(), &element.VsfBlockComposition().Block<UVF_PAN_BLOCK_DRUM_KIT>(BLOCK_KIND::Pan));
    element.GetData().bankEnable[0] = true; // the oscillator is always the element's own
    EXPECT_EQ(&element.EditOscBlock(),
              &element.VsfBlockComposition().Block<UVF_OSCILLATOR_BLOCK_DRUM_KIT>(BLOCK_KIND::Osc));
    // A missing block is created with defaults, once.
    element.Editable().Composition().DeleteBlock(BLOCK_KIND::Flt);
    element.GetData().bankEnable[FLT] = true;
    UVF_FILTER_BLOCK_DRUM_KIT& filter = element.EditFltBlock();
    EXPECT_EQ(double(filter.dcfCutoff), 120000.0);
    // The second call must return the same object. Creating a new block each time would discard
    // earlier edits and leave the first reference dangling.
    EXPECT_EQ(&element.EditFltBlock(), &filter);
}

// A copy takes over the edit block, the identity record and the banks, and shares none of them:
// applying or changing one side never shows on the other.
TEST(VoiceEditingCycle, ACopyEditsOnlyItsOwnBanks)
{
    const auto element = ThreeBankElement();
    element->EditTrgBlock().keyOnDelayTime = 250;
    element->Editable().Identity().originalProduct = "ZRD";
    auto clone = element->Clone();
    auto& copy = dynamic_cast<ELEMENT&>(*clone);
    EXPECT_TRUE(copy.Editable().Identity() == element->Editable().Identity());

    copy.ApplyEditBlock();
    EXPECT_EQ(Delays(copy), (std::vector<int>{150, 250, 351}));
    EXPECT_EQ(Delays(*element), (std::vector<int>{100, 200, 301}));
    copy.Restore();
    copy.EditTrgBlock().keyOnDelayTime = 0;
    copy.Editable().Identity().originalMsb = 9;
    EXPECT_EQ(int(element->EditTrgBlock().keyOnDelayTime), 250);
    EXPECT_EQ(int(element->Editable().Identity().originalMsb), 0);

    // A copy of an element caught between apply and restore holds the loaded values.
    element->ApplyEditBlock();
    auto caught = element->Clone();
    element->Restore();
    EXPECT_FALSE(dynamic_cast<ELEMENT&>(*caught).IsApplied());
    EXPECT_EQ(Delays(*caught), (std::vector<int>{100, 200, 301}));
    EXPECT_EQ(BinOf(*caught, Setting()), BinOf(*element, Setting()));
}

// The derived record has the same field values, so the last check passes only if equality also
// compares the dynamic class.
TEST(VoiceEditingCycle, IdentityRecordsCompareByValueAndClass)
{
    struct DERIVED : UVF_ELEMENT_EDITABLE {};
    UVF_ELEMENT_EDITABLE a, b;
    EXPECT_TRUE(a == b);
    b.originalElementNum = 1;
    EXPECT_FALSE(a.compare(b));
    EXPECT_FALSE(a == DERIVED());
}

// ---- Voices ---------------------------------------------------------------------------------

TEST_F(VoiceEditingTest, AClonedVoiceIsEditableAndIndependent)
{
    auto source = ReadDrumKit(Bank("DRUM_KIT", 0, Trigger(100)) +
                              "<elementEditable><originalMsb>3</originalMsb></elementEditable>");
    ASSERT_NE(source, nullptr);
    const std::string text = WrittenVoice(*source);
    auto clone = source->Clone();
    ASSERT_EQ(typeid(*clone), typeid(VSF_VOICE_DRUM_KIT_EDITABLE));
    EXPECT_EQ(typeid(clone->VsfVoiceCommon()), typeid(VOICE_COMMON_DRUM_KIT_EDITABLE));
    ElementOf(*clone).Editable().Identity().originalMsb = 4;
    EXPECT_EQ(int(ElementOf(*source).Editable().Identity().originalMsb), 3);
    // Put back to the original value so that the clone can be compared with the text written from
    // the source.
    ElementOf(*clone).Editable().Identity().originalMsb = 3;
    // The source is destroyed before the clone is written, so a clone that still pointed into it
    // would be caught here.
    source.reset();
    EXPECT_EQ(WrittenVoice(*clone), text);

    VSF_VOICE_DRUM_KIT_EDITABLE empty(files);
    EXPECT_FALSE(empty.Clone()->HasVoiceCommon());
}

// A common made by an editable voice creates editable elements in turn, and copying from an
// existing common demands an editable one. A plain source is refused, not converted with an empty
// edit record.
TEST_F(VoiceEditingTest, NewCommonIsEditableAndTakesOnlyAnEditableSource)
{
    VSF_VOICE_DRUM_KIT_EDITABLE voice(files);
    const auto common = voice.NewCommon();
    EXPECT_EQ(typeid(*common), typeid(VOICE_COMMON_DRUM_KIT_EDITABLE));
    common->CreateVoiceElement(2);
    EXPECT_EQ(typeid(common->VsfVoiceElement(2)), typeid(ELEMENT));
    EXPECT_EQ(typeid(*voice.NewCommon(*common)), typeid(VOICE_COMMON_DRUM_KIT_EDITABLE));

    const VOICE_COMMON_DRUM_KIT plain;
    try {
        voice.NewCommon(plain);
        FAIL() << "a plain common was taken";
    } catch (ERRCODE code) {
        EXPECT_EQ(code, ERRCODE_BAD_CAST);
    }
    VOICE_ELEMENT_FACTORY_DERIVED<ELEMENT> factory;
    EXPECT_THROW(factory.CreateCopy(VOICE_ELEMENT_DRUM_KIT()), ERRCODE);
}

// The same edit on EKB normal and EKB legacy banks with equal values gives equal results.
TEST_F(VoiceEditingTest, EkbNormalAndLegacyEditAlike)
{
    // The mean of 60, 62 and 63 is 61.67, rounded to 62, so an edit to 63 adds 1. The banks become
    // 61, 63 and 63, the last one being held at the limit of 63 where the sum would be 64.
    for (const std::string type : {"EKB_NORMAL", "EKB_LEGACY"}) {
        SCOPED_TRACE(type);
        auto pitch = [&](const std::string& coarse) {
            return Block("pitch", type, "<tuneCoarse>" + coarse + "</tuneCoarse>");
        };
        const auto voice = Read(
            type, Common(type, " editable=\"ON\"",
                         "<voiceElement number=\"1\"><pitchBankEnable>ON</pitchBankEnable>" + Bank(type, 0, pitch("60")) +
                             Bank(type, 1, pitch("62")) + Bank(type, 2, pitch("63")) +
                             "<elementEditable><blockComposition>" + pitch("63") +
                             "</blockComposition></elementEditable></voiceElement>"));
        ASSERT_NE(voice, nullptr);
        // Taken before any apply, so the comparison at the end shows that neither the manual cycle
        // nor the binary write left a trace in the voice.
        const std::string text = WrittenVoice(*voice);
        auto& element = voice->VsfVoiceCommon().VsfVoiceElement(1);
        // Fetches the bank again on every call and reads it through the pitch fields that both EKB
        // types share, so the same lambda serves before and after applying.
        auto coarse = [&](int bank) {
            const auto& banks = element.VsfElementBank(bank).VsfBlockComposition();
            return int(banks.Block<EKB_PITCH_FIELDS>(BLOCK_KIND::Pit).tuneCoarse);
        };
        std::ostringstream image;
        // Applying and restoring are called on the concrete editable class, and the two types have
        // different ones, so each needs its own cast.
        if (type == "EKB_NORMAL") {
            auto& editable = dynamic_cast<VOICE_ELEMENT_EKB_NORMAL_EDITABLE&>(element);
            editable.ApplyEditBlock();
            EXPECT_EQ((std::vector<int>{coarse(0), coarse(1), coarse(2)}), (std::vector<int>{61, 63, 63}));
            editable.Restore();
        } else {
            auto& editable = dynamic_cast<VOICE_ELEMENT_EKB_LEGACY_EDITABLE&>(element);
            editable.ApplyEditBlock();
            EXPECT_EQ((std::vector<int>{coarse(0), coarse(1), coarse(2)}), (std::vector<int>{61, 63, 63}));
            editable.Restore();
        }
        // Writing the whole voice runs the cycle again inside the element's writer, and the next
        // check shows that the banks came back by themselves.
        EXPECT_GT(voice->MakeBin(image, Setting()), 0u);
        EXPECT_EQ((std::vector<int>{coarse(0), coarse(1), coarse(2)}), (std::vector<int>{60, 62, 63}));
        EXPECT_EQ(WrittenVoice(*voice), text);
        EXPECT_NE(text.find("editable=\"ON\""), std::string::npos);
    }
}

}  // namespace
}  // namespace VSF::TEST::voice_editing_test
