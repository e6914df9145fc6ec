/*
 * Builds a voice image and a wave image from registered voices and keeps count of the wave memory
 * they need. Adding a voice enters its samples in a map keyed by file, so a shared file is counted
 * once. A build renumbers waveforms, collects waves that the cache does not hold, writes the wave
 * image, and then resolves addresses for the voice image. The cache of installed waves decides
 * what counts as new, so the map is rebuilt whenever that cache changes. Voices are held as plain
 * pointers and must stay alive while registered.
 */
#include "crateloom/rom/rom_generator.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace VSF {

namespace {


// Every sample of the voice that a build places: waveforms and keybanks ascending, the slots
// below the waveform's sample count that hold a sample (empty slots are passed over).
template <class VISIT>
void ForEachWaveSample(VSF_VOICE& voice, VISIT&& visit)
{
    for (const auto& [w, waveform] : voice.Waveforms()) {
        // Four slots at most, even if the waveform declares more.
        const int slots = std::min(waveform->GetData().maxSampleCount, 4);
        for (const auto& [k, keybank] : waveform->Keybanks()) {
            for (int s = 0; s < slots; ++s) {
                if (SAMPLE* sample = keybank->FindSample(s)) {
                    visit(w, k, s, sample->GetData(), keybank->GetData());
                }
            }
        }
    }
}

// Adding 1023 before the division rounds up: 1025 bytes give 2. With 1535, another 512 bytes are
// counted in before rounding. Results too large for 32 bits stay at the maximum instead of
// wrapping.
std::uint32_t KiB(std::uint64_t bytes, std::uint64_t roundUp)
{
    const std::uint64_t value = (bytes + roundUp) / 1024;
    return value > std::numeric_limits<std::uint32_t>::max() ? 0xFFFFFFFF : static_cast<std::uint32_t>(value);
}

// A range test, so it relies on the enumerators lying between these two without gaps.
void CheckRomType(ROM_TYPE romType)
{
    if (romType < ROM_TYPE_TGQ2 || romType > ROM_TYPE_TGQ3_NAND_STREAM) {
        throw ERRCODE_INVALID_ROM_TYPE;
    }
}

} // namespace

// ---- Wave map --------------------------------------------------------------------------------

void VSF_ROMGENERATOR::SelectWaveInfo::Add(const std::string& key, const std::string& path, std::uint64_t size,
                                           bool installed, const VSF_VOICE* voice, NAND_BIN_TYPE binType)
{
    // try_emplace leaves an existing entry alone. Three samples naming one file give a refCount of
    // 3 but add its size once, and the entry keeps the first voice, size and installed flag.
    const auto [entry, inserted] = files.try_emplace(key, SelectWaveFile{path, size, 1, installed, voice, binType});
    if (!inserted) {
        ++entry->second.refCount;
        return;
    }
    // Waves with NAND_BIN_NONE count as download, so types without a stream area use that sum
    // alone.
    const bool stream = binType == NAND_BIN_STREAM;
    (stream ? streamByteSize : downloadByteSize) += size;
    // Installed bytes are also part of the total, so total minus installed is what is still to be
    // written and cannot go below zero.
    if (installed) {
        (stream ? installedStreamByteSize : installedDownloadByteSize) += size;
    }
}

void VSF_ROMGENERATOR::SelectWaveInfo::Remove(const std::string& key)
{
    const auto entry = files.find(key);
    if (entry == files.end()) {
        return;
    }
    // Other samples still use the file, so its bytes stay in the sums.
    if (entry->second.refCount >= 2) {
        --entry->second.refCount;
        return;
    }
    // Subtracts the size and area stored by Add instead of measuring again, so the sums return
    // exactly to what they were even if the settings or the cache changed in between.
    const bool stream = entry->second.binType == NAND_BIN_STREAM;
    (stream ? streamByteSize : downloadByteSize) -= entry->second.byteSize;
    if (entry->second.installed) {
        (stream ? installedStreamByteSize : installedDownloadByteSize) -= entry->second.byteSize;
    }
    files.erase(entry);
}

void VSF_ROMGENERATOR::SelectWaveInfo::Clear()
{
    files.clear();
    downloadByteSize = streamByteSize = installedDownloadByteSize = installedStreamByteSize = 0;
}

// ---- Generator -------------------------------------------------------------------------------

VSF_ROMGENERATOR::VSF_ROMGENERATOR(IOSTREAM_FACTORY& factory, ROM_TYPE romType, std::uint8_t waveChipNumber,
                                   const UVF_BINARY_VERSION& version, const std::string& modelName)
    : factory_(factory), romType_(romType), waveChipNumber_(waveChipNumber), modelName_(modelName),
      typeSupport_(&DefaultVoiceTypeSupport())
{
    // An invalid type throws here, before settings are derived from it.
    CheckRomType(romType);
    binarySetting_.binType = ConvertRomTypeToBinType(romType);
    binarySetting_.endian = GetEndianTypeOfRomType(romType);
    binarySetting_.version = version;
    // The oscillator writers refuse a preset waveform of another model.
    binarySetting_.modelName = modelName;
    // The page size decides in GetWaveByteSize whether a wave is downloaded or streamed.
    downloadPageByteSize_ = binarySetting_.binType == BIN_TYPE_TGQ3_NAND ? DMA_PAGE_BYTE_SIZE_TGQ3_NAND : 0;
}

void VSF_ROMGENERATOR::SetVoiceTypeSupport(const VOICE_TYPE_SUPPORT* support)
{
    // typeSupport_ is thus never null and can be passed on unchecked.
    typeSupport_ = support != nullptr ? support : &DefaultVoiceTypeSupport();
}

BIN_TYPE VSF_ROMGENERATOR::ConvertRomTypeToBinType(ROM_TYPE romType)
{
    CheckRomType(romType);
    switch (romType) {
    case ROM_TYPE_TGQ2:
        return BIN_TYPE_TGQ2;
    case ROM_TYPE_TGX1:
        return BIN_TYPE_TGX1;
    // The remaining types are the NAND ones; CheckRomType has already thrown for others.
    default:
        return BIN_TYPE_TGQ3_NAND;
    }
}

ENDIAN_TYPE VSF_ROMGENERATOR::GetEndianTypeOfRomType(ROM_TYPE romType)
{
    CheckRomType(romType);
    // The stream type is the highest accepted value, so it is little-endian as well.
    return romType >= ROM_TYPE_TGQ3_NAND_LITTLE ? ENDIAN_LITTLE : ENDIAN_BIG;
}

// Defined for the NAND types alone. Others throw, so callers test for NAND first.
bool VSF_ROMGENERATOR::ShouldEnableDownloadWave(ROM_TYPE romType)
{
    if (romType == ROM_TYPE_TGQ3_NAND_BIG || romType == ROM_TYPE_TGQ3_NAND_LITTLE) {
        return true;
    }
    if (romType == ROM_TYPE_TGQ3_NAND_STREAM) {
        return false;
    }
    throw ERRCODE_INVALID_ROM_TYPE;
}

std::uint64_t VSF_ROMGENERATOR::GetWaveByteSize(const UVF_SAMPLE& sample, NAND_BIN_TYPE& binType) const
{
    std::uint64_t size;
    switch (binarySetting_.binType) {
    case BIN_TYPE_TGX1:
        size = WAVEROM_TGX1::GetWaveByteSize(sample);
        binType = NAND_BIN_NONE;
        break;
    case BIN_TYPE_TGQ3_NAND:
    case BIN_TYPE_UNUSED: {
        // In a stream image nothing is downloaded, whatever the size of the wave.
        const bool download = binarySetting_.binType == BIN_TYPE_TGQ3_NAND ? ShouldEnableDownloadWave(romType_) : true;
        size = binarySetting_.binType == BIN_TYPE_TGQ3_NAND ? WAVEROM_TGQ3_NAND::GetWaveByteSize(sample, download)
                                                            : WAVEROM_TGQ2::GetWaveByteSize(sample);
        // A wave of exactly one page still goes to the download area; one byte more sends it to
        // the stream area.
        binType = !download || size > downloadPageByteSize_ ? NAND_BIN_STREAM : NAND_BIN_DOWNLOAD;
        break;
    }
    default:
        size = WAVEROM_TGQ2::GetWaveByteSize(sample);
        binType = NAND_BIN_NONE;
    }
    // Adds the fixed overhead and rounds up to a multiple of 32: 100 bytes become 128, while 96
    // stay 96.
    return (size + waveOverheadByteSize_ + 31) & ~std::uint64_t{31};
}

void VSF_ROMGENERATOR::AddWaveMap(VSF_VOICE& voice)
{
    ForEachWaveSample(voice, [&](int, int, int, const UVF_SAMPLE& sample, const UVF_KEYBANK&) {
        // The key joins path and pack key. The builds and RemoveWaveMap form it in the same way,
        // which is what lets them find the same entry.
        const std::string key = WAVEROM::toInternalKey(sample.waveFilePath, voice.PackKey());
        NAND_BIN_TYPE binType = NAND_BIN_NONE;
        const std::uint64_t size = GetWaveByteSize(sample, binType);
        selectWaveInfo_.Add(key, sample.waveFilePath, size, installedWaveCache_.isRegistered(key), &voice, binType);
    });
}

// Undoes AddWaveMap by walking the voice again, so it must hold the same samples as when it was
// added. After an edit, RefreshWaveInfo brings the counts back in line.
void VSF_ROMGENERATOR::RemoveWaveMap(VSF_VOICE& voice)
{
    ForEachWaveSample(voice, [&](int, int, int, const UVF_SAMPLE& sample, const UVF_KEYBANK&) {
        selectWaveInfo_.Remove(WAVEROM::toInternalKey(sample.waveFilePath, voice.PackKey()));
    });
}

// Entries keep the installed flag they were given when added, so a changed cache shows in the sums
// only after this rebuild.
void VSF_ROMGENERATOR::RefreshWaveInfo()
{
    selectWaveInfo_.Clear();
    for (VSF_VOICE* voice : voices_) {
        AddWaveMap(*voice);
    }
}

bool VSF_ROMGENERATOR::Add(VSF_VOICE* voice)
{
    // A voice added twice would be built twice and would count its waves double.
    if (voice == nullptr || std::find(voices_.begin(), voices_.end(), voice) != voices_.end()) {
        return false;
    }
    voices_.push_back(voice);
    AddWaveMap(*voice);
    return true;
}

bool VSF_ROMGENERATOR::Remove(VSF_VOICE* voice)
{
    if (voice == nullptr || std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) {
        return false;
    }
    std::erase(voices_, voice);
    RemoveWaveMap(*voice);
    return true;
}

bool VSF_ROMGENERATOR::CheckWaveformType(const VSF_VOICE& voice) const
{
    // A voice without waveforms of its own (FM) plays nothing from wave memory.
    if (voice.Waveforms().empty() || !voice.HasVoiceCommon()) {
        return true;
    }
    // The walk over the elements ends with a negative number, also when there is no first element.
    for (int e = voice.BeginVoiceElementNumber(); e >= 0; e = voice.NextVoiceElementNumber(e)) {
        if (voice.VsfVoiceCommon().VsfVoiceElement(e).HasBlock(BLOCK_KIND::Osc) &&
            voice.GetWaveformTypeElementOscBlock(e, modelName_) == 2) {
            return false;
        }
    }
    return true;
}

// Gives the waveforms used by a voice consecutive numbers from next on and leaves next behind the
// last one, so that voices handled in turn do not collide. With next at 4, waveforms 0 and 1
// become 4 and 5. Oscillators that share a waveform still share it afterwards.
void ReassignUserWaveformNumber(VSF_VOICE& voice, int& next, const VOICE_TYPE_SUPPORT* support)
{
    if (support == nullptr) {
        support = &DefaultVoiceTypeSupport();
    }
    struct TARGET {
        int element;
        int bank; // -1: the element's own oscillator
    };
    struct COPY_PRM {
        int from;
        int to;
    };
    // Sorted by old number, so new numbers are given in ascending order of the old ones, and users
    // of the same waveform follow one another.
    std::multimap<int, TARGET> users;
    std::size_t count = 0;
    if (voice.HasVoiceCommon()) {
        for (int e = voice.BeginVoiceElementNumber(); e >= 0; e = voice.NextVoiceElementNumber(e)) {
            // Only oscillators of type 0 take part; the others keep their number.
            if (voice.GetWaveformTypeElementOscBlock(e, "") != 0) {
                continue;
            }
            ++count;
            // An oscillator without a waveform is counted but has nothing to renumber.
            if (const int w = voice.GetWaveformNumElementOscBlock(e); w >= 0) {
                users.emplace(w, TARGET{e, -1});
            }
        }
    }
    for (const VOICE_TYPE_SUPPORT::BANK_OSCILLATOR& osc : support->BankOscillators(voice)) {
        ++count;
        if (osc.waveform >= 0) {
            users.emplace(osc.waveform, TARGET{osc.element, osc.bank});
        }
    }
    // Fewer oscillators than waveforms means that some waveform has no user. This is reported and
    // the renumbering goes on.
    if (count < voice.Waveforms().size()) {
        LIB::Report(VMSG_LEVEL(2), MSGCODE::ROM_GENERATION, "Invalid user waveform count.");
    }
    std::deque<COPY_PRM> moves;
    for (const auto& [old, target] : users) {
        const auto known = std::find_if(moves.begin(), moves.end(), [from = old](const COPY_PRM& m) { return m.from == from; });
        int number;
        if (known != moves.end()) {
            number = known->to;
        } else {
            number = next;
            // The order keeps a copy from landing on a waveform that has yet to move. With next at
            // 1 and waveforms 0, 1, 2, upward moves go to the front and run as 2 to 3, 1 to 2, 0
            // to 1. Downward moves go to the back and run lowest first: 5 to 0, then 6 to 1.
            if (old < next) {
                moves.push_front({old, next});
            } else {
                moves.push_back({old, next});
            }
            ++next;
        }
        // The oscillators get their new numbers here, while the waveforms themselves follow in the
        // loop below.
        if (target.bank < 0) {
            voice.SetWaveformNumElementOscBlock(target.element, number);
        } else {
            support->SetBankWaveformNumber(voice, target.element, target.bank, number);
        }
    }
    for (const COPY_PRM& move : moves) {
        // A waveform that keeps its number must be skipped, since deleting the source would lose
        // it. If the copy fails, the source stays.
        if (move.from != move.to && voice.CopyWaveform(move.from, move.to)) {
            voice.DeleteWaveform(move.from);
        }
    }
}

bool VSF_ROMGENERATOR::RegisterVoices(const VOICE_CALLBACK& callback)
{
    if (romType_ == ROM_TYPE_TGQ3_NAND_STREAM) {
        // Both of these findings are reported and do not stop the build.
        if (voices_.size() >= 3) {
            LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_GENERATION, "Three or more voice data are registered.");
        }
        const auto withWaveforms = std::count_if(voices_.begin(), voices_.end(),
                                                 [](const VSF_VOICE* v) { return !v->Waveforms().empty(); });
        if (withWaveforms >= 2) {
            LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_GENERATION, "Two or more waveform are registered.");
        }
    }
    // Shared by the voices of one build, which makes the numbers unique across the whole image.
    int next = 0;
    for (VSF_VOICE* voice : voices_) {
        if (romType_ == ROM_TYPE_TGQ3_NAND_STREAM) {
            // Stream images keep the voices' own waveform numbers, so here the types are checked
            // instead of renumbering.
            if (!CheckWaveformType(*voice)) {
                return false;
            }
        } else {
            ReassignUserWaveformNumber(*voice, next, typeSupport_);
        }
        // Called once the voice has its final numbers. A false result stops the loop, and the
        // voices after it are not renumbered.
        if (!callback(*voice)) {
            return false;
        }
    }
    return true;
}

bool VSF_ROMGENERATOR::RegisterVoice(VSF_VOICE& voice, VOICEROM& voiceRom)
{
    if (!voiceRom.AddVoice(&voice)) {
        return false;
    }
    // Numbers that reached the image, kept per voice so that MakeRomCommon can take them out again
    // if a wave is lost.
    std::vector<int>& registered = waveformsOfVoice_[&voice];
    for (const auto& [n, waveform] : voice.Waveforms()) {
        // Two waveforms cannot share a number within an image. The voice is taken back out
        // together with the waveforms it had registered so far.
        if (waveformSets_.contains(n)) {
            LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_GENERATION, "Waveform with same waveform number already exists");
            voiceRom.RemoveVoice(&voice, registered);
            return false;
        }
        auto set = std::make_unique<VSF_WAVEFORM>(voice.StreamFactory());
        set->SetPackKey(voice.PackKey());
        set->SetWaveform(waveform, n);
        // The image gets a plain pointer, while waveformSets_ owns the object and has to keep it
        // until the image is written.
        if (!voiceRom.AddWaveform(set.get(), n)) {
            LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_GENERATION, "Waveform number is out of range: " + std::to_string(n));
            voiceRom.RemoveVoice(&voice, registered);
            return false;
        }
        // Noted only after AddWaveform succeeded, so an undo names just what was really added.
        registered.push_back(n);
        waveformSets_[n] = std::move(set);
    }
    return true;
}

std::unique_ptr<WAVEROM> VSF_ROMGENERATOR::CreateWaveRom() const
{
    std::unique_ptr<WAVEROM> writer;
    switch (romType_) {
    case ROM_TYPE_TGQ2:
        writer = std::make_unique<WAVEROM_TGQ2>();
        break;
    case ROM_TYPE_TGX1:
        writer = std::make_unique<WAVEROM_TGX1>();
        break;
    default:
        // Reached for the NAND types alone, so ShouldEnableDownloadWave does not throw here.
        writer = std::make_unique<WAVEROM_TGQ3_NAND>(ShouldEnableDownloadWave(romType_));
    }
    writer->SetClock(clock_);
    return writer;
}

std::unique_ptr<VOICEROM> VSF_ROMGENERATOR::CreateVoiceRom() const
{
    auto voiceRom = std::make_unique<VOICEROM>(binarySetting_, factory_);
    voiceRom->SetClock(clock_);
    voiceRom->SetVoiceTypeSupport(typeSupport_);
    return voiceRom;
}

// Compares everything in use after the build with the memory size: what lies before the offsets
// plus the new areas. Offsets of 1000 and 2000 with 500 new download bytes need 3500.
bool VSF_ROMGENERATOR::FitsWaveMemory(const WAVEROM& writer, const WAVEROM_OFFSET_SET& offsets) const
{
    const WAVEROM_OFFSET_SET areas = writer.AreaByteSizes();
    std::uint64_t end = 0; // both areas in use after the build, saturating
    for (const std::uint64_t part : {offsets.download, areas.download, offsets.stream, areas.stream}) {
        // Tests before adding, so a huge offset ends at the maximum and is refused instead of
        // wrapping to a small sum that fits.
        end = part > UINT64_MAX - end ? UINT64_MAX : end + part;
    }
    if (end <= waveMemoryByteSize_) {
        return true;
    }
    LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_GENERATION,
                "Wave image does not fit the keyboard's wave memory: " + std::to_string(end) + " bytes needed, " +
                    std::to_string(waveMemoryByteSize_) + " available.");
    return false;
}

VSF_ROMGENERATOR::BUILD_RESULT VSF_ROMGENERATOR::MakeRomCommon(std::ostream& voiceOut, std::ostream& waveOut,
                                                               WaveRomCache& cache, SelectWaveInfo& selection,
                                                               const WAVEROM_OFFSET_SET& offsets, bool continueOnError)
{
    BUILD_RESULT result;
    if (voices_.empty()) {
        return result;
    }
    // Drops what the previous build left behind; old waveform numbers would otherwise clash with
    // the new ones.
    waveformSets_.clear();
    waveformsOfVoice_.clear();
    failedVoices_.clear();
    try {
        std::unique_ptr<VOICEROM> voiceRom = CreateVoiceRom();
        std::unique_ptr<WAVEROM> writer = CreateWaveRom();
        std::vector<VSF_VOICE*> accepted;
        // Records the voice and answers whether the build may go on without it.
        auto fail = [&](VSF_VOICE& voice) {
            failedVoices_.push_back(&voice);
            return continueOnError;
        };
        const bool registered = RegisterVoices([&](VSF_VOICE& voice) {
            bool ok = true;
            try {
                ForEachWaveSample(voice, [&](int, int, int, const UVF_SAMPLE& sample, const UVF_KEYBANK& keybank) {
                    const std::string key = WAVEROM::toInternalKey(sample.waveFilePath, voice.PackKey());
                    // Waves already in the cache are not written again. After one failed wave the
                    // rest of the voice is passed over.
                    if (ok && !cache.isRegistered(key)) {
                        const auto mode = keybank.oneShot.value ? WAVEROM::LOOP_MODE_ONE_SHOT : WAVEROM::LOOP_MODE_LOOP;
                        ok = writer->Add(sample.waveFilePath, voice.PackKey(), voice.StreamFactory(), mode);
                    }
                });
            } catch (const std::exception& error) {
                // Caught inside the callback, so an unreadable wave costs this voice and not
                // necessarily the whole build.
                LIB::Report(VMSG_LEVEL(2), MSGCODE::ROM_GENERATION, error.what());
                ok = false;
            }
            if (!ok || !RegisterVoice(voice, *voiceRom)) {
                return fail(voice);
            }
            accepted.push_back(&voice);
            return true;
        });
        // The size is checked before anything is written to either output.
        if (!registered || !FitsWaveMemory(*writer, offsets)) {
            result.failedVoices = failedVoices_;
            return result;
        }
        // Waves go first, because the voice image needs to know where they lie and which of them
        // failed.
        const std::uint64_t written = writer->MakeROM(waveOut);

        // A voice whose wave could not be written again is not built: its samples would
        // point at zeros.
        for (VSF_VOICE* voice : accepted) {
            bool lost = false;
            ForEachWaveSample(*voice, [&](int, int, int, const UVF_SAMPLE& sample, const UVF_KEYBANK&) {
                const std::string key = WAVEROM::toInternalKey(sample.waveFilePath, voice->PackKey());
                // A failed wave does no harm if the cache already knows it, since the voice can
                // use the installed copy.
                lost = lost || (writer->FailedWaves().contains(key) && !cache.isRegistered(key));
            });
            if (lost) {
                voiceRom->RemoveVoice(voice, waveformsOfVoice_[voice]);
                if (!fail(*voice)) {
                    result.failedVoices = failedVoices_;
                    return result;
                }
            }
        }

        // Offsets are given in bytes but used in 16-bit words here: 4096 bytes become 2048.
        const WAVEROM_OFFSET_SET wordOffsets{offsets.download / 2, offsets.stream / 2};
        WAVEFORM_SYNC_MAP map;
        // Sync takes the map that the voice image is then written with, so it has to come before
        // MakeROM.
        voiceRom->Sync(*writer, map, waveChipNumber_, &wordOffsets, &cache, false);
        const bool voiceImage = voiceRom->MakeROM(voiceOut, &map);
        // A build that wrote no wave bytes or no voice image leaves the cache as it was.
        if (written != 0 && voiceImage) {
            writer->AppendWaveRomInfoToCache(cache, wordOffsets);
            const WAVEROM_OFFSET_SET t = cache.getTotalWaveByteSize();
            // The new waves start behind the larger of the cached total and the offset given by
            // the caller.
            const WAVEROM_OFFSET_SET m{std::max(t.download, offsets.download), std::max(t.stream, offsets.stream)};
            const bool nandLike = binarySetting_.binType == BIN_TYPE_UNUSED || binarySetting_.binType == BIN_TYPE_TGQ3_NAND;
            const std::uint64_t header = nandLike ? 0 : WAVEROM::WAVEROM_HEADER_BYTE_SIZE;
            // Only bytes not yet installed are added. From 10000, a selection of 6000 with 2000
            // installed gives 14000, plus the header outside NAND images.
            cache.setTotalWaveByteSize(
                {m.download + selection.downloadByteSize - selection.installedDownloadByteSize + header,
                 m.stream + selection.streamByteSize - selection.installedStreamByteSize});
            // Has to follow the size calculation: in MakeRom, selection refers to selectWaveInfo_,
            // which this call clears and refills with the new waves marked as installed.
            RefreshWaveInfo();
        }
        // With continueOnError a successful result can still list failed voices, so callers need
        // to look at both.
        result.success = true;
    } catch (const std::exception& error) {
        LIB::Report(VMSG_LEVEL(2), MSGCODE::ROM_GENERATION, error.what());
    } catch (...) {
    }
    result.failedVoices = failedVoices_;
    return result;
}

VSF_ROMGENERATOR::BUILD_RESULT VSF_ROMGENERATOR::MakeRom(std::ostream& voiceOut, std::ostream& waveOut,
                                                         const WAVEROM_OFFSET_SET& installedOffsets,
                                                         bool continueOnError)
{
    // Passes the generator's own cache and map, so a build that writes waves marks them as
    // installed for the next one.
    return MakeRomCommon(voiceOut, waveOut, installedWaveCache_, selectWaveInfo_, installedOffsets, continueOnError);
}

VSF_ROMGENERATOR::BUILD_RESULT VSF_ROMGENERATOR::MakeRomAsFull(std::ostream& voiceOut, std::ostream& waveOut,
                                                               const WAVEROM_OFFSET_SET& installedOffsets,
                                                               bool continueOnError)
{
    // Every wave counts as new: an empty cache and the wave map measured against it.
    WaveRomCache empty;
    // After the swap, the variable empty holds the real cache until it is swapped back below.
    std::swap(empty, installedWaveCache_);
    RefreshWaveInfo();
    // A copy, because the build refreshes selectWaveInfo_ while it still has this selection in
    // hand.
    SelectWaveInfo selection = selectWaveInfo_;
    // Takes the cache entries of this build and is then dropped, so the installed state does not
    // change.
    WaveRomCache scratch;
    BUILD_RESULT result;
    try {
        result = MakeRomCommon(voiceOut, waveOut, scratch, selection, installedOffsets, continueOnError);
    } catch (...) {
    }
    // Reached after an exception too, as the catch above swallows it; otherwise the generator
    // would be left without its installed waves.
    std::swap(empty, installedWaveCache_);
    RefreshWaveInfo();
    return result;
}

VSF_ROMGENERATOR::BUILD_RESULT VSF_ROMGENERATOR::MakeVoiceRom(std::ostream& voiceOut, bool continueOnError)
{
    BUILD_RESULT result;
    if (voices_.empty()) {
        return result;
    }
    waveformSets_.clear();
    waveformsOfVoice_.clear();
    failedVoices_.clear();
    try {
        std::unique_ptr<VOICEROM> voiceRom = CreateVoiceRom();
        // Renumbers the voices as a full build does, but collects no waves.
        const bool registered = RegisterVoices([&](VSF_VOICE& voice) {
            if (RegisterVoice(voice, *voiceRom)) {
                return true;
            }
            failedVoices_.push_back(&voice);
            return continueOnError;
        });
        // Without a sync map, since no wave image was made to take addresses from. A stopped
        // registration writes nothing.
        result.success = registered && voiceRom->MakeROM(voiceOut, nullptr);
    } catch (const std::exception& error) {
        LIB::Report(VMSG_LEVEL(2), MSGCODE::ROM_GENERATION, error.what());
    } catch (...) {
    }
    result.failedVoices = failedVoices_;
    return result;
}

// Registers the voices in a temporary image to measure it, and gives 0 without voices or when one
// is refused. Waveform numbers are taken as they are, so they must already differ between the
// voices.
std::uint32_t VSF_ROMGENERATOR::GetVoiceROMSize()
{
    if (voices_.empty()) {
        return 0;
    }
    waveformSets_.clear();
    waveformsOfVoice_.clear();
    try {
        std::unique_ptr<VOICEROM> voiceRom = CreateVoiceRom();
        for (VSF_VOICE* voice : voices_) {
            if (!RegisterVoice(*voice, *voiceRom)) {
                return 0;
            }
        }
        return voiceRom->GetROMByteSize();
    } catch (...) {
        return 0;
    }
}

bool VSF_ROMGENERATOR::LoadInstalledWaveInfo(XML_STREAM_READER& reader)
{
    const bool loaded = installedWaveCache_.load(reader);
    if (loaded) {
        // The installed flags in the wave map were set against the previous cache.
        RefreshWaveInfo();
    }
    return loaded;
}

bool VSF_ROMGENERATOR::SaveInstalledWaveInfo(XML_STREAM_WRITER& writer) const
{
    return installedWaveCache_.save(writer);
}

void VSF_ROMGENERATOR::ClearInstalledWaveInfo()
{
    installedWaveCache_.clear();
    RefreshWaveInfo();
}

VSF_ROMGENERATOR::SIZE_PAIR VSF_ROMGENERATOR::GetTotalWaveSize() const
{
    const bool nandLike = binarySetting_.binType == BIN_TYPE_UNUSED || binarySetting_.binType == BIN_TYPE_TGQ3_NAND;
    // 1023 rounds up to whole KiB; outside NAND images 512 more bytes are included. 1024 bytes
    // give 1 in the first case and 2 in the second.
    const std::uint64_t h = nandLike ? 1023 : 1535;
    // Zero is handled apart, because 1535 would turn an empty selection into 1 KiB.
    auto size = [h](std::uint64_t total) { return total == 0 ? 0u : KiB(total, h); };
    return {size(selectWaveInfo_.downloadByteSize), size(selectWaveInfo_.streamByteSize)};
}

VSF_ROMGENERATOR::SIZE_PAIR VSF_ROMGENERATOR::GetWaveSize_add() const
{
    const bool nandLike = binarySetting_.binType == BIN_TYPE_UNUSED || binarySetting_.binType == BIN_TYPE_TGQ3_NAND;
    const std::uint64_t h = nandLike ? 1023 : 1535;
    auto size = [h](std::uint64_t total, std::uint64_t installed) {
        // Nothing new to write gives 0 here as well, instead of the extra bytes rounded up.
        return total == installed ? 0u : KiB(total - installed, h);
    };
    return {size(selectWaveInfo_.downloadByteSize, selectWaveInfo_.installedDownloadByteSize),
            size(selectWaveInfo_.streamByteSize, selectWaveInfo_.installedStreamByteSize)};
}

VSF_ROMGENERATOR::SIZE_PAIR VSF_ROMGENERATOR::GetWaveSize_installed_used() const
{
    // No test for zero is needed: 1023 / 1024 is 0.
    return {KiB(selectWaveInfo_.installedDownloadByteSize, 1023), KiB(selectWaveInfo_.installedStreamByteSize, 1023)};
}

VSF_ROMGENERATOR::SIZE_PAIR VSF_ROMGENERATOR::GetWaveSize_installed_unused() const
{
    const WAVEROM_OFFSET_SET total = installedWaveCache_.getTotalWaveByteSize();
    // The selection can count more installed bytes than the cache's total, and the subtraction
    // would then wrap, so that case gives 0.
    auto unused = [](std::uint64_t all, std::uint64_t used) { return all > used ? KiB(all - used, 1023) : 0u; };
    return {unused(total.download, selectWaveInfo_.installedDownloadByteSize),
            unused(total.stream, selectWaveInfo_.installedStreamByteSize)};
}

} // namespace VSF
