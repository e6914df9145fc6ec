/*
 * Moves one voice element between voices as a small voice document, and resets an element in
 * place. Copy strips a clone of the voice down to one element and writes it out. Paste parses such
 * a document, applies the same test as CanPaste, and then brings the waveform numbers into line
 * with the target. The paths share one rule: an element that plays a waveform of its voice refers
 * to it by number, so element and waveform have to be moved, replaced or reset together.
 */
#include "crateloom/vsf/voice/element_edit.h"

#include <typeinfo>

#include "crateloom/vsf/voice/factory.h"

namespace VSF {
namespace {

constexpr int OWN_WAVEFORM = 0;
constexpr int PRESET_WAVEFORM = 1;

// Tests for the common block first, because the element lookup goes through it.
bool HasElement(const VSF_VOICE& voice, int element)
{
    return voice.HasVoiceCommon() && voice.VsfVoiceCommon().HasVoiceElement(element);
}

// The element's waveform answer; a voice without common plays nothing.
int WaveformAnswer(const VSF_VOICE& voice, int element, const std::string& productKey)
{
    return voice.HasVoiceCommon() ? voice.GetWaveformTypeElementOscBlock(element, productKey) : 2;
}

std::unique_ptr<VSF_VOICE> ReadSource(std::istream& stream, const VSF_VOICE& target)
{
    // CreateVoice loads from offset 0 of the stream, so the document has to start there. No pack
    // key is given, and the callback adds no conversion step of its own.
    return FACTORY::CreateVoice(stream, target.StreamFactory(), "", FACTORY::WithoutAdditionalUVFVersionConversion);
}

} // namespace

bool ELEMENTEDIT::Copy(std::ostream& stream, const VSF_VOICE& voice, int element)
{
    if (!HasElement(voice, element)) {
        return false;
    }
    // All trimming happens on this clone, so the caller's voice stays as it was and the stream is
    // untouched until Output.
    const std::unique_ptr<VSF_VOICE> copy = FACTORY::CopyVoice(voice);
    if (copy == nullptr) {
        return false;
    }
    const int waveform = copy->GetWaveformNumElementOscBlock(element);
    const bool ownWaveform = waveform >= 0 && voice.HasWaveform(waveform);
    if (WaveformAnswer(*copy, element, "") == OWN_WAVEFORM && !ownWaveform) {
        return false; // it plays a waveform the voice lacks
    }
    copy->DeleteInformation();
    copy->DeleteVoiceSet();
    copy->DeleteEffectSet();
    // The next number is fetched before the deletion, since a deleted number is no longer a place
    // to step from. With elements 0, 1 and 2 and element 1 wanted, 0 goes, 1 stays, 2 goes, and -1
    // ends the loop.
    for (int number = copy->BeginVoiceElementNumber(); number != -1;) {
        const int next = copy->NextVoiceElementNumber(number);
        if (number != element) {
            copy->DeleteVoiceElement(number);
        }
        number = next;
    }
    // Numbers are gathered first and deleted afterwards, so that no waveform is removed while the
    // waveforms are being walked. When ownWaveform is false every number is gathered and the copy
    // carries none.
    std::vector<int> waveforms;
    for (const auto& entry : copy->Waveforms()) {
        if (!(ownWaveform && entry.first == waveform)) {
            waveforms.push_back(entry.first);
        }
    }
    for (int number : waveforms) {
        copy->DeleteWaveform(number);
    }
    copy->Output(stream);
    return true;
}

bool ELEMENTEDIT::CanPaste(const VSF_VOICE& source, const VSF_VOICE& target, int element,
                           const std::string& productKey)
{
    // typeid compares the dynamic classes behind the two references. The unsigned cast lets one
    // comparison reject both ends of the range: -1 turns into a huge value and fails like a number
    // that is too large.
    if (typeid(source) != typeid(target) || static_cast<unsigned>(element) > MAX_ELEMENT_NUMBER) {
        return false;
    }
    const int first = source.BeginVoiceElementNumber();
    if (first == -1) {
        return false;
    }
    switch (WaveformAnswer(source, first, productKey)) {
    case PRESET_WAVEFORM:
        return true;
    // The answer alone is not enough: the document must also carry the waveform, or Paste would
    // have nothing to copy.
    case OWN_WAVEFORM: {
        const int waveform = source.GetWaveformNumElementOscBlock(first);
        return waveform >= 0 && source.HasWaveform(waveform);
    }
    default:
        return false;
    }
}

bool ELEMENTEDIT::CanPaste(std::istream& stream, const VSF_VOICE& target, int element, const std::string& productKey)
{
    const std::unique_ptr<VSF_VOICE> source = ReadSource(stream, target);
    return source != nullptr && CanPaste(*source, target, element, productKey);
}

bool ELEMENTEDIT::Paste(std::istream& stream, VSF_VOICE& target, int element, const std::string& productKey)
{
    const std::unique_ptr<VSF_VOICE> source = ReadSource(stream, target);
    if (source == nullptr || !CanPaste(*source, target, element, productKey)) {
        return false;
    }
    // Everything about both elements is read before PasteVoiceElement, because that call replaces
    // the target element and with it the number of the waveform it played.
    const int first = source->BeginVoiceElementNumber();
    const int sourceAnswer = WaveformAnswer(*source, first, productKey);
    const int sourceWaveform = source->GetWaveformNumElementOscBlock(first);
    const int targetAnswer = WaveformAnswer(target, element, productKey);
    const int targetWaveform = target.GetWaveformNumElementOscBlock(element);

    target.PasteVoiceElement(*source, first, element);

    const bool targetPlayedOwn = targetAnswer == OWN_WAVEFORM && targetWaveform >= 0;
    if (targetPlayedOwn) {
        // The old waveform goes even when the new element plays a preset, as the replaced element
        // was what referred to it.
        target.DeleteWaveform(targetWaveform);
    }
    if (sourceAnswer == OWN_WAVEFORM && sourceWaveform >= 0) {
        // The element's own number when it had one; otherwise (a preset, or no element
        // before) a new number, so that no waveform lands under -1.
        const int number = targetPlayedOwn ? targetWaveform : target.CreateWaveform();
        target.CopyWaveform(*source, sourceWaveform, number);
        // The pasted element still holds the source's number, which means something else in the
        // target. If the source plays waveform 0 and the old element played 7, the data of 0 is
        // copied under 7 and the element is pointed at 7.
        target.SetWaveformNumElementOscBlock(element, number);
    }
    return true;
}

bool ELEMENTEDIT::Delete(VSF_VOICE& voice, int element)
{
    if (!HasElement(voice, element)) {
        return false;
    }
    // Answer and number are taken before the element is deleted, since the recreated one no longer
    // knows what was played.
    const int answer = WaveformAnswer(voice, element, "");
    int waveform = voice.GetWaveformNumElementOscBlock(element);
    voice.DeleteVoiceElement(element);
    voice.VsfVoiceCommon().CreateVoiceElement(element);
    if (answer == OWN_WAVEFORM && waveform >= 0) {
        voice.DeleteWaveform(waveform);
        // Deleting and recreating under the same number empties the waveform while its number
        // survives: an element that played 5 plays an empty 5 afterwards.
        voice.CreateWaveform(waveform);
    } else {
        waveform = voice.CreateWaveform();
    }
    return voice.SetWaveformNumElementOscBlock(element, waveform);
}

} // namespace VSF
