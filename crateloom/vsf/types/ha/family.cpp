/*
 * Encodes the trigger, oscillator and filter data that several voice types share, and selects the
 * elements that go into an image. The trigger and oscillator functions turn values into limited
 * codes and place them at fixed offsets of a record built for the binary setting; the filter bytes
 * come from the EKB writer. The trigger record is returned to its caller, while the other two go
 * straight to the stream. No function keeps state that affects a later call.
 */
#include "crateloom/vsf/types/ha/family.h"

#include "crateloom/vsf/types/ekb_normal/ekb_binary.h"

namespace VSF::FAMILY {

using namespace TYPE_COMMON;

namespace {
constexpr std::uint32_t OSC = MSGCODE::OSCILLATOR_BLOCK;
constexpr std::uint32_t FLT = MSGCODE::FILTER_BLOCK;
// The first filter type the second filter does not know.
constexpr std::uint32_t firstDcf2UnknownType = 24;
}  // namespace

std::uint16_t KeyOnDelayCode(UVF_MSEC milliseconds) {
    return TimeCode({MSGCODE::TRIGGER_BLOCK, "keyOnDelayTime"}, milliseconds, 0, 2000);
}

std::uint8_t KeyOffTimeCode(UVF_MSEC milliseconds) {
    if (milliseconds <= 0) {
        return 0;
    }
    // The lower limit of 1 keeps a short positive time apart from "no time": 3 ms gives 1, not 0.
    // The upper limit of 255 makes the cast lossless.
    return static_cast<std::uint8_t>(
        TimeCode({MSGCODE::TRIGGER_BLOCK, "keyOffSoundKeyOffTime"}, milliseconds, 1, 255));
}

RECORD_BYTES<8> KeyOffTriggerRecord(const UVF_BINARY_SETTING& setting, UVF_MSEC keyOnDelayTime,
                                    UVF_MSEC keyOffSoundKeyOffTime,
                                    const UVF_TABLE_SENS& keyOffTimeToLevelTable) {
    RECORD_BYTES<8> out(setting);
    out.U16(0, KeyOnDelayCode(keyOnDelayTime));
    out.U8(4, KeyOffTimeCode(keyOffSoundKeyOffTime));
    out.U8(5, SensitivityHigh(keyOffTimeToLevelTable));
    out.U16(6, TableReference(keyOffTimeToLevelTable));
    return out;
}

std::uint32_t WriteOscillator(const EKB_OSCILLATOR_FIELDS& record, std::ostream& stream,
                              const UVF_BINARY_SETTING& setting, bool markPreset) {
    const int type = EKB::OscillatorWaveformType(record, setting.modelName);
    // Type 1 is a preset waveform and 2 a preset of an unknown product; anything else is written
    // as a user waveform.
    if (type == 2) {
        static const std::string unknownProduct = "presetWaveformProduct: Unknown product.";
        LIB::Report(VMSG_ERROR, OSC, unknownProduct);
        throw MESSAGE_ERROR(unknownProduct);
    }
    const bool preset = type == 1;
    // The name goes into the range message, so it must match the field the number is taken from.
    const char* name = preset ? "presetWaveformProduct" : "waveformNum";
    const std::int32_t number = preset ? record.presetWaveformProduct.number : record.waveformNum;
    RECORD_BYTES<4> out(setting);
    out.U16(0, LIB::_limitus_log(OSC, name, __FILE__, __LINE__, number, std::uint16_t{0},
                                 std::uint16_t{32767}));
    // Release-only with a marked preset gives 0x80 | 0x40 = 0xC0.
    out.U8(2, FlagBit(record.releaseOnlyAEG, 7) | FlagBit(preset && markPreset, 6));
    return out.WriteTo(stream);
}

std::uint32_t WriteFilter(const EKB_FILTER_FIELDS& record, std::ostream& stream,
                          const UVF_BINARY_SETTING& setting) {
    const std::uint32_t written = EKB::WriteFilter(record, stream, setting);
    // The unsigned cast makes a negative type very large, so it is reported too. The notice
    // follows the write, so a write that throws leaves none.
    if (static_cast<std::uint32_t>(record.dcf2FilterType) >= firstDcf2UnknownType) {
        LIB::Report(VMSG_NOTICE, FLT,
                    "dcf2FilterType: Not available for the second filter. Written as THRU.");
    }
    return written;
}

std::vector<const VOICE_ELEMENT*> CollectOutputElements(const VOICE_COMMON& common) {
    std::vector<const VOICE_ELEMENT*> elements;
    for (const auto& [number, element] : common.Elements()) {
        if (element->ShouldOutputToRom()) {
            // The pointers are borrowed: they hold only while `common` keeps these elements.
            elements.push_back(element.get());
        }
    }
    return elements;
}

}  // namespace VSF::FAMILY
