#pragma once
// Turns the voices of one install request into the voice image and the wave image of the
// keyboard's tone-generator chip, adding only the waves that the installed-wave cache does not
// hold yet and placing them after the areas in use.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "crateloom/rom/voice_rom.h"
#include "crateloom/rom/voice_type_support.h"
#include "crateloom/rom/wave_rom_cache.h"
#include "crateloom/rom/waverom.h"
#include "crateloom/vsf/rom_constants.h"

namespace VSF {

class VSF_ROMGENERATOR {
public:
    using ROM_TYPE = VSF::ROM_TYPE;
    using enum VSF::ROM_TYPE;

    // Where a wave will live in a NAND wave image.
    enum NAND_BIN_TYPE : std::int32_t { NAND_BIN_NONE = -1, NAND_BIN_DOWNLOAD = 0, NAND_BIN_STREAM = 1 };

    struct SelectWaveFile {
        std::string path;
        std::uint64_t byteSize = 0;
        std::int32_t refCount = 0;
        bool installed = false;
        const VSF_VOICE* voice = nullptr;
        NAND_BIN_TYPE binType = NAND_BIN_NONE;
    };

    // The wave map: the waves the registered voices use and the bytes they need.
    class SelectWaveInfo {
    public:
        virtual ~SelectWaveInfo() = default;
        void Add(const std::string& key, const std::string& path, std::uint64_t size, bool installed,
                 const VSF_VOICE* voice, NAND_BIN_TYPE binType);
        void Remove(const std::string& key);
        void Clear();

        std::map<std::string, SelectWaveFile> files;
        std::uint64_t downloadByteSize = 0;
        std::uint64_t streamByteSize = 0;
        std::uint64_t installedDownloadByteSize = 0;
        std::uint64_t installedStreamByteSize = 0;
    };

    // The outcome of a build: success, and every voice that was left out of it.
    struct BUILD_RESULT {
        bool success = false;
        std::vector<const VSF_VOICE*> failedVoices;
        explicit operator bool() const { return success; }
    };

    // Sizes in KiB: (download, stream).
    using SIZE_PAIR = std::pair<std::uint32_t, std::uint32_t>;

    // Throws ERRCODE_INVALID_ROM_TYPE for a ROM type outside 0..4.
    VSF_ROMGENERATOR(IOSTREAM_FACTORY& factory, ROM_TYPE romType, std::uint8_t waveChipNumber,
                     const UVF_BINARY_VERSION& version, const std::string& modelName);
    virtual ~VSF_ROMGENERATOR() = default;

    // The generator refers to the voices (it does not own them) and changes them while it
    // builds: renumbered user waveforms, wave addresses in the samples.
    bool Add(VSF_VOICE* voice);
    bool Remove(VSF_VOICE* voice);

    // Builds both images against the installed-wave cache; `installedOffsets` in bytes.
    BUILD_RESULT MakeRom(std::ostream& voiceOut, std::ostream& waveOut, const WAVEROM_OFFSET_SET& installedOffsets,
                         bool continueOnError);
    // The same against an empty cache that is discarded afterwards.
    BUILD_RESULT MakeRomAsFull(std::ostream& voiceOut, std::ostream& waveOut,
                               const WAVEROM_OFFSET_SET& installedOffsets, bool continueOnError);
    BUILD_RESULT MakeVoiceRom(std::ostream& voiceOut, bool continueOnError);
    std::uint32_t GetVoiceROMSize();

    bool LoadInstalledWaveInfo(XML_STREAM_READER& reader);
    bool SaveInstalledWaveInfo(XML_STREAM_WRITER& writer) const;
    void ClearInstalledWaveInfo();

    SIZE_PAIR GetTotalWaveSize() const;
    SIZE_PAIR GetWaveSize_add() const;
    SIZE_PAIR GetWaveSize_installed_used() const;
    SIZE_PAIR GetWaveSize_installed_unused() const;

    const WaveRomCache& InstalledWaveCache() const { return installedWaveCache_; }
    const SelectWaveInfo& WaveMap() const { return selectWaveInfo_; }
    const std::vector<const VSF_VOICE*>& FailedVoices() const { return failedVoices_; }
    const UVF_BINARY_SETTING& BinarySetting() const { return binarySetting_; }

    void SetClock(HEADER_CLOCK clock) { clock_ = std::move(clock); }
    // The keyboard's wave memory in bytes; a build whose areas would end beyond it fails before
    // anything is written. Without a size, what the cache's 32-bit byte totals can record.
    void SetWaveMemoryByteSize(std::uint64_t bytes) { waveMemoryByteSize_ = bytes; }
    static constexpr std::uint64_t ADDRESSABLE_WAVE_MEMORY = 0xFFFFFFFF;
    // Builds use DefaultVoiceTypeSupport() unless given another here (null restores it); the
    // support must outlive the generator's builds.
    void SetVoiceTypeSupport(const VOICE_TYPE_SUPPORT* support);

    // Whether the voice is of an editable class, as the voice type support tells.
    bool IsEditableVoice(const VSF_VOICE& voice) const { return typeSupport_->IsEditable(voice); }

    static BIN_TYPE ConvertRomTypeToBinType(ROM_TYPE romType);
    static ENDIAN_TYPE GetEndianTypeOfRomType(ROM_TYPE romType);
    static bool ShouldEnableDownloadWave(ROM_TYPE romType);

private:
    using VOICE_CALLBACK = std::function<bool(VSF_VOICE&)>;

    std::uint64_t GetWaveByteSize(const UVF_SAMPLE& sample, NAND_BIN_TYPE& binType) const;
    void AddWaveMap(VSF_VOICE& voice);
    void RemoveWaveMap(VSF_VOICE& voice);
    void RefreshWaveInfo();
    bool CheckWaveformType(const VSF_VOICE& voice) const;
    bool RegisterVoices(const VOICE_CALLBACK& callback);
    bool RegisterVoice(VSF_VOICE& voice, VOICEROM& voiceRom);
    std::unique_ptr<WAVEROM> CreateWaveRom() const;
    std::unique_ptr<VOICEROM> CreateVoiceRom() const;
    bool FitsWaveMemory(const WAVEROM& writer, const WAVEROM_OFFSET_SET& offsets) const;
    BUILD_RESULT MakeRomCommon(std::ostream& voiceOut, std::ostream& waveOut, WaveRomCache& cache,
                               SelectWaveInfo& selection, const WAVEROM_OFFSET_SET& offsets, bool continueOnError);

    std::vector<VSF_VOICE*> voices_;
    IOSTREAM_FACTORY& factory_;
    ROM_TYPE romType_;
    std::uint8_t waveChipNumber_;
    UVF_BINARY_SETTING binarySetting_;
    std::string modelName_;
    std::uint32_t downloadPageByteSize_;
    std::uint32_t waveOverheadByteSize_ = 8;
    SelectWaveInfo selectWaveInfo_;
    WaveRomCache installedWaveCache_;
    std::vector<const VSF_VOICE*> failedVoices_;
    std::map<int, std::unique_ptr<VSF_WAVEFORM>> waveformSets_;
    std::map<const VSF_VOICE*, std::vector<int>> waveformsOfVoice_;
    HEADER_CLOCK clock_;
    const VOICE_TYPE_SUPPORT* typeSupport_;
    std::uint64_t waveMemoryByteSize_ = ADDRESSABLE_WAVE_MEMORY;
};

// Gives the user waveforms of the voices of one build consecutive numbers from `next` on,
// in the voice's waveforms and in the oscillators of its elements and element banks (the bank
// oscillators as `support` lists them; null: DefaultVoiceTypeSupport()).
void ReassignUserWaveformNumber(VSF_VOICE& voice, int& next, const VOICE_TYPE_SUPPORT* support = nullptr);

} // namespace VSF
