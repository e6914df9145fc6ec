/*
 * Turns the XA trigger block and common setup into binary records, writes the setup as UVF and
 * reads it back. xaBasicMode steers the setup: the UVF writer, the record filler and the table
 * collector act only on the block it selects, while the reader and compare() take in all four
 * blocks. In wave-cycle mode the maximum is worked out from the output triggers as the record is
 * filled. Some fields are masked silently, others are clamped with a message, and an unknown mode
 * is reported but kept.
 */
#include "crateloom/vsf/types/xa/xa_voice.h"

#include <algorithm>
#include <array>
#include <string>
#include <typeinfo>
#include <utility>

#include "crateloom/vsf/voice/factory.h"

namespace VSF {

// ---- Trigger ----------------------------------------------------------------------------------

namespace {

using R = UVF_TRIGGER_BLOCK_XA;

// Bit positions in the 16-bit switch word at offset 2 of the trigger record. portamento and
// waveCycle3 together give 1000 | 0020 = 1020 hex. Bits 9, 8 and 1 have no entry.
constexpr std::array<FAMILY::SWITCH_BIT<R>, 13> xaSwitchBits{{
    {&R::controllerSw1, 15},
    {&R::controllerSw2, 14},
    {&R::controllerSw3, 13},
    {&R::portamento, 12},
    {&R::legatoUpper, 11},
    {&R::legatoLower, 10},
    {&R::waveCycle1, 7},
    {&R::waveCycle2, 6},
    {&R::waveCycle3, 5},
    {&R::waveCycle4, 4},
    {&R::chordTrigger, 3},
    {&R::footSwTrigger, 2},
    {&R::keyOffSound, 0},
}};

}  // namespace

// The shared helper lays out the delay, the key-off time and the table reference. The switch word
// is then put in at offset 2, so the helper has to run first.
std::uint32_t TRIGGER_BLOCK_XA::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_XA& r = record_;
    TYPE_COMMON::RECORD_BYTES<8> out = FAMILY::KeyOffTriggerRecord(
        setting, r.keyOnDelayTime, r.keyOffSoundKeyOffTime, r.keyOffTimeToLevelTable);
    out.U16(2, FAMILY::SwitchWord(r, xaSwitchBits));
    return out.WriteTo(stream);
}

// ---- Common -----------------------------------------------------------------------------------

using namespace TYPE_COMMON;

namespace {


void ReportBasicModeOutOfRange() {
    LIB::Report(VMSG_NOTICE, MSGCODE::VOICE_COMMON, "xaBasicMode: Out of range. (0-4)\n");
}

// Keep this range in step with the switches in WriteSetup() and FillCommonRecord(), whose default
// branches report the same notice.
bool KnownBasicMode(const UVF_XA_SETUP& setup) {
    return setup.xaBasicMode >= 0 && setup.xaBasicMode <= 4;
}

// A value clamped to low..high, the clamp logged under `name`.
std::uint8_t Clamped(const char* name, double value, std::uint8_t low, std::uint8_t high) {
    return RoundedUnsigned8({MSGCODE::VOICE_COMMON, name}, value, low, high);
}

}  // namespace

// All four mode blocks count, also those the mode does not select. Two setups in mode 0 with
// different legato blocks are therefore unequal, although both write the same UVF text when the
// rest agrees.
bool UVF_XA_SETUP::compare(const UVF_RECORD& other) const {
    if (typeid(*this) != typeid(other)) {
        return false;
    }
    const auto& o = static_cast<const UVF_XA_SETUP&>(other);
    return xaBasicMode == o.xaBasicMode && controller.compare(o.controller) &&
           portamento.compare(o.portamento) && legato.compare(o.legato) &&
           waveCycle.compare(o.waveCycle) && FieldsEqual(TailFields(), *this, o);
}

bool UVF_VOICE_COMMON_XA::compare(const UVF_RECORD& other) const {
    // The type check has to stay first: it ends the chain early for another record type, and the
    // cast to this type below relies on it.
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other) &&
           setup.compare(static_cast<const UVF_VOICE_COMMON_XA&>(other).setup);
}

// Gives the highest switch that is on, not how many are on: waveCycle1 and waveCycle3 together
// give 3. With none on the result is 0.
int WaveCycleMaxNumber(const UVF_TRIGGER_BLOCK_XA& trigger) {
    if (trigger.waveCycle4) {
        return 4;
    }
    if (trigger.waveCycle3) {
        return 3;
    }
    if (trigger.waveCycle2) {
        return 2;
    }
    return trigger.waveCycle1 ? 1 : 0;
}

// Only the triggers that are really output take part, so disabled elements and blocks replaced by
// a bank do not count. The result is 0 when there are none.
int WaveCycleMaxNumber(const VOICE_COMMON& common) {
    int largest = 0;
    FAMILY::ForEachOutputTrigger<UVF_TRIGGER_BLOCK_XA>(
        common, [&](const UVF_TRIGGER_BLOCK_XA& trigger) {
            // The argument type picks the overload for a single trigger, so this is not a
            // recursion.
            largest = std::max(largest, WaveCycleMaxNumber(trigger));
        });
    return largest;
}

void XA_TRAITS::WriteSetup(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& root,
                           const UVF_XA_SETUP& setup) {
    DOM_ELEMENT element = document.CreateElement(setupName);
    root.AppendChild(element);
    // The mode is written as stored, even when it is out of range. Only the block it selects
    // follows, so values set in the other blocks are not saved.
    owner.AddElement(element, "xaBasicMode", setup.xaBasicMode);
    switch (setup.xaBasicMode) {
        case 0:
            break;
        case 1:
            AppendNestedRecord(owner, document, element, UVF_XA_CONTROLLER::uvfName,
                               setup.controller);
            break;
        case 2:
            AppendNestedRecord(owner, document, element, UVF_XA_PORTAMENTO::uvfName,
                               setup.portamento);
            break;
        case 3:
            AppendNestedRecord(owner, document, element, UVF_XA_LEGATO::uvfName, setup.legato);
            break;
        case 4:
            AppendNestedRecord(owner, document, element, UVF_XA_WAVE_CYCLE::uvfName,
                               setup.waveCycle);
            break;
        default:
            ReportBasicModeOutOfRange();
            break;
    }
    WriteFields(owner, element, UVF_XA_SETUP::TailFields(), setup);
}

bool XA_TRAITS::ReadSetup(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                          XML_STREAM_READER* reader, UVF_XA_SETUP& setup) {
    bool ownElement = true;  // the element loop starts on "xaSetup" itself
    return owner.Load(reader, [&] {
        // Lets the first call pass without reading anything. Otherwise "xaSetup" would match no
        // name below and SkipElement() would drop the whole setup.
        if (std::exchange(ownElement, false)) {
            return true;
        }
        const std::string name = reader->Name();
        // The blocks are matched by name alone, whatever the mode is, so the result does not
        // depend on whether xaBasicMode comes before or after them.
        if (name == UVF_XA_CONTROLLER::uvfName) {
            return LoadNestedRecord(owner, version, reader, MSGCODE::VOICE_COMMON, setup.controller);
        }
        if (name == UVF_XA_PORTAMENTO::uvfName) {
            return LoadNestedRecord(owner, version, reader, MSGCODE::VOICE_COMMON, setup.portamento);
        }
        if (name == UVF_XA_LEGATO::uvfName) {
            return LoadNestedRecord(owner, version, reader, MSGCODE::VOICE_COMMON, setup.legato);
        }
        if (name == UVF_XA_WAVE_CYCLE::uvfName) {
            return LoadNestedRecord(owner, version, reader, MSGCODE::VOICE_COMMON, setup.waveCycle);
        }
        return ReadGuarded(MSGCODE::VOICE_COMMON, name, [&] {
            if (name == "xaBasicMode") {
                owner.ReadElement(reader, setup.xaBasicMode);
                // Only reported: the value stays in the setup and loading goes on.
                if (!KnownBasicMode(setup)) {
                    ReportBasicModeOutOfRange();
                }
                return true;
            }
            // An empty result means the name is not one of the tail fields, and the element is
            // then skipped. A field that was found passes on its own success or failure.
            if (auto result = ReadDescribedField(owner, version, reader, name,
                                                 UVF_XA_SETUP::TailFields(), setup)) {
                return *result;
            }
            reader->SkipElement();
            return true;
        });
    });
}

void XA_TRAITS::FillCommonRecord(RECORD_BYTES<commonByteSize>& out,
                                 const UVF_VOICE_COMMON_XA& record, const VOICE_COMMON& common,
                                 const UVF_BINARY_SETTING&) {
    const UVF_XA_SETUP& s = record.setup;
    // The elements are searched only in mode 4, the one mode that writes the number.
    const int waveCycleMaxNumber = s.xaBasicMode == 4 ? WaveCycleMaxNumber(common) : 0;

    // The mode's low byte as stored, also outside 0..4, where no mode bytes follow.
    out.U8(12, static_cast<std::uint8_t>(s.xaBasicMode & 0xFF));
    // A masked field wraps without a message, while keyOffSoundLessThanVel on the next line is
    // clamped and logged. These fields come before the mode block, which also puts their messages
    // first.
    out.U8(28, static_cast<std::uint8_t>(s.keyOffSoundModeType & 0x03));
    out.S8(29, RoundedSigned8({MSGCODE::VOICE_COMMON, "keyOffSoundLessThanVel"}, s.keyOffSoundLessThanVel, 1, 127));
    out.U8(30, static_cast<std::uint8_t>(s.chordTriggerModeType & 0x07));
    out.U8(32, static_cast<std::uint8_t>(s.pitchBendModeType & 0x07));
    out.U8(34, static_cast<std::uint8_t>(s.footSwTriggerModeType & 0x0F));
    out.U8(35, s.footSwTriggerControllerNum);
    out.S8(37, RoundedSigned8({MSGCODE::VOICE_COMMON, "footSwTriggerNoteKeyOnNote"}, s.footSwTriggerNoteKeyOnNote, 0,
                              127));
    out.U8(38, FlagBit(s.footSwTrigger2Enable, 0));

    switch (s.xaBasicMode) {
        case 0:
            break;
        case 1: {
            const UVF_XA_CONTROLLER& c = s.controller;
            out.U8(16, static_cast<std::uint8_t>(c.controller & 0x01));
            out.U8(17, static_cast<std::uint8_t>(c.noteCondition & 0xFF));
            // Each table takes two bytes here. The contents of those that need room in the image
            // are handed over by AddSetupTables().
            out.U16(18, TableReference(c.controllerSw1Table));
            out.U16(20, TableReference(c.controllerSw2Table));
            out.U16(22, TableReference(c.controllerSw3Table));
            break;
        }
        case 2: {
            const UVF_XA_PORTAMENTO& p = s.portamento;
            out.U8(16, static_cast<std::uint8_t>(p.modeType & 0x01));
            out.U8(17, static_cast<std::uint8_t>(p.monoType & 0xFF));
            out.U8(18, Clamped("noteInterval", p.noteInterval, 1, 127));
            out.U8(19, Clamped("lessThanVel", p.lessThanVel, 1, 127));
            out.U8(21, FlagBit(p.triggerAvailable, 0));
            break;
        }
        case 3: {
            const UVF_XA_LEGATO& l = s.legato;
            // The velocity is clamped before the time frame.
            out.U8(20, FlagBit(l.velocityBelowAbove, 7) |
                           Clamped("velocity", l.velocity & 0x7F, 1, 127));
            out.U8(16, static_cast<std::uint8_t>(l.modeType & 0x01));
            out.U8(17,
                   static_cast<std::uint8_t>(TimeCode({MSGCODE::VOICE_COMMON, "timeFrame"}, l.timeFrame, 0, 255)));
            out.U8(18, static_cast<std::uint8_t>(l.direction & 0x03));
            // Bit 7 holds the flag and the low seven bits the interval: 12 with the flag on gives
            // 8C.
            out.U8(19, FlagBit(l.noteIntervalBelowAbove, 7) | (l.noteInterval & 0x7F));
            // Dividing by 100.0 keeps the fraction for the rounding; a whole-number division would
            // turn 250 into 2 instead of 3. Values above 25500 are held at 255.
            out.U8(21, Clamped("retriggerTime", l.retriggerTime / 100.0, 0, 255));
            out.U8(22, Clamped("decayRate", l.decayRate, 0, 127));
            out.U8(23, Clamped("holdTime", l.holdTime / 100.0, 0, 255));
            out.U8(24, Clamped("holdRate", l.holdRate, 0, 127));
            break;
        }
        case 4:
            out.U8(16, static_cast<std::uint8_t>(s.waveCycle.modeType & 0x03));
            // The number is 0 to 4 and always fits in the three bits. The setup's own maxNumber is
            // not used.
            out.U8(17, static_cast<std::uint8_t>(waveCycleMaxNumber & 0x07));
            break;
        default:
            ReportBasicModeOutOfRange();
            break;
    }
}

void XA_TRAITS::AddSetupTables(const UVF_XA_SETUP& setup, TABLE_LIST& tables) {
    // Only the controller block refers to these tables, so in any other mode they would take up
    // room in the image with nothing pointing at them.
    if (setup.xaBasicMode != 1) {
        return;
    }
    for (const UVF_TABLE* table :
         {&setup.controller.controllerSw1Table, &setup.controller.controllerSw2Table,
          &setup.controller.controllerSw3Table}) {
        if (UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(*table)) {
            // Adds the address, not a copy, so the setup has to outlive the list. The order is
            // that of the three switches.
            tables.push_back(table);
        }
    }
}

// ---- Voice ------------------------------------------------------------------------------------

void RegisterXaVoiceType() {
    // Files the class under the UVF block name of its common. The maker returns a new voice bound
    // to the stream factory of whoever asks for it.
    FACTORY::RegisterVoiceClass(
        VOICE_CLASS_ORDER::XA, VOICE_COMMON_XA::GetUvfBlockName(), FACTORY::EDITABLE::ANY,
        [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_XA>(factory); });
}

VSF_XA_INSTANCES();

}  // namespace VSF
