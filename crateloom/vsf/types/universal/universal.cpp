/*
 * Turns the records of a universal voice into their fixed-size binary images, and the element also
 * to and from XML. Each block's MakeBin fills a RECORD_BYTES buffer by byte offset from record_
 * and then writes it to the stream in one go, so the statements need not follow the byte order.
 * The element adds its 16-byte header and the common record its element count, both built the same
 * way. Values pass through range-limiting or code-converting helpers that carry a message code and
 * a field name. Registration at the end hands the factory a maker for the whole voice, and the
 * last macro call instantiates the templates behind these classes.
 */
#include "crateloom/vsf/types/universal/universal.h"

#include <sstream>

#include "crateloom/vsf/chip_convert.h"
#include "crateloom/vsf/voice/factory.h"

namespace VSF {

using namespace TYPE_COMMON;

namespace {

// These short names fill the first half of the {code, "field"} pairs given to the rounding
// helpers, so that a value out of range is tied to its block and field. The trigger and common
// records spell their codes out instead.
constexpr std::uint32_t PAN = MSGCODE::PAN_BLOCK;
constexpr std::uint32_t LFO = MSGCODE::LFO_BLOCK;
constexpr std::uint32_t PIT = MSGCODE::PITCH_BLOCK;
constexpr std::uint32_t AMP = MSGCODE::AMPLITUDE_BLOCK;
constexpr std::uint32_t FLT = MSGCODE::FILTER_BLOCK;
constexpr std::uint32_t ELM = MSGCODE::VOICE_ELEMENT;

// An envelope time as the chip's code (normal, attack or hold row), kept within 0..127.
std::uint8_t TimeByte(CLAMP_NAME site, std::uint8_t code, WHERE where = WHERE::current()) {
    // The default argument is evaluated at the call, so passing it on keeps the caller's position;
    // leaving it out here would put this helper's own line in its place.
    return RoundedUnsigned8(site, code, 0, 127, where);
}

// A MIDI note number kept within 0..127.
std::uint8_t NoteByte(CLAMP_NAME site, UVF_NOTE note, WHERE where = WHERE::current()) {
    // Notes such as centre keys and note limits come through here. A note of 130 ends up as 127,
    // unlike the filter's centre keys, which are masked.
    return RoundedUnsigned8(site, note, 0, 127, where);
}

}  // namespace

// ---- Blocks -----------------------------------------------------------------------------------

std::uint32_t TRIGGER_BLOCK_UNIVERSAL::MakeBin(std::ostream& stream,
                                               const UVF_BINARY_SETTING& setting) {
    // The six switches share byte 2, from bit 7 down to bit 2. With keyOffSound and waveCycle on,
    // the byte is 0x80 | 0x20 = 0xA0. Bits 0 and 1 stay clear.
    const UVF_TRIGGER_BLOCK_UNIVERSAL& r = record_;
    RECORD_BYTES<4> out(setting);
    out.U16(0, TimeCode({MSGCODE::TRIGGER_BLOCK, "keyOnDelayTime"}, r.keyOnDelayTime, 0, 2000));
    // The bit numbers are part of the binary layout: moving one changes the meaning of voices
    // already written.
    out.U8(2, FlagBit(r.keyOffSound, 7) | FlagBit(r.legato, 6) | FlagBit(r.waveCycle, 5) |
                  FlagBit(r.waveRandom, 4) | FlagBit(r.controller1On, 3) |
                  FlagBit(r.controller2On, 2));
    return out.WriteTo(stream);
}

std::uint32_t PAN_BLOCK_UNIVERSAL::MakeBin(std::ostream& stream,
                                           const UVF_BINARY_SETTING& setting) {
    // The names given to the helpers, such as "altPan" and "rndPan", are shorter than the record's
    // field names and XML keys, which matters when searching for the source of a message. Random
    // pan is the one unsigned amount here (0..100); the scaling amount is signed and so goes
    // through the S8 path.
    const UVF_PAN_BLOCK_UNIVERSAL& r = record_;
    RECORD_BYTES<4> out(setting);
    out.U8(0, PanCode({PAN, "pan"}, r.pan));
    out.U8(1, PanCode({PAN, "altPan"}, r.alternatePan));
    out.U8(2, RoundedUnsigned8({PAN, "rndPan"}, r.randomPan, 0, 100));
    out.S8(3, RoundedSigned8({PAN, "scalingPan"}, r.scalingPan, -100, 100));
    return out.WriteTo(stream);
}

std::uint32_t LFO_BLOCK_UNIVERSAL::MakeBin(std::ostream& stream,
                                           const UVF_BINARY_SETTING& setting) {
    const UVF_LFO_BLOCK_UNIVERSAL& r = record_;
    RECORD_BYTES<12> out(setting);
    // One step is 0.1 of the record's unit, so 5.0 gives 50 and 25.5 gives 255, the highest rate
    // the byte can hold.
    out.U8(1, RoundedUnsigned8({LFO, "frequency"}, r.frequency / 0.1, 0, 255));
    out.U16(2, RoundedUnsigned16({LFO, "pitchModulationDepth"}, r.pitchModulationDepth, 0, 2400));
    out.U16(4,
            RoundedUnsigned16({LFO, "filterModulationDepth"}, r.filterModulationDepth, 0, 9600));
    // One byte at 6 is followed by a 16-bit value at 8; byte 7 is not set here, which keeps the
    // 16-bit fields on even offsets.
    out.U8(6, LevelCode({LFO, "amplitudeModulationDepth"}, r.amplitudeModulationDepth));
    out.U16(8, TimeCode({LFO, "delayTime"}, r.delayTime, 0, 2000));
    out.U16(10, TimeCode({LFO, "fadeInTime"}, r.fadeInTime, 0, 2000));
    // This comes before the wave code is stored and does not change r.waveType, so the report and
    // the written code concern the same wave.
    ReportTgx1LfoWave(LFO, setting, r.waveType);
    // Bit 6 holds the reset switch and the low four bits the wave code. A wave code of 2 with
    // reset on gives 0x42; the mask keeps a larger code from spilling into the switch.
    out.U8(0, FlagBit(r.keyOnReset, 6) | (LFO_BLOCK::MakeBinOfLfoWaveType(r.waveType) & 0x0F));
    return out.WriteTo(stream);
}

std::uint32_t PITCH_BLOCK_UNIVERSAL::MakeBin(std::ostream& stream,
                                             const UVF_BINARY_SETTING& setting) {
    const UVF_PITCH_BLOCK_UNIVERSAL& r = record_;
    RECORD_BYTES<32> out(setting);
    // Bytes 0 to 12 hold single-byte values and the 16-bit levels start at 14, so byte 13 is not
    // set here. Signed values use S8 or S16 and unsigned ones U8 or U16; the helper and the setter
    // on a line have to agree on this.
    out.S8(0, RoundedSigned8({PIT, "tuneCoarse"}, r.tuneCoarse, -24, 24));
    out.S8(1, RoundedSigned8({PIT, "tuneFine"}, r.tuneFine, -100, 100));
    out.S8(2, RoundedSigned8({PIT, "tuneFineScalingSens"}, r.tuneFineScalingSens, -100, 100));
    out.S8(3, RoundedSigned8({PIT, "egTimeVelSens"}, r.egTimeVelSens, -100, 100));
    out.U8(4, RoundedUnsigned8({PIT, "egTimeVelSensSegment"}, r.egTimeVelSensSegment, 0, 4));
    out.S8(5, RoundedSigned8({PIT, "egDepthVelSens"}, r.egDepthVelSens, -100, 100));
    out.U8(6, RoundedUnsigned8({PIT, "egDepthVelCurve"}, r.egDepthVelCurve, 0, 4));
    out.S8(7, RoundedSigned8({PIT, "pitchVelSens"}, r.pitchVelSens, -100, 100));
    // Two conversions are in play: the hold time has its own, and the attack, decay and release
    // times share the normal one. The resulting code, not the time itself, is then limited to
    // 0..127.
    out.U8(8, TimeByte({PIT, "holdTime"}, CONVERT_UVF_TO_TGQ2::ConvertHoldTime(r.holdTime)));
    out.U8(9, TimeByte({PIT, "attackTime"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.attackTime)));
    out.U8(10, TimeByte({PIT, "decay1Time"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.decay1Time)));
    out.U8(11, TimeByte({PIT, "decay2Time"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.decay2Time)));
    out.U8(12,
           TimeByte({PIT, "releaseTime"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.releaseTime)));
    out.S16(14, RoundedSigned16({PIT, "holdLevel"}, r.holdLevel, -2400, 2400));
    out.S16(16, RoundedSigned16({PIT, "attackLevel"}, r.attackLevel, -2400, 2400));
    out.S16(18, RoundedSigned16({PIT, "decay1Level"}, r.decay1Level, -2400, 2400));
    out.S16(20, RoundedSigned16({PIT, "decay2Level"}, r.decay2Level, -2400, 2400));
    out.S16(22, RoundedSigned16({PIT, "releaseLevel"}, r.releaseLevel, -2400, 2400));
    out.S16(24, RoundedSigned16({PIT, "pitchScalingSens"}, r.pitchScalingSens, -200, 200));
    // The depth is halved and rounded before the limit is applied, so a record value of 200
    // becomes 100 and just fits, while 60 becomes 30. Limiting first would cut everything above
    // 100 down to 50.
    out.S8(26, RoundedSigned8({PIT, "egDepth"}, static_cast<double>(LIB::Round(r.egDepth * 0.5)),
                              -100, 100));
    out.U8(27, NoteByte({PIT, "pitchScalingSensCenterNote"}, r.pitchScalingSensCenterNote));
    out.S8(28, RoundedSigned8({PIT, "egTimeScalingSens"}, r.egTimeScalingSens, -100, 100));
    out.U8(29, NoteByte({PIT, "egTimeScalingSensCenterNote"}, r.egTimeScalingSensCenterNote));
    return out.WriteTo(stream);
}

std::uint32_t AMPLITUDE_BLOCK_UNIVERSAL::MakeBin(std::ostream& stream,
                                                 const UVF_BINARY_SETTING& setting) {
    const UVF_AMPLITUDE_BLOCK_UNIVERSAL& r = record_;
    RECORD_BYTES<24> out(setting);
    // Levels go through LevelCode and times through a time conversion, so their bytes are codes
    // rather than the record's own values. The sensitivities are stored as rounded numbers.
    out.U8(0, LevelCode({AMP, "level"}, r.level));
    out.S8(1, RoundedSigned8({AMP, "egTimeVelSens"}, r.egTimeVelSens, -100, 100));
    out.U8(2, RoundedUnsigned8({AMP, "egTimeVelSensSegment"}, r.egTimeVelSensSegment, 0, 4));
    out.S8(3, RoundedSigned8({AMP, "levelVelSens"}, r.levelVelSens, -100, 100));
    out.U8(4, RoundedUnsigned8({AMP, "levelVelSensCurve"}, r.levelVelSensCurve, 0, 4));
    out.U8(5, RoundedUnsigned8({AMP, "levelVelSensOffset"}, r.levelVelSensOffset, 0, 100));
    // This is the one envelope time in these blocks that uses the attack conversion; the pitch and
    // filter attacks use the normal one. Swapping them would store a code from the wrong row.
    out.U8(6, TimeByte({AMP, "attackTime"}, CONVERT_UVF_TO_TGQ2::ConvertAttackTime(r.attackTime)));
    out.U8(7, TimeByte({AMP, "decay1Time"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.decay1Time)));
    out.U8(8, TimeByte({AMP, "decay2Time"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.decay2Time)));
    out.U8(9,
           TimeByte({AMP, "releaseTime"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.releaseTime)));
    out.U8(10, TimeByte({AMP, "halfDamperTime"},
                        CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.halfDamperTime)));
    out.U8(11, LevelCode({AMP, "initialLevel"}, r.initialLevel));
    out.U8(12, LevelCode({AMP, "attackLevel"}, r.attackLevel));
    out.U8(13, LevelCode({AMP, "decay1Level"}, r.decay1Level));
    out.U8(14, LevelCode({AMP, "decay2Level"}, r.decay2Level));
    out.S16(16, RoundedSigned16({AMP, "levelScalingSens"}, r.levelScalingSens, -200, 200));
    out.U8(18, NoteByte({AMP, "levelScalingSensCenterNote"}, r.levelScalingSensCenterNote));
    out.S8(19, RoundedSigned8({AMP, "egTimeScalingSens"}, r.egTimeScalingSens, -100, 100));
    out.U8(20, NoteByte({AMP, "egTimeScalingSensCenterNote"}, r.egTimeScalingSensCenterNote));
    out.S8(21,
           RoundedSigned8({AMP, "egTimeScalingSensRlsAdj"}, r.egTimeScalingSensRlsAdj, -100, 100));
    // The record holds a table object, but the image holds a 16-bit reference to it. It sits at
    // 22, the last two of the 24 bytes.
    out.U16(22, TableReference(r.levelScalingTable));
    return out.WriteTo(stream);
}

std::uint32_t FILTER_BLOCK_UNIVERSAL::MakeBin(std::ostream& stream,
                                              const UVF_BINARY_SETTING& setting) {
    const UVF_FILTER_BLOCK_UNIVERSAL& r = record_;
    RECORD_BYTES<36> out(setting);
    // The gain scale runs downwards in steps of 0.375: 18.0 gives 0, and each step below adds one,
    // until -77.625 gives 255. Higher gains than 18.0 come out negative and are limited to 0.
    out.U8(1, RoundedUnsigned8({FLT, "gain"}, (r.gain - 18.0) / -0.375, 0, 255));
    // The frequency is changed to cents first, and the limits 0..24000 apply to the cents, not to
    // the frequency in the record.
    out.U16(2, RoundedUnsigned16({FLT, "cutoffFrequency"},
                                 CONVERT_UVF_TO_TGQ2::GetCent(r.cutoffFrequency), 0, 24000));
    // The resonance scale runs upwards in steps of 0.1875: -6.0 gives 0 and 41.8125 gives 255.
    out.U8(4, RoundedUnsigned8({FLT, "resonance"}, (r.resonance + 6.0) / 0.1875, 0, 255));
    out.S8(5, RoundedSigned8({FLT, "egTimeVelSens"}, r.egTimeVelSens, -100, 100));
    out.U8(6, RoundedUnsigned8({FLT, "egTimeVelSensSegment"}, r.egTimeVelSensSegment, 0, 4));
    out.S8(7, RoundedSigned8({FLT, "egDepthVelSens"}, r.egDepthVelSens, -100, 100));
    out.U8(8, RoundedUnsigned8({FLT, "egDepthVelSensCurve"}, r.egDepthVelSensCurve, 0, 4));
    out.S8(9, RoundedSigned8({FLT, "cutoffVelSens"}, r.cutoffVelSens, -100, 100));
    out.S8(10, RoundedSigned8({FLT, "resonanceVelSens"}, r.resonanceVelSens, -100, 100));
    out.U8(11, TimeByte({FLT, "holdTime"}, CONVERT_UVF_TO_TGQ2::ConvertHoldTime(r.holdTime)));
    out.U8(12,
           TimeByte({FLT, "attackTime"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.attackTime)));
    out.U8(13,
           TimeByte({FLT, "decay1Time"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.decay1Time)));
    out.U8(14,
           TimeByte({FLT, "decay2Time"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.decay2Time)));
    out.U8(15,
           TimeByte({FLT, "releaseTime"}, CONVERT_UVF_TO_TGQ2::ConvertNormalTime(r.releaseTime)));
    // The levels are stored from hold at 16 to release at 24, two bytes each. The hold level is
    // handled last, which affects the order in which values are checked but not where they land.
    out.S16(18, RoundedSigned16({FLT, "attackLevel"}, r.attackLevel, -9600, 9600));
    out.S16(20, RoundedSigned16({FLT, "decay1Level"}, r.decay1Level, -9600, 9600));
    out.S16(22, RoundedSigned16({FLT, "decay2Level"}, r.decay2Level, -9600, 9600));
    out.S16(24, RoundedSigned16({FLT, "releaseLevel"}, r.releaseLevel, -9600, 9600));
    out.S16(16, RoundedSigned16({FLT, "holdLevel"}, r.holdLevel, -9600, 9600));
    out.S8(26, RoundedSigned8({FLT, "egDepth"}, r.egDepth, -100, 100));
    out.S16(28, RoundedSigned16({FLT, "cutoffScalingSens"}, r.cutoffScalingSens, -200, 200));
    out.U16(34, TableReference(r.cutoffScalingTable));
    out.S8(31, RoundedSigned8({FLT, "egTimeScalingSens"}, r.egTimeScalingSens, -100, 100));
    // The centre keys keep their low 7 bits, unreported.
    out.U8(30, static_cast<std::uint8_t>(r.cutoffScalingCenterKey & 0x7F));
    // Masking wraps where limiting would stop: a key of 130 becomes 2 here, whereas NoteByte would
    // give 127. Keys within 0..127 pass unchanged.
    out.U8(32, static_cast<std::uint8_t>(r.egTimeScalingSensCenterKey & 0x7F));
    // The TGQ3 targets and the alternate ones use the codes of the first target.
    const bool tgq3 = setting.binType == BIN_TYPE_TGQ3 || setting.binType == BIN_TYPE_TGQ3_NAND ||
                      setting.binType == BIN_TYPE_TGQ3_ALT;
    // The replaced target affects the type code alone; the version is passed on as it is. The mask
    // keeps the code to five bits, so the top three bits of byte 0 stay clear.
    out.U8(0, FILTER_BLOCK::MakeBinOfFilterType(r.filterType, tgq3 ? BIN_TYPE_TGQ2 : setting.binType,
                                                setting.version) &
                  0x1F);
    return out.WriteTo(stream);
}

// ---- Bank -------------------------------------------------------------------------------------

bool ELEMENT_BANK_UNIVERSAL::SetPrm(const UVF_VERSION&, XML_STREAM_READER*) {
    // The element under which the bank was found is not read further: neither the version nor the
    // reader is used.
    LIB::Report(VMSG_ERROR, MSGCODE::ELEMENT_BANK, "Invalid element with universal voice.");
    return false;
}

// ---- Element ----------------------------------------------------------------------------------

bool UVF_VOICE_ELEMENT_UNIVERSAL::compare(const UVF_RECORD& other) const {
    // The type test comes first, so a record of another type gives false before any fields are
    // looked at. The base compare then covers the inherited fields, such as the note limits, and
    // CompareFields this type's own.
    return typeid(*this) == typeid(other) && UVF_VOICE_ELEMENT::compare(other) &&
           CompareFields(*this, other);
}

DOM_DOCUMENT VOICE_ELEMENT_UNIVERSAL::MakeUVF() {
    const UVF_VOICE_ELEMENT_UNIVERSAL& r = GetData();
    // The document is a member that outlives the call. Without clearing it, a second call would
    // add another voiceElement beside the first.
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("voiceElement");
    document.AppendChild(root);
    root.SetAttribute("xsi:type", std::string(UVF_VOICE_ELEMENT_UNIVERSAL::uvfTypeName));
    root.SetAttribute("number", r.number);
    // The element's fields are written in two groups with the composition between them. Merging
    // the two calls would change the order of the children in the document.
    WriteFields(*this, root, UVF_VOICE_ELEMENT_UNIVERSAL::RangeFields(), r);
    if (HasBlockComposition()) {
        // The composition builds a document of its own; its root element is what becomes a child
        // here.
        root.AppendChild(VsfBlockComposition().MakeUVF().FirstChildElement());
    }
    WriteFields(*this, root, UVF_VOICE_ELEMENT_UNIVERSAL::Fields(), r);
    return document;
}

bool VOICE_ELEMENT_UNIVERSAL::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    // Keeping the name in a string of its own lets it be compared and passed on while reading
    // moves the reader.
    const std::string name = reader->Name();
    if (name == "voiceElement") {
        try {
            // For the element's own tag just the number is read; the children are handled by later
            // calls with their own names. An empty number is a notice and loading goes on, while
            // other error codes are thrown on to the caller.
            ReadAttribute("number", reader, GetData().number);
        } catch (const ERRCODE& error) {
            if (error != ERRCODE_EMPTY_ATTRIBUTE) {
                throw;
            }
            LIB::Report(VMSG_NOTICE, ELM, "number: Empty.");
        }
        return true;
    }
    if (name == "blockComposition") {
        return VOICE_ELEMENT::SetPrm(version, reader);
    }
    // An empty result means the name is not in that field list, which is different from a field
    // that was found and failed to read. The range list is tried first, then the element's own
    // list; the name is skipped when both come back empty.
    return ReadGuarded(ELM, name, [&] {
        auto result = ReadDescribedField(*this, version, reader, name,
                                         UVF_VOICE_ELEMENT_UNIVERSAL::RangeFields(), GetData());
        if (!result.has_value()) {
            result = ReadDescribedField(*this, version, reader, name,
                                        UVF_VOICE_ELEMENT_UNIVERSAL::Fields(), GetData());
        }
        if (!result.has_value()) {
            // Skipping moves past the whole element with its children, so their names do not come
            // back here as keys. Returning true lets loading continue.
            reader->SkipElement();
            return true;
        }
        return *result;
    });
}

std::uint32_t VOICE_ELEMENT_UNIVERSAL::MakeBinOfHeader(std::ostream& stream,
                                                       const UVF_BINARY_SETTING& setting) {
    const UVF_VOICE_ELEMENT_UNIVERSAL& r = GetData();
    RECORD_BYTES<16> out(setting);
    // The high limit sits before the low one in the image (4 and 5 for notes, 6 and 7 for
    // velocities), while the low one is handled first here.
    out.U8(5, NoteByte({ELM, "noteLimitLo"}, r.noteLimitLo));
    out.U8(4, NoteByte({ELM, "noteLimitHi"}, r.noteLimitHi));
    // Velocity limits start at 1, not 0, so a stored 0 is written as 1. In MIDI a note-on with
    // velocity 0 means note off.
    out.U8(7, RoundedUnsigned8({ELM, "velocityLimitLo"}, r.velocityLimitLo, 1, 127));
    out.U8(6, RoundedUnsigned8({ELM, "velocityLimitHi"}, r.velocityLimitHi, 1, 127));
    out.U8(0, LevelCode({ELM, "volume"}, r.volume));
    out.U8(1, PanCode({ELM, "pan"}, r.pan));
    out.U8(13, RoundedUnsigned8({ELM, "velocityXfade"}, r.velocityXfade, 0, 255));
    // The shift is kept as a 7-bit two's complement number: 12 gives 0x0C, -1 gives 0x7F and -64
    // gives 0x40. The limits -64..63 are exactly what seven bits can hold, so the mask loses
    // nothing but the repeated sign bit.
    out.U8(2, static_cast<std::uint8_t>(RoundedSigned8({ELM, "noteShift"}, r.noteShift, -64, 63)) &
                  0x7F);
    // The switches are packed from the top bit down by KindIndex: index 0 sets 0x80 and index 2
    // sets 0x20. The byte has room for indexes 0 to 7.
    std::uint8_t bankFlags = 0;
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (r.bankEnable[static_cast<std::size_t>(KindIndex(kind))]) {
            bankFlags |= static_cast<std::uint8_t>(0x80u >> KindIndex(kind));
        }
    }
    out.U8(8, bankFlags);
    // The low byte alone is stored, without a limit or a report: group 256 becomes 0 and -1
    // becomes 255.
    out.U8(12, static_cast<std::uint8_t>(r.elementGroup & 0xFF));
    out.U8(15, FlagBit(r.mute, 7));
    return out.WriteTo(stream);
}

// ---- Common -----------------------------------------------------------------------------------

bool UVF_VOICE_COMMON_UNIVERSAL::compare(const UVF_RECORD& other) const {
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other);
}

const std::string& VOICE_COMMON_UNIVERSAL::GetUvfBlockName() {
    // The string is made on first use and lives until the program ends, so the returned reference
    // stays valid and can be used for registration at any time.
    static const std::string name = "uvf:VOICE_COMMON_UNIVERSAL";
    return name;
}

std::unique_ptr<VOICE_COMMON> VOICE_COMMON_UNIVERSAL::Clone() const {
    return std::make_unique<VOICE_COMMON_UNIVERSAL>(*this);
}

std::uint32_t VOICE_COMMON_UNIVERSAL::MakeBinOfVoiceCommon(std::ostream& stream,
                                                           const UVF_BINARY_SETTING& setting) {
    const UVF_VOICE_COMMON_UNIVERSAL& r = GetData();
    // The count comes first: too many elements fail before anything is written.
    std::ostringstream count;
    // The count goes into a separate stream because it may throw. Its bytes are copied into the
    // record further down, and the real stream is not touched until WriteTo.
    WriteElementCount(count, setting);
    RECORD_BYTES<commonRecordByteSize> out(setting);
    out.U8(1, LevelCode({MSGCODE::VOICE_COMMON, "volume"}, r.volume));
    // A mode outside the known range is written as 0 rather than having its bits shifted into the
    // byte. A known mode goes into the upper half: value 2 gives 0x20.
    const bool knownMode =
        r.sustainMode >= SUS_MODE_SUSTAIN_RATE && r.sustainMode <= SUS_MODE_NOTE_OFF_PENDED;
    // Bit 0 has the opposite sense to the record: it is set when portamentoFingered is false.
    out.U8(2, static_cast<std::uint8_t>((knownMode ? r.sustainMode : 0) << 4) |
                  FlagBit(!r.portamentoFingered, 0));
    out.U16(6, TableReference(r.velocityConvertTable));
    const std::string countBytes = count.str();
    // WriteElementCount may have produced one byte or two. They are copied as they are to 10 and
    // 11, with the cast keeping bytes above 127 from being taken as negative.
    for (std::size_t i = 0; i < countBytes.size() && i < 2; ++i) {
        out.U8(10 + i, static_cast<std::uint8_t>(countBytes[i]));
    }
    return out.WriteTo(stream);
}

// ---- Voice ------------------------------------------------------------------------------------

std::unique_ptr<VSF_VOICE> VSF_VOICE_UNIVERSAL::Clone() const {
    return std::make_unique<VSF_VOICE_UNIVERSAL>(*this);
}

void RegisterUniversalVoiceType() {
    // Until this has run, the factory has not been told of the type. The name comes from the same
    // function that UvfBlockName uses, so the lookup name and the object's own name cannot drift
    // apart. The maker builds a new voice for each call, on the stream factory it is given.
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::UNIVERSAL, VOICE_COMMON_UNIVERSAL::GetUvfBlockName(),
        FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_UNIVERSAL>(factory); });
}

// With an empty argument the macro turns into explicit instantiation definitions, the counterpart
// of the extern ones in the header. They have to stand in one source file; without them the linker
// would miss the template code that including files rely on finding here.
VSF_UNIVERSAL_INSTANCES();

}  // namespace VSF
