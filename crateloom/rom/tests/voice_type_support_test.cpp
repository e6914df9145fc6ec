// ROM builds of the library's voice types through the default voice type support: drum kit
// wave-cycle maxima, user waveforms renumbered in element-bank oscillators (drum kit, EKB, HA,
// XA, RZ absolute voice, organ flute, natural piano, universal), the model name that reaches the
// oscillator writers, and a TQRM voice refused with its reason while it has no binary image.

#include <algorithm>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "crateloom/rom/rom_generator.h"
#include "crateloom/rom/tests/wave_builder.h"
#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_editable.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_voice.h"
#include "crateloom/vsf/types/ekb_legacy/ekb_legacy.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/natural_piano/natural_piano.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"
#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"
#include "crateloom/vsf/types/universal/universal.h"
#include "crateloom/vsf/types/xa/xa_voice.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"

namespace VSF {
namespace {

using namespace VSF::TEST;

// Shared by the generator, the preset banks and the product cases: a preset under this name
// builds, while the product case with another name is refused.
constexpr const char* MODEL = "MODEL";

UVF_TEXT_AND_NUMBER Preset(const std::string& product, std::int32_t number)
{
    UVF_TEXT_AND_NUMBER preset;
    preset.text = product;
    preset.number = number;
    preset.present = true;
    return preset;
}

// Writes all four flags and turns on the one whose name matches: waveCycle3 gives OFF, OFF, ON,
// OFF, which stands for three cycles. A name that matches none leaves them all OFF.
std::string Trigger(const std::string& flagOn)
{
    std::string flags;
    for (const char* flag : {"waveCycle1", "waveCycle2", "waveCycle3", "waveCycle4"}) {
        flags += std::string("<") + flag + ">" + (flagOn == flag ? "ON" : "OFF") + "</" + flag + ">";
    }
    return "<triggerBlock xsi:type=\"uvf:TRIGGER_BLOCK_DRUM_KIT\">" + flags + "</triggerBlock>";
}

std::string Bank(int number, const std::string& blocks)
{
    return "<elementBank xsi:type=\"uvf:ELEMENT_BANK_DRUM_KIT\" number=\"" + std::to_string(number) +
           "\"><blockComposition>" + blocks + "</blockComposition></elementBank>";
}

// High and low limit get the same note, so the element sits on a single note and several elements
// can share it. triggerBanks chooses whether the triggers in the banks count or the one in the
// element's own blocks. The text in inside goes in as raw XML, so it has to be well formed.
std::string Element(int number, const std::string& note, bool triggerBanks, const std::string& inside)
{
    return "<voiceElement xsi:type=\"uvf:VOICE_ELEMENT_DRUM_KIT\" number=\"" + std::to_string(number) +
           "\"><noteLimitHi>" + note + "</noteLimitHi><noteLimitLo>" + note + "</noteLimitLo><triggerBankEnable>" +
           (triggerBanks ? "ON" : "OFF") + "</triggerBankEnable>" + inside + "</voiceElement>";
}

class VoiceTypeRomTest : public ::testing::Test {
protected:
    // Reading a voice by its type name needs the types registered first. The parameterized
    // fixtures below inherit this, so it runs once for each test suite and registration has to
    // bear repeated calls.
    static void SetUpTestSuite() { RegisterVoiceTypes(); }

    // Puts the given elements into the common part of a drum kit document and lets the factory
    // parse it. The result may be null, so check it before use.
    std::unique_ptr<VSF_VOICE> Read(const std::string& common)
    {
        std::istringstream stream(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<uvf:voiceData xmlns:uvf=\"urn:x\" xmlns:xsi=\"urn:y\" version=\"1.13\"><voiceType>DRUM_KIT</voiceType>"
            "<voiceCommon xsi:type=\"uvf:VOICE_COMMON_DRUM_KIT\">" +
            common + "</voiceCommon></uvf:voiceData>");
        return FACTORY::CreateVoice(stream, factory, "", FACTORY::WithoutAdditionalUVFVersionConversion);
    }

    std::unique_ptr<VSF_ROMGENERATOR> Generator(ROM_TYPE type = ROM_TYPE_TGQ2)
    {
        auto generator =
            std::make_unique<VSF_ROMGENERATOR>(factory, type, 3, UVF_BINARY_VERSION::Version1_2_2(), MODEL);
        // With a constant clock two builds get the same date in their headers, so images can be
        // compared byte for byte. No voice type support is set, so the generator uses its default
        // one.
        generator->SetClock([] { return std::time_t{0}; });
        return generator;
    }

    // Waveform w of the voice gets one sample from its own wave file.
    void GiveSamples(VSF_VOICE& voice, const std::string& prefix)
    {
        for (const auto& [w, waveform] : voice.Waveforms()) {
            // The path keeps the number the waveform has now. After a build has renumbered it, the
            // name still tells where the sample came from: second1.aif is later found under
            // waveform 3.
            const std::string path = prefix + std::to_string(w) + ".aif";
            factory.files[path] = LoopedL16(Ramp(100), 0, 100);
            UVF_SAMPLE& sample = voice.EnsureSample(w, 0, 0);
            sample.waveFilePath = path;
            sample.waveType = WAVE_TYPE_LINEAR16;
            sample.sampleSize = 104;
            sample.loopStartPoint = 0;
            sample.loopEndPoint = 100;
        }
    }

    MEMORY_STREAM_FACTORY factory;
    std::ostringstream voiceImage;
    std::ostringstream waveImage;
};

// ---- Voice types without a binary image yet ---------------------------------------------------

TEST_F(VoiceTypeRomTest, ATqrmVoiceConvertsWithItsCommonRecord)
{
    CAPTURING_MESSENGER messages;
    VSF_VOICE_TQRM voice(factory);
    voice.CreateInformation();
    voice.CreateVoiceCommon();
    // The element lives in the common part, which therefore has to be created first.
    voice.VsfVoiceCommon().CreateVoiceElement(0);
    auto generator = Generator();
    generator->Add(&voice);
    EXPECT_TRUE(generator->MakeVoiceRom(voiceImage, false)) << ::testing::PrintToString(messages.Texts());
}

// ---- Wave cycles ------------------------------------------------------------------------------

TEST_F(VoiceTypeRomTest, DrumElementsOfOneNoteTakeTheLargestWaveCycleCountOfTheirTriggers)
{
    // Holds a pan block and no trigger block, so an element or bank with it contributes no wave
    // cycles.
    const std::string triggerOnly = "<panBlock xsi:type=\"uvf:PAN_BLOCK_DRUM_KIT\"><pan>0</pan></panBlock>";
    const auto voice = Read(
        // Note 36: two cycles of its own, and three from the second bank of the next element,
        // whose own trigger (four cycles) is not used while its trigger blocks live in banks.
        Element(0, "C1", false, "<blockComposition>" + Trigger("waveCycle2") + "</blockComposition>") +
        Element(1, "C1", true,
                Bank(0, Trigger("waveCycle1")) + Bank(5, Trigger("waveCycle3")) + Bank(6, triggerOnly) +
                    "<blockComposition>" + Trigger("waveCycle4") + "</blockComposition>") +
        // Note 38: four cycles, and an element without a trigger block.
        Element(2, "D1", false, "<blockComposition>" + Trigger("waveCycle4") + "</blockComposition>") +
        Element(3, "D1", false, "<blockComposition>" + triggerOnly + "</blockComposition>") +
        // Note 40: trigger blocks in banks, but no bank has one.
        Element(4, "E1", true, Bank(0, triggerOnly)));
    ASSERT_NE(voice, nullptr);
    auto& drumKit = dynamic_cast<VSF_VOICE_DRUM_KIT&>(*voice);

    auto generator = Generator();
    EXPECT_TRUE(generator->IsEditableVoice(drumKit));
    generator->Add(&drumKit);
    ASSERT_TRUE(generator->MakeVoiceRom(voiceImage, false));

    std::map<int, int> maxima;
    for (int e : {0, 1, 2, 3, 4}) {
        // The build writes the result back to the elements. Elements 0 and 1 share note 36: 2 from
        // the first, 1 and 3 from the banks of the second, so both get 3. Elements 2 and 3 get 4,
        // and element 4 finds no trigger and gets 0.
        maxima[e] = drumKit.VsfVoiceCommon().VsfVoiceElement(e).GetData().waveCycleMaxNumber;
    }
    EXPECT_EQ(maxima, (std::map<int, int>{{0, 3}, {1, 3}, {2, 4}, {3, 4}, {4, 0}}));
}

TEST_F(VoiceTypeRomTest, OnlyThePlainDrumKitClassIsADrumKit)
{
    const ROM_VOICE_TYPE_SUPPORT support;
    VSF_VOICE_DRUM_KIT drumKit(factory);
    VSF_VOICE_EKB_NORMAL ekb(factory);
    EXPECT_TRUE(support.IsDrumKit(drumKit));
    EXPECT_FALSE(support.IsDrumKit(ekb));
    EXPECT_FALSE(support.IsEditable(ekb));

    // An EKB element is left alone: it has no wave-cycle maximum.
    FACTORY::CreateUVFBlock(&ekb, 1, "");
    EXPECT_EQ(support.WaveCycleCount(ekb, 0), 0);
    // Has no expectation of its own: the call on an element without this field simply must not
    // throw.
    support.SetWaveCycleMaxNumber(ekb, 0, 4);
    EXPECT_EQ(support.WaveCycleCount(drumKit, 0), 0); // no common
}

// ---- Editable voices -----------------------------------------------------------------------------

TEST_F(VoiceTypeRomTest, EditableClassesAreEditableAndPlainEkbClassesAreNot)
{
    const ROM_VOICE_TYPE_SUPPORT support;
    EXPECT_TRUE(support.IsEditable(VSF_VOICE_DRUM_KIT_EDITABLE(factory)));
    EXPECT_TRUE(support.IsEditable(VSF_VOICE_EKB_NORMAL_EDITABLE(factory)));
    EXPECT_TRUE(support.IsEditable(VSF_VOICE_EKB_LEGACY_EDITABLE(factory)));
    EXPECT_TRUE(support.IsEditable(VSF_VOICE_DRUM_KIT(factory)));
    EXPECT_FALSE(support.IsEditable(VSF_VOICE_EKB_NORMAL(factory)));
    EXPECT_FALSE(support.IsEditable(VSF_VOICE_EKB_LEGACY(factory)));
    // The check goes by class and not by drum kits as a family: the editable class is editable,
    // yet it does not count as a drum kit here.
    EXPECT_FALSE(support.IsDrumKit(VSF_VOICE_DRUM_KIT_EDITABLE(factory)));
}

// An EKB normal voice of class Voice with one element whose pitch blocks live in two banks.
template <class Voice>
std::unique_ptr<Voice> PitchBankVoice(IOSTREAM_FACTORY& files, int coarse0, int coarse1)
{
    auto voice = std::make_unique<Voice>(files);
    FACTORY::CreateUVFBlock(voice.get(), 1, "");
    auto& element = voice->VsfVoiceCommon().VsfVoiceElement(0);
    // The switch makes the element take its pitch from the banks. CreateUVFBlock was asked for one
    // element, so index 0 is the one to use.
    element.GetData().bankEnable[KindIndex(BLOCK_KIND::Pit)] = true;
    element.EnsureElementBank(0).VsfBlockComposition().template EnsureBlock<UVF_PITCH_BLOCK_EKB_NORMAL>(BLOCK_KIND::Pit)
        .tuneCoarse = coarse0;
    element.EnsureElementBank(1).VsfBlockComposition().template EnsureBlock<UVF_PITCH_BLOCK_EKB_NORMAL>(BLOCK_KIND::Pit)
        .tuneCoarse = coarse1;
    return voice;
}

TEST_F(VoiceTypeRomTest, AnEditableVoiceBuildsWithItsEditAndKeepsItsBankValues)
{
    // Banks 2 and 3 (mean 3) edited to 5: the image is that of a plain voice with banks 4 and 5.
    const auto editable = PitchBankVoice<VSF_VOICE_EKB_NORMAL_EDITABLE>(factory, 2, 3);
    // The edit moves the banks by its distance from their mean: 5 - 3 = 2, so 2 becomes 4 and 3
    // becomes 5. The mean 2.5 counts as 3.
    dynamic_cast<VOICE_ELEMENT_EKB_NORMAL_EDITABLE&>(editable->VsfVoiceCommon().VsfVoiceElement(0))
        .EditPitBlock()
        .tuneCoarse = 5;
    // Both voices use the same prefix, so their file names agree and cannot make the images
    // differ.
    GiveSamples(*editable, "w");
    const auto plain = PitchBankVoice<VSF_VOICE_EKB_NORMAL>(factory, 4, 5);
    GiveSamples(*plain, "w");
    // Written out before the build, for the comparison at the end: the edit goes into the image
    // only, and the voice keeps its bank values 2 and 3.
    std::ostringstream text;
    editable->Output(text);

    auto generator = Generator();
    EXPECT_TRUE(generator->IsEditableVoice(*editable));
    EXPECT_FALSE(generator->IsEditableVoice(*plain));
    generator->Add(editable.get());
    ASSERT_TRUE(generator->MakeVoiceRom(voiceImage, false));
    auto plainGenerator = Generator();
    plainGenerator->Add(plain.get());
    std::ostringstream plainImage;
    ASSERT_TRUE(plainGenerator->MakeVoiceRom(plainImage, false));
    EXPECT_EQ(voiceImage.str(), plainImage.str());

    std::ostringstream after;
    editable->Output(after);
    EXPECT_EQ(after.str(), text.str());
    EXPECT_NE(after.str().find("<tuneCoarse>2</tuneCoarse>"), std::string::npos);
}

// ---- Renumbering ------------------------------------------------------------------------------

struct BANK_CASE {
    const char* name;
    // Each call makes a new voice, since a test may need two that can be renumbered independently.
    // The function objects hide the concrete class, so one test body serves all the voice types.
    std::function<std::unique_ptr<VSF_VOICE>(IOSTREAM_FACTORY&)> make;
    std::function<int(const VSF_VOICE&, int bank)> bankWaveform;
};

// A voice with user waveforms 0 and 1 on elements 0 and 1; element 1 moves its oscillator into
// banks: bank 0 plays user waveform 1, bank 1 a preset waveform under the number 1.
template <class Voice>
BANK_CASE BankCase(const char* name)
{
    using OSC = typename Voice::OscRecord;
    auto make = [](IOSTREAM_FACTORY& files) -> std::unique_ptr<VSF_VOICE> {
        auto voice = std::make_unique<Voice>(files);
        FACTORY::CreateUVFBlock(voice.get(), 2, "");
        auto& element = voice->VsfVoiceCommon().VsfVoiceElement(1);
        // With the switch on, the oscillators in the banks count for element 1, so a renumbering
        // has to reach them as well as the element's own oscillator.
        element.GetData().bankEnable[KindIndex(BLOCK_KIND::Osc)] = true;
        for (int bank : {0, 1}) {
            element.EnsureElementBank(bank).CreateBlock(BLOCK_KIND::Osc);
        }
        element.VsfElementBank(0).VsfBlockComposition().template OscBlock<OSC>().waveformNum = 1;
        OSC& preset = element.VsfElementBank(1).VsfBlockComposition().template OscBlock<OSC>();
        // The same number as the user waveform in bank 0: a renumbering that went by number alone
        // would change it too. The product set next marks it as a preset.
        preset.waveformNum = 1;
        preset.presetWaveformProduct = Preset(MODEL, 9);
        return voice;
    };
    auto bankWaveform = [](const VSF_VOICE& voice, int bank) {
        return dynamic_cast<const Voice&>(voice)
            .VsfVoiceCommon()
            .VsfVoiceElement(1)
            .VsfElementBank(bank)
            .VsfBlockComposition()
            .template OscBlock<OSC>()
            .waveformNum;
    };
    return {name, make, bankWaveform};
}

// GoogleTest picks this up when it prints a parameter; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const BANK_CASE& test, std::ostream* out) { *out << test.name; }

class BankOscillatorTest : public VoiceTypeRomTest, public ::testing::WithParamInterface<BANK_CASE> {};

TEST_P(BankOscillatorTest, BankOscillatorsFollowTheirRenumberedWaveforms)
{
    const auto first = GetParam().make(factory);
    const auto second = GetParam().make(factory);
    // Its own program number keeps the second voice from taking the first one's place.
    second->EnsureInformation().voicePcNum = 1;
    GiveSamples(*first, "first");
    GiveSamples(*second, "second");

    auto generator = Generator();
    generator->Add(first.get());
    generator->Add(second.get());
    const auto result = generator->MakeRom(voiceImage, waveImage, {}, false);
    ASSERT_TRUE(result) << GetParam().name;
    EXPECT_TRUE(result.failedVoices.empty());

    // The first voice keeps 0 and 1, the second gets 2 and 3. Its bank 0 must follow from 1 to 3,
    // or it would play a waveform of the first voice; the preset in bank 1 stays at 1.
    EXPECT_EQ(GetParam().bankWaveform(*first, 0), 1);
    EXPECT_EQ(second->GetWaveformNumElementOscBlock(0), 2);
    EXPECT_EQ(second->GetWaveformNumElementOscBlock(1), 3);
    EXPECT_EQ(GetParam().bankWaveform(*second, 0), 3);
    EXPECT_EQ(GetParam().bankWaveform(*second, 1), 1); // a preset waveform keeps its number
    EXPECT_TRUE(second->HasWaveform(3));
    EXPECT_EQ(second->EnsureSample(3, 0, 0).waveFilePath, "second1.aif");
    EXPECT_FALSE(second->HasWaveform(1));
}

TEST_P(BankOscillatorTest, BankOscillatorAloneMovesItsWaveform)
{
    CAPTURING_MESSENGER messages;
    const auto voice = GetParam().make(factory);
    const ROM_VOICE_TYPE_SUPPORT support;
    const auto listed = support.BankOscillators(*voice);
    ASSERT_EQ(listed.size(), 1u); // the preset bank plays no user waveform
    EXPECT_EQ(listed[0].element, 1);
    EXPECT_EQ(listed[0].bank, 0);
    EXPECT_EQ(listed[0].waveform, 1);

    // No element oscillator names a waveform any more: waveform 1 lives on through bank 0 only.
    voice->SetWaveformNumElementOscBlock(0, -1);
    voice->SetWaveformNumElementOscBlock(1, -1);
    voice->DeleteWaveform(0);
    int next = 0;
    // Waveform 1 is the only one left, so it becomes 0 and next ends at 1. The bank oscillator has
    // to follow although no element names the waveform; the preset again keeps its 1.
    ReassignUserWaveformNumber(*voice, next);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(GetParam().bankWaveform(*voice, 0), 0);
    EXPECT_EQ(GetParam().bankWaveform(*voice, 1), 1);
    EXPECT_TRUE(voice->HasWaveform(0));
    EXPECT_FALSE(voice->HasWaveform(1));
}

// The names become part of the test names, so they must be unique and consist of letters and
// digits. To cover a further voice type, add a line here; BankCase needs its OscRecord type and
// element banks.
INSTANTIATE_TEST_SUITE_P(VoiceTypes, BankOscillatorTest,
                         ::testing::Values(BankCase<VSF_VOICE_DRUM_KIT>("DrumKit"),
                                           BankCase<VSF_VOICE_EKB_NORMAL>("EkbNormal"),
                                           BankCase<VSF_VOICE_EKB_LEGACY>("EkbLegacy"),
                                           BankCase<VSF_VOICE_EKB_NORMAL_EDITABLE>("EkbNormalEditable"),
                                           BankCase<VSF_VOICE_HA>("Ha"), BankCase<VSF_VOICE_XA>("Xa"),
                                           BankCase<VSF_VOICE_RZ_ABSOLUTE_VOICE>("RzAbsoluteVoice"),
                                           BankCase<VSF_VOICE_TQRM>("Tqrm"),
                                           BankCase<VSF_VOICE_ORGAN_FLUTE>("OrganFlute"),
                                           BankCase<VSF_VOICE_NATURAL_PIANO>("NaturalPiano"),
                                           // Its banks stay out of the image, but keep their numbers right.
                                           BankCase<VSF_VOICE_UNIVERSAL>("Universal")),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Model name -------------------------------------------------------------------------------

struct MODEL_CASE {
    const char* product;
    bool built;
};

void PrintTo(const MODEL_CASE& test, std::ostream* out) { *out << test.product; }

class ModelNameTest : public VoiceTypeRomTest, public ::testing::WithParamInterface<MODEL_CASE> {};

TEST_P(ModelNameTest, OscillatorWriterSeesTheGeneratorsModel)
{
    CAPTURING_MESSENGER messages;
    VSF_VOICE_EKB_NORMAL voice(factory);
    FACTORY::CreateUVFBlock(&voice, 1, "");
    // The element is to play a preset, so the user waveform goes and the build has only the
    // product to judge.
    voice.DeleteWaveform(0);
    voice.EnsureElementOscBlock(0).presetWaveformProduct = Preset(GetParam().product, 9);

    auto generator = Generator();
    EXPECT_EQ(generator->BinarySetting().modelName, MODEL);
    generator->Add(&voice);
    // The last argument lets a build go on past failures, but the only voice is the one refused,
    // so the result is still false for an unknown product.
    EXPECT_EQ(bool(generator->MakeVoiceRom(voiceImage, true)), GetParam().built) << GetParam().product;
    const auto texts = messages.Texts();
    const bool refused =
        std::find(texts.begin(), texts.end(), "presetWaveformProduct: Unknown product.") != texts.end();
    // The message must appear exactly when the build fails, so a failure for another reason does
    // not pass as a refusal of the product.
    EXPECT_EQ(refused, !GetParam().built);
}

INSTANTIATE_TEST_SUITE_P(Products, ModelNameTest,
                         ::testing::Values(MODEL_CASE{MODEL, true}, MODEL_CASE{"OTHER", false}));

} // namespace
} // namespace VSF
