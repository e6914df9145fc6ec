#pragma once
// Wave-ROM images: the writer interface shared by every tone-generator chip, the registry of
// the TGQ2, TGQ3 and TGX1 writers, the sample-data writer and the compressed-wave check.
// Image grammars: crateloom/rom/docs/wave_images.md.
//
// Addresses and sizes inside the writers count 16-bit words; every wave starts on a multiple
// of 16 words (32 bytes).

#include <cstdint>
#include <ctime>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "crateloom/rom/wave_file.h"
#include "crateloom/rom/wave_rom_cache.h"
#include "crateloom/vsf/rom_constants.h"
#include "crateloom/vsf/waveform/sample.h"

namespace VSF {

// Supplies "now" for the text headers of the images; tests fix it.
using HEADER_CLOCK = std::function<std::time_t()>;
std::time_t SystemClock();

class WAVEROM {
public:
    static constexpr std::uint64_t INVALID_ADDRESS = WAVE_NO_ADDRESS;
    static constexpr std::uint64_t WAVEROM_HEADER_WORD_SIZE = 256;
    static constexpr std::uint64_t WAVEROM_HEADER_BYTE_SIZE = 512;
    static constexpr std::uint64_t NO_PRELOAD = ~std::uint64_t{0};

    enum LOOP_MODE : std::int32_t { LOOP_MODE_ONE_SHOT = 0, LOOP_MODE_LOOP = 1, LOOP_MODE_AS_FILE = 2 };

    // Check codes of ValidateWaveFile.
    enum CHECK : std::int32_t {
        CHECK_OK = 0,
        CHECK_UNSUPPORTED_FORMAT = 0x2000,
        CHECK_LOOP_TOO_SHORT = 0x2001,
        CHECK_LOOP_BEGIN_INDEX = 0x2002,
        CHECK_BLOCK_LENGTHS_DIFFER = 0x2003,
        CHECK_UNREADABLE = 0xFFFF,
    };

    struct WAVE_FILE_INFO {
        explicit WAVE_FILE_INFO(IOSTREAM_FACTORY& factory) : factory(&factory) {}
        LOADED_WAVE_FILE wave;
        std::string packKey;
        std::string path;
        IOSTREAM_FACTORY* factory;
        bool oneShot = false;
    };
    using REGISTRY = std::map<std::string, WAVE_FILE_INFO>;
    using ENTRY_LIST = std::vector<std::pair<std::string, const WAVE_FILE_INFO*>>;

    virtual ~WAVEROM() = default;

    // Registers a wave (true also when it already was); false when the file does not load,
    // is not allowed, or fails the chip's check.
    virtual bool Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
                     LOOP_MODE loopMode) = 0;
    virtual bool IsWaveFileRegistered(const std::string& key, const WAVE_FILE_INFO** where = nullptr) const = 0;
    virtual std::uint64_t GetWaveROMPreloadIndex(const std::string& path, const std::string& packKey) const = 0;
    virtual std::uint64_t GetLoopStartData(const UVF_SAMPLE& sample, const std::string& packKey, bool flag) const = 0;
    virtual std::uint64_t GetRegisteredWaveDataSize(const std::string& path, const std::string& packKey) const = 0;
    // Writes the whole image; its byte size, 0 when there was nothing to write. A wave whose
    // file cannot be opened or written again leaves zeros in its allotment and is listed in
    // FailedWaves(); the sizes in the image's headers are always the bytes written.
    virtual std::uint64_t MakeROM(std::ostream& stream) = 0;
    // Bytes that MakeROM will place in the keyboard's download and stream areas, known from
    // the registrations alone, so that a build can be refused before anything is written.
    virtual WAVEROM_OFFSET_SET AreaByteSizes() const = 0;
    // One cache record per registered wave that MakeROM wrote.
    virtual void AppendWaveRomInfoToCache(WaveRomCache& cache, const WAVEROM_OFFSET_SET& offsets) const = 0;
    virtual std::int32_t ValidateWaveFile(const WAVE_FILE_INFO& info) const = 0;
    virtual std::uint64_t GetWaveDataSize(const WAVE_FILE_INFO& info) const = 0;
    virtual void AppendWaveInfoToCache(const WAVE_FILE_INFO& info, WaveRomCache& cache,
                                       const WAVEROM_OFFSET_SET& offsets) const;

    WAVE_DATA_FORMAT GetWaveDataFormat(const std::string& path, const std::string& packKey) const;
    std::uint64_t GetWaveROMSampleAddress(const std::string& path, const std::string& packKey) const;
    std::uint64_t GetWaveROMFrameAddress(const std::string& path, const std::string& packKey) const;

    // Keys of the registered waves that the last MakeROM could not write.
    const std::set<std::string>& FailedWaves() const { return failedWaves_; }

    void SetClock(HEADER_CLOCK clock) { clock_ = std::move(clock); }

    static void WriteWaveHeader(std::ostream& stream, std::uint64_t byteSize, const std::string& chipCode,
                                std::time_t now);
    static std::string WaveDataFormatToString(WAVE_DATA_FORMAT format);
    static bool IsOneShot(LOOP_MODE loopMode, const LOADED_WAVE_FILE& wave);
    static bool Write00Data(std::ostream& stream, std::uint64_t words);
    static ENTRY_LIST Filter(const REGISTRY& registry,
                             const std::function<bool(const std::string&, const WAVE_FILE_INFO&)>& predicate);
    static ENTRY_LIST SortByWaveStartAddress(ENTRY_LIST list);
    static std::string toInternalKey(const std::string& path, const std::string& packKey);

protected:
    struct LOAD_FLAGS {
        bool keepCompressed;
        bool padLoopEnd;
        bool ignoreOneShot;
    };
    // The common registration steps: load, remember, check. Empty when the wave is refused.
    std::optional<WAVE_FILE_INFO> LoadForAdd(const std::string& path, const std::string& packKey,
                                             IOSTREAM_FACTORY& factory, LOOP_MODE loopMode, LOAD_FLAGS flags) const;
    // Opens a registered wave again; null (and the wave listed as failed) when it does not open.
    std::istream* Reopen(const std::string& key, const WAVE_FILE_INFO& info);
    void MarkFailed(const std::string& key, const WAVE_FILE_INFO& info, const std::string& why);
    std::time_t Now() const { return clock_ ? clock_() : SystemClock(); }

    std::set<std::string> failedWaves_;

private:
    HEADER_CLOCK clock_;
};

// The single-area writers: one registry, addresses from the 512-byte header on.
class WAVEROM_STANDARD : public WAVEROM {
public:
    bool IsWaveFileRegistered(const std::string& key, const WAVE_FILE_INFO** where = nullptr) const override;
    std::uint64_t GetWaveROMPreloadIndex(const std::string& path, const std::string& packKey) const override;
    std::uint64_t GetRegisteredWaveDataSize(const std::string& path, const std::string& packKey) const override;
    void AppendWaveRomInfoToCache(WaveRomCache& cache, const WAVEROM_OFFSET_SET& offsets) const override;
    WAVEROM_OFFSET_SET AreaByteSizes() const override;
    std::uint64_t NextAddress() const { return next_; }

protected:
    REGISTRY registry_;
    std::uint64_t next_ = WAVEROM_HEADER_WORD_SIZE;
};

class WAVEROM_TGQ2 : public WAVEROM_STANDARD {
public:
    bool Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
             LOOP_MODE loopMode) override;
    std::uint64_t GetLoopStartData(const UVF_SAMPLE&, const std::string&, bool) const override { return 0; }
    std::uint64_t MakeROM(std::ostream& stream) override { return MakeROM(stream, ENDIAN_BIG); }
    std::uint64_t MakeROM(std::ostream& stream, ENDIAN_TYPE endian);
    std::int32_t ValidateWaveFile(const WAVE_FILE_INFO& info) const override;
    std::uint64_t GetWaveDataSize(const WAVE_FILE_INFO& info) const override;
    static std::uint64_t GetWaveByteSize(const UVF_SAMPLE& sample);

private:
    void WriteWave(std::ostream& stream, std::istream& file, const WAVE_FILE_INFO& info, ENDIAN_TYPE endian) const;
};

class WAVEROM_TGQ3 : public WAVEROM_STANDARD {
public:
    bool Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
             LOOP_MODE loopMode) override;
    std::uint64_t GetLoopStartData(const UVF_SAMPLE&, const std::string&, bool) const override { return 0; }
    std::uint64_t MakeROM(std::ostream& stream) override;
    std::int32_t ValidateWaveFile(const WAVE_FILE_INFO& info) const override;
    std::uint64_t GetWaveDataSize(const WAVE_FILE_INFO& info) const override;
};

class WAVEROM_TGX1 : public WAVEROM_STANDARD {
public:
    bool Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
             LOOP_MODE loopMode) override;
    std::uint64_t GetLoopStartData(const UVF_SAMPLE& sample, const std::string& packKey, bool flag) const override;
    std::uint64_t GetLoopStartData(const std::string& path, const std::string& packKey, std::uint32_t frame,
                                   std::uint32_t wordOffset) const;
    std::uint64_t MakeROM(std::ostream& stream) override;
    std::int32_t ValidateWaveFile(const WAVE_FILE_INFO& info) const override;
    std::uint64_t GetWaveDataSize(const WAVE_FILE_INFO& info) const override;
    void AppendWaveInfoToCache(const WAVE_FILE_INFO& info, WaveRomCache& cache,
                               const WAVEROM_OFFSET_SET& offsets) const override;
    static std::uint8_t GetLoopEndFrameCompSize(const WAVE_FILE_INFO& info);
    static std::uint64_t GetWaveByteSize(const UVF_SAMPLE& sample);

private:
    void WriteWave(std::ostream& stream, std::istream& file, const WAVE_FILE_INFO& info) const;
};

class WAVEROM_TGQ3_NAND : public WAVEROM {
public:
    explicit WAVEROM_TGQ3_NAND(bool withDownload = true) : withDownload_(withDownload) {}

    bool Add(const std::string& path, const std::string& packKey, IOSTREAM_FACTORY& factory,
             LOOP_MODE loopMode) override;
    bool IsWaveFileRegistered(const std::string& key, const WAVE_FILE_INFO** where = nullptr) const override;
    std::uint64_t GetWaveROMPreloadIndex(const std::string& path, const std::string& packKey) const override;
    std::uint64_t GetLoopStartData(const UVF_SAMPLE&, const std::string&, bool) const override { return 0; }
    std::uint64_t GetRegisteredWaveDataSize(const std::string& path, const std::string& packKey) const override;
    std::uint64_t MakeROM(std::ostream& stream) override;
    void AppendWaveRomInfoToCache(WaveRomCache& cache, const WAVEROM_OFFSET_SET& offsets) const override;
    WAVEROM_OFFSET_SET AreaByteSizes() const override;
    std::int32_t ValidateWaveFile(const WAVE_FILE_INFO& info) const override;
    std::uint64_t GetWaveDataSize(const WAVE_FILE_INFO& info) const override;
    std::uint64_t GetExtendedWaveDataSize(const WAVE_FILE_INFO& info) const;
    static std::uint64_t GetWaveByteSize(const UVF_SAMPLE& sample, bool downloadEnabled);

    std::uint64_t DownloadNext() const { return downloadNext_; }
    std::uint64_t StreamNext() const { return streamNext_; }

private:
    void WriteArea(std::ostream& stream, const REGISTRY& waves, std::uint64_t areaBytes);
    void WriteWave(std::ostream& stream, std::istream& file, const WAVE_FILE_INFO& info) const;

    static constexpr std::uint32_t pageByteSize_ = 4096;
    static constexpr std::uint32_t streamUnitWords_ = 2048;
    // Stream allotments are whole multiples of 2048 words, so the stream area ends on a page.
    static_assert(2 * streamUnitWords_ % pageByteSize_ == 0);
    REGISTRY streamWaves_;
    REGISTRY downloadWaves_;
    std::uint64_t streamNext_ = 0;
    std::uint64_t downloadNext_ = 0;
    bool withDownload_;
};

// Sample data into an image. Each call owns its working buffer.
class WAVE_WRITER {
public:
    static void PutWave(std::ostream& stream, WAVE_READER& reader, std::uint64_t size, std::uint64_t pad,
                        ENDIAN_TYPE endian, bool l08AsL16, bool encode);
    static void PutWaveAPC(std::ostream& stream, std::istream& input, std::uint64_t size, ENDIAN_TYPE endian,
                           bool encode);
    static void PutWave_Deprecated(std::ostream& stream, WAVE_READER& reader, std::uint64_t address,
                                   std::uint64_t size, std::uint64_t pad, ENDIAN_TYPE endian, bool l08AsL16,
                                   bool encode);
    static void PutWaveAPC_Deprecated(std::ostream& stream, std::istream& input, std::uint64_t address,
                                      std::uint64_t size, ENDIAN_TYPE endian, bool encode);
};

class WAVE_FILE_VALIDATOR {
public:
    static std::int32_t ValidateWxc(const LOADED_WAVE_FILE& wave, IOSTREAM_FACTORY& factory, std::uint32_t flags);
};

} // namespace VSF
