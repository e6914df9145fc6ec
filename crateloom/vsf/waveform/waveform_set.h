#pragma once
// The waveform set of a whole voice ROM: the waveforms of every voice of the ROM by number,
// written as the voice ROM's waveform area.
//
// Waveform area at stream position S, N the largest waveform number:
//   S                 4 x (N + 1)  offset table: u32 absolute position of waveform n's record,
//                                  FF FF FF FF when no waveform has number n
//   S + 4 x (N + 1)   ...          the waveform records of the present numbers, ascending
// An empty set writes nothing.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>

#include "crateloom/vsf/voice/voice_data.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace VSF {

class VSF_WAVEFORM : public VSF_DATA {
public:
    using WAVEFORMS = std::map<int, std::shared_ptr<WAVEFORM>>;

    // The factory is the caller's and must outlive the set.
    explicit VSF_WAVEFORM(IOSTREAM_FACTORY& factory);
    // Copies the document data and deep-copies every waveform.
    VSF_WAVEFORM(const VSF_WAVEFORM& other);
    VSF_WAVEFORM& operator=(const VSF_WAVEFORM& other);

    const WAVEFORMS& Waveforms() const { return waveforms_; }

    // An empty waveform under the lowest free number of 0 .. largest + 1. Throws
    // ERRCODE_MAX_COUNT_OVER ("Max count over.") when none is free.
    std::shared_ptr<WAVEFORM> CreateWaveform();
    // False when n exists.
    bool CreateWaveform(int n);
    void DeleteWaveform(int n);
    bool HasWaveform(int n) const { return waveforms_.contains(n); }
    // -1 when n is absent or has no neighbour on that side.
    int NextWaveformNumber(int n) const;
    int PrevWaveformNumber(int n) const;
    // Waveform n; an absent one is reported ("Not exist.") and throws ERRCODE_NOT_EXIST.
    std::shared_ptr<const WAVEFORM> GetpWvfm(int n) const;
    // Waveform n, created first when absent.
    std::shared_ptr<WAVEFORM> GetOrCreateWvfm(int n);
    // Stores the waveform itself (shared, not copied) under n.
    void SetWaveform(std::shared_ptr<WAVEFORM> waveform, int n);

    // Records, creating the waveform, keybank and sample when absent.
    UVF_WAVEFORM& Waveform(int n);
    UVF_KEYBANK& Keybank(int w, int k);
    UVF_SAMPLE& Sample(int w, int k, int slot);
    bool HasKeybank(int w, int k) const;
    bool HasSample(int w, int k, int slot) const;
    // Keybank numbers of waveform w; -1 when w (or k) is absent or there is none.
    int BeginKeybankNumber(int w) const;
    int EndKeybankNumber(int w) const;
    int NextKeybankNumber(int w, int k) const;
    int PrevKeybankNumber(int w, int k) const;

    // Deep copies; false when the source is absent.
    bool CopyWaveform(int src, int dst);
    bool CopyWaveform(const VSF_WAVEFORM& other, int src, int dst);
    // False unless `other` has keybank srcK in waveform srcW and this set has waveform dstW.
    bool CopyKeybank(const VSF_WAVEFORM& other, int srcW, int srcK, int dstW, int dstK);

    // Strict sample pairing for exactly the listed waveforms.
    void SetWaveformNumberListToThrowExceptionWhenSampleCombinationIsInvalid(const std::set<int>& numbers);

    // Visits every sample in waveform, keybank and slot order; what the synchronisation with
    // the wave ROM walks to store wave-memory values and build the sync map.
    void ForEachSample(const std::function<void(int waveform, int keybank, int slot, UVF_SAMPLE& sample)>& visit);

    // Writes the waveform area at the stream position; its size. Every error leaving one
    // waveform comes out as a MESSAGE_ERROR naming the waveform. 0 for a failed stream. The
    // write position is left after the last offset-table entry written, not at the area's end.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting, const WAVEFORM_SYNC_MAP* sync);
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting) const;

    // The set has no UVF form and no binary form of its own: these write nothing (0, an empty
    // document) and read nothing (false).
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

private:
    WAVEFORM* Find(int n) const;

    WAVEFORMS waveforms_;
};

} // namespace VSF
