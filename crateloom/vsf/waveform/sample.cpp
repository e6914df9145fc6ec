#include "crateloom/vsf/waveform/sample.h"

#include <array>
#include <ostream>
#include <stdexcept>
#include <string>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {
namespace {

constexpr std::uint32_t NO_ADDRESS32 = 0xFFFFFFFF;
constexpr std::uint8_t NO_FORMAT = 0xFF;
const char* const PRELOAD_INDEX_OVER = "VSF::SAMPLE::MakeBin_TGQ3_NAND() preloadIndex over.";

std::uint16_t Low16(std::uint64_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

bool IsLinear(UVF_WAVE_TYPE type)
{
    return type == WAVE_TYPE_LINEAR8 || type == WAVE_TYPE_LINEAR16 || type == WAVE_TYPE_LINEAR24 ||
           type == WAVE_TYPE_LINEAR32 || type == WAVE_TYPE_LINEAR16_FRAME;
}

// Linear 8- and 16-bit waves whose TGX1 start is corrected.
bool HasTgx1StartCorrection(UVF_WAVE_TYPE type)
{
    return type == WAVE_TYPE_LINEAR8 || type == WAVE_TYPE_LINEAR16 || type == WAVE_TYPE_LINEAR16_FRAME;
}

std::uint32_t BytesPerSample(UVF_WAVE_TYPE type)
{
    switch (type) {
    case WAVE_TYPE_LINEAR16:
    case WAVE_TYPE_WXC:
    case WAVE_TYPE_LINEAR16_FRAME:
        return 2;
    case WAVE_TYPE_LINEAR24:
        return 3;
    case WAVE_TYPE_LINEAR32:
        return 4;
    default:
        return 1; // LINEAR8, LPC and unknown types
    }
}

// Samples per address unit of a TGX1 wave start.
std::uint64_t Tgx1AddressUnit(UVF_WAVE_TYPE type)
{
    return 8 * BytesPerSample(type);
}

std::uint8_t DefaultFormat(UVF_WAVE_TYPE type)
{
    switch (type) {
    case WAVE_TYPE_LINEAR8:
        return 0x08;
    case WAVE_TYPE_LINEAR16:
        return 0x0A;
    case WAVE_TYPE_WXC:
        return 0x06;
    case WAVE_TYPE_LPC:
        return 0x07;
    default:
        return NO_FORMAT;
    }
}

std::uint8_t SoftSynthFormat(UVF_WAVE_TYPE type)
{
    switch (type) {
    case WAVE_TYPE_LINEAR8:
        return 0x08;
    case WAVE_TYPE_LINEAR16:
    case WAVE_TYPE_LINEAR16_FRAME:
        return 0x0A;
    default:
        return NO_FORMAT;
    }
}

std::uint8_t Tgq3Format(UVF_WAVE_TYPE type, bool stereo)
{
    if (IsLinear(type)) {
        return stereo ? 0x0E : 0x0C;
    }
    if (type == WAVE_TYPE_WXC) {
        return stereo ? 0x0D : 0x06;
    }
    return NO_FORMAT;
}

std::uint8_t Tgx1Format(UVF_WAVE_TYPE type, bool stereo)
{
    if (type == WAVE_TYPE_LINEAR8) {
        return 0x0B;
    }
    if (IsLinear(type)) {
        return 0x0C;
    }
    if (type == WAVE_TYPE_WXC) {
        return stereo ? 0x0D : 0x06;
    }
    return NO_FORMAT;
}

std::uint8_t Byte19(std::uint64_t high, std::uint64_t subFrameOffset)
{
    return static_cast<std::uint8_t>(((high & 0x07) << 4) | (subFrameOffset & 0x0F));
}

struct TARGET_WAVE_TYPES {
    std::array<bool, 7> allowed;
    const char* text;
};

const TARGET_WAVE_TYPES& WaveTypesOf(BIN_TYPE binType)
{
    //                                       L8     L16    L24    L32    WXC    LPC    L16F
    static const TARGET_WAVE_TYPES tgq2{{true, true, false, false, true, true, false}, "LINEAR8, LINEAR16, WXC, LPC"};
    static const TARGET_WAVE_TYPES tgx1{{true, true, false, false, true, false, true},
                                        "LINEAR8, LINEAR16, LINEAR16_FRAME, WXC"};
    static const TARGET_WAVE_TYPES tgq3{{false, true, false, false, true, false, true}, "LINEAR16, LINEAR16_FRAME, WXC"};
    static const TARGET_WAVE_TYPES soft{{true, true, false, false, false, false, false}, "LINEAR8, LINEAR16"};
    static const TARGET_WAVE_TYPES none{{}, "Nothing"};
    switch (binType) {
    case BIN_TYPE_TGQ2:
        return tgq2;
    case BIN_TYPE_TGX1:
        return tgx1;
    case BIN_TYPE_TGQ3:
    case BIN_TYPE_TGQ3_NAND:
        return tgq3;
    case BIN_TYPE_SOFT_SYNTH:
        return soft;
    default:
        return none;
    }
}

} // namespace

// The values of one record before they are written.
struct SAMPLE::RECORD {
    std::uint32_t waveStart = 0;
    std::uint32_t start = 0;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
    std::uint8_t format = NO_FORMAT;
    std::uint8_t byte19 = 0;
    std::uint16_t loopStartData = 0;
    std::uint16_t last = 0xFFFF; // preload or play index
};

// ---- Record ----------------------------------------------------------------------------------

bool UVF_SAMPLE::compare(const UVF_SAMPLE& other) const
{
    return position == other.position && waveFilePath == other.waveFilePath && waveType == other.waveType &&
           waveStartAddress == other.waveStartAddress && sampleSize == other.sampleSize &&
           startPoint == other.startPoint && loopStartPoint == other.loopStartPoint &&
           loopEndPoint == other.loopEndPoint && wavePlacement == other.wavePlacement &&
           chipNumber == other.chipNumber && waveStartFrame == other.waveStartFrame &&
           startFrame == other.startFrame && loopStartFrame == other.loopStartFrame &&
           loopEndFrame == other.loopEndFrame && lpcCoef == other.lpcCoef && pitchUpLimit == other.pitchUpLimit &&
           beginLoopIndex == other.beginLoopIndex && beginLoopAddress == other.beginLoopAddress && z1 == other.z1 &&
           z2 == other.z2 && z3 == other.z3 && coef1 == other.coef1 && coef2 == other.coef2 &&
           coef3 == other.coef3 && loopStartData == other.loopStartData && preloadIndex == other.preloadIndex;
}

SAMPLE_SYNC_INFO SynchroniseSample(UVF_SAMPLE& sample, const WAVE_MEMORY_LOCATION& location,
                                   std::int32_t chipNumber, WAVE_DATA_FORMAT format)
{
    sample.waveStartAddress = location.waveStartAddress;
    sample.waveStartFrame = location.waveStartFrame;
    sample.loopStartData = location.loopStartData;
    sample.preloadIndex = location.preloadIndex;
    sample.chipNumber = chipNumber;
    return MakeSampleSyncInfo(sample.waveType, format);
}

bool CHECKER::IsConvertible(const UVF_SAMPLE& sample, BIN_TYPE binType)
{
    const TARGET_WAVE_TYPES& types = WaveTypesOf(binType);
    const auto index = static_cast<std::uint32_t>(sample.waveType);
    if (index < types.allowed.size() && types.allowed[index]) {
        return true;
    }
    LIB::Report(VMSG_ERROR, MSGCODE::SAMPLE,
                "waveType: Unsupported type. (" + sample.waveFilePath + ")\n  >>  Supported: " + types.text +
                    "\n  >>  Actual: " + uvf_ConvertNumToWaveType(sample.waveType));
    return false;
}

// ---- SAMPLE ----------------------------------------------------------------------------------

SAMPLE::SAMPLE() : data_(std::make_unique<UVF_SAMPLE>()) {}

SAMPLE::SAMPLE(const SAMPLE& other) : UVF_SERIALIZER(other), data_(std::make_unique<UVF_SAMPLE>(*other.data_)) {}

SAMPLE& SAMPLE::operator=(const SAMPLE& other)
{
    if (this != &other) {
        *data_ = *other.data_;
    }
    return *this;
}

bool SAMPLE::IsFrame() const
{
    return LIB::IsFrame(data_->waveType);
}

bool SAMPLE::IsConvertible(BIN_TYPE binType) const
{
    return CHECKER::IsConvertible(*data_, binType);
}

std::uint32_t SAMPLE::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    return MakeBin(stream, setting, false, false, nullptr);
}

std::uint32_t SAMPLE::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo, bool oneShot,
                              const SAMPLE_SYNC_INFO* sync)
{
    switch (setting.binType) {
    case BIN_TYPE_TGX1:
        return MakeBin_TGX1(stream, setting, stereo, oneShot, sync);
    case BIN_TYPE_TGQ3:
    case BIN_TYPE_TGQ3_ALT:
        return MakeBin_TGQ3(stream, setting, stereo, sync);
    case BIN_TYPE_TGQ3_NAND:
        return MakeBin_TGQ3_NAND(stream, setting, stereo, oneShot, sync);
    case BIN_TYPE_SOFT_SYNTH:
        return MakeBin_SoftSynth(stream, setting, sync);
    default:
        break;
    }
    RECORD record = DefaultLayout();
    record.format = DefaultFormat(data_->waveType);
    record.loopStartData = Low16(data_->loopStartData);
    return WriteRecord(stream, setting, record);
}

SAMPLE::RECORD SAMPLE::DefaultLayout() const
{
    // Addresses in the wave's own unit; LINEAR16_FRAME converted from frames to samples.
    const UVF_SAMPLE& s = *data_;
    RECORD record;
    if (IsFrame()) {
        record.waveStart = static_cast<std::uint32_t>(s.waveStartFrame);
        record.start = static_cast<std::uint32_t>(s.startFrame);
        record.loopStart = static_cast<std::uint32_t>(s.loopStartFrame);
        record.loopEnd = static_cast<std::uint32_t>(s.loopEndFrame);
    } else {
        record.waveStart = static_cast<std::uint32_t>(s.waveStartAddress);
        record.start = static_cast<std::uint32_t>(s.startPoint);
        record.loopStart = static_cast<std::uint32_t>(s.loopStartPoint);
        record.loopEnd = static_cast<std::uint32_t>(s.loopEndPoint);
    }
    if (s.waveType == WAVE_TYPE_LINEAR16_FRAME) {
        if (record.waveStart != NO_ADDRESS32) {
            record.waveStart *= 16;
        }
        record.start *= 16;
        record.loopStart *= 16;
        record.loopEnd = static_cast<std::uint32_t>(s.loopEndFrame) * 16 + 16;
    }
    record.byte19 = Byte19(s.beginLoopIndex, s.beginLoopAddress);
    return record;
}

std::uint32_t SAMPLE::MakeBin_SoftSynth(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                                        const SAMPLE_SYNC_INFO*)
{
    RECORD record = DefaultLayout();
    record.format = SoftSynthFormat(data_->waveType);
    record.loopStartData = 0;
    return WriteRecord(stream, setting, record);
}

std::uint32_t SAMPLE::MakeBin_TGQ3(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo,
                                   const SAMPLE_SYNC_INFO*)
{
    const UVF_SAMPLE& s = *data_;
    RECORD record;
    std::uint64_t subFrameOffset = 0;
    if (IsFrame()) {
        record.waveStart = static_cast<std::uint32_t>(s.waveStartFrame);
        record.start = static_cast<std::uint32_t>(s.startFrame);
        record.loopStart = static_cast<std::uint32_t>(s.loopStartFrame);
        record.loopEnd = static_cast<std::uint32_t>(s.loopEndFrame);
        subFrameOffset = s.beginLoopAddress;
    } else {
        const std::int64_t pad = (16 - s.loopEndPoint % 16) % 16;
        const std::int64_t loopStart = s.loopStartPoint + pad;
        const std::int64_t loopEnd = s.loopEndPoint + pad;
        record.start = static_cast<std::uint32_t>((std::int64_t{s.startPoint} + 15) / 16);
        record.loopStart = static_cast<std::uint32_t>(loopStart / 16);
        subFrameOffset = static_cast<std::uint64_t>(loopStart % 16);
        record.loopEnd = loopEnd < 16 ? 0 : static_cast<std::uint32_t>(loopEnd / 16 - 1);
        record.waveStart = s.waveStartAddress == WAVE_NO_ADDRESS
                               ? NO_ADDRESS32
                               : static_cast<std::uint32_t>((s.waveStartAddress + 15) / 16);
    }
    record.format = Tgq3Format(s.waveType, stereo);
    record.byte19 = Byte19(s.beginLoopIndex, subFrameOffset);
    record.loopStartData = Low16(s.loopStartData);
    record.last = Low16(s.preloadIndex);
    return WriteRecord(stream, setting, record);
}

std::uint16_t SAMPLE::SetNANDStreamWavePrmTGQ3(std::uint32_t& start, std::uint32_t& loopStart,
                                               std::uint32_t& loopEnd, std::uint32_t& waveStart,
                                               std::uint8_t& subFrameOffset, bool oneShot) const
{
    const UVF_SAMPLE& s = *data_;
    if (IsFrame()) {
        start = static_cast<std::uint32_t>(s.startFrame) * 16;
        subFrameOffset = static_cast<std::uint8_t>(s.beginLoopAddress);
        loopStart = static_cast<std::uint32_t>(s.loopStartFrame);
        waveStart = static_cast<std::uint32_t>(s.waveStartFrame);
        loopEnd = oneShot ? static_cast<std::uint32_t>(s.loopEndFrame)
                          : LIB::ExtendLoopEndFrame(static_cast<std::uint32_t>(s.loopStartFrame),
                                                    static_cast<std::uint32_t>(s.loopEndFrame), 5);
    } else {
        start = static_cast<std::uint32_t>(s.startPoint);
        const auto loopStartPoint = static_cast<std::uint32_t>(s.loopStartPoint);
        const auto loopEndPoint = static_cast<std::uint32_t>(s.loopEndPoint);
        const std::uint32_t end = oneShot ? loopEndPoint : LIB::ExtendLoopEndPoint(loopStartPoint, loopEndPoint, 65);
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        LIB::SnapFrame(loopStartPoint, end, a, b);
        subFrameOffset = static_cast<std::uint8_t>(a % 16);
        loopStart = a / 16;
        loopEnd = b / 16 - 1;
        waveStart = s.waveStartAddress == WAVE_NO_ADDRESS ? NO_ADDRESS32
                                                                   : static_cast<std::uint32_t>(s.waveStartAddress / 16);
    }
    if (waveStart != NO_ADDRESS32) {
        waveStart /= 128; // blocks of 128 frames
    }
    if (start < 2048) {
        return Low16(s.preloadIndex);
    }
    const std::uint32_t k = start >= 0x8000000 ? 0xFFFF : start / 2048;
    start -= k * 2048;
    loopStart -= k * 128;
    loopEnd -= k * 128;
    if (waveStart != NO_ADDRESS32) {
        waveStart += k;
    }
    if (s.preloadIndex == 0) {
        return 0;
    }
    const std::uint64_t playIndex = s.preloadIndex + k;
    if (playIndex > LAST_STREAM_PRELOAD_INDEX) {
        LIB::Report(VMSG_ERROR, MSGCODE::SAMPLE, PRELOAD_INDEX_OVER);
        throw std::domain_error(PRELOAD_INDEX_OVER);
    }
    return static_cast<std::uint16_t>(playIndex);
}

std::uint32_t SAMPLE::MakeBin_TGQ3_NAND(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo,
                                        bool oneShot, const SAMPLE_SYNC_INFO*)
{
    const UVF_SAMPLE& s = *data_;
    RECORD record;
    std::uint8_t subFrameOffset = 0;
    if (s.preloadIndex <= LAST_STREAM_PRELOAD_INDEX) {
        record.last = SetNANDStreamWavePrmTGQ3(record.start, record.loopStart, record.loopEnd, record.waveStart,
                                               subFrameOffset, oneShot);
    } else if (IsFrame()) {
        record.loopEnd = oneShot ? static_cast<std::uint32_t>(s.loopEndFrame)
                                 : LIB::ExtendLoopEndFrame(static_cast<std::uint32_t>(s.loopStartFrame),
                                                           static_cast<std::uint32_t>(s.loopEndFrame), 5);
        record.start = static_cast<std::uint32_t>(s.startFrame) * 16;
        subFrameOffset = static_cast<std::uint8_t>(s.beginLoopAddress);
        record.loopStart = static_cast<std::uint32_t>(s.loopStartFrame);
        record.waveStart = static_cast<std::uint32_t>(s.waveStartFrame);
    } else {
        const auto loopStartPoint = static_cast<std::uint32_t>(s.loopStartPoint);
        const auto loopEndPoint = static_cast<std::uint32_t>(s.loopEndPoint);
        const std::uint32_t end = oneShot ? loopEndPoint : LIB::ExtendLoopEndPoint(loopStartPoint, loopEndPoint, 65);
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        LIB::SnapFrame(loopStartPoint, end, a, b);
        record.start = static_cast<std::uint32_t>(s.startPoint);
        subFrameOffset = static_cast<std::uint8_t>(a % 16);
        record.loopStart = a / 16;
        record.loopEnd = b / 16 - 1;
        record.waveStart = s.waveStartAddress == WAVE_NO_ADDRESS
                               ? NO_ADDRESS32
                               : static_cast<std::uint32_t>(s.waveStartAddress / 16);
    }
    record.format = Tgq3Format(s.waveType, stereo);
    record.byte19 = Byte19(s.beginLoopIndex, subFrameOffset);
    record.loopStartData = 0;
    return WriteRecord(stream, setting, record);
}

void SAMPLE::ConvertLoopFrame(const UVF_SAMPLE& sample, bool compressed, std::uint32_t& loopStartFrame,
                              std::uint32_t& loopEndFrame, std::uint8_t& subFrameOffset, std::uint8_t& highBits)
{
    if (LIB::IsFrame(sample.waveType) || compressed) {
        loopStartFrame = static_cast<std::uint32_t>(sample.loopStartFrame);
        loopEndFrame = static_cast<std::uint32_t>(sample.loopEndFrame);
        subFrameOffset = static_cast<std::uint8_t>(sample.beginLoopAddress);
        highBits = static_cast<std::uint8_t>(sample.beginLoopIndex);
        return;
    }
    LIB::ConvertLoopFrame(static_cast<std::uint32_t>(sample.loopStartPoint),
                          static_cast<std::uint32_t>(sample.loopEndPoint), BytesPerSample(sample.waveType),
                          loopStartFrame, loopEndFrame, subFrameOffset, highBits);
}

void SAMPLE::CorrectFrame_TGX1(UVF_WAVE_TYPE waveType, std::int64_t& start, std::int64_t& loopStart,
                               std::int64_t& loopEnd, bool oneShot)
{
    if (!HasTgx1StartCorrection(waveType)) {
        return;
    }
    const std::int64_t corrected = oneShot ? start : start - (start % 8 + 8) % 8;
    loopStart += corrected / 8;
    loopEnd += corrected / 8;
    start = corrected;
}

bool SAMPLE::ValidateWaveSize(BIN_TYPE binType, bool oneShot, const SAMPLE_SYNC_INFO* sync) const
{
    if (binType != BIN_TYPE_TGX1) {
        return true;
    }
    const UVF_SAMPLE& s = *data_;
    std::int64_t start = IsFrame() ? s.startFrame : (std::int64_t{s.startPoint} + 15) / 16;
    std::uint32_t loopStartFrame = 0;
    std::uint32_t loopEndFrame = 0;
    std::uint8_t subFrameOffset = 0;
    std::uint8_t highBits = 0;
    ConvertLoopFrame(s, sync != nullptr && sync->compressed, loopStartFrame, loopEndFrame, subFrameOffset, highBits);
    std::int64_t loopStart = loopStartFrame;
    std::int64_t loopEnd = loopEndFrame;
    CorrectFrame_TGX1(s.waveType, start, loopStart, loopEnd, oneShot);
    return start < 0xFFF0 && loopStart < 0xFFF0 && loopEnd < 0xFFF0;
}

std::uint32_t SAMPLE::MakeBin_TGX1(std::ostream& stream, const UVF_BINARY_SETTING& setting, bool stereo, bool oneShot,
                                   const SAMPLE_SYNC_INFO* sync)
{
    const UVF_SAMPLE& s = *data_;
    const bool compressed = sync != nullptr && sync->compressed;
    RECORD record;
    std::int64_t start = 0;
    if (IsFrame() || compressed) {
        start = s.startFrame;
        record.waveStart = static_cast<std::uint32_t>(s.waveStartFrame);
    } else {
        start = (std::int64_t{s.startPoint} + 15) / 16;
        const std::uint64_t unit = Tgx1AddressUnit(s.waveType);
        record.waveStart = s.waveStartAddress == WAVE_NO_ADDRESS
                               ? NO_ADDRESS32
                               : static_cast<std::uint32_t>(s.waveStartAddress / unit +
                                                            (s.waveStartAddress % unit != 0 ? 1 : 0));
    }
    std::uint32_t loopStartFrame = 0;
    std::uint32_t loopEndFrame = 0;
    std::uint8_t subFrameOffset = 0;
    std::uint8_t highBits = 0;
    ConvertLoopFrame(s, compressed, loopStartFrame, loopEndFrame, subFrameOffset, highBits);
    std::int64_t loopStart = loopStartFrame;
    std::int64_t loopEnd = loopEndFrame;
    CorrectFrame_TGX1(s.waveType, start, loopStart, loopEnd, oneShot);
    record.start = static_cast<std::uint32_t>(LIB::_limitsi_log(MSGCODE::SAMPLE, "startFrame", __FILE__, __LINE__, start, 0, 65519));
    record.loopStart =
        static_cast<std::uint32_t>(LIB::_limitsi_log(MSGCODE::SAMPLE, "loopStartFrame", __FILE__, __LINE__, loopStart, 0, 65519));
    record.loopEnd =
        static_cast<std::uint32_t>(LIB::_limitsi_log(MSGCODE::SAMPLE, "loopEndFrame", __FILE__, __LINE__, loopEnd, 0, 65519));
    record.format = Tgx1Format(s.waveType, stereo);
    record.byte19 = Byte19(highBits, subFrameOffset);
    record.loopStartData = Low16(s.loopStartData);
    return WriteRecord(stream, setting, record);
}

std::uint32_t SAMPLE::WriteRecord(std::ostream& stream, const UVF_BINARY_SETTING& setting, const RECORD& record) const
{
    const UVF_SAMPLE& s = *data_;
    // A wave start that was never set would be written as address 0 and play whatever lies
    // there; the sample is refused instead.
    if (record.waveStart == NO_ADDRESS32) {
        LIB::Report(VMSG_ERROR, MSGCODE::SAMPLE, "VSF::SAMPLE::waveStartAddress is not set. (" + s.waveFilePath + ")");
        return 0;
    }
    const IWORD_ENDIAN& splitter = GetWordEndian(setting.endian);
    std::string bytes;
    bytes.reserve(BIN_SIZE);
    const auto put32 = [&](std::uint32_t value) {
        bytes += static_cast<char>(splitter.Get1st32(value));
        bytes += static_cast<char>(splitter.Get2nd32(value));
        bytes += static_cast<char>(splitter.Get3rd32(value));
        bytes += static_cast<char>(splitter.Get4th32(value));
    };
    const auto put16 = [&](std::uint16_t value) {
        bytes += static_cast<char>(splitter.Get1st16(value));
        bytes += static_cast<char>(splitter.Get2nd16(value));
    };
    put32(record.waveStart);
    put32(record.start);
    put32(record.loopStart);
    put32(record.loopEnd);
    bytes += static_cast<char>(record.format);
    const std::uint8_t chip = LIB::_limituc_log(MSGCODE::SAMPLE, "chipNumber", __FILE__, __LINE__, s.chipNumber, 0, 15);
    bytes += static_cast<char>(chip & 0x0F);
    const std::uint8_t pitchUpLimit =
        LIB::_limituc_log(MSGCODE::SAMPLE, "pitchUpLimit", __FILE__, __LINE__, s.pitchUpLimit, 0, 1);
    bytes += static_cast<char>(((s.lpcCoef << 2) & 0x7C) | pitchUpLimit);
    bytes += static_cast<char>(record.byte19);
    for (std::uint64_t value : {s.z1, s.z2, s.z3, s.coef1, s.coef2, s.coef3}) {
        put16(Low16(value));
    }
    put16(record.loopStartData);
    put16(record.last);

    const std::streampos before = stream.tellp();
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const std::streampos after = stream.tellp();
    if (before == std::streampos(-1) || after == std::streampos(-1)) {
        return 0;
    }
    return static_cast<std::uint32_t>(after - before);
}

// ---- UVF -------------------------------------------------------------------------------------

DOM_DOCUMENT SAMPLE::MakeUVF()
{
    const UVF_SAMPLE& s = *data_;
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("sample");
    document.AppendChild(root);
    if (!s.waveFilePath.empty()) {
        AddElement(root, "waveFilePath", s.waveFilePath);
    }
    AddElement(root, "waveType", s.waveType);
    AddElement(root, "waveStartAddress", UVF_HEX_DIRECT(s.waveStartAddress));
    AddElement(root, "sampleSize", s.sampleSize);
    AddElement(root, "startPoint", s.startPoint);
    AddElement(root, "loopStartPoint", s.loopStartPoint);
    AddElement(root, "loopEndPoint", s.loopEndPoint);
    AddElement(root, "wavePlacement", s.wavePlacement);
    AddElement(root, "waveStartFrame", s.waveStartFrame);
    AddElement(root, "startFrame", s.startFrame);
    AddElement(root, "loopStartFrame", s.loopStartFrame);
    AddElement(root, "loopEndFrame", s.loopEndFrame);
    AddElement(root, "lpcCoef", UVF_HEX_DIRECT(s.lpcCoef));
    AddElement(root, "pitchUpLimit", s.pitchUpLimit);
    AddElement(root, "beginLoopIndex", UVF_HEX_DIRECT(s.beginLoopIndex));
    AddElement(root, "beginLoopAddress", UVF_HEX_DIRECT(s.beginLoopAddress));
    AddElement(root, "z1", UVF_HEX_DIRECT(s.z1));
    AddElement(root, "z2", UVF_HEX_DIRECT(s.z2));
    AddElement(root, "z3", UVF_HEX_DIRECT(s.z3));
    AddElement(root, "coef1", UVF_HEX_DIRECT(s.coef1));
    AddElement(root, "coef2", UVF_HEX_DIRECT(s.coef2));
    AddElement(root, "coef3", UVF_HEX_DIRECT(s.coef3));
    AddElement(root, "loopStartData", UVF_HEX_DIRECT(s.loopStartData));
    if (s.preloadIndex <= LAST_STREAM_PRELOAD_INDEX) {
        AddElement(root, "preloadIndex", UVF_HEX_DIRECT(s.preloadIndex));
    }
    return document;
}

bool SAMPLE::SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader)
{
    UVF_SAMPLE& s = *data_;
    const std::string name = reader->Name();
    const auto readLow16 = [&](std::uint64_t& field) {
        UVF_HEX_DIRECT value;
        ReadElement(reader, value);
        field = value.value & 0xFFFF;
    };
    if (name == "sample") {
        ReadAttribute("position", reader, s.position);
    } else if (name == "waveFile" || name == "waveFilePath") {
        ReadFilePath(reader, s.waveFilePath);
    } else if (name == "waveType") {
        ReadElement(reader, s.waveType);
    } else if (name == "wavePlacement") {
        ReadElement(reader, s.wavePlacement);
    } else if (name == "waveStartAddress") {
        UVF_HEX_DIRECT value;
        ReadElement(reader, value);
        s.waveStartAddress = value.value;
    } else if (name == "sampleSize") {
        ReadElement(reader, s.sampleSize);
    } else if (name == "startPoint") {
        ReadElement(reader, s.startPoint);
    } else if (name == "loopStartPoint") {
        ReadElement(reader, s.loopStartPoint);
    } else if (name == "loopEndPoint") {
        ReadElement(reader, s.loopEndPoint);
    } else if (name == "waveStartFrame") {
        ReadElement(reader, s.waveStartFrame);
    } else if (name == "startFrame") {
        ReadElement(reader, s.startFrame);
    } else if (name == "loopStartFrame") {
        ReadElement(reader, s.loopStartFrame);
    } else if (name == "loopEndFrame") {
        ReadElement(reader, s.loopEndFrame);
    } else if (name == "pitchUpLimit") {
        ReadElement(reader, s.pitchUpLimit);
    } else if (name == "lpcCoef") {
        readLow16(s.lpcCoef);
    } else if (name == "beginLoopIndex") {
        readLow16(s.beginLoopIndex);
    } else if (name == "beginLoopAddress") {
        readLow16(s.beginLoopAddress);
    } else if (name == "z1") {
        readLow16(s.z1);
    } else if (name == "z2") {
        readLow16(s.z2);
    } else if (name == "z3") {
        readLow16(s.z3);
    } else if (name == "coef1") {
        readLow16(s.coef1);
    } else if (name == "coef2") {
        readLow16(s.coef2);
    } else if (name == "coef3") {
        readLow16(s.coef3);
    } else if (name == "loopStartData") {
        readLow16(s.loopStartData);
    } else if (name == "preloadIndex") {
        readLow16(s.preloadIndex);
    } else {
        reader->SkipElement();
    }
    return true;
}

// ---- Wave replacement ------------------------------------------------------------------------

bool SAMPLE::SetWaveFile(const WAVE_FILE& file)
{
    UVF_WAVE_TYPE waveType = WAVE_TYPE_LINEAR16;
    switch (file.format) {
    case WAVE_DATA_FORMAT::L16:
    case WAVE_DATA_FORMAT::DECS_L16:
        waveType = WAVE_TYPE_LINEAR16;
        break;
    case WAVE_DATA_FORMAT::APC:
        waveType = WAVE_TYPE_WXC;
        break;
    case WAVE_DATA_FORMAT::L08:
    case WAVE_DATA_FORMAT::fake_L08:
        waveType = WAVE_TYPE_LINEAR8;
        break;
    case WAVE_DATA_FORMAT::LPC:
        waveType = WAVE_TYPE_LPC;
        break;
    case WAVE_DATA_FORMAT::L24:
        waveType = WAVE_TYPE_LINEAR24;
        break;
    case WAVE_DATA_FORMAT::L32:
        waveType = WAVE_TYPE_LINEAR32;
        break;
    case WAVE_DATA_FORMAT::APC_L16:
        waveType = WAVE_TYPE_LINEAR16_FRAME;
        break;
    default:
        return false; // L12, APC_L08 and unknown formats have no wave type
    }
    UVF_SAMPLE& s = *data_;
    s.waveType = waveType;
    s.waveFilePath = file.path;
    s.sampleSize = file.sampleSize;
    s.waveStartAddress = file.waveStartAddress;
    s.loopStartPoint = file.loopStartPoint;
    s.loopEndPoint = file.loopEndPoint;
    s.loopStartFrame = file.loopStartFrame;
    s.loopEndFrame = file.loopEndFrame;
    s.lpcCoef = file.lpcCoef;
    s.z1 = file.wxcCoefficients[0];
    s.z2 = file.wxcCoefficients[1];
    s.z3 = file.wxcCoefficients[2];
    s.coef1 = file.wxcCoefficients[3];
    s.coef2 = file.wxcCoefficients[4];
    s.coef3 = file.wxcCoefficients[5];
    s.waveStartFrame = static_cast<std::int32_t>(file.waveStartAddress / 16);
    s.pitchUpLimit = file.compressionKind >= 3 && file.compressionKind <= 6 ? 1 : 0;
    s.beginLoopIndex = file.loop >> 4;
    s.beginLoopAddress = file.loop & 0x0F;
    s.startPoint = 0;
    s.startFrame = 0;
    s.loopStartData = 0;
    s.preloadIndex = 0xFFFF;
    return true;
}

} // namespace VSF
