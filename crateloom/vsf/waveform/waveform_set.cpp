/*
 * Holds waveforms in a map ordered by number and writes them out as one binary area: a table of
 * 32-bit positions followed by the waveform records. Lookups go through Find, which yields null
 * for an absent number, while the accessors that return a record reference create what is missing.
 * Calls about keybanks and samples are passed on to the waveform concerned. Copying a set or a
 * waveform duplicates the waveform objects, but the pointers handed out by the getters share
 * ownership with the map.
 */
#include "crateloom/vsf/waveform/waveform_set.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <ostream>
#include <string>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {
namespace {

// Table value for a number without a waveform. Gaps keep their entry so that the table index stays
// equal to the waveform number.
constexpr std::uint32_t NO_WAVEFORM = 0xFFFFFFFF;

// The splitter alone decides the byte order; the four bytes go out in the order it names them.
void Write32(std::ostream& stream, std::uint32_t value, const IWORD_ENDIAN& splitter)
{
    const char bytes[4] = {static_cast<char>(splitter.Get1st32(value)), static_cast<char>(splitter.Get2nd32(value)),
                           static_cast<char>(splitter.Get3rd32(value)), static_cast<char>(splitter.Get4th32(value))};
    stream.write(bytes, sizeof bytes);
}

// The number is padded to six places, so 12 gives "WAVEFORM(    12)."; even the longest int fits
// in the 80 characters.
std::string WaveformErrorPrefix(int number)
{
    char text[80];
    std::snprintf(text, sizeof text, "VSF::VSF_WAVEFORM::MakeBin() Error. WAVEFORM(%6d).", number);
    return text;
}

std::shared_ptr<WAVEFORM> NewWaveform(int number)
{
    auto waveform = std::make_shared<WAVEFORM>();
    waveform->GetData().number = number;
    return waveform;
}

// The number is set after copying so that the record agrees with the key the copy is stored under,
// not with its source.
std::shared_ptr<WAVEFORM> CopyOf(const WAVEFORM& source, int number)
{
    auto waveform = std::make_shared<WAVEFORM>(source);
    waveform->GetData().number = number;
    return waveform;
}

} // namespace

VSF_WAVEFORM::VSF_WAVEFORM(IOSTREAM_FACTORY& factory) : VSF_DATA(factory) {}

// Each waveform is cloned, because copying the map itself would only copy the shared pointers and
// both sets would then edit the same waveforms.
VSF_WAVEFORM::VSF_WAVEFORM(const VSF_WAVEFORM& other) : VSF_DATA(other)
{
    for (const auto& [number, waveform] : other.waveforms_) {
        waveforms_.emplace(number, std::make_shared<WAVEFORM>(*waveform));
    }
}

VSF_WAVEFORM& VSF_WAVEFORM::operator=(const VSF_WAVEFORM& other)
{
    // Without this test, clear() would empty the source before the loop reads it.
    if (&other == this) {
        return *this;
    }
    RootRecord() = other.RootRecord();
    SetPackKey(other.PackKey());
    waveforms_.clear();
    for (const auto& [number, waveform] : other.waveforms_) {
        waveforms_.emplace(number, std::make_shared<WAVEFORM>(*waveform));
    }
    return *this;
}

WAVEFORM* VSF_WAVEFORM::Find(int n) const
{
    const auto found = waveforms_.find(n);
    return found == waveforms_.end() ? nullptr : found->second.get();
}

std::shared_ptr<WAVEFORM> VSF_WAVEFORM::CreateWaveform()
{
    const std::int64_t last = waveforms_.empty() ? 0 : std::int64_t{waveforms_.rbegin()->first} + 1;
    // Numbers below 0 come first in the map; walk the present numbers from 0 upwards.
    std::int64_t candidate = 0;
    // With waveforms 0, 1 and 4 the walk stops at 2, so gaps are filled before the range grows.
    for (auto it = waveforms_.lower_bound(0); it != waveforms_.end() && it->first == candidate; ++it) {
        ++candidate;
    }
    if (candidate > last) {
        LIB::ReportAndThrow(ERRCODE_MAX_COUNT_OVER, MSGCODE::WAVEFORM);
    }
    auto waveform = NewWaveform(static_cast<int>(candidate));
    waveforms_.emplace(static_cast<int>(candidate), waveform);
    return waveform;
}

bool VSF_WAVEFORM::CreateWaveform(int n)
{
    if (HasWaveform(n)) {
        return false;
    }
    waveforms_.emplace(n, NewWaveform(n));
    return true;
}

void VSF_WAVEFORM::DeleteWaveform(int n)
{
    waveforms_.erase(n);
}

int VSF_WAVEFORM::NextWaveformNumber(int n) const
{
    auto found = waveforms_.find(n);
    // The iterator advances only once n is known to exist. With waveforms 0, 4 and 9, asking for 4
    // gives 9, and asking for 9 gives -1.
    if (found == waveforms_.end() || ++found == waveforms_.end()) {
        return -1;
    }
    return found->first;
}

int VSF_WAVEFORM::PrevWaveformNumber(int n) const
{
    const auto found = waveforms_.find(n);
    if (found == waveforms_.end() || found == waveforms_.begin()) {
        return -1;
    }
    return std::prev(found)->first;
}

std::shared_ptr<const WAVEFORM> VSF_WAVEFORM::GetpWvfm(int n) const
{
    const auto found = waveforms_.find(n);
    if (found == waveforms_.end()) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, MSGCODE::WAVEFORM);
    }
    return found->second;
}

std::shared_ptr<WAVEFORM> VSF_WAVEFORM::GetOrCreateWvfm(int n)
{
    // A false result only means that n already exists, so it is ignored and at() finds an entry
    // either way.
    CreateWaveform(n);
    return waveforms_.at(n);
}

// Replaces whatever is stored at n and leaves the number inside the record untouched. The pointer
// must not be null, since the copy loops and ForEachSample dereference each entry without a test.
void VSF_WAVEFORM::SetWaveform(std::shared_ptr<WAVEFORM> waveform, int n)
{
    waveforms_[n] = std::move(waveform);
}

UVF_WAVEFORM& VSF_WAVEFORM::Waveform(int n)
{
    return GetOrCreateWvfm(n)->GetData();
}

// Creates the waveform and the keybank when absent, so query with HasKeybank first if the set must
// not grow.
UVF_KEYBANK& VSF_WAVEFORM::Keybank(int w, int k)
{
    return GetOrCreateWvfm(w)->Keybank(k);
}

UVF_SAMPLE& VSF_WAVEFORM::Sample(int w, int k, int slot)
{
    return GetOrCreateWvfm(w)->Sample(k, slot);
}

bool VSF_WAVEFORM::HasKeybank(int w, int k) const
{
    const WAVEFORM* waveform = Find(w);
    return waveform != nullptr && waveform->HasKeybank(k);
}

bool VSF_WAVEFORM::HasSample(int w, int k, int slot) const
{
    const WAVEFORM* waveform = Find(w);
    return waveform != nullptr && waveform->HasSample(k, slot);
}

int VSF_WAVEFORM::BeginKeybankNumber(int w) const
{
    const WAVEFORM* waveform = Find(w);
    return waveform == nullptr ? -1 : waveform->BeginKeybankNumber();
}

int VSF_WAVEFORM::EndKeybankNumber(int w) const
{
    const WAVEFORM* waveform = Find(w);
    return waveform == nullptr ? -1 : waveform->EndKeybankNumber();
}

int VSF_WAVEFORM::NextKeybankNumber(int w, int k) const
{
    // HasKeybank has already shown that waveform w exists, so the result of Find can be
    // dereferenced here.
    return HasKeybank(w, k) ? Find(w)->NextKeybankNumber(k) : -1;
}

int VSF_WAVEFORM::PrevKeybankNumber(int w, int k) const
{
    return HasKeybank(w, k) ? Find(w)->PrevKeybankNumber(k) : -1;
}

bool VSF_WAVEFORM::CopyWaveform(int src, int dst)
{
    return CopyWaveform(*this, src, dst);
}

bool VSF_WAVEFORM::CopyWaveform(const VSF_WAVEFORM& other, int src, int dst)
{
    const WAVEFORM* source = other.Find(src);
    if (source == nullptr) {
        return false;
    }
    // Tested after the lookup, so copying an absent waveform onto itself still fails. An existing
    // one stays the same object, and pointers already handed out remain attached to the set.
    if (&other == this && src == dst) {
        return true;
    }
    waveforms_[dst] = CopyOf(*source, dst);
    return true;
}

// Unlike CopyWaveform, this needs the destination waveform to exist already; only the keybank in
// it may be new.
bool VSF_WAVEFORM::CopyKeybank(const VSF_WAVEFORM& other, int srcW, int srcK, int dstW, int dstK)
{
    WAVEFORM* target = Find(dstW);
    if (!other.HasKeybank(srcW, srcK) || target == nullptr) {
        return false;
    }
    return target->CopyKeybank(*other.Find(srcW), srcK, dstK);
}

// Waveforms not listed are switched off, so each call replaces the earlier selection. Listed
// numbers without a waveform are ignored, and waveforms created later are not covered.
void VSF_WAVEFORM::SetWaveformNumberListToThrowExceptionWhenSampleCombinationIsInvalid(const std::set<int>& numbers)
{
    for (const auto& [number, waveform] : waveforms_) {
        waveform->SetEnableToThrowExceptionWhenSampleCombinationIsInvalid(numbers.contains(number));
    }
}

// Visits filled slots in ascending order of waveform, keybank and slot. The callback may edit the
// sample but must not delete the waveform or keybank being visited, as the loops still hold
// iterators to them.
void VSF_WAVEFORM::ForEachSample(
    const std::function<void(int waveform, int keybank, int slot, UVF_SAMPLE& sample)>& visit)
{
    for (const auto& [w, waveform] : waveforms_) {
        for (const auto& [k, keybank] : waveform->Keybanks()) {
            for (int slot = 0; slot < KEYBANK::SLOT_COUNT; ++slot) {
                if (SAMPLE* sample = keybank->FindSample(slot)) {
                    visit(w, k, slot, sample->GetData());
                }
            }
        }
    }
}

std::uint32_t VSF_WAVEFORM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                                    const WAVEFORM_SYNC_MAP* sync)
{
    const std::streampos start = stream.tellp();
    const int last = waveforms_.empty() ? -1 : waveforms_.rbegin()->first;
    if (last < 0 || start == std::streampos(-1)) {
        return 0; // no numbered waveform, or nothing can be written
    }
    const auto areaStart = static_cast<std::uint32_t>(static_cast<std::streamoff>(start));
    const IWORD_ENDIAN& splitter = GetWordEndian(setting.endian);
    // Records start right behind the table. With the area at 16 and a highest number of 2, the
    // table takes 4 * 3 = 12 bytes and the first record lands at 28. Entries store this position
    // counted from the start of the stream, not of the area.
    std::uint32_t position = areaStart + 4 * static_cast<std::uint32_t>(last + 1);
    // Starting at 0 leaves out waveforms with negative numbers, which have no place in the table.
    for (int n = 0; n <= last; ++n) {
        const std::uint32_t entry = areaStart + 4 * static_cast<std::uint32_t>(n);
        WAVEFORM* waveform = Find(n);
        if (waveform == nullptr) {
            LIB::StretchSeekp(MSGCODE::WAVEFORM, stream, entry);
            Write32(stream, NO_WAVEFORM, splitter);
            continue;
        }
        const KEYBANK_SYNC_MAP* keybanks = nullptr;
        if (sync != nullptr) {
            const auto found = sync->find(n);
            // A waveform missing from the sync map is written just as if no map had been given.
            keybanks = found == sync->end() ? nullptr : &found->second;
        }
        LIB::StretchSeekp(MSGCODE::WAVEFORM, stream, position);
        std::uint32_t size = 0;
        // MESSAGE_ERROR passes through unchanged and must be caught first, before the general
        // handlers. Other exceptions, such as the std::domain_error of a keybank, are turned into
        // MESSAGE_ERROR with the waveform number in front.
        try {
            size = waveform->MakeBin(stream, setting, keybanks);
        } catch (const MESSAGE_ERROR&) {
            throw;
        } catch (const std::exception& error) {
            throw MESSAGE_ERROR(WaveformErrorPrefix(n) + error.what());
        } catch (...) {
            throw MESSAGE_ERROR(WaveformErrorPrefix(n));
        }
        LIB::StretchSeekp(MSGCODE::WAVEFORM, stream, entry);
        Write32(stream, position, splitter);
        position += size;
    }
    // Covers table and records together. The last write was a table entry, so the caller must not
    // take the stream's put position as the end of the area.
    return position - areaStart;
}

std::uint32_t VSF_WAVEFORM::GetBinByteSize(const UVF_BINARY_SETTING& setting) const
{
    std::uint32_t size = 0;
    const int last = waveforms_.empty() ? -1 : waveforms_.rbegin()->first;
    for (int n = 0; n <= last; ++n) {
        const WAVEFORM* waveform = Find(n);
        // Mirrors MakeBin: four table bytes for each number from 0 to the highest, gaps included,
        // plus the record where there is one. With only waveform 2 present, that is 12 bytes plus
        // its record.
        size += 4 + (waveform == nullptr ? 0 : waveform->GetBinByteSize(setting));
    }
    return size;
}

std::uint32_t VSF_WAVEFORM::MakeBin(std::ostream&, const UVF_BINARY_SETTING&)
{
    return 0;
}

DOM_DOCUMENT VSF_WAVEFORM::MakeUVF()
{
    return document;
}

bool VSF_WAVEFORM::SetPrm(const UVF_VERSION&, XML_STREAM_READER*)
{
    return false;
}

} // namespace VSF
