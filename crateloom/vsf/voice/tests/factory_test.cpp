// The voice factory: dispatch by the voice common's xsi:type and editable attribute, stream
// handling, pack key, the upgrade callback, and voices built without a document.

#include <gtest/gtest.h>

#include <sstream>
#include <typeindex>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"

namespace VSF::TEST::factory_test {
namespace {

using TEST_EKB_VOICE = TEST_VOICE_OF<VOICE_TYPE_EKB_NORMAL>;

// The test classes register themselves as the real voice types do: the editable variant and
// the plain class under one type name, and a second class that ignores "editable".
const VOICE_CLASS_REGISTRATION<TEST_VOICE_EDITABLE> editableRegistration(VOICE_CLASS_ORDER::DRUM_KIT_EDITABLE,
                                                                           FACTORY::EDITABLE::ON);
// Shares the type name "uvf:VOICE_COMMON_TEST" with the editable registration above. The two
// conditions must not overlap: "ON" goes to the editable class, while "on", "OFF" and a missing
// attribute come here.
const VOICE_CLASS_REGISTRATION<TEST_VOICE> plainRegistration(VOICE_CLASS_ORDER::DRUM_KIT,
                                                             FACTORY::EDITABLE::ANY_VALUE_BUT_ON);
// The lambda runs while the program's static objects are initialised, so the class is known before
// the first test starts. The bool exists only to give that call something to initialise.
const bool anyRegistration = [] {
    // TEST_EKB_VOICE has the same TEST_COMMON as the other classes, whose block name is
    // "uvf:VOICE_COMMON_TEST", so its separate dispatch name has to be spelled out here.
    FACTORY::RegisterVoiceClass(VOICE_CLASS_ORDER::TQRM, "uvf:VOICE_COMMON_TEST_ANY", FACTORY::EDITABLE::ANY,
                                [](IOSTREAM_FACTORY& files) { return std::make_unique<TEST_EKB_VOICE>(files); });
    return true;
}();

// The voiceType text stays DRUM_KIT although the test classes report other types, so cases differ
// only in the attributes passed in. These are pasted in as raw XML and must bring their own
// quotes.
std::string Document(const std::string& commonAttributes, const std::string& elementAttributes = "number=\"0\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<uvf:voiceData xmlns:uvf=\"urn:x\" xmlns:xsi=\"urn:y\" version=\"1.13\">"
           "<voiceType>DRUM_KIT</voiceType>"
           "<voiceCommon " +
           commonAttributes + "><voiceElement " + elementAttributes +
           "/></voiceCommon>"
           "</uvf:voiceData>";
}

class VOICE_FACTORY : public ::testing::Test {
protected:
    // The callback counts its calls in the fixture, which lets a test tell a finished load (1)
    // from a refused one (0).
    std::unique_ptr<VSF_VOICE> Create(std::istream& stream)
    {
        return FACTORY::CreateVoice(stream, files, "pack-7",
                                    [this](VSF_DATA&, const UVF_VERSION&) { ++upgradeCalls; });
    }

    // Runs after the test body has ended and its local voices are gone, so it also covers the
    // paths that return null or throw.
    void TearDown() override { EXPECT_EQ(files.readersLent, files.readersReturned) << "every reader came back"; }

    CAPTURING_MESSENGER messages;
    // Voices are built with a reference to this factory. As a fixture member it outlives the
    // voices that test bodies hold as locals.
    MEMORY_STREAM_FACTORY files;
    int upgradeCalls = 0;
};

// The class is given as a pointer to a type_info, which lives until the program ends, so the table
// can keep the address of a typeid result.
struct DISPATCH_CASE {
    const char* name;
    const char* attributes;
    const std::type_info* voiceClass; // null: no voice
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from VOICE_FACTORY.
class DISPATCH : public VOICE_FACTORY, public ::testing::WithParamInterface<DISPATCH_CASE> {};

TEST_P(DISPATCH, ChoosesTheClassOfTheCommon)
{
    std::istringstream stream(Document(GetParam().attributes));
    const std::unique_ptr<VSF_VOICE> voice = Create(stream);
    // A refused document must also leave the upgrade callback uncalled.
    if (GetParam().voiceClass == nullptr) {
        EXPECT_EQ(voice, nullptr);
        EXPECT_EQ(upgradeCalls, 0);
        return;
    }
    ASSERT_NE(voice, nullptr);
    // Compares the exact dynamic class. A dynamic_cast to TEST_VOICE would also accept
    // TEST_VOICE_EDITABLE, which derives from it.
    EXPECT_EQ(std::type_index(typeid(*voice)), std::type_index(*GetParam().voiceClass));
    EXPECT_EQ(voice->PackKey(), "pack-7");
    EXPECT_EQ(upgradeCalls, 1);
    // Element 0 comes from Document's default number="0", so this shows that the content was
    // loaded and not just the class chosen.
    EXPECT_TRUE(voice->VsfVoiceCommon().HasVoiceElement(0));
}

// Matching is exact: "on" does not count as "ON", and a type name without its prefix or in lower
// case finds no class. The names become part of the test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, DISPATCH,
    ::testing::Values(
        DISPATCH_CASE{"EditableOn", "xsi:type=\"uvf:VOICE_COMMON_TEST\" editable=\"ON\"", &typeid(TEST_VOICE_EDITABLE)},
        DISPATCH_CASE{"EditableLowerCase", "xsi:type=\"uvf:VOICE_COMMON_TEST\" editable=\"on\"", &typeid(TEST_VOICE)},
        DISPATCH_CASE{"EditableOff", "xsi:type=\"uvf:VOICE_COMMON_TEST\" editable=\"OFF\"", &typeid(TEST_VOICE)},
        DISPATCH_CASE{"NoEditable", "xsi:type=\"uvf:VOICE_COMMON_TEST\"", &typeid(TEST_VOICE)},
        DISPATCH_CASE{"EditableIgnored", "xsi:type=\"uvf:VOICE_COMMON_TEST_ANY\" editable=\"ON\"",
                      &typeid(TEST_EKB_VOICE)},
        DISPATCH_CASE{"WithoutPrefix", "xsi:type=\"VOICE_COMMON_TEST\"", nullptr},
        DISPATCH_CASE{"OtherCase", "xsi:type=\"uvf:voice_common_test\"", nullptr},
        DISPATCH_CASE{"HbOrgan", "xsi:type=\"uvf:VOICE_COMMON_HB_ORGAN\"", nullptr},
        DISPATCH_CASE{"NoType", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VOICE_FACTORY, NotUvfLeavesTheStreamWhereReadingStopped)
{
    // The common names a registered type, so only the missing uvf:voiceData root can be the reason
    // for the refusal.
    std::istringstream stream("<?xml version=\"1.0\"?><song><voiceCommon xsi:type=\"uvf:VOICE_COMMON_TEST\"/></song>");
    EXPECT_EQ(Create(stream), nullptr);
    // This also holds for the -1 that tellg returns on a failed stream, so no exact position is
    // promised.
    EXPECT_NE(stream.tellg(), std::streampos(0));
}

TEST_F(VOICE_FACTORY, UnknownTypeRewindsTheStream)
{
    std::istringstream stream(Document("xsi:type=\"uvf:VOICE_COMMON_UNKNOWN\""));
    EXPECT_EQ(Create(stream), nullptr);
    // good() needs the end-of-file flag to be clear as well, so a caller can read the document
    // again from the start.
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(stream.tellg(), std::streampos(0));
}

TEST_F(VOICE_FACTORY, CommonBeforeTheRootIsNotConsidered)
{
    const std::string document = Document("xsi:type=\"uvf:VOICE_COMMON_TEST\"");
    // Cutting at the root tag drops the XML declaration, which may stand only at the very start of
    // a document.
    const std::string voiceData = document.substr(document.find("<uvf:voiceData"));
    // The organ common comes first and has no class here, as the HbOrgan case shows. If it were
    // considered, the result would be null instead of a TEST_VOICE.
    std::istringstream stream("<?xml version=\"1.0\"?><pack><voiceCommon xsi:type=\"uvf:VOICE_COMMON_HB_ORGAN\"/>" +
                              voiceData + "</pack>");
    const std::unique_ptr<VSF_VOICE> voice = Create(stream);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(typeid(*voice), typeid(TEST_VOICE));
}

TEST_F(VOICE_FACTORY, FailedLoadGivesNoVoiceAndNoCallback)
{
    // 65535 is a readable number that the load refuses. That gives a null voice and a message, in
    // contrast to the empty number below, which throws.
    std::istringstream stream(Document("xsi:type=\"uvf:VOICE_COMMON_TEST\"", "number=\"65535\""));
    EXPECT_EQ(Create(stream), nullptr);
    EXPECT_EQ(upgradeCalls, 0);
    EXPECT_EQ(messages.Texts().back(), "number: Max count over.");
}

TEST_F(VOICE_FACTORY, LibraryErrorsLeaveAfterCleanUp)
{
    std::istringstream stream(Document("xsi:type=\"uvf:VOICE_COMMON_TEST\"", "number=\"\""));
    // The exception reaches the caller, and TearDown then checks that the reader was returned on
    // this path too.
    EXPECT_THROW(Create(stream), ERRCODE);
    EXPECT_EQ(upgradeCalls, 0);
}

TEST_F(VOICE_FACTORY, OnlyTheLibraryConversion)
{
    std::istringstream stream(Document("xsi:type=\"uvf:VOICE_COMMON_TEST\""));
    const std::unique_ptr<VSF_VOICE> voice =
        FACTORY::CreateVoice(stream, files, "", FACTORY::WithoutAdditionalUVFVersionConversion);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->PackKey(), "");
}

TEST_F(VOICE_FACTORY, CopyIsOfTheSameClass)
{
    TEST_VOICE_EDITABLE voice(files);
    // The voice starts without elements. Number 3 is created here, and the copy must find it under
    // the same number.
    voice.EnsureVoiceElement(3).name = "x";
    const std::unique_ptr<VSF_VOICE> copy = FACTORY::CopyVoice(voice);
    EXPECT_EQ(typeid(*copy), typeid(TEST_VOICE_EDITABLE));
    EXPECT_EQ(copy->VsfVoiceCommon().VsfVoiceElement(3).GetData().name, "x");
}

TEST_F(VOICE_FACTORY, FilledVoiceWithoutDocument)
{
    TEST_VOICE empty(files);
    // A count of 0 still creates the information, voice set and insertion effect; only the element
    // list stays empty.
    FACTORY::CreateUVFBlock(&empty, 0, "key");
    EXPECT_TRUE(empty.HasInformation());
    EXPECT_TRUE(empty.HasVoiceSet());
    EXPECT_TRUE(empty.HasInsertionEffect());
    EXPECT_TRUE(empty.VsfVoiceCommon().Elements().empty());
    EXPECT_EQ(empty.PackKey(), "key");

    TEST_VOICE three(files);
    FACTORY::CreateUVFBlock(&three, 3, "key");
    for (int i = 0; i < 3; ++i) {
        // Element i plays waveform i: 0, 1 and 2 here. An untouched oscillator block would answer
        // -1.
        EXPECT_EQ(three.GetWaveformNumElementOscBlock(i), i);
        EXPECT_TRUE(three.HasWaveform(i));
    }
}

} // namespace
} // namespace VSF::TEST::factory_test
