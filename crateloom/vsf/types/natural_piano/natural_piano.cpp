/*
 * Writes the natural piano's trigger and common records in the layout of the target binary
 * version, and says beforehand whether that layout can hold what the voice uses. Each version test
 * recurs in up to three places, namely the convertibility check, the record writer and the table
 * list, and these must agree, or a record would refer to a table that was not output. The common
 * record is driven by a table of fields, each with the version ranges that carry it. Before binary
 * 0.100.0 the common also reaches into the triggers of its elements and banks for the key-off
 * table. The rest reads and writes the nested setup, moves old documents forward and registers the
 * voice type.
 */
#include "crateloom/vsf/types/natural_piano/natural_piano.h"

#include <array>
#include <cmath>

#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_update.h"

namespace VSF {

using namespace TYPE_COMMON;

namespace {

// A version-change check asked about a version it has no answer for: a caller's mistake,
// logged, answered false.
bool UndefinedVersionCheck(std::uint32_t code, const char* check, const UVF_VERSION& version) {
    LIB::Report(VMSG_ERROR, code,
                std::string(check) + ": no answer for UVF version " + version.StringValue() + ".");
    // False also means "nothing modified", so a caller that passes the wrong version goes on as if
    // the record were at its defaults; the log is the only sign.
    return false;
}

// Levels are doubles, so a tiny rounding residue must not count as an edited value.
bool NearlyZero(double value) {
    return LIB::CompareNearlyEqual(value, 0.0, 1e-6);
}

// The state that counts as unset: a preset reference with number -1. A table of another type
// counts as used even when its presetTable is -1.
bool RefersToNoTable(const UVF_TABLE& table) {
    return table.tableType == UVF_TABLE::PRESET_TABLE && table.presetTable == -1;
}

}  // namespace

// ---- Trigger ----------------------------------------------------------------------------------

bool UVF_TRIGGER_BLOCK_NATURAL_PIANO::compare(const UVF_RECORD& other) const {
    return CompareFields(*this, other);
}

bool UVF_TRIGGER_BLOCK_NATURAL_PIANO::HasModifiedDeprecatedParameters(
    const UVF_VERSION& version) const {
    if (version != UVF_VERSION::Version1_9()) {
        return UndefinedVersionCheck(MSGCODE::TRIGGER_BLOCK, "HasModifiedDeprecatedParameters",
                                     version);
    }
    // The default is off, so the switch being on is itself the modification.
    return damperSound;
}

bool UVF_TRIGGER_BLOCK_NATURAL_PIANO::HasModifiedAddedParameters(const UVF_VERSION& version) const {
    if (version != UVF_VERSION::Version1_12()) {
        return UndefinedVersionCheck(MSGCODE::TRIGGER_BLOCK, "HasModifiedAddedParameters", version);
    }
    return softPedalSound;
}

// The last four bytes hold the key-off table's sensitivity and reference. The 4-byte form ends
// before them, and the common record carries the reference instead.
std::uint32_t TRIGGER_BLOCK_NATURAL_PIANO::GetBinByteSize(const UVF_BINARY_SETTING& setting) const {
    return setting.version >= UVF_BINARY_VERSION::Version0_100_0() ? 8 : 4;
}

// Fills the 8-byte layout for every version and lets GetBinByteSize cut the output, so before
// 0.100.0 bytes 5 to 7 are set here but not written.
std::uint32_t TRIGGER_BLOCK_NATURAL_PIANO::MakeBin(std::ostream& stream,
                                                   const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_NATURAL_PIANO& r = record_;
    const UVF_BINARY_VERSION& version = setting.version;
    RECORD_BYTES<8> out(setting);
    out.U16(0, TimeCode({MSGCODE::TRIGGER_BLOCK, "keyOnDelayTime"}, r.keyOnDelayTime, 0, 2000));
    // Binary 1.2.0 dropped the damper sound; 1.2.4 added the soft-pedal sound in bit 0.
    std::uint8_t sounds = FlagBit(r.totalDamperSound, 7) | FlagBit(r.staccatoKeyOffSound, 5) |
                          FlagBit(r.stringResonanceSound, 3) | FlagBit(r.mainSound, 2) |
                          FlagBit(r.pianoKeyOffSound, 1);
    if (version >= UVF_BINARY_VERSION::Version1_2_4()) {
        sounds |= FlagBit(r.softPedalSound, 0);
    } else if (version < UVF_BINARY_VERSION::Version1_2_0()) {
        sounds |= FlagBit(r.damperSound, 4);
    }
    // From 1.2.0 up to 1.2.4 neither branch above runs, so bits 0 and 4 both stay clear. Main
    // sound and key-off sound alone give 0x06; the soft pedal makes that 0x07 from 1.2.4 on, the
    // damper sound makes it 0x16 before 1.2.0.
    out.U8(2, sounds);
    out.U8(5, SensitivityHigh(r.keyOffTimeToLevelTable));
    out.U16(6, TableReference(r.keyOffTimeToLevelTable));
    return out.WriteTo(stream, GetBinByteSize(setting));
}

void TRIGGER_BLOCK_NATURAL_PIANO::AddTablesTo(TABLE_LIST& tables,
                                              const UVF_BINARY_SETTING& setting) const {
    // Must use the same version limit as GetBinByteSize: the table is listed here just when the
    // written bytes include its reference.
    if (setting.version >= UVF_BINARY_VERSION::Version0_100_0() &&
        ShouldOutputTableToRom(record_.keyOffTimeToLevelTable)) {
        // The list keeps a pointer into this block's record, so the block has to outlive the use
        // of the list.
        tables.push_back(&record_.keyOffTimeToLevelTable);
    }
}

// Refuses a switch that has no bit in the target's sound byte, since MakeBin would drop it without
// a word. From 1.2.0 up to 1.2.4 that is both the damper and the soft-pedal sound.
bool TRIGGER_BLOCK_NATURAL_PIANO::IsConvertible(const UVF_BINARY_VERSION& version) const {
    if (version >= UVF_BINARY_VERSION::Version1_2_4()) {
        return !record_.damperSound;
    }
    if (version >= UVF_BINARY_VERSION::Version1_2_0()) {
        return !record_.softPedalSound && !record_.damperSound;
    }
    return !record_.softPedalSound;
}

// ---- Setup ------------------------------------------------------------------------------------

bool UVF_NATURAL_PIANO_SETUP::compare(const UVF_RECORD& other) const {
    // The key-on table is read from old documents but absent from Fields(), so it needs this
    // second comparison; without it two setups differing only there would be equal.
    return CompareFields(*this, other) &&
           FieldsEqual(ReadOnlyFields(), *this, static_cast<const UVF_NATURAL_PIANO_SETUP&>(other));
}

bool UVF_NATURAL_PIANO_SETUP::HasModifiedDeprecatedParameters(const UVF_VERSION& version) const {
    if (version != UVF_VERSION::Version1_9()) {
        return UndefinedVersionCheck(MSGCODE::VOICE_COMMON, "HasModifiedDeprecatedParameters",
                                     version);
    }
    // One departure from the defaults is enough: a damperSoundOnRate of 3 answers true with all
    // else untouched. The constants repeat the member initialisers of the record and must change
    // with them.
    return !(RefersToNoTable(feltPositionToKeyOffLevelTable) &&
             RefersToNoTable(damperReverbPedalToLevelTable) &&
             RefersToNoTable(damperReverbTimeToLevelTable) && NearlyZero(damperSoundOffLevel) &&
             damperSoundOnRate == 2 && damperSoundOffRate == 2);
}

bool UVF_NATURAL_PIANO_SETUP::HasModifiedAddedParameters(const UVF_VERSION& version) const {
    if (version == UVF_VERSION::Version1_12()) {
        // 1 and 3 are the defaults of the two staccato parameters; the switches default to off.
        return releaseRateOffsetForStaccato != 1 ||
               velocitySensitivityOfReleaseRateForStaccato != 3 || useRepeatedSameNotesEq ||
               useElementForSoftPedalSound || usePerNoteEqTable;
    }
    if (version == UVF_VERSION::Version1_9()) {
        return !NearlyZero(myaSoundVolumeAdjustment) || myaSoundAttackRateAdjustment != 0 ||
               myaSoundTimeToLevelSensitivity != 100 || keyOffSoundByDamperOff;
    }
    if (version == UVF_VERSION::Version1_7()) {
        return myaSoundOn;
    }
    return UndefinedVersionCheck(MSGCODE::VOICE_COMMON, "HasModifiedAddedParameters", version);
}

// ---- Common -----------------------------------------------------------------------------------

bool UVF_VOICE_COMMON_NATURAL_PIANO::compare(const UVF_RECORD& other) const {
    // The type test comes first because the cast at the end relies on it. It compares the dynamic
    // types, so a record of a further derived type is never equal to this one.
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other) &&
           naturalPianoSetup ==
               static_cast<const UVF_VOICE_COMMON_NATURAL_PIANO&>(other).naturalPianoSetup;
}

const std::string& VOICE_COMMON_NATURAL_PIANO::GetUvfBlockName() {
    // Built on the first call, so the name is ready whenever registration runs, and the returned
    // reference stays valid afterwards.
    static const std::string name = "uvf:VOICE_COMMON_NATURAL_PIANO";
    return name;
}

std::unique_ptr<VOICE_COMMON> VOICE_COMMON_NATURAL_PIANO::Clone() const {
    return std::make_unique<VOICE_COMMON_NATURAL_PIANO>(*this);
}

namespace {

// The ranges of binary versions in which the common record differs.
enum RANGE : std::uint8_t {
    // One bit per range, so that a field can name several in one mask. Each range ends where the
    // next newer one begins.
    R1 = 1 << 0,  // 1.2.4 and later
    R2 = 1 << 1,  // 1.2.0 .. 1.2.3
    R3 = 1 << 2,  // 1.1.0 ..
    R4 = 1 << 3,  // 1.0.0 ..
    R5 = 1 << 4,  // 0.100.0 ..
    R6 = 1 << 5,  // before 0.100.0
};
// Besides being a mask, this exact value marks the fields that MakeBinOfVoiceCommon writes in its
// first pass.
constexpr std::uint8_t allRanges = R1 | R2 | R3 | R4 | R5 | R6;

// The tests run from newest to oldest, and the first that holds decides, so their order matters:
// 1.2.3 fails the 1.2.4 test, passes the 1.2.0 test and gives R2.
RANGE RangeOf(const UVF_BINARY_VERSION& version) {
    if (version >= UVF_BINARY_VERSION::Version1_2_4()) {
        return R1;
    }
    if (version >= UVF_BINARY_VERSION::Version1_2_0()) {
        return R2;
    }
    if (version >= UVF_BINARY_VERSION::Version1_1_0()) {
        return R3;
    }
    if (version >= UVF_BINARY_VERSION::Version1_0_0()) {
        return R4;
    }
    if (version >= UVF_BINARY_VERSION::Version0_100_0()) {
        return R5;
    }
    return R6;
}

// Holds references only and lives for one record write. Most fields need just the setup; the
// key-off table has to be looked up through the common.
struct COMMON_SOURCE {
    const VOICE_COMMON_NATURAL_PIANO& common;
    const UVF_NATURAL_PIANO_SETUP& setup;
};

// One value of the common record: two bytes in the target byte order, or bits or'ed into
// one byte; written only in the given ranges (the byte stays 0 in the others).
struct COMMON_FIELD {
    // Counted from the start of the whole record, not from the end of the head.
    std::uint8_t offset;
    // 2 stores a 16-bit value over what is there; otherwise one byte is or'ed in.
    std::uint8_t width;
    std::uint8_t ranges;
    // A plain function pointer, so the lambdas in the table must not capture. It is called only
    // for a field that is written, so a clamp never reports a parameter the target version lacks.
    std::uint16_t (*value)(const COMMON_SOURCE&);
};

constexpr CLAMP_NAME Named(const char* name) {
    return {MSGCODE::VOICE_COMMON, name};
}

// Taking the member as a template argument gives each table its own function, which fits the
// pointer in COMMON_FIELD.
template <UVF_TABLE UVF_NATURAL_PIANO_SETUP::*table>
std::uint16_t SetupTable(const COMMON_SOURCE& source) {
    return TableReference(source.setup.*table);
}

// Narrowing to eight bits first keeps the sign of a negative value out of the upper byte: -16
// becomes 0x00F0, not 0xFFF0.
template <class T>
std::uint16_t Byte(T value) {
    return static_cast<std::uint8_t>(value);
}

using S = UVF_NATURAL_PIANO_SETUP;

// Bytes 12 to 39 of the record; 0 to 11 are the head every EKB-style common writes (kind,
// volume, sustain mode and portamento, chip, insertion volumes, velocity table, element
// count). The clamps of the bytes written in every range are reported first.
constexpr std::array<COMMON_FIELD, 27> commonFields{{
    {12, 2, allRanges, SetupTable<&S::stringResonanceNoteDifferenceTable>},
    {14, 2, allRanges, SetupTable<&S::stringResonanceNoteDifferenceToVelocityTable>},
    {16, 2, allRanges, SetupTable<&S::stringResonanceVelocityToOffsetVelocityTable>},
    {18, 2, allRanges, SetupTable<&S::stringResonanceNoteToOffsetVelocityTable>},
    {20, 2, R3 | R4 | R5 | R6, SetupTable<&S::damperReverbPedalToLevelTable>},
    {22, 2, R3 | R4 | R5 | R6, SetupTable<&S::damperReverbTimeToLevelTable>},
    {24, 2, R6,
     [](const COMMON_SOURCE& s) { return TableReference(s.common.GetKeyOffTimeToLevelTable()); }},
    {26, 2, R3 | R4 | R5 | R6, SetupTable<&S::feltPositionToKeyOffLevelTable>},
    {28, 2, allRanges, SetupTable<&S::assignerVelocityAdjustTable>},
    {30, 2, allRanges, SetupTable<&S::assignerNoteAdjustTable>},
    {32, 1, R1 | R2,
     [](const COMMON_SOURCE& s) {
         // Steps of 0.375 with the sign turned: -6.0 gives 16, and +6.0 gives -16, stored as 0xF0.
         return Byte(RoundedSigned8(Named("myaSoundVolumeAdjustment"),
                                    s.setup.myaSoundVolumeAdjustment / -0.375, -127, 127));
     }},
    {32, 1, R3 | R4 | R5 | R6,
     [](const COMMON_SOURCE& s) {
         // Counts down from 127 in steps of 0.75: level 0 gives 127, -6.0 gives 119, and -95.25 or
         // lower gives 0.
         return Byte(127 - RoundedSigned8(Named("damperSoundOffLevel"),
                                          s.setup.damperSoundOffLevel / -0.75, 0, 127));
     }},
    {33, 1, R1 | R2,
     [](const COMMON_SOURCE& s) {
         // Byte 33 has another meaning before 1.2.0, where the entry below puts the damper's on
         // rate in it. The two range masks must not overlap, or the values would be or'ed
         // together.
         return Byte(RoundedUnsigned8(Named("myaSoundAttackRateAdjustment"),
                                      s.setup.myaSoundAttackRateAdjustment, 0, 127));
     }},
    {33, 1, R3 | R4 | R5 | R6,
     [](const COMMON_SOURCE& s) {
         return Byte(RoundedSigned8(Named("damperSoundOnRate"), s.setup.damperSoundOnRate, 2, 32));
     }},
    {34, 1, R1,
     [](const COMMON_SOURCE& s) {
         // The upper limits 7 and 15 keep the two values in their own halves of the byte. The
         // defaults 3 and 1 give 0x31. In R2 no entry covers byte 34, so it stays 0.
         const int sensitivity =
             RoundedSigned8(Named("velocitySensitivityOfReleaseRateForStaccato"),
                            s.setup.velocitySensitivityOfReleaseRateForStaccato, 0, 7);
         // A separate statement also fixes the order of the clamp reports, as the operands of |
         // may be evaluated in either order.
         const int offset = RoundedSigned8(Named("releaseRateOffsetForStaccato"),
                                           s.setup.releaseRateOffsetForStaccato, 0, 15);
         return Byte(sensitivity << 4 | offset);
     }},
    {34, 1, R3 | R4 | R5 | R6,
     [](const COMMON_SOURCE& s) {
         return Byte(
             RoundedSigned8(Named("damperSoundOffRate"), s.setup.damperSoundOffRate, 2, 32));
     }},
    // The notice keeps the parameter's old spelling.
    {35, 1, allRanges,
     [](const COMMON_SOURCE& s) {
         // Stored in units of ten milliseconds: 250 gives 25, and 1270 or more gives 127.
         return Byte(RoundedSigned8(Named("stacatoKeyOffSoundMaxKeyOnTime"),
                                    s.setup.staccatoKeyOffSoundMaxKeyOnTime / 10.0, 0, 127));
     }},
    {36, 1, allRanges,
     [](const COMMON_SOURCE& s) { return Byte(FlagBit(!s.setup.smoothRelease, 0)); }},
    {36, 1, R1 | R2,
     [](const COMMON_SOURCE& s) { return Byte(FlagBit(s.setup.keyOffSoundByDamperOff, 1)); }},
    {36, 1, R1,
     [](const COMMON_SOURCE& s) {
         // Byte 36 is put together from three entries. Bit 0 is the inverse of smoothRelease, so
         // the default setup leaves the byte 0; smoothRelease off with useRepeatedSameNotesEq on
         // gives 0x05.
         return Byte(FlagBit(s.setup.useRepeatedSameNotesEq, 2) |
                     FlagBit(s.setup.useElementForSoftPedalSound, 3) |
                     FlagBit(s.setup.usePerNoteEqTable, 4));
     }},
    {37, 1, allRanges, [](const COMMON_SOURCE& s) { return Byte(FlagBit(s.setup.vqmOn, 0)); }},
    {37, 1, R1 | R2 | R3 | R4,
     [](const COMMON_SOURCE& s) { return Byte(FlagBit(s.setup.myaSoundOn, 1)); }},
    {37, 1, R1 | R2,
     [](const COMMON_SOURCE& s) {
         // The upper half of byte 37, above vqmOn in bit 0 and myaSoundOn in bit 1.
         return Byte(
             UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(s.setup.myaSoundTimeToLevelSensitivity)
             << 4);
     }},
    {38, 2, allRanges, SetupTable<&S::directTuningTable>},
}};

// The first byte: the voice control algorithm of the record's layout.
constexpr std::uint8_t voiceControlAlgorithm = 0x61;
// Used for R6 alone, the versions whose record has the key-off table at byte 24.
constexpr std::uint8_t oldestVoiceControlAlgorithm = 0x60;

// Visits, in element order, every trigger record whose key-off table the common record stands
// for before binary 0.100.0 (pianoKeyOffSound on): an element's own trigger, or, when its
// trigger lies in its banks, each bank's whose note range lies inside the element's. Stops
// when `visit` answers false. Each record is visited once.
template <class Visit>
void VisitKeyOffTriggers(const VOICE_COMMON_NATURAL_PIANO& common, Visit&& visit) {
    using TRIGGER = UVF_TRIGGER_BLOCK_NATURAL_PIANO;
    for (const auto& [number, element] : common.Elements()) {
        const UVF_VOICE_ELEMENT& record = element->GetData();
        // With the trigger bank switch off, the element's own block counts and its banks are not
        // looked at.
        if (!record.bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Trg))]) {
            if (element->HasBlock(BLOCK_KIND::Trg)) {
                const TRIGGER& trigger =
                    element->VsfBlockComposition().template TrgBlock<TRIGGER>();
                // The switch is tested before the call, so a visitor sees only triggers that play
                // the key-off sound. The return ends the whole walk, not just this element.
                if (trigger.pianoKeyOffSound && !visit(trigger)) {
                    return;
                }
            }
            continue;
        }
        // MAX_BANK_INDEX is itself a valid index. Bank numbers may have gaps, so a missing one is
        // skipped rather than ending the loop.
        for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
            if (!element->HasElementBank(index)) {
                continue;
            }
            const ELEMENT_BANK& bank = element->VsfElementBank(index);
            // The block test guards the TrgBlock call below. A bank that reaches outside the
            // element's note range is passed over even if it plays the key-off sound.
            if (!bank.VsfBlockComposition().HasBlock(BLOCK_KIND::Trg) ||
                !BankNoteRangeInsideElement(bank.GetData().noteLimitLo, bank.GetData().noteLimitHi,
                                            record.noteLimitLo, record.noteLimitHi)) {
                continue;
            }
            const TRIGGER& trigger = bank.VsfBlockComposition().template TrgBlock<TRIGGER>();
            if (trigger.pianoKeyOffSound && !visit(trigger)) {
                return;
            }
        }
    }
}

}  // namespace

const UVF_TABLE_SENS& VOICE_COMMON_NATURAL_PIANO::GetKeyOffTimeToLevelTable() const {
    const UVF_TABLE_SENS* found = nullptr;
    VisitKeyOffTriggers(*this, [&found](const UVF_TRIGGER_BLOCK_NATURAL_PIANO& trigger) {
        found = &trigger.keyOffTimeToLevelTable;
        // Stops at the first match, so element order, then bank order, decides which table is
        // used.
        return false;
    });
    if (found != nullptr) {
        return *found;
    }
    // Before 0.100.0 both AddTablesTo and the record writer come through here, so one output can
    // log this notice more than once.
    LIB::Report(VMSG_NOTICE, MSGCODE::VOICE_COMMON, keyOffTableNotFoundMessage);
    // Static because a reference to it is returned and a pointer to it may go into a table list.
    static const UVF_TABLE_SENS none;
    return none;
}

bool VOICE_COMMON_NATURAL_PIANO::IsConvertible(const UVF_BINARY_VERSION& version) const {
    const UVF_NATURAL_PIANO_SETUP& setup = GetData().naturalPianoSetup;
    const RANGE range = RangeOf(version);
    const auto added = [&setup](const UVF_VERSION& uvf) {
        return setup.HasModifiedAddedParameters(uvf);
    };
    // From 1.2.0 on the record has no place for the damper and felt parameters, so a changed one
    // is refused. The parameters added by UVF 1.12 fit from 1.2.4 on, hence the extra test for R2.
    if (range == R1 || range == R2) {
        if ((range == R2 && added(UVF_VERSION::Version1_12())) ||
            setup.HasModifiedDeprecatedParameters(UVF_VERSION::Version1_9())) {
            return false;
        }
    } else {
        // Older records lack what UVF 1.9 and 1.12 added. The bit for myaSoundOn exists from 1.0.0
        // on, so a voice using it converts to 1.1.0 but not to 0.100.0.
        if (added(UVF_VERSION::Version1_12()) || added(UVF_VERSION::Version1_9()) ||
            ((range == R5 || range == R6) && added(UVF_VERSION::Version1_7()))) {
            return false;
        }
    }
    if (range == R6) {
        // The record holds one key-off table: every key-off trigger must agree on it.
        const UVF_TABLE_SENS* reference = nullptr;
        // Starts true, so a voice with no key-off trigger, or just one, passes.
        bool agree = true;
        VisitKeyOffTriggers(*this, [&](const UVF_TRIGGER_BLOCK_NATURAL_PIANO& trigger) {
            const UVF_TABLE_SENS& table = trigger.keyOffTimeToLevelTable;
            if (reference == nullptr) {
                reference = &table;
                return true;
            }
            // Each later trigger is compared with the first one. Returning the result ends the
            // walk at the first mismatch, so a later match cannot overwrite it.
            agree = table.sens == reference->sens && table.compare(*reference);
            return agree;
        });
        if (!agree) {
            return false;
        }
    }
    return VOICE_COMMON::IsConvertible(version);
}

std::uint32_t VOICE_COMMON_NATURAL_PIANO::MakeBinOfVoiceCommon(std::ostream& stream,
                                                               const UVF_BINARY_SETTING& setting) {
    const RANGE range = RangeOf(setting.version);
    RECORD_BYTES<commonRecordByteSize> out(setting);
    // The head is built in memory, and the stream is touched only by WriteTo at the end, so an
    // exception here leaves no partial record behind.
    out.Place(0, EKB::CommonRecord(
                     GetData(), range == R6 ? oldestVoiceControlAlgorithm : voiceControlAlgorithm,
                     *this, setting));
    const COMMON_SOURCE source{*this, GetData().naturalPianoSetup};
    const auto write = [&](const COMMON_FIELD& field) {
        const std::uint16_t value = field.value(source);
        if (field.width == 2) {
            out.U16(field.offset, value);
        } else {
            // Or'ing lets several entries share a byte, as in 36 and 37. It relies on the byte
            // starting at 0 and on each entry being written once.
            out.U8(field.offset, static_cast<std::uint8_t>(out.Bytes()[field.offset] | value));
        }
    };
    // The two passes affect the order of the clamp reports, not the bytes: within one range no two
    // entries set the same bits.
    for (const COMMON_FIELD& field : commonFields) {
        if (field.ranges == allRanges) {
            write(field);
        }
    }
    for (const COMMON_FIELD& field : commonFields) {
        // An entry whose ranges are 0 fails both tests, so its value function is never called.
        if (field.ranges != allRanges && (field.ranges & range) != 0) {
            write(field);
        }
    }
    return out.WriteTo(stream);
}

void VOICE_COMMON_NATURAL_PIANO::AddTablesTo(TABLE_LIST& tables,
                                             const UVF_BINARY_SETTING& setting) const {
    // This order numbers the tables that the record's references carry: keep it.
    VOICE_COMMON::AddTablesTo(tables, setting);
    const UVF_NATURAL_PIANO_SETUP& setup = GetData().naturalPianoSetup;
    // Tables that are not output to ROM are left out and take no number.
    const auto add = [&tables](const UVF_TABLE& table) {
        if (ShouldOutputTableToRom(table)) {
            tables.push_back(&table);
        }
    };
    add(setup.stringResonanceNoteDifferenceTable);
    add(setup.stringResonanceNoteDifferenceToVelocityTable);
    add(setup.stringResonanceVelocityToOffsetVelocityTable);
    add(setup.stringResonanceNoteToOffsetVelocityTable);
    // The same limit as the R3 to R6 entries of commonFields. The order here is not that of the
    // byte offsets: the felt table is listed before the key-off table, yet stands after it in the
    // record.
    if (setting.version < UVF_BINARY_VERSION::Version1_2_0()) {
        add(setup.damperReverbPedalToLevelTable);
        add(setup.damperReverbTimeToLevelTable);
        add(setup.feltPositionToKeyOffLevelTable);
    }
    if (setting.version < UVF_BINARY_VERSION::Version0_100_0()) {
        // The record writer gets its reference from the same function, so both settle on the same
        // trigger's table.
        add(GetKeyOffTimeToLevelTable());
    }
    add(setup.assignerVelocityAdjustTable);
    add(setup.assignerNoteAdjustTable);
    add(setup.directTuningTable);
}

bool VOICE_COMMON_NATURAL_PIANO::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    // The nested setup is taken here by its element name; all other children go to the base
    // reader.
    if (reader->Name() == UVF_NATURAL_PIANO_SETUP::uvfName) {
        return LoadNestedRecord(*this, version, reader, MSGCODE::VOICE_COMMON,
                                GetData().naturalPianoSetup);
    }
    return BASE::SetPrm(version, reader);
}

void VOICE_COMMON_NATURAL_PIANO::AddTypeElements(DOM_ELEMENT& root) {
    // The base goes first so that the setup follows the common's own children in the document.
    BASE::AddTypeElements(root);
    AppendNestedRecord(*this, document, root, UVF_NATURAL_PIANO_SETUP::uvfName,
                       GetData().naturalPianoSetup);
}

// ---- Voice ------------------------------------------------------------------------------------

std::unique_ptr<VSF_VOICE> VSF_VOICE_NATURAL_PIANO::Clone() const {
    return std::make_unique<VSF_VOICE_NATURAL_PIANO>(*this);
}

namespace {

// To 1.4: the common's key-off table goes into the triggers that play the key-off sound.
bool MoveKeyOffTableIntoTriggers(VSF_VOICE& voice) {
    // The pointer form of the cast gives null for another voice type's common. Such a voice is
    // left as it is, and the step answers true.
    const auto* common =
        dynamic_cast<const UVF_VOICE_COMMON_NATURAL_PIANO*>(&voice.VsfVoiceCommon().GetData());
    if (common == nullptr) {
        return true;
    }
    // A copy, so the source stays fixed while the voice's triggers are being changed. The field is
    // the one the setup reads from old documents but does not write back.
    const UVF_TABLE table = common->naturalPianoSetup.keyOnTimeToKeyOffLevelTable;
    return UpdateKeyOffTablesTo1_4<UVF_TRIGGER_BLOCK_NATURAL_PIANO>(voice, table);
}

}  // namespace

// Has to run before the factory is asked for a voice of this type or an old document of it is
// updated.
void RegisterNaturalPianoVoiceType() {
    FACTORY::RegisterVoiceClass(VOICE_CLASS_ORDER::NATURAL_PIANO,
                                VOICE_COMMON_NATURAL_PIANO::GetUvfBlockName(),
                                FACTORY::EDITABLE::ANY, [](IOSTREAM_FACTORY& factory) {
                                    return std::make_unique<VSF_VOICE_NATURAL_PIANO>(factory);
                                });
    VOICE_UPDATE_STEPS steps;
    steps.toVersion1_4 = MoveKeyOffTableIntoTriggers;
    // The shared step is a template and needs this voice type's common record to find the volumes.
    steps.toVersion1_7 = UpdateCommonInsertionVolumesTo1_7<UVF_VOICE_COMMON_NATURAL_PIANO>;
    RegisterVoiceUpdateSteps(VOICE_TYPE_NATURAL_PIANO, std::move(steps));
}

// The empty argument turns the header's extern declarations into the instantiation definitions.
// They must appear in just one source file of the program.
VSF_NATURAL_PIANO_INSTANCES();

}  // namespace VSF
