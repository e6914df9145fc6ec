// The waveform side of a voice: numbered waveforms with their keybanks and samples.

#include <algorithm>

#include "crateloom/vsf/voice/voice_data.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace VSF {
namespace {

// Stores the number in the record too, so that it matches the map key the caller uses.
std::shared_ptr<WAVEFORM> NewWaveform(int number)
{
    auto waveform = std::make_shared<WAVEFORM>();
    waveform->GetData().number = number;
    return waveform;
}

std::shared_ptr<WAVEFORM> CopyOf(const WAVEFORM& source, int number)
{
    auto waveform = std::make_shared<WAVEFORM>(source);
    waveform->GetData().number = number;
    return waveform;
}

} // namespace

bool VSF_VOICE::CreateWaveform(int waveform)
{
    if (waveforms_.contains(waveform)) {
        return false;
    }
    waveforms_.emplace(waveform, NewWaveform(waveform));
    return true;
}

int VSF_VOICE::CreateWaveform()
{
    int number = 0;
    if (!waveforms_.empty()) {
        const int largest = waveforms_.rbegin()->first;
        // Decides whether 0 .. largest + 1 holds any number: a largest of -1 still allows 0, but
        // with -5 the range would end at -4 and be empty, so the call throws.
        if (largest < -1) {
            LIB::ReportAndThrow(ERRCODE_MAX_COUNT_OVER, MSGCODE::WAVEFORM);
        }
        // The lowest number in 0 .. largest + 1 that is free (the map is ordered).
        number = freeWaveformHint_;
        // Relies on every number from 0 up to the hint being taken. With 0, 1 and 3 present and a
        // hint of 0, the loop passes 0 and 1 and stops at the gap 2; the hint becomes 3, and the
        // next call passes 3 and returns 4.
        for (auto found = waveforms_.lower_bound(number); found != waveforms_.end() && found->first == number;
             ++found) {
            ++number;
        }
        freeWaveformHint_ = number + 1;
    }
    CreateWaveform(number);
    return number;
}

void VSF_VOICE::DeleteWaveform(int waveform)
{
    // A freed number below the hint has to lower it, or CreateWaveform would pass over the gap:
    // with a hint of 5, deleting 2 makes it 2, while deleting 7 leaves it. Negative numbers are
    // never given out automatically, so they do not touch it.
    if (waveforms_.erase(waveform) != 0 && waveform >= 0) {
        freeWaveformHint_ = std::min(freeWaveformHint_, waveform);
    }
}

bool VSF_VOICE::CopyWaveform(int source, int target)
{
    const auto found = waveforms_.find(source);
    if (found == waveforms_.end()) {
        return false;
    }
    // Tested after the lookup, so copying a missing waveform onto itself still fails. Going on
    // would swap the object for a copy and cut holders of the old pointer off from the voice.
    if (source == target) {
        return true;
    }
    // Replaces a waveform already at target. The hint can stay: it may lag behind taken numbers
    // but must not run past a free one.
    waveforms_[target] = CopyOf(*found->second, target);
    return true;
}

bool VSF_VOICE::CopyWaveform(const VSF_VOICE& other, int source, int target)
{
    if (&other == this) {
        return CopyWaveform(source, target);
    }
    const auto found = other.waveforms_.find(source);
    if (found == other.waveforms_.end()) {
        return false;
    }
    waveforms_[target] = CopyOf(*found->second, target);
    return true;
}

std::shared_ptr<WAVEFORM> VSF_VOICE::GetpWvfm(int waveform) const
{
    const auto found = waveforms_.find(waveform);
    if (found == waveforms_.end()) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, MSGCODE::WAVEFORM);
    }
    // Shared ownership: the waveform outlives a later DeleteWaveform for as long as the caller
    // keeps the pointer.
    return found->second;
}

std::shared_ptr<WAVEFORM> VSF_VOICE::EnsurepWvfm(int waveform)
{
    CreateWaveform(waveform);
    return waveforms_.at(waveform);
}

UVF_WAVEFORM& VSF_VOICE::EnsureWaveform(int waveform)
{
    // The reference does not keep the waveform alive; it must not be used after the waveform is
    // deleted or replaced.
    return EnsurepWvfm(waveform)->GetData();
}

UVF_KEYBANK& VSF_VOICE::EnsureKeybank(int waveform, int keybank)
{
    return EnsurepWvfm(waveform)->Keybank(keybank);
}

UVF_SAMPLE& VSF_VOICE::EnsureSample(int waveform, int keybank, int sample)
{
    return EnsurepWvfm(waveform)->Sample(keybank, sample);
}

bool VSF_VOICE::HasKeybank(int waveform, int keybank) const
{
    const auto found = waveforms_.find(waveform);
    return found != waveforms_.end() && found->second->HasKeybank(keybank);
}

bool VSF_VOICE::HasSample(int waveform, int keybank, int sample) const
{
    const auto found = waveforms_.find(waveform);
    return found != waveforms_.end() && found->second->HasSample(keybank, sample);
}

bool VSF_VOICE::CreateSample(int waveform, int keybank, int sample)
{
    const auto found = waveforms_.find(waveform);
    // Neither a missing waveform nor a missing keybank is created here, so GetOrCreateKeybank
    // below only fetches.
    if (found == waveforms_.end() || !found->second->HasKeybank(keybank)) {
        return false;
    }
    return found->second->GetOrCreateKeybank(keybank)->CreateSample(sample);
}

void VSF_VOICE::DeleteSample(int waveform, int keybank, int sample)
{
    const auto found = waveforms_.find(waveform);
    // Without the keybank test, deleting from an absent keybank would create it.
    if (found != waveforms_.end() && found->second->HasKeybank(keybank)) {
        found->second->GetOrCreateKeybank(keybank)->DeleteSample(sample);
    }
}

bool VSF_VOICE::CopyKeybank(const VSF_VOICE& other, int sourceWaveform, int sourceKeybank, int targetWaveform,
                            int targetKeybank)
{
    // The target waveform must exist already, unlike in CopyWaveform, which makes its target.
    if (!other.HasKeybank(sourceWaveform, sourceKeybank) || !HasWaveform(targetWaveform)) {
        return false;
    }
    return waveforms_.at(targetWaveform)->CopyKeybank(*other.waveforms_.at(sourceWaveform), sourceKeybank,
                                                      targetKeybank);
}

void VSF_VOICE::SetWaveformNumberListToThrowExceptionWhenSampleCombinationIsInvalid(const std::set<int>& numbers)
{
    // Negative numbers are left as they are. From 0 up the flag is set both ways, so waveforms not
    // in numbers are switched off.
    for (auto found = waveforms_.lower_bound(0); found != waveforms_.end(); ++found) {
        found->second->SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(numbers.contains(found->first));
    }
}

bool VSF_VOICE::IsConvertibleWaveform(BIN_TYPE binType) const
{
    const bool strict = IsBinaryTypeCrossfadeSupport(binType) && ChecksSampleCombinationStrictly();
    for (const auto& entry : waveforms_) {
        // Changes the waveforms despite const, since the map holds pointers, and overrides flags
        // set by the method above. Returning at the first failure leaves later waveforms with
        // their former flag.
        entry.second->SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(strict);
        if (!entry.second->IsConvertible(binType)) {
            return false;
        }
    }
    return true;
}

// ---- Numbering --------------------------------------------------------------------------------

int VSF_VOICE::NextWaveformNumber(int waveform) const
{
    const auto found = waveforms_.find(waveform);
    // With 0, 2 and 5 present, the next of 2 is 5; 5 is the last and 3 is not there, so both give
    // -1.
    if (found == waveforms_.end() || std::next(found) == waveforms_.end()) {
        return -1;
    }
    return std::next(found)->first;
}

int VSF_VOICE::PrevWaveformNumber(int waveform) const
{
    const auto found = waveforms_.find(waveform);
    if (found == waveforms_.end() || found == waveforms_.begin()) {
        return -1;
    }
    return std::prev(found)->first;
}

int VSF_VOICE::BeginKeybankNumber(int waveform) const
{
    const auto found = waveforms_.find(waveform);
    return found != waveforms_.end() ? found->second->BeginKeybankNumber() : -1;
}

int VSF_VOICE::EndKeybankNumber(int waveform) const
{
    const auto found = waveforms_.find(waveform);
    return found != waveforms_.end() ? found->second->EndKeybankNumber() : -1;
}

int VSF_VOICE::NextKeybankNumber(int waveform, int keybank) const
{
    // The test also proves that the waveform exists, so at cannot throw.
    return HasKeybank(waveform, keybank) ? waveforms_.at(waveform)->NextKeybankNumber(keybank) : -1;
}

int VSF_VOICE::PrevKeybankNumber(int waveform, int keybank) const
{
    return HasKeybank(waveform, keybank) ? waveforms_.at(waveform)->PrevKeybankNumber(keybank) : -1;
}

// ---- UVF --------------------------------------------------------------------------------------

void VSF_VOICE::AppendWaveforms(DOM_ELEMENT& root)
{
    for (const auto& [number, waveform] : waveforms_) {
        DOM_ELEMENT element = waveform->MakeUVF().FirstChildElement();
        element.SetAttribute("number", number);
        root.AppendChild(element);
    }
}

bool VSF_VOICE::LoadWaveform(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    // Loaded outside the map, so a failed read leaves the voice's waveforms unchanged.
    auto waveform = std::make_shared<WAVEFORM>();
    if (!waveform->Load(reader, version)) {
        return false;
    }
    // Read before the move empties the pointer. A waveform already stored under this number is
    // replaced.
    const int number = waveform->GetData().number;
    waveforms_[number] = std::move(waveform);
    return true;
}

} // namespace VSF
