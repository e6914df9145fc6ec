// Element copy, paste and reset through UVF documents.

#include <gtest/gtest.h>

#include <sstream>

#include "crateloom/vsf/tests/capturing_messenger.h"
#include "crateloom/vsf/voice/element_edit.h"
#include "crateloom/vsf/voice/tests/memory_stream_factory.h"
#include "crateloom/vsf/voice/tests/test_voice_type.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace VSF::TEST::element_edit_test {
namespace {

// Moves elements between two voices by way of the text that ELEMENTEDIT::Copy writes, and checks
// which waveforms go along and under which number they arrive. PlaysOwn and PlaysPreset choose
// what an element plays, a waveform of the voice or a preset of a product, and nearly every
// outcome depends on that choice. Copied hands the document on to Paste as text. The registration
// is an object at namespace scope, so TEST_VOICE is registered before the tests run.
const VOICE_CLASS_REGISTRATION<TEST_VOICE> registration(VOICE_CLASS_ORDER::UNIVERSAL, FACTORY::EDITABLE::ANY);

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits would count as well;
    // the tags looked for here cannot overlap.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class ELEMENT_EDIT : public ::testing::Test {
protected:
    // Element e plays waveform w of the voice (named after its number).
    static void PlaysOwn(VSF_VOICE& voice, int element, int waveform)
    {
        voice.EnsureVoiceElement(element);
        voice.SetWaveformNumElementOscBlock(element, waveform);
        // The name identifies the content, since a paste may store the waveform under another
        // number.
        voice.EnsureWaveform(waveform).name = "w" + std::to_string(waveform);
    }
    static void PlaysPreset(TEST_VOICE& voice, int element, const std::string& product)
    {
        TEST_OSC_RECORD& oscillator = voice.EnsureElementOscBlock(element);
        // With -1 the oscillator names no waveform of the voice, which leaves the preset and its
        // product to decide.
        oscillator.waveformNum = -1;
        oscillator.presetNum = 12;
        oscillator.product = product;
    }
    std::string Copied(const VSF_VOICE& voice, int element)
    {
        std::ostringstream stream;
        EXPECT_TRUE(ELEMENTEDIT::Copy(stream, voice, element));
        return stream.str();
    }

    CAPTURING_MESSENGER messages;
    MEMORY_STREAM_FACTORY files;
    TEST_VOICE source{files};
    TEST_VOICE target{files};
};

// The elements on both sides play own waveforms, so a copy that took more than element 1 would
// show in the counts.
TEST_F(ELEMENT_EDIT, CopyOfPresetElementCarriesNoWaveform)
{
    source.CreateInformation();
    PlaysOwn(source, 0, 0);
    PlaysPreset(source, 1, "QT");
    PlaysOwn(source, 2, 1);
    const std::string text = Copied(source, 1);
    EXPECT_EQ(Count(text, "<voiceElement"), 1u);
    EXPECT_NE(text.find("<voiceElement number=\"1\""), std::string::npos);
    // The blank after the tag name keeps longer element names that begin with the same letters out
    // of the count.
    EXPECT_EQ(Count(text, "<waveform "), 0u);
    EXPECT_EQ(Count(text, "<information"), 0u);
    EXPECT_TRUE(source.HasInformation()) << "the voice itself is unchanged";
}

TEST_F(ELEMENT_EDIT, CopyOfOwnWaveformElementCarriesThatWaveform)
{
    PlaysOwn(source, 0, 0);
    PlaysOwn(source, 1, 2);
    // Waveform 1 is played by no element and must stay out of the copy, as must waveform 0 of the
    // other element.
    source.CreateWaveform(1);
    const std::string text = Copied(source, 1);
    EXPECT_EQ(Count(text, "<waveform "), 1u);
    EXPECT_NE(text.find("<waveform number=\"2\""), std::string::npos);
}

// Element 0 names waveform 5, which does not exist, and element 3 itself does not exist. Both are
// refused before anything reaches the stream.
TEST_F(ELEMENT_EDIT, CopyRefusesMissingWaveformOrElement)
{
    source.EnsureVoiceElement(0);
    source.SetWaveformNumElementOscBlock(0, 5);
    std::ostringstream stream;
    EXPECT_FALSE(ELEMENTEDIT::Copy(stream, source, 0));
    EXPECT_FALSE(ELEMENTEDIT::Copy(stream, source, 3));
    EXPECT_TRUE(stream.str().empty());
}

TEST_F(ELEMENT_EDIT, PasteNeedsTheSameVoiceClass)
{
    PlaysPreset(source, 0, "QT");
    TEST_VOICE_EDITABLE editable(files);
    EXPECT_FALSE(ELEMENTEDIT::CanPaste(source, editable, 0, "QT"));
    EXPECT_TRUE(ELEMENTEDIT::CanPaste(source, target, 0, "QT"));
    // The preset belongs to the product QT, so it is refused for a target with another key.
    EXPECT_FALSE(ELEMENTEDIT::CanPaste(source, target, 0, "OTHER")) << "a preset of another product";
    EXPECT_FALSE(ELEMENTEDIT::CanPaste(source, target, 65535, "QT"));
    // A voice without elements has nothing to paste.
    TEST_VOICE empty(files);
    EXPECT_FALSE(ELEMENTEDIT::CanPaste(empty, target, 0, "QT"));
}

// The target element keeps its own waveform number 3, and the content stored there is exchanged.
// The number 0 from the source is not taken over, and no second waveform appears.
TEST_F(ELEMENT_EDIT, PasteOverOwnWaveformReplacesIt)
{
    PlaysOwn(source, 4, 0);
    source.EnsureVoiceElement(4).name = "pasted";
    PlaysOwn(target, 1, 3);
    target.EnsureWaveform(3).name = "old";
    std::istringstream stream(Copied(source, 4));
    ASSERT_TRUE(ELEMENTEDIT::Paste(stream, target, 1, ""));
    EXPECT_EQ(target.VsfVoiceCommon().VsfVoiceElement(1).GetData().name, "pasted");
    EXPECT_EQ(target.GetWaveformNumElementOscBlock(1), 3);
    EXPECT_EQ(target.GetpWvfm(3)->GetData().name, "w0");
    EXPECT_EQ(target.Waveforms().size(), 1u);
}

// A preset leaves no waveform to overwrite, so a new one is added. Number 0 is taken by the other
// element, which gives 1.
TEST_F(ELEMENT_EDIT, PasteOverPresetAddsAWaveform)
{
    PlaysOwn(source, 0, 0);
    PlaysOwn(target, 0, 0);
    PlaysPreset(target, 1, "QT");
    std::istringstream stream(Copied(source, 0));
    ASSERT_TRUE(ELEMENTEDIT::Paste(stream, target, 1, "QT"));
    EXPECT_EQ(target.GetWaveformNumElementOscBlock(1), 1);
    EXPECT_EQ(target.GetpWvfm(1)->GetData().name, "w0");
    EXPECT_EQ(target.GetpWvfm(0)->GetData().name, "w0") << "the other element's waveform stays";
}

// Element 9 is made by the paste. The waveform arrives as 0, the first number free in the target,
// and not as 6. The number -1 stands for no waveform, so nothing may be stored under it.
TEST_F(ELEMENT_EDIT, PasteIntoNewElementTakesAFreeWaveformNumber)
{
    PlaysOwn(source, 0, 6);
    target.CreateVoiceCommon();
    std::istringstream stream(Copied(source, 0));
    ASSERT_TRUE(ELEMENTEDIT::Paste(stream, target, 9, ""));
    EXPECT_EQ(target.GetWaveformNumElementOscBlock(9), 0);
    EXPECT_FALSE(target.HasWaveform(-1));
}

// Copy accepts an element without a waveform, but Paste refuses it and the target still plays
// waveform 2. A well-formed document with a foreign root is refused too.
TEST_F(ELEMENT_EDIT, RefusedPasteLeavesTheTarget)
{
    source.EnsureVoiceElement(0); // plays nothing
    PlaysOwn(target, 0, 2);
    std::istringstream stream(Copied(source, 0));
    EXPECT_FALSE(ELEMENTEDIT::Paste(stream, target, 0, ""));
    EXPECT_EQ(target.GetWaveformNumElementOscBlock(0), 2);
    std::istringstream notUvf("<?xml version=\"1.0\"?><nothing/>");
    EXPECT_FALSE(ELEMENTEDIT::CanPaste(notUvf, target, 0, ""));
}

// The element stays in the voice with default values and still plays waveform 5. That waveform
// also stays, without its name and its key bank.
TEST_F(ELEMENT_EDIT, DeleteResetsElementAndEmptiesItsWaveform)
{
    PlaysOwn(source, 2, 5);
    source.EnsureVoiceElement(2).name = "used";
    source.EnsureKeybank(5, 0);
    ASSERT_TRUE(ELEMENTEDIT::Delete(source, 2));
    EXPECT_EQ(source.VsfVoiceCommon().VsfVoiceElement(2).GetData().name, "");
    EXPECT_EQ(source.GetWaveformNumElementOscBlock(2), 5);
    EXPECT_EQ(source.GetpWvfm(5)->GetData().name, "");
    EXPECT_FALSE(source.HasKeybank(5, 0));
    EXPECT_FALSE(ELEMENTEDIT::Delete(source, 3));
}

// A reset element plays a waveform of the voice, so one that played a preset is given a new one,
// here 1 because 0 is taken.
TEST_F(ELEMENT_EDIT, DeletePresetElementGetsANewWaveform)
{
    PlaysOwn(source, 0, 0);
    PlaysPreset(source, 1, "QT");
    ASSERT_TRUE(ELEMENTEDIT::Delete(source, 1));
    EXPECT_EQ(source.GetWaveformNumElementOscBlock(1), 1);
    EXPECT_TRUE(source.HasWaveform(1));
}

} // namespace
} // namespace VSF::TEST::element_edit_test
