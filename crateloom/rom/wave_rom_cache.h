#pragma once
// The installed-wave cache: which waves the keyboard's wave memory already holds and where,
// with the bytes in use in the download and the stream area. Kept on the keyboard as
// WaveRomCache.xml (grammar: crateloom/rom/docs/wave_rom_cache.md).

#include <cstdint>
#include <map>
#include <string>

#include "crateloom/vsf/waveform/wave_helpers.h"
#include "crateloom/vsf/xml_stream.h"

namespace VSF {

// First free places in the download and the stream area: bytes in the cache totals and for the
// install pipeline, 16-bit words inside the wave-image writers and the synchronisation.
struct WAVEROM_OFFSET_SET {
    std::uint64_t download = 0;
    std::uint64_t stream = 0;

    friend bool operator==(const WAVEROM_OFFSET_SET&, const WAVEROM_OFFSET_SET&) = default;
};

inline constexpr std::int32_t WAVE_DATA_FORMAT_NOT_SET = 12;

class WaveFileCache {
public:
    WaveFileCache() = default;
    WaveFileCache(std::string wavekey, std::string packkey, std::int32_t wavetype, std::uint64_t startaddress,
                  std::uint64_t frameaddress, std::uint64_t wavesize, std::uint64_t loopstartdata,
                  std::uint64_t preloadindex)
        : wavekey(std::move(wavekey)), packkey(std::move(packkey)), wavetype(wavetype), startaddress(startaddress),
          frameaddress(frameaddress), wavesize(wavesize), loopstartdata(loopstartdata), preloadindex(preloadindex)
    {
    }
    virtual ~WaveFileCache() = default;
    WaveFileCache(const WaveFileCache&) = default;
    WaveFileCache& operator=(const WaveFileCache&) = default;

    friend bool operator==(const WaveFileCache&, const WaveFileCache&) = default;

    std::string wavekey;
    std::string packkey;
    std::int32_t wavetype = WAVE_DATA_FORMAT_NOT_SET; // WAVE_DATA_FORMAT
    std::uint64_t startaddress = 0;
    std::uint64_t frameaddress = 0;
    std::uint64_t wavesize = 0; // bytes
    std::uint64_t loopstartdata = 0;
    std::uint64_t preloadindex = 0; // below 0xFFFF: a stream wave
};

class WaveRomCache {
public:
    static inline const std::string LATEST_VERSION = "1.4";

    virtual ~WaveRomCache() = default;

    bool add(const std::string& key, const WaveFileCache& entry);
    bool remove(const std::string& key);
    bool isRegistered(const std::string& key) const { return entries_.contains(key); }
    const WaveFileCache* getFileCache(const std::string& key) const;
    const std::map<std::string, WaveFileCache>& entries() const { return entries_; }
    WAVEROM_OFFSET_SET getTotalWaveByteSize() const { return total_; }
    void setTotalWaveByteSize(const WAVEROM_OFFSET_SET& total) { total_ = total; }
    void clear();

    // Reads a cache document; true when an entry or the totals were taken from it. A number
    // that cannot be read ends the load with false; entries read before it stay.
    bool load(XML_STREAM_READER& reader);
    // Why the last load gave false: the element it could not read and the reader's reason.
    const std::string& loadError() const { return loadError_; }
    bool save(XML_STREAM_WRITER& writer) const;
    static std::string getXmlVersion() { return "1.0"; }

private:
    std::map<std::string, WaveFileCache> entries_;
    WAVEROM_OFFSET_SET total_;
    std::string loadError_;
};

} // namespace VSF
