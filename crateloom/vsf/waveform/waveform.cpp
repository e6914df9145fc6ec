/*
 * Turns waveforms, their keybanks and samples into binary records and UVF XML, and reads the XML
 * back. A waveform owns its keybanks in a map sorted by number, and each keybank owns up to four
 * samples in slots. Writing goes top down: the waveform checks its count, passes its strict flag
 * to each keybank and adds up the sizes that come back, while each keybank checks the sample
 * positions and pairs before its header. IsConvertible applies the same rules without writing and
 * logs what it finds. In strict mode, a bad sample combination is an error; otherwise it is a
 * notice and stereo output is dropped.
 */
#include "crateloom/vsf/waveform/waveform.h"

#include <cmath>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {
namespace {

constexpr std::uint32_t WAVEFORM_CODE = MSGCODE::WAVEFORM;
constexpr std::uint32_t KEYBANK_CODE = MSGCODE::KEYBANK;
constexpr std::uint32_t SAMPLE_CODE = MSGCODE::SAMPLE;

// Shared by MakeBin and IsConvertible, so that a problem reads the same whether it is found while
// checking or while writing.
const char* const MAX_SAMPLE_COUNT_INVALID = "VSF::WAVEFORM::maxSampleCount is invalid.";
const char* const STEREO_MISMATCH = "VSF::WAVEFORM::useStereoCh and VSF::WAVEFORM::maxSampleCount is not match.";
const char* const SAMPLE_COUNT_DIFFERENT = "VSF::WAVEFORM::maxSampleCount and VSF::KEYBANK::Sample is different value.";
const char* const KEYBANK_MAKEBIN_FAILED = "VSF::KEYBANK::MakeBin() failed.";
const char* const POSITION_INVALID = "VSF::KEYBANK::Sample::position is invalid.";
const char* const STEREO_NOT_SUPPORTED = "This binary type VSF::WAVEFORM::useStereoCh is not supported.";
const char* const WAVE_TYPE_DIFFERENT = "VSF::KEYBANK::Sample::waveType is different value.";
const char* const PRELOAD_INDEX_DIFFERENT = "VSF::KEYBANK::Sample::preloadIndex is different value.";
const char* const OUTPUT_TWICE = "VSF::KEYBANK::Sample Output twice for the stereo.";
const char* const SAMPLE_MAKEBIN_FAILED = "VSF::SAMPLE::MakeBin() failed.";

// The attenuation a single sample written twice for both channels loses (3 dB).
constexpr double DOUBLED_SAMPLE_LEVEL = 3.010299956639812;

// Logs before throwing, so the text reaches the log even when a caller swallows the exception. The
// MESSAGE_ERROR type matters: WAVEFORM::MakeBin lets it pass without adding a keybank number.
[[noreturn]] void Fail(std::uint32_t code, const char* text)
{
    LIB::Report(VMSG_ERROR, code, text);
    throw MESSAGE_ERROR(text);
}

bool ValidMaxSampleCount(int maxSampleCount)
{
    return maxSampleCount == 1 || maxSampleCount == 2 || maxSampleCount == 4;
}

// Sample count a keybank of a waveform with maxSampleCount m must have (2 also takes 1).
bool SampleCountFits(int count, int maxSampleCount)
{
    return count == maxSampleCount || (maxSampleCount == 2 && count == 1);
}

// Compares enumerator values, so renumbering BIN_TYPE changes which targets get stereo output.
bool HasStereoTarget(BIN_TYPE binType)
{
    return binType >= 1 && binType <= 5;
}

bool IsLinearWave(UVF_WAVE_TYPE type)
{
    return type == WAVE_TYPE_LINEAR8 || type == WAVE_TYPE_LINEAR16 || type == WAVE_TYPE_LINEAR24 ||
           type == WAVE_TYPE_LINEAR32 || type == WAVE_TYPE_LINEAR16_FRAME;
}

// MONO and LEFT both give index 0, which is why a keybank can't hold one of each. The result is
// used as an array index, so callers check the range of the position first.
int SortIndex(UVF_POSITION position)
{
    return position == POSITION_MONO ? 0 : static_cast<int>(position) - 1;
}

// Linear waves match each other whatever their width, and WXC matches WXC. Any other type matches
// nothing, so two LPC samples fail too. A missing sample on either side also counts as a mismatch.
bool SameWaveType(const SAMPLE* a, const SAMPLE* b)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const UVF_WAVE_TYPE x = a->GetData().waveType;
    const UVF_WAVE_TYPE y = b->GetData().waveType;
    return (IsLinearWave(x) && IsLinearWave(y)) || (x == WAVE_TYPE_WXC && y == WAVE_TYPE_WXC);
}

// Both indices must lie in the stream range, or both must be 0xFFFF. Any other value above the
// stream range matches nothing, not even an equal one.
bool SamePlayType(const SAMPLE* a, const SAMPLE* b)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const std::uint64_t x = a->GetData().preloadIndex;
    const std::uint64_t y = b->GetData().preloadIndex;
    return (x <= SAMPLE::LAST_STREAM_PRELOAD_INDEX && y <= SAMPLE::LAST_STREAM_PRELOAD_INDEX) ||
           (x == 0xFFFF && y == 0xFFFF);
}

// Expects the samples sorted by position and n as the number of filled places. For m of 2 a single
// sample may have any position, because it is written for both channels; other values of m need
// the exact set.
bool IsValidSamplePosition(int m, const KEYBANK::SORTED_SAMPLES& sorted, int n)
{
    const auto at = [&](int index, UVF_POSITION position) {
        // The null test must come first: LEFT with CENTER has a count of 2, yet index 1 is empty.
        return sorted[static_cast<std::size_t>(index)] != nullptr &&
               sorted[static_cast<std::size_t>(index)]->GetData().position == position;
    };
    if (m == 1) {
        return n == 1 && at(0, POSITION_MONO);
    }
    if (m == 2) {
        return n == 1 || (n == 2 && at(0, POSITION_LEFT) && at(1, POSITION_RIGHT));
    }
    return m == 4 && n == 4 && at(0, POSITION_LEFT) && at(1, POSITION_RIGHT) && at(2, POSITION_CENTER) &&
           at(3, POSITION_REAR);
}

template <class PAIR_TEST>
bool IsValidSampleCombination(int m, const KEYBANK::SORTED_SAMPLES& sorted, int n, PAIR_TEST pairTest)
{
    // Four samples form two pairs, LEFT with RIGHT and CENTER with REAR. The pairs are not
    // compared with each other, so the front may be linear while the back is WXC.
    if (n == 4) {
        const bool front = pairTest(sorted[0], sorted[1]);
        const bool back = pairTest(sorted[2], sorted[3]);
        return front && back;
    }
    if (n == 2) {
        return pairTest(sorted[0], sorted[1]);
    }
    // A single sample in a stereo waveform is paired with its own copy, so there is nothing to
    // compare.
    return m == 2 && n == 1;
}

// The last byte of the keybank header. Targets without a case of their own get 0x00.
std::uint8_t TargetByte(BIN_TYPE binType)
{
    switch (binType) {
    case BIN_TYPE_UNUSED:
    case BIN_TYPE_TGQ3_NAND:
        return 0x02;
    case BIN_TYPE_TGQ3_ALT:
        return 0x80;
    default:
        return 0x00;
    }
}

} // namespace

// ---- Records -------------------------------------------------------------------------------

bool UVF_WAVEFORM::compare(const UVF_WAVEFORM& other) const
{
    // The number is left out, so equal waveforms under different numbers compare as equal.
    return name == other.name && maxSampleCount == other.maxSampleCount && useStereoCh == other.useStereoCh;
}

bool UVF_WAVEFORM::operator==(const UVF_WAVEFORM& other) const
{
    // compare runs only for records of the same type.
    return typeid(*this) == typeid(other) && compare(other);
}

bool UVF_KEYBANK::compare(const UVF_KEYBANK& other) const
{
    // Leaves the number out, so a keybank and its copy under another number are equal. Levels and
    // tunings are compared exactly, without a tolerance.
    return noteLimitHi == other.noteLimitHi && noteLimitLo == other.noteLimitLo &&
           velocityLimitHi == other.velocityLimitHi && velocityLimitLo == other.velocityLimitLo &&
           volume == other.volume && pan == other.pan && centerNote == other.centerNote &&
           tuneCoarse == other.tuneCoarse && tuneFine == other.tuneFine && tuneLoop == other.tuneLoop &&
           samplingFrequency == other.samplingFrequency && fixedPitch == other.fixedPitch && oneShot == other.oneShot;
}

bool UVF_KEYBANK::operator==(const UVF_KEYBANK& other) const
{
    return typeid(*this) == typeid(other) && compare(other);
}

// ---- Paired-sample check -------------------------------------------------------------------

void PAIRED_SAMPLE_INTEGRITY_CHECKER::AddData(const UVF_SAMPLE& sample)
{
    if (binType_ != BIN_TYPE_TGQ3_NAND) {
        return;
    }
    // The play type is 2 for an index below 0xFFFF and 0 otherwise.
    entries_.push_back({sample.waveFilePath, sample.preloadIndex < 0xFFFF ? 2 : 0});
}

// Compares each sample with the first one collected. With no entries the loop body doesn't run, so
// front is not called on an empty list.
bool PAIRED_SAMPLE_INTEGRITY_CHECKER::IsConvertible() const
{
    for (const INFO& entry : entries_) {
        if (entry.playType != entries_.front().playType) {
            LogOutput();
            return false;
        }
    }
    return true;
}

void PAIRED_SAMPLE_INTEGRITY_CHECKER::LogOutput() const
{
    std::string text = "Download/Stream waveforms are mixed in stereo L/R.";
    // Names each collected sample, not only the one that differs, so the user can see both sides
    // of the mix.
    for (const INFO& entry : entries_) {
        text += "\n  >>  " + entry.waveFilePath;
    }
    LIB::Report(VMSG_ERROR, SAMPLE_CODE, text);
}

// ---- KEYBANK -------------------------------------------------------------------------------

KEYBANK::KEYBANK() : data_(std::make_unique<UVF_KEYBANK>()) {}

// Clones each sample, so the copy can be changed without touching the source. Empty slots stay
// empty, and the strict flag goes along.
KEYBANK::KEYBANK(const KEYBANK& other)
    : UVF_SERIALIZER(other), data_(std::make_unique<UVF_KEYBANK>(*other.data_)), strict_(other.strict_)
{
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        if (other.slots_[slot]) {
            slots_[slot] = std::make_unique<SAMPLE>(*other.slots_[slot]);
        }
    }
}

// Returns false for a bad slot or one in use, and leaves an existing sample as it is. Sample
// relies on this to call it without a test.
bool KEYBANK::CreateSample(int slot)
{
    if (slot < 0 || slot >= SLOT_COUNT || slots_[static_cast<std::size_t>(slot)]) {
        return false;
    }
    slots_[static_cast<std::size_t>(slot)] = std::make_unique<SAMPLE>();
    return true;
}

// Destroys the sample, so pointers that FindSample gave out for this slot must not be used
// afterwards. A slot out of range or already empty is ignored.
void KEYBANK::DeleteSample(int slot)
{
    if (slot >= 0 && slot < SLOT_COUNT) {
        slots_[static_cast<std::size_t>(slot)].reset();
    }
}

// Creates the sample on first access, which also changes the sample count that the conversion
// checks. To look without creating, use HasSample or FindSample.
UVF_SAMPLE& KEYBANK::Sample(int slot)
{
    if (slot < 0 || slot >= SLOT_COUNT) {
        LIB::ReportAndThrow(ERRCODE_MAX_INDEX_OVER, SAMPLE_CODE);
    }
    CreateSample(slot);
    return slots_[static_cast<std::size_t>(slot)]->GetData();
}

bool KEYBANK::HasSample(int slot) const
{
    return FindSample(slot) != nullptr;
}

// Returns null for an empty slot and for a bad slot alike. The keybank keeps ownership of the
// sample.
const SAMPLE* KEYBANK::FindSample(int slot) const
{
    return slot < 0 || slot >= SLOT_COUNT ? nullptr : slots_[static_cast<std::size_t>(slot)].get();
}

SAMPLE* KEYBANK::FindSample(int slot)
{
    return slot < 0 || slot >= SLOT_COUNT ? nullptr : slots_[static_cast<std::size_t>(slot)].get();
}

int KEYBANK::SampleCount() const
{
    int count = 0;
    for (const auto& slot : slots_) {
        count += slot ? 1 : 0;
    }
    return count;
}

// Orders the samples by their position field, not by slot: RIGHT in slot 0 and LEFT in slot 1 come
// out as LEFT, RIGHT. On false the outputs are only partly filled and must not be used.
bool KEYBANK::SortedSamples(SORTED_SAMPLES& sorted, int& count) const
{
    sorted.fill(nullptr);
    count = 0;
    for (const auto& slot : slots_) {
        if (!slot) {
            continue;
        }
        const UVF_POSITION position = slot->GetData().position;
        // Must come before SortIndex, because a position outside the table would give an index
        // outside the array.
        if (position < POSITION_MONO || position > POSITION_REAR) {
            return false;
        }
        const auto index = static_cast<std::size_t>(SortIndex(position));
        // Two samples share a place, either with the same position or as MONO next to LEFT.
        if (sorted[index] != nullptr) {
            return false;
        }
        sorted[index] = slot.get();
        ++count;
    }
    return true;
}

// Writes a keybank on its own. Its own sample count serves as the maximum, so no sample is
// doubled, and a single sample must then be MONO.
std::uint32_t KEYBANK::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    return MakeBin(stream, setting, false, SampleCount(), nullptr);
}

// All checks and clamping come before the header, so a refused combination adds no bytes to the
// stream. A failing sample is noticed later, when the header and perhaps earlier records are
// already out. The sync map may be null.
std::uint32_t KEYBANK::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo,
                               int maxSampleCount, const SAMPLE_SYNC_MAP* sync)
{
    const UVF_KEYBANK& k = *data_;
    const int m = maxSampleCount;
    SORTED_SAMPLES sorted;
    int count = 0;
    // The sort must succeed before the position rule may read its output, so the order of the two
    // calls matters.
    if (!SortedSamples(sorted, count) || !IsValidSamplePosition(m, sorted, count)) {
        Fail(KEYBANK_CODE, POSITION_INVALID);
    }

    bool stereoOut = stereo;
    bool runChecks = false;
    // Three outcomes: stereo on a target that has it is checked; stereo on another target throws
    // or is dropped with a notice; without stereo, samples are checked only in strict mode.
    if (stereo && HasStereoTarget(setting.binType)) {
        runChecks = true;
    } else {
        if (stereo) {
            if (strict_) {
                Fail(KEYBANK_CODE, STEREO_NOT_SUPPORTED);
            }
            LIB::Report(VMSG_NOTICE, KEYBANK_CODE, STEREO_NOT_SUPPORTED);
            stereoOut = false;
        }
        runChecks = m >= 2 && strict_;
    }
    if (runChecks) {
        // In normal mode a failure only clears stereoOut and the next check still runs, so both
        // mismatches can be logged for one keybank.
        const auto check = [&](bool passed, const char* text) {
            if (passed) {
                return;
            }
            if (strict_) {
                Fail(KEYBANK_CODE, text);
            }
            LIB::Report(VMSG_NOTICE, KEYBANK_CODE, text);
            stereoOut = false;
        };
        check(IsValidSampleCombination(m, sorted, count, SameWaveType), WAVE_TYPE_DIFFERENT);
        // The difference between stream and download waves counts on this target alone.
        if (setting.binType == BIN_TYPE_TGQ3_NAND) {
            check(IsValidSampleCombination(m, sorted, count, SamePlayType), PRELOAD_INDEX_DIFFERENT);
        }
    }
    const bool doubled = m == 2 && count == 1;

    // Values out of range are clamped and logged instead of refused, so a bad note or level
    // doesn't stop the conversion.
    const auto clampNote = [](const char* name, std::int32_t value) {
        return LIB::_limituc_log(KEYBANK_CODE, name, __FILE__, __LINE__, value, 0, 127);
    };
    const std::uint8_t noteLimitLo = clampNote("noteLimitLo", k.noteLimitLo);
    const std::uint8_t noteLimitHi = clampNote("noteLimitHi", k.noteLimitHi);
    const std::uint8_t centerNote = clampNote("centerNote", k.centerNote);
    // The velocity limits start at 1, not 0, so a lower limit of 0 is stored as 1.
    const std::uint8_t velocityLimitLo =
        LIB::_limituc_log(KEYBANK_CODE, "velocityLimitLo", __FILE__, __LINE__, k.velocityLimitLo, 1, 127);
    const std::uint8_t velocityLimitHi =
        LIB::_limituc_log(KEYBANK_CODE, "velocityLimitHi", __FILE__, __LINE__, k.velocityLimitHi, 1, 127);
    std::int8_t coarse = LIB::_limitsc_log(KEYBANK_CODE, "tuneCoarse", __FILE__, __LINE__, k.tuneCoarse, -64, 63);
    // One step is 0.78125, so 100 units or 128 steps make a semitone; 50.0 gives 64 and is clamped
    // to 63. The value is held in 32 bits because the frequency correction below can add far more
    // than a byte holds.
    std::int32_t fine =
        LIB::_limitsc_log(KEYBANK_CODE, "tuneFine", __FILE__, __LINE__, LIB::Round(k.tuneFine / 0.78125), -64, 63);
    const std::int8_t tuneLoop = LIB::_limitsc_log(KEYBANK_CODE, "tuneLoop", __FILE__, __LINE__, k.tuneLoop, -64, 63);
    // The same sample sounds on both channels, so its level is lowered to make up for the
    // doubling.
    const double volume = doubled ? k.volume - DOUBLED_SAMPLE_LEVEL : k.volume.value;
    // Attenuation in steps of 0.375 dB: -6.0 gives 16. A positive volume would give a negative
    // step count and is clamped to 0, and the quietest level is 255 steps or -95.625 dB.
    const std::uint8_t attenuation =
        LIB::_limituc_log(KEYBANK_CODE, "volume", __FILE__, __LINE__, LIB::Round(volume / -0.375), 0, 255);
    // Spreads -1 to 1 over 1 to 127 with the centre at 64. The byte 0 is not produced.
    const std::uint8_t pan =
        LIB::_limituc_log(KEYBANK_CODE, "pan", __FILE__, __LINE__, LIB::Round((k.pan + 1.0) * 63.0 + 1.0), 1, 127);

    // Tuning for waves not sampled at 44.1 kHz, carried into the coarse tune in semitones.
    if (k.samplingFrequency > 0.0 && k.samplingFrequency != 44100.0) {
        // For 48000 Hz the logarithm gives about 187.8 steps, cut to 187. With a fine tune of 0,
        // one round below leaves 59 and raises the coarse tune by 1.
        fine += static_cast<std::int32_t>(std::trunc(std::log2(k.samplingFrequency / 44100.0) * 12.0 * 128.0));
        // The range -64 to 63 is exactly 128 steps wide, so each round moves one semitone, the
        // result ends inside the range, and at most one of the two loops runs.
        while (fine > 63) {
            fine -= 128;
            coarse = static_cast<std::int8_t>(coarse + 1);
        }
        while (fine < -64) {
            // For 22050 Hz the correction is -1536, so 12 rounds bring a fine tune of 0 back to 0
            // and lower the coarse tune by 12.
            fine += 128;
            coarse = static_cast<std::int8_t>(coarse - 1);
        }
    }

    // A local copy, so forcing one-shot for this target leaves the record unchanged.
    bool oneShot = k.oneShot;
    // A single sample that fails the size check switches the whole keybank to one-shot, which is
    // why the search stops at the first. With one-shot already on there is nothing to decide.
    if (!oneShot) {
        for (int slot = 0; slot < SLOT_COUNT; ++slot) {
            const SAMPLE* sample = FindSample(slot);
            const SAMPLE_SYNC_INFO* info = nullptr;
            if (sync != nullptr) {
                const auto found = sync->find(slot);
                // A slot missing from the map is treated like a missing map: the sample gets null
                // and no sync information.
                info = found == sync->end() ? nullptr : &found->second;
            }
            if (sample != nullptr && !sample->ValidateWaveSize(setting.binType, false, info)) {
                LIB::Report(VMSG_NOTICE, KEYBANK_CODE, "oneShot: Changed to \"ON\".");
                oneShot = true;
                break;
            }
        }
    }

    // The upper limits come before the lower ones. The loop tune is cut to 7 bits, so -1 becomes
    // 0x7F. The flag byte has 0x80 set in each case, so one-shot with fixed pitch gives 0x83.
    const char header[HEADER_BIN_SIZE] = {
        static_cast<char>(noteLimitHi),
        static_cast<char>(noteLimitLo),
        static_cast<char>(velocityLimitHi),
        static_cast<char>(velocityLimitLo),
        static_cast<char>(centerNote),
        static_cast<char>(coarse),
        static_cast<char>(fine),
        static_cast<char>(tuneLoop & 0x7F),
        static_cast<char>(attenuation),
        static_cast<char>(pan),
        static_cast<char>(0x80 | (oneShot ? 0x02 : 0x00) | (k.fixedPitch ? 0x01 : 0x00)),
        static_cast<char>(TargetByte(setting.binType)),
    };
    stream.write(header, sizeof header);

    std::uint32_t written = HEADER_BIN_SIZE;
    // Records follow the slot order; the sorted list serves only the checks above.
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        SAMPLE* sample = FindSample(slot);
        if (sample == nullptr) {
            continue;
        }
        const SAMPLE_SYNC_INFO* info = nullptr;
        if (sync != nullptr) {
            const auto found = sync->find(slot);
            info = found == sync->end() ? nullptr : &found->second;
        }
        // The second pass writes the same sample again with the same arguments, so both records
        // are equal.
        for (int copy = 0; copy < (doubled ? 2 : 1); ++copy) {
            if (copy == 1) {
                LIB::Report(VMSG_NOTICE, KEYBANK_CODE, OUTPUT_TWICE);
            }
            // Passes the decided values, not the requested ones: stereo may have been dropped and
            // one-shot may have been forced above.
            const std::uint32_t size = sample->MakeBin(stream, setting, stereoOut, oneShot, info);
            if (size == 0) {
                LIB::Report(VMSG_NOTICE, KEYBANK_CODE, SAMPLE_MAKEBIN_FAILED);
                // A size of 0 is the sample's sign of failure. This is not a MESSAGE_ERROR, so the
                // waveform catches it and puts the keybank number in front.
                throw std::domain_error(SAMPLE_MAKEBIN_FAILED);
            }
            written += size;
        }
    }
    return written;
}

// Must follow the doubling rule of MakeBin, or sizes planned from it won't match the bytes
// written. One sample with a maximum of 2 counts as two records: 12 + 2 * 36 = 84. The setting
// plays no part in the size.
std::uint32_t KEYBANK::GetBinByteSize(const UVF_BINARY_SETTING&, int maxSampleCount) const
{
    const int count = SampleCount();
    const int records = maxSampleCount == 2 && count == 1 ? 2 : count;
    return HEADER_BIN_SIZE + SAMPLE::BIN_SIZE * static_cast<std::uint32_t>(records);
}

// Goes on after most failures so that one call logs as many problems as it can. Only samples that
// can't be sorted end it early, since the later checks need the sorted list.
bool KEYBANK::IsConvertible(BIN_TYPE binType, bool stereo, int maxSampleCount) const
{
    bool result = true;
    PAIRED_SAMPLE_INTEGRITY_CHECKER pairs(binType);
    for (const auto& slot : slots_) {
        if (slot) {
            // The call stands on the left so that it runs, and logs, even when an earlier sample
            // has already failed. The pair check below is written the same way.
            result = slot->IsConvertible(binType) && result;
            pairs.AddData(slot->GetData());
        }
    }
    result = pairs.IsConvertible() && result;

    SORTED_SAMPLES sorted;
    int count = 0;
    if (!SortedSamples(sorted, count)) {
        LIB::Report(VMSG_ERROR, KEYBANK_CODE, POSITION_INVALID);
        return false;
    }
    if (!IsValidSamplePosition(maxSampleCount, sorted, count)) {
        LIB::Report(VMSG_ERROR, KEYBANK_CODE, POSITION_INVALID);
        result = false;
    }
    // Stereo on a target without it spoils the result only in strict mode, in line with MakeBin,
    // which otherwise writes the keybank without stereo.
    if (stereo && !HasStereoTarget(binType)) {
        LIB::Report(strict_ ? VMSG_ERROR : VMSG_NOTICE, KEYBANK_CODE, STEREO_NOT_SUPPORTED);
        result = result && !strict_;
    }
    // The pair checks run for a stereo request even if the target has no stereo. Outside strict
    // mode they only add notices and leave the result alone.
    if (stereo || (maxSampleCount >= 2 && strict_)) {
        const auto check = [&](bool passed, const char* text) {
            if (!passed) {
                LIB::Report(strict_ ? VMSG_ERROR : VMSG_NOTICE, KEYBANK_CODE, text);
                result = result && !strict_;
            }
        };
        check(IsValidSampleCombination(maxSampleCount, sorted, count, SameWaveType), WAVE_TYPE_DIFFERENT);
        if (binType == BIN_TYPE_TGQ3_NAND) {
            check(IsValidSampleCombination(maxSampleCount, sorted, count, SamePlayType), PRELOAD_INDEX_DIFFERENT);
        }
    }
    return result;
}

// Builds the element without a number; the waveform sets that attribute from its map key.
DOM_DOCUMENT KEYBANK::MakeUVF()
{
    UVF_KEYBANK& k = *data_;
    if (k.samplingFrequency < 0.0) {
        // Written back into the record, so the call changes the keybank. Zero is left as it is.
        k.samplingFrequency = 44100.0;
    }
    // The document is a member that outlives the call, so it is emptied first; otherwise a second
    // call would add to the old content.
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("keybank");
    document.AppendChild(root);
    AddElement(root, "noteLimitHi", k.noteLimitHi);
    AddElement(root, "noteLimitLo", k.noteLimitLo);
    AddElement(root, "velocityLimitHi", k.velocityLimitHi);
    AddElement(root, "velocityLimitLo", k.velocityLimitLo);
    AddElement(root, "volume", k.volume);
    AddElement(root, "pan", k.pan);
    AddElement(root, "centerNote", k.centerNote);
    AddElement(root, "tuneCoarse", k.tuneCoarse);
    AddElement(root, "tuneFine", k.tuneFine);
    AddElement(root, "tuneLoop", k.tuneLoop);
    AddElement(root, "samplingFrequency", k.samplingFrequency);
    AddElement(root, "fixedPitch", k.fixedPitch);
    AddElement(root, "oneShot", k.oneShot);
    // A lone sample is written as MONO whatever its slot, so one held in slot 1 comes back in slot
    // 0 after loading.
    const bool mono = SampleCount() == 1;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        SAMPLE* sample = FindSample(slot);
        if (sample == nullptr) {
            continue;
        }
        DOM_ELEMENT element = sample->MakeUVF().RootElement();
        // With several samples the position comes from the slot and not from the position field:
        // slot 0 is LEFT and slot 3 is REAR.
        element.SetAttribute("position",
                             uvf_ConvertNumToPosition(mono ? POSITION_MONO : static_cast<UVF_POSITION>(slot + 1)));
        root.AppendChild(element);
    }
    return document;
}

// Handles the one element that the reader stands on. Only a sample that can't be loaded makes it
// return false.
bool KEYBANK::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    UVF_KEYBANK& k = *data_;
    const std::string name = reader->Name();
    if (name == "keybank") {
        ReadAttribute("number", reader, k.number);
    } else if (name == "noteLimitHi") {
        ReadElement(reader, k.noteLimitHi);
    } else if (name == "noteLimitLo") {
        ReadElement(reader, k.noteLimitLo);
    } else if (name == "velocityLimitHi") {
        ReadElement(reader, k.velocityLimitHi);
    } else if (name == "velocityLimitLo") {
        ReadElement(reader, k.velocityLimitLo);
    } else if (name == "volume") {
        ReadElement(reader, k.volume);
    } else if (name == "pan") {
        ReadElement(reader, k.pan);
    } else if (name == "centerNote") {
        ReadElement(reader, k.centerNote);
    } else if (name == "tuneCoarse") {
        ReadElement(reader, k.tuneCoarse);
    } else if (name == "tuneFine") {
        ReadElement(reader, k.tuneFine);
    } else if (name == "tuneLoop") {
        ReadElement(reader, k.tuneLoop);
    } else if (name == "samplingFrequency") {
        ReadElement(reader, k.samplingFrequency);
    } else if (name == "fixedPitch") {
        ReadElement(reader, k.fixedPitch);
    } else if (name == "oneShot") {
        ReadElement(reader, k.oneShot);
    } else if (name == "sample") {
        return LoadSample(version, reader);
    } else {
        // Unknown elements are skipped with their content, so that reading can go on with the next
        // one.
        reader->SkipElement();
    }
    return true;
}

// The sample is loaded completely before it is stored, so a failure leaves the slots as they were.
bool KEYBANK::LoadSample(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    auto sample = std::make_unique<SAMPLE>();
    if (!sample->Load(reader, version)) {
        return false;
    }
    const UVF_POSITION position = sample->GetData().position;
    // Keeps the slot index below inside the array.
    if (position < POSITION_MONO || position > POSITION_REAR) {
        LIB::Report(VMSG_ERROR, SAMPLE_CODE, "position: Invalid value.");
        return false;
    }
    auto& slot = slots_[static_cast<std::size_t>(SortIndex(position))];
    // MONO and LEFT share slot 0, so this also happens for two different positions. The later
    // sample wins.
    if (slot) {
        LIB::Report(VMSG_NOTICE, SAMPLE_CODE, "sample: Overloaded.");
    }
    slot = std::move(sample);
    return true;
}

// ---- WAVEFORM ------------------------------------------------------------------------------

WAVEFORM::WAVEFORM() : data_(std::make_unique<UVF_WAVEFORM>()) {}

// Copying the map alone would leave both waveforms pointing at the same keybanks, so each one is
// cloned.
WAVEFORM::WAVEFORM(const WAVEFORM& other)
    : UVF_SERIALIZER(other), data_(std::make_unique<UVF_WAVEFORM>(*other.data_)), strict_(other.strict_)
{
    for (const auto& [number, keybank] : other.keybanks_) {
        keybanks_.emplace(number, std::make_shared<KEYBANK>(*keybank));
    }
}

namespace {
bool ValidKeybankNumber(int k)
{
    return k >= 0 && k <= WAVEFORM::MAX_KEYBANK_NUMBER;
}
} // namespace

// Returns false for a number out of range or in use. The number is stored in the record as well as
// in the map key, and the two must stay the same.
bool WAVEFORM::CreateKeybank(int k)
{
    if (!ValidKeybankNumber(k) || keybanks_.contains(k)) {
        return false;
    }
    auto keybank = std::make_shared<KEYBANK>();
    keybank->GetData().number = k;
    keybanks_.emplace(k, std::move(keybank));
    return true;
}

bool WAVEFORM::HasKeybank(int k) const
{
    return keybanks_.contains(k);
}

// Throws for a missing keybank, so the result is not null. The shared pointer keeps the keybank
// alive even if the waveform replaces it later.
std::shared_ptr<const KEYBANK> WAVEFORM::GetpKeybank(int k) const
{
    const auto found = keybanks_.find(k);
    if (found == keybanks_.end()) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, KEYBANK_CODE);
    }
    return found->second;
}

std::shared_ptr<KEYBANK> WAVEFORM::GetOrCreateKeybank(int k)
{
    if (!ValidKeybankNumber(k)) {
        LIB::ReportAndThrow(ERRCODE_MAX_INDEX_OVER, KEYBANK_CODE);
    }
    // The result can be ignored: the number is known to be valid, so false only means that the
    // keybank is already there.
    CreateKeybank(k);
    return keybanks_.at(k);
}

// The reference points into the stored keybank. Copying or loading another keybank onto the same
// number replaces that one, so don't hold the reference across such a call.
UVF_KEYBANK& WAVEFORM::Keybank(int k)
{
    return GetOrCreateKeybank(k)->GetData();
}

bool WAVEFORM::HasSample(int k, int slot) const
{
    const auto found = keybanks_.find(k);
    return found != keybanks_.end() && found->second->HasSample(slot);
}

UVF_SAMPLE& WAVEFORM::Sample(int k, int slot)
{
    return GetOrCreateKeybank(k)->Sample(slot);
}

// Steps through the existing numbers and skips gaps: with 1, 5 and 9 the one after 1 is 5. The
// result is -1 at the end and also when k itself doesn't exist.
int WAVEFORM::NextKeybankNumber(int k) const
{
    auto found = keybanks_.find(k);
    // The first test must stay in front, because the iterator may not be moved past the end.
    if (found == keybanks_.end() || ++found == keybanks_.end()) {
        return -1;
    }
    return found->first;
}

int WAVEFORM::PrevKeybankNumber(int k) const
{
    const auto found = keybanks_.find(k);
    // The first keybank has no predecessor, and std::prev must not be applied to the begin
    // iterator.
    if (found == keybanks_.end() || found == keybanks_.begin()) {
        return -1;
    }
    return std::prev(found)->first;
}

// Together with EndKeybankNumber this gives the lowest and highest number in use, or -1 without
// keybanks. The end is a real keybank, not one past the last.
int WAVEFORM::BeginKeybankNumber() const
{
    return keybanks_.empty() ? -1 : keybanks_.begin()->first;
}

int WAVEFORM::EndKeybankNumber() const
{
    return keybanks_.empty() ? -1 : keybanks_.rbegin()->first;
}

bool WAVEFORM::CopyKeybank(int src, int dst)
{
    return CopyKeybank(*this, src, dst);
}

// Replaces the target if it exists. A missing source or a bad target number changes nothing and
// returns false.
bool WAVEFORM::CopyKeybank(const WAVEFORM& other, int src, int dst)
{
    const auto found = other.keybanks_.find(src);
    if (found == other.keybanks_.end() || !ValidKeybankNumber(dst)) {
        return false;
    }
    // Copying a keybank onto itself succeeds without replacing it, so references into it stay
    // good.
    if (&other == this && src == dst) {
        return true;
    }
    auto copy = std::make_shared<KEYBANK>(*found->second);
    // The clone still carries the source's number, which has to match its new map key.
    copy->GetData().number = dst;
    keybanks_[dst] = std::move(copy);
    return true;
}

std::uint32_t WAVEFORM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    return MakeBin(stream, setting, nullptr);
}

// Writes a 4-byte header and then the keybanks in ascending number. A keybank that fails does so
// after the header and the keybanks before it are in the stream, so on an exception the caller
// must discard the output.
std::uint32_t WAVEFORM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting, const KEYBANK_SYNC_MAP* sync)
{
    const UVF_WAVEFORM& w = *data_;
    const int m = w.maxSampleCount;
    if (!ValidMaxSampleCount(m)) {
        Fail(WAVEFORM_CODE, MAX_SAMPLE_COUNT_INVALID);
    }
    if (w.useStereoCh && m == 1) {
        if (strict_) {
            Fail(WAVEFORM_CODE, STEREO_MISMATCH);
        }
        LIB::Report(VMSG_NOTICE, WAVEFORM_CODE, STEREO_MISMATCH);
    }
    // One sample can't be stereo, so after the notice the keybanks are written as plain ones.
    const bool stereo = w.useStereoCh && m != 1;

    const IWORD_ENDIAN& splitter = GetWordEndian(setting.endian);
    // Numbers run from 0 to 16255, so there are at most 16256 keybanks and the count fits into 16
    // bits.
    const auto count = static_cast<std::uint16_t>(keybanks_.size());
    const std::uint8_t maxSampleCount = LIB::_limituc_log(WAVEFORM_CODE, "maxSampleCount", __FILE__, __LINE__, m, 1, 4);
    const char head[4] = {static_cast<char>(splitter.Get1st16(count)), static_cast<char>(splitter.Get2nd16(count)),
                          static_cast<char>(maxSampleCount & 0x07), 0};
    stream.write(head, sizeof head);

    std::uint32_t written = sizeof head;
    for (const auto& [number, keybank] : keybanks_) {
        // Tested here because the keybank can't tell a wrong count from a wrong position, and this
        // message names the real cause.
        if (!SampleCountFits(keybank->SampleCount(), m)) {
            Fail(WAVEFORM_CODE, SAMPLE_COUNT_DIFFERENT);
        }
        // Overrides whatever was set on the keybank itself, so the whole waveform follows one
        // rule.
        keybank->SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(strict_);
        const SAMPLE_SYNC_MAP* slots = nullptr;
        if (sync != nullptr) {
            const auto found = sync->find(number);
            // Without an entry for this number, all samples of the keybank are written without
            // sync information.
            slots = found == sync->end() ? nullptr : &found->second;
        }
        std::uint32_t size = 0;
        try {
            size = keybank->MakeBin(stream, setting, stereo, m, slots);
        } catch (const MESSAGE_ERROR&) {
            // These errors have been logged with their full text where they arose, so they go on
            // unchanged.
            throw;
        } catch (const std::exception& error) {
            LIB::Report(VMSG_ERROR, WAVEFORM_CODE, error.what());
            // Adds the number to errors that don't name their keybank, as in
            // "KEYBANK(3)VSF::SAMPLE::MakeBin() failed."
            throw std::domain_error("KEYBANK(" + std::to_string(number) + ")" + error.what());
        } catch (...) {
            // Thrown values that are not a std::exception carry no text to pass on, so only the
            // number is given.
            throw std::domain_error("KEYBANK(" + std::to_string(number) + ").");
        }
        if (size == 0) {
            LIB::Report(VMSG_ERROR, WAVEFORM_CODE, KEYBANK_MAKEBIN_FAILED);
            throw std::domain_error(KEYBANK_MAKEBIN_FAILED);
        }
        written += size;
    }
    return written;
}

// Adds the 4-byte header to the keybank sizes without checking the data: two keybanks with one
// sample each and a maximum of 1 give 4 + 2 * 48 = 100. The figure means something only for a
// waveform that can be converted.
std::uint32_t WAVEFORM::GetBinByteSize(const UVF_BINARY_SETTING& setting) const
{
    std::uint32_t size = 4;
    for (const auto& [number, keybank] : keybanks_) {
        size += keybank->GetBinByteSize(setting, data_->maxSampleCount);
    }
    return size;
}

// An invalid maxSampleCount ends the check at once, because the keybank rules depend on it. After
// that each keybank is visited even when an earlier one failed, so that the log is complete.
bool WAVEFORM::IsConvertible(BIN_TYPE binType) const
{
    const UVF_WAVEFORM& w = *data_;
    const int m = w.maxSampleCount;
    if (!ValidMaxSampleCount(m)) {
        LIB::Report(VMSG_ERROR, WAVEFORM_CODE, MAX_SAMPLE_COUNT_INVALID);
        return false;
    }
    bool result = true;
    if (w.useStereoCh && m == 1) {
        LIB::Report(strict_ ? VMSG_ERROR : VMSG_NOTICE, WAVEFORM_CODE, STEREO_MISMATCH);
        result = !strict_;
    }
    for (const auto& [number, keybank] : keybanks_) {
        if (!SampleCountFits(keybank->SampleCount(), m)) {
            LIB::Report(VMSG_ERROR, WAVEFORM_CODE, SAMPLE_COUNT_DIFFERENT);
            result = false;
        }
        // The strict flag must be handed over before the check, just as in MakeBin, or the two
        // could reach different verdicts.
        keybank->SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(strict_);
        result = keybank->IsConvertible(binType, w.useStereoCh, m) && result;
    }
    return result;
}

// Keybank elements appear in ascending number and get that number from the map key. The waveform's
// own number is not written here, though loading needs it, so the caller has to set it on the root
// element.
DOM_DOCUMENT WAVEFORM::MakeUVF()
{
    const UVF_WAVEFORM& w = *data_;
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("waveform");
    document.AppendChild(root);
    AddElement(root, "name", w.name);
    AddElement(root, "maxSampleCount", w.maxSampleCount);
    AddElement(root, "useStereoCh", w.useStereoCh);
    for (const auto& [number, keybank] : keybanks_) {
        DOM_ELEMENT element = keybank->MakeUVF().RootElement();
        element.SetAttribute("number", number);
        root.AppendChild(element);
    }
    return document;
}

// Works like the keybank's version: it handles one element at a time, skips unknown ones, and
// returns false only when a keybank can't be loaded.
bool WAVEFORM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    UVF_WAVEFORM& w = *data_;
    const std::string name = reader->Name();
    if (name == "waveform") {
        ReadAttribute("number", reader, w.number);
    } else if (name == "name") {
        ReadElement(reader, w.name);
    } else if (name == "maxSampleCount") {
        ReadElement(reader, w.maxSampleCount);
    } else if (name == "useStereoCh") {
        ReadElement(reader, w.useStereoCh);
    } else if (name == "keybank") {
        return LoadKeybank(version, reader);
    } else {
        reader->SkipElement();
    }
    return true;
}

bool WAVEFORM::LoadKeybank(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    auto keybank = std::make_shared<KEYBANK>();
    if (!keybank->Load(reader, version)) {
        return false;
    }
    const int number = keybank->GetData().number;
    // The number comes from the XML, so it is checked before it becomes a map key. Nothing is
    // stored when it is out of range.
    if (!ValidKeybankNumber(number)) {
        return false;
    }
    // A second keybank with the same number replaces the first one, without a message.
    keybanks_[number] = std::move(keybank);
    return true;
}

// Changes only a sample that is already there. A missing keybank or an empty slot gives false, and
// nothing is created on the way.
bool WAVEFORM::SetWaveFile(int k, int slot, const WAVE_FILE& file)
{
    const auto found = keybanks_.find(k);
    if (found == keybanks_.end()) {
        return false;
    }
    SAMPLE* sample = found->second->FindSample(slot);
    return sample != nullptr && sample->SetWaveFile(file);
}

} // namespace VSF
