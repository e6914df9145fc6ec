/*
 * Builds the binary voice image and keeps the tables by which a voice is addressed. Voices and
 * waveform sets are registered first, Sync then fills wave addresses into their samples, and
 * MakeROM writes the result. Lookup takes two steps: bank MSB/LSB selects a program line, and the
 * program number selects a voice slot in that line. 0xFFFF means "none" in both tables and in the
 * functions that hand out numbers. MakeROM writes front to back but leaves the header for last,
 * because its offsets are known only once the areas before them have been written.
 */
#include "crateloom/rom/voice_rom.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "crateloom/rom/voice_type_support.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {

namespace {

// One slot fewer than a u16 can count, so slot numbers end at 65534 and 0xFFFF stays free as the
// empty mark.
constexpr std::uint32_t VOICE_SLOTS = 65535;
// Covers the full u16 range, so Waveform() can index with its argument unchecked. AddWaveform
// fills slots up to MAX_WAVEFORM_NUMBER only.
constexpr std::uint32_t WAVEFORM_SLOTS = 65536;

void PutU16(std::ostream& out, std::uint16_t value, const UVF_BINARY_SETTING& setting)
{
    const IWORD_ENDIAN& e = GetWordEndian(setting.endian);
    const char bytes[2] = {static_cast<char>(e.Get1st16(value)), static_cast<char>(e.Get2nd16(value))};
    out.write(bytes, 2);
}

void PutU32(std::ostream& out, std::uint32_t value, const UVF_BINARY_SETTING& setting)
{
    const IWORD_ENDIAN& e = GetWordEndian(setting.endian);
    const char bytes[4] = {static_cast<char>(e.Get1st32(value)), static_cast<char>(e.Get2nd32(value)),
                           static_cast<char>(e.Get3rd32(value)), static_cast<char>(e.Get4th32(value))};
    out.write(bytes, 4);
}

// Turns a failed seek into an exception, so the voice area and header writers need no checks of
// their own. The pointing table calls StretchSeekp directly instead and reports failure by
// returning 0.
void Seek(std::uint32_t code, std::ostream& out, std::uint64_t position)
{
    if (!LIB::StretchSeekp(code, out, static_cast<std::streamoff>(position))) {
        throw MESSAGE_ERROR("File Write Error!");
    }
}

} // namespace

// ---- Pointing table --------------------------------------------------------------------------

std::uint32_t ITNLBNK_TABLE::MakeBinFor1Bank1Byte(std::ostream& stream, const UVF_BINARY_SETTING&) const
{
    std::vector<char> bytes(lines.size());
    std::transform(lines.begin(), lines.end(), bytes.begin(), [](std::uint16_t line) { return static_cast<char>(line); });
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return stream ? static_cast<std::uint32_t>(bytes.size()) : 0;
}

std::uint32_t ITNLBNK_TABLE::MakeBinFor1Bank2Byte(std::ostream& stream, const UVF_BINARY_SETTING& setting) const
{
    for (std::uint16_t line : lines) {
        PutU16(stream, line, setting);
    }
    return stream ? static_cast<std::uint32_t>(2 * lines.size()) : 0;
}

// Writes 128 entries of two bytes, hence the fixed 256. Unused programs go out as 0xFFFF.
std::uint32_t PCNUM_TABLE_LINE::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) const
{
    for (std::uint16_t voice : voices) {
        PutU16(stream, voice, setting);
    }
    return stream ? 256 : 0;
}

// Hands out the lowest unused number, so lines fill up from 0 without gaps. LeadingLines relies on
// this, since it stops counting at the first empty number.
std::uint16_t PCNUM_TABLE::AddLine()
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i]) {
            lines[i] = std::make_unique<PCNUM_TABLE_LINE>();
            ++count;
            return static_cast<std::uint16_t>(i);
        }
    }
    return 0xFFFF;
}

std::uint32_t PCNUM_TABLE::LeadingLines() const
{
    std::uint32_t n = 0;
    while (n < lines.size() && lines[n]) {
        ++n;
    }
    return n;
}

std::uint32_t VOICE_POINTING_TABLE::AddressOfInternalBankTableArea(const UVF_BINARY_SETTING& setting)
{
    // 48 is the 32-byte text plus four u32 offsets. From 1.0.0 on, 16 zero bytes follow them,
    // which WriteBinaryHeader must also write.
    return setting.version >= UVF_BINARY_VERSION::Version1_0_0() ? 64 : 48;
}

std::uint32_t VOICE_POINTING_TABLE::AddressOfInternalBankTableAreaFor1Bank1Byte(const UVF_BINARY_SETTING& setting)
{
    // 128 MSB values times 128 LSB values at one byte each.
    return AddressOfInternalBankTableArea(setting) + 16384;
}

std::uint32_t VOICE_POINTING_TABLE::AddressOfInternalBankTableAreaFor1Bank2Byte(const UVF_BINARY_SETTING& setting)
{
    return AddressOfInternalBankTableArea(setting) + 32768;
}

// Depends on the current number of lines, so it is final only after the last voice is added. With
// version 1.0.0, 255 lines give 64 + 16384 = 16448, while a 256th line moves the address to 64 +
// 32768 = 32832.
std::uint32_t VOICE_POINTING_TABLE::ProgramTableAddress(const UVF_BINARY_SETTING& setting) const
{
    return TwoByteBanks() ? AddressOfInternalBankTableAreaFor1Bank2Byte(setting)
                          : AddressOfInternalBankTableAreaFor1Bank1Byte(setting);
}

// Returns the bank's program line, creating it on first use. The entry is held by reference, so a
// new line number is stored in the bank table at once; if no line can be had, the entry stays
// 0xFFFF.
std::uint16_t VOICE_POINTING_TABLE::GetAddableNumberInBank(int msb, int lsb, const UVF_BINARY_SETTING& setting)
{
    std::uint16_t& entry = banks.lines[static_cast<std::size_t>(msb * 128 + lsb)];
    if (entry != 0xFFFF) {
        return entry;
    }
    // Before 0.100.0 the bank table has one-byte entries only.
    if (setting.version < UVF_BINARY_VERSION::Version0_100_0() && pcnum.count >= 255) {
        return 0xFFFF;
    }
    entry = pcnum.AddLine();
    return entry;
}

bool VOICE_POINTING_TABLE::AddVoiceNumber(int msb, int lsb, int program, std::uint16_t voice,
                                          const UVF_BINARY_SETTING& setting)
{
    const std::uint16_t line = GetAddableNumberInBank(msb, lsb, setting);
    if (line == 0xFFFF) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_BANK_TABLE,
                    "VSF::ITNLBNK_TABLE::The number of banks exceeded max number.");
        return false;
    }
    // Keeps the index below inside the 16384 lines of the program table.
    if (line > 0x3FFF) {
        return false;
    }
    std::uint16_t& entry = pcnum.lines[line]->voices[static_cast<std::size_t>(program)];
    // A program already in use is only warned about: the new voice takes over the entry. The
    // earlier voice keeps its slot and is still written to the voice area, but this entry no
    // longer leads to it.
    if (entry != 0xFFFF) {
        LIB::Report(VMSG_LEVEL(2), MSGCODE::ROM_PROGRAM_TABLE,
                    "VSF::PCNUM_TABLE::Bank Select MSB(" + std::to_string(msb) + ")/LSB(" + std::to_string(lsb) +
                        ") and PC(" + std::to_string(program) + ") is already used.");
    }
    entry = voice;
    return true;
}

// Lines stay allocated even when their last entry is cleared, so other banks keep their line
// numbers and the table does not shrink.
void VOICE_POINTING_TABLE::RemoveVoiceNumber(std::uint16_t voice)
{
    for (auto& line : pcnum.lines) {
        if (line) {
            std::replace(line->voices.begin(), line->voices.end(), voice, std::uint16_t{0xFFFF});
        }
    }
}

// Measures from the start of the image, header included, so GetROMByteSize adds nothing for the
// header. Version 1.0.0 with two lines gives 64 + 16384 + 512 = 16960. MakeBin differs: it returns
// only the bank table and program line bytes.
std::uint32_t VOICE_POINTING_TABLE::GetBinByteSize(const UVF_BINARY_SETTING& setting) const
{
    return ProgramTableAddress(setting) + 256 * pcnum.LeadingLines();
}

// Skips the header space and leaves the stream just behind the last program line, where MakeROM
// starts the voice area. Returns 0 on failure and also when there are no lines, so MakeROM throws
// if no voice was ever added.
std::uint32_t VOICE_POINTING_TABLE::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) const
{
    const std::uint32_t lines = pcnum.LeadingLines();
    if (lines == 0) {
        return 0;
    }
    const std::uint32_t h = AddressOfInternalBankTableArea(setting);
    if (!LIB::StretchSeekp(MSGCODE::ROM_BANK_TABLE, stream, h)) {
        return 0;
    }
    std::uint32_t bytes;
    if (TwoByteBanks()) {
        LIB::Report(VMSG_LEVEL(2), MSGCODE::ROM_BANK_TABLE,
                    "VSF::ITNLBNK_TABLE::The number of banks exceeded 255. Internal bank table is extended.");
        bytes = banks.MakeBinFor1Bank2Byte(stream, setting);
    } else {
        bytes = banks.MakeBinFor1Bank1Byte(stream, setting);
    }
    if (bytes == 0 || !LIB::StretchSeekp(MSGCODE::ROM_PROGRAM_TABLE, stream, ProgramTableAddress(setting))) {
        return 0;
    }
    for (std::uint32_t i = 0; i < lines; ++i) {
        if (pcnum.lines[i]->MakeBin(stream, setting) == 0) {
            return 0;
        }
        bytes += 256;
    }
    return bytes;
}

// Records the width of the bank entries in the header: '1' for two bytes, '0' for one byte.
// Versions before 0.100.0 get a blank.
char VOICE_POINTING_TABLE::GetAsciiCharacterCodeOfHeader(const UVF_BINARY_SETTING& setting) const
{
    if (TwoByteBanks()) {
        return '1';
    }
    return setting.version >= UVF_BINARY_VERSION::Version0_100_0() ? '0' : ' ';
}

std::uint32_t VOICE_POINTING_TABLE::MakeBinOfOffsetAddress(std::ostream& stream,
                                                            const UVF_BINARY_SETTING& setting) const
{
    PutU32(stream, AddressOfInternalBankTableArea(setting), setting);
    PutU32(stream, ProgramTableAddress(setting), setting);
    return 8;
}

// ---- VOICEROM --------------------------------------------------------------------------------

VOICEROM::VOICEROM(const UVF_BINARY_SETTING& setting, IOSTREAM_FACTORY& factory)
    : setting_(setting), factory_(factory), typeSupport_(&DefaultVoiceTypeSupport())
{
    // All slots are created up front as null, so later code can index them without growing the
    // vectors. Running out of memory surfaces as the library's error code, not as bad_alloc.
    try {
        voices_.assign(VOICE_SLOTS, nullptr);
        waveforms_.assign(WAVEFORM_SLOTS, nullptr);
    } catch (const std::bad_alloc&) {
        LIB::Report(VMSG_LEVEL(4), MSGCODE::UVF_READ, "Failed to create the instance.");
        throw ERRCODE_MAX_COUNT_OVER;
    }
}

void VOICEROM::SetVoiceTypeSupport(const VOICE_TYPE_SUPPORT* support)
{
    // typeSupport_ is never null after this or the constructor, which is why the build steps use
    // it unchecked.
    typeSupport_ = support != nullptr ? support : &DefaultVoiceTypeSupport();
}

bool VOICEROM::AddVoice(VSF_VOICE* voice)
{
    // A voice without information goes to bank 0/0, program 0. A null voice takes the same path
    // and is refused by the range check of the other overload.
    if (voice == nullptr || !voice->HasInformation()) {
        return AddVoice(voice, 0, 0, 0);
    }
    const UVF_INFORMATION& info = voice->Information();
    return AddVoice(voice, info.voiceMsb, info.voiceLsb, info.voicePcNum);
}

bool VOICEROM::AddVoice(VSF_VOICE* voice, int msb, int lsb, int program)
{
    if (voice == nullptr || msb < 0 || msb >= 128 || lsb < 0 || lsb >= 128 || program < 0 || program >= 128) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_GENERATION, "VSF::VOICEROM::Argument is illegal value.");
        return false;
    }
    const std::uint16_t number = GetEmptyNumberInVoiceArea();
    if (number == 0xFFFF) {
        LIB::Report(VMSG_LEVEL(3), MSGCODE::ROM_GENERATION, "VSF::VOICEROM::VoiceData is full.");
        return false;
    }
    // The slot is filled only after the table has accepted the number, so a refused voice leaves
    // it empty for the next call.
    if (!table_.AddVoiceNumber(msb, lsb, program, number, setting_)) {
        return false;
    }
    voices_[number] = voice;
    return true;
}

// Searches all slots, because the same voice may have been added under several programs. Freed
// slots are reused by later AddVoice calls. Waveform numbers outside the slot range are ignored.
void VOICEROM::RemoveVoice(const VSF_VOICE* voice, const std::vector<int>& waveforms)
{
    for (std::size_t n = 0; n < voices_.size(); ++n) {
        if (voices_[n] == voice) {
            voices_[n] = nullptr;
            table_.RemoveVoiceNumber(static_cast<std::uint16_t>(n));
        }
    }
    for (int w : waveforms) {
        if (w >= 0 && static_cast<std::size_t>(w) < waveforms_.size()) {
            waveforms_[static_cast<std::size_t>(w)] = nullptr;
        }
    }
}

// A slot that is taken is refused, not replaced; RemoveVoice has to free it first.
bool VOICEROM::AddWaveform(VSF_WAVEFORM* waveform, int number)
{
    if (number < 0 || number > MAX_WAVEFORM_NUMBER || waveforms_[static_cast<std::size_t>(number)] != nullptr) {
        return false;
    }
    waveforms_[static_cast<std::size_t>(number)] = waveform;
    return true;
}

std::uint16_t VOICEROM::GetEmptyNumberInVoiceArea() const
{
    const auto free = std::find(voices_.begin(), voices_.end(), nullptr);
    return free == voices_.end() ? 0xFFFF : static_cast<std::uint16_t>(free - voices_.begin());
}

const VSF_VOICE* VOICEROM::Voice(int msb, int lsb, int program) const
{
    if (msb < 0 || msb >= 128 || lsb < 0 || lsb >= 128 || program < 0 || program >= 128) {
        return nullptr;
    }
    const std::uint16_t line = table_.banks.lines[static_cast<std::size_t>(msb * 128 + lsb)];
    // The comparison covers both a bank without a line (0xFFFF) and any number that would run past
    // the program table.
    if (line > 0x3FFF || !table_.pcnum.lines[line]) {
        return nullptr;
    }
    const std::uint16_t entry = table_.pcnum.lines[line]->voices[static_cast<std::size_t>(program)];
    return entry == 0xFFFF ? nullptr : voices_[entry];
}

bool VOICEROM::IsBinaryTypeCrossfadeSupport() const
{
    return setting_.binType == 3 || setting_.binType == 4 || setting_.binType == 5;
}

// Takes each sample's wave location from the cache if it is there, otherwise from the wave image,
// writes it into the sample and records the result under waveform, key bank and sample number.
// Missing waves are collected and thrown together at the end, so the map is already filled, and
// any deletions already made, when the exception leaves.
void VOICEROM::Sync(const WAVEROM& waveRom, WAVEFORM_SYNC_MAP& map, std::uint8_t chipNumber,
                    const WAVEROM_OFFSET_SET* wordOffsets, const WaveRomCache* cache, bool deleteMissingWaveforms)
{
    map.clear();
    std::string errors;
    for (VSF_WAVEFORM* set : waveforms_) {
        if (set == nullptr) {
            continue;
        }
        const std::string& packKey = set->PackKey();
        std::set<int> missing;
        set->ForEachSample([&](int w, int k, int s, UVF_SAMPLE& sample) {
            // Numbers above the limit are left out of the image by CollectWaveforms too. A
            // waveform already marked missing is going to be deleted whole, so its other samples
            // need no lookup.
            if (w > MAX_WAVEFORM_NUMBER || missing.contains(w)) {
                return;
            }
            const std::string key = WAVEROM::toInternalKey(sample.waveFilePath, packKey);
            WAVE_MEMORY_LOCATION location;
            WAVE_DATA_FORMAT format;
            const WaveFileCache* installed = cache != nullptr ? cache->getFileCache(key) : nullptr;
            // Cached locations are taken as they are; the word offsets apply only to addresses
            // from the wave image.
            if (installed != nullptr) {
                location.waveStartAddress = installed->startaddress;
                location.waveStartFrame = static_cast<std::int32_t>(installed->frameaddress);
                location.loopStartData = installed->loopstartdata;
                location.preloadIndex = installed->preloadindex;
                format = static_cast<WAVE_DATA_FORMAT>(installed->wavetype);
            } else {
                format = waveRom.GetWaveDataFormat(sample.waveFilePath, packKey);
                location.preloadIndex = waveRom.GetWaveROMPreloadIndex(sample.waveFilePath, packKey);
                std::uint64_t base = 0;
                if (wordOffsets != nullptr) {
                    // The preload index must be fetched before this point, since it decides which
                    // of the two offsets applies. Without offsets the base stays 0.
                    base = location.preloadIndex < 0xFFFF ? wordOffsets->stream : wordOffsets->download;
                }
                const std::uint64_t start = waveRom.GetWaveROMSampleAddress(sample.waveFilePath, packKey);
                // The invalid mark must pass through without the base added, or the "not found"
                // test below would no longer recognise it.
                location.waveStartAddress = start == WAVEROM::INVALID_ADDRESS ? WAVEROM::INVALID_ADDRESS : base + start;
                const std::uint64_t frame = waveRom.GetWaveROMFrameAddress(sample.waveFilePath, packKey);
                // The base is converted to units of 16, rounded up: base 100 gives 115 / 16 = 7,
                // so frame 3 becomes 10. A frame whose low 32 bits are all ones becomes -1 and
                // gets no offset.
                location.waveStartFrame = static_cast<std::uint32_t>(frame) == 0xFFFFFFFF
                                              ? -1
                                              : static_cast<std::int32_t>(frame + (base + 15) / 16);
                const bool compressed = MakeSampleSyncInfo(sample.waveType, format).compressed;
                location.loopStartData = waveRom.GetLoopStartData(sample, packKey, compressed);
            }
            const SAMPLE_SYNC_INFO info = SynchroniseSample(sample, location, chipNumber, format);
            // Reads the address from the sample itself, so SynchroniseSample has to run first.
            if (sample.waveStartAddress == WAVEROM::INVALID_ADDRESS) {
                const std::string text = "Wave file: Not found. (wvfm: " + std::to_string(w) + ", kbnk: " +
                                         std::to_string(k) + ", smpl: " + std::to_string(s) + ")\n  >>  " +
                                         sample.waveFilePath;
                LIB::Report(VMSG_LEVEL(3), MSGCODE::WAVE_FILE, text);
                errors += text + "\n";
                if (deleteMissingWaveforms) {
                    missing.insert(w);
                    return;
                }
            }
            // Without deletion, a sample whose wave is missing still gets its entry here.
            map[w][k][s] = info;
        });
        // Deletion waits until the walk over the samples has ended. The map entry goes as well,
        // because samples visited before the missing one were already recorded.
        for (int w : missing) {
            set->DeleteWaveform(w);
            map.erase(w);
        }
    }
    if (!errors.empty()) {
        throw MESSAGE_ERROR(errors);
    }
}

// Gives all elements on the same note the largest wave-cycle count among them: with counts 2 and 4
// on note 38, both get 4. Voices other than the plain drum kit are left alone.
void VOICEROM::SetWaveCycleMaxNumber(VSF_VOICE& voice) const
{
    if (!typeSupport_->IsDrumKit(voice) || !voice.HasVoiceCommon()) {
        return;
    }
    std::map<int, std::vector<std::pair<int, int>>> byNote; // note -> (element, count)
    for (int e = voice.BeginVoiceElementNumber(); e >= 0; e = voice.NextVoiceElementNumber(e)) {
        const UVF_VOICE_ELEMENT& element = voice.VsfVoiceCommon().VsfVoiceElement(e).GetData();
        const int hi = element.noteLimitHi.value;
        if (hi != element.noteLimitLo.value) {
            LIB::Report(VMSG_LEVEL(2), MSGCODE::VOICE_ELEMENT,
                        "VSF::VOICE_ELEMENT_DRUM_KIT::noteLimitHi differs from noteLimitLo.");
        }
        // The upper limit decides the note even when the lower one differs, which only causes a
        // warning. Clamping keeps the key within 0 to 127.
        byNote[std::clamp(hi, 0, 127)].emplace_back(e, typeSupport_->WaveCycleCount(voice, e));
    }
    for (const auto& [note, elements] : byNote) {
        int largest = 0;
        for (const auto& [e, count] : elements) {
            largest = std::max(largest, count);
        }
        for (const auto& [e, count] : elements) {
            typeSupport_->SetWaveCycleMaxNumber(voice, e, largest);
        }
    }
}

// One limit outside notes 13 to 91 is enough, so an element at 12 or 92 makes the whole kit count
// as 128-key. MakeROM rejects such kits below version 1.1.0.
bool VOICEROM::Is128KeyDrumKit(const VSF_VOICE& voice) const
{
    if (!typeSupport_->IsDrumKit(voice) || !voice.HasVoiceCommon()) {
        return false;
    }
    for (int e = voice.BeginVoiceElementNumber(); e >= 0; e = voice.NextVoiceElementNumber(e)) {
        const UVF_VOICE_ELEMENT& element = voice.VsfVoiceCommon().VsfVoiceElement(e).GetData();
        for (const int note : {static_cast<int>(element.noteLimitHi.value), static_cast<int>(element.noteLimitLo.value)}) {
            if (note < 13 || note > 91) {
                return true;
            }
        }
    }
    return false;
}

// Merges the waveforms of all registered sets into a new one under their own numbers, since the
// image has a single waveform area. The registered sets are only read.
std::unique_ptr<VSF_WAVEFORM> VOICEROM::CollectWaveforms() const
{
    auto combined = std::make_unique<VSF_WAVEFORM>(factory_);
    for (const VSF_WAVEFORM* set : waveforms_) {
        if (set == nullptr) {
            continue;
        }
        for (const auto& [n, waveform] : set->Waveforms()) {
            if (n <= MAX_WAVEFORM_NUMBER) {
                combined->CopyWaveform(*set, n, n);
            }
        }
    }
    return combined;
}

void VOICEROM::WriteVoiceArea(std::ostream& stream, std::uint32_t start)
{
    // The number of offsets must be known before the first record can be placed, so the voices to
    // write are gathered first. Voices without a common get neither offset nor record.
    std::vector<VSF_VOICE*> written;
    for (VSF_VOICE* voice : voices_) {
        if (voice != nullptr && voice->HasVoiceCommon()) {
            written.push_back(voice);
        }
    }
    // With start 17000 and three voices, the offsets fill 17000 to 17011 and the first record
    // begins at 17012.
    std::uint64_t data = start + 4 * written.size();
    for (std::size_t i = 0; i < written.size(); ++i) {
        Seek(MSGCODE::ROM_GENERATION, stream, data);
        const std::uint32_t size = written[i]->MakeBin(stream, setting_);
        if (size == 0) {
            throw MESSAGE_ERROR("File Write Error!");
        }
        // A record's size is known only once it is written, so the stream jumps back for the
        // offset and forward again for the next record. Offsets count from the start of the image.
        Seek(MSGCODE::ROM_GENERATION, stream, start + 4 * i);
        PutU32(stream, static_cast<std::uint32_t>(data), setting_);
        data += size;
    }
    // The last write was in the offset table. MakeROM reads the stream position next and takes it
    // as the waveform area.
    Seek(MSGCODE::ROM_GENERATION, stream, data);
}

void VOICEROM::WriteBinaryHeader(std::ostream& stream, std::uint32_t waveformArea, std::uint32_t voiceArea) const
{
    const std::time_t now = clock_ ? clock_() : SystemClock();
    const std::tm time = LIB::LocalTime(&now, [](const std::time_t* t) {
        // localtime_r returns the address of this buffer, so it must outlive the lambda. One per
        // thread keeps parallel builds apart.
        static thread_local std::tm result;
        return localtime_r(t, &result);
    });
    char text[80];
    // The format yields exactly the 32 characters written below, so any change must keep that
    // length. tm_year counts from 1900, so 124 prints as 24.
    std::snprintf(text, sizeof text, "ZOD VPRM %02d %02d %02d %02d %02d %c    %c%c ", time.tm_year % 100,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min,
                  setting_.binType == 2 || setting_.binType == 4 ? 'A' : 'O',
                  setting_.version >= UVF_BINARY_VERSION::Version1_1_0() ? '1' : ' ',
                  table_.GetAsciiCharacterCodeOfHeader(setting_));
    Seek(MSGCODE::ROM_GENERATION, stream, 0);
    stream.write(text, 32);
    PutU32(stream, waveformArea, setting_);
    table_.MakeBinOfOffsetAddress(stream, setting_);
    PutU32(stream, voiceArea, setting_);
    if (setting_.version >= UVF_BINARY_VERSION::Version1_0_0()) {
        stream.write(std::string(16, '\0').data(), 16);
    }
}

bool VOICEROM::MakeROM(std::ostream& stream, const WAVEFORM_SYNC_MAP* map)
{
    std::unique_ptr<VSF_WAVEFORM> combined = CollectWaveforms();
    if (table_.MakeBin(stream, setting_) == 0) {
        LIB::Report(VMSG_LEVEL(4), MSGCODE::ROM_GENERATION, "Failed to write the voice pointing table.");
        throw MESSAGE_ERROR("File Write Error!");
    }
    for (VSF_VOICE* voice : voices_) {
        if (voice == nullptr) {
            continue;
        }
        // Must happen before WriteVoiceArea, so that the voice records carry the maxima.
        SetWaveCycleMaxNumber(*voice);
        if (Is128KeyDrumKit(*voice) && setting_.version < UVF_BINARY_VERSION::Version1_1_0()) {
            const std::string text = "VSF::VSF_VOICE_DRUM_KIT::128-Key Drum Kit is not supported.";
            LIB::Report(VMSG_LEVEL(3), MSGCODE::UVF_READ, text);
            throw MESSAGE_ERROR(text);
        }
        if (voice->VoiceType() == VOICE_TYPE_HA && setting_.version < UVF_BINARY_VERSION::Version1_2_2()) {
            const std::string text = "VSF::VSF_VOICE_HA::HA is not supported.";
            LIB::Report(VMSG_LEVEL(3), MSGCODE::UVF_READ, text);
            throw MESSAGE_ERROR(text);
        }
    }
    // Relies on the pointing table having left the stream at its end; nothing in the loop above
    // writes.
    const auto voiceArea = static_cast<std::uint32_t>(stream.tellp());
    WriteVoiceArea(stream, voiceArea);
    const auto waveformArea = static_cast<std::uint32_t>(stream.tellp());
    // Collects the waveforms that TQRM elements play from their own oscillator block, so that the
    // combined set throws on invalid sample combinations in them. Negative numbers mean there is
    // none to check.
    if (IsBinaryTypeCrossfadeSupport()) {
        std::set<int> strict;
        for (const VSF_VOICE* voice : voices_) {
            if (voice == nullptr || voice->VoiceType() != VOICE_TYPE_TQRM || !voice->HasVoiceCommon()) {
                continue;
            }
            for (int e = voice->BeginVoiceElementNumber(); e >= 0; e = voice->NextVoiceElementNumber(e)) {
                if (const int w = voice->GetWaveformNumElementOscBlock(e); w >= 0) {
                    strict.insert(w);
                }
            }
        }
        combined->SetWaveformNumberListToThrowExceptionWhenSampleCombinationIsInvalid(strict);
    }
    combined->MakeBin(stream, setting_, map);
    stream.seekp(0, std::ios::end);
    // The header is written at position 0, so the end is remembered and restored for whoever uses
    // the stream next.
    const std::streampos end = stream.tellp();
    WriteBinaryHeader(stream, waveformArea, voiceArea);
    stream.seekp(end);
    // The small writes above go unchecked, but a stream keeps its error state, so this one test
    // catches their failures too.
    if (!stream) {
        throw MESSAGE_ERROR("File Write Error!");
    }
    return true;
}

// Adds up the sizes without writing anything; the extra 4 per voice is its offset entry. The sum
// is kept in 64 bits and capped, so an oversized image reports 0xFFFFFFFF and does not wrap to a
// small number.
std::uint32_t VOICEROM::GetROMByteSize() const
{
    std::uint64_t size = table_.GetBinByteSize(setting_);
    for (VSF_VOICE* voice : voices_) {
        if (voice != nullptr && voice->HasVoiceCommon()) {
            size += voice->GetBinByteSize(setting_) + 4;
        }
    }
    size += CollectWaveforms()->GetBinByteSize(setting_);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFF));
}

} // namespace VSF
