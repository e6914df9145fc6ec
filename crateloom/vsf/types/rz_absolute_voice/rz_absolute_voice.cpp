#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"

#include <cstddef>
#include <string>
#include <typeinfo>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/voice/factory.h"

namespace VSF {

// ---- Trigger ----------------------------------------------------------------------------------

std::uint32_t TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE::MakeBin(std::ostream& stream,
                                                       const UVF_BINARY_SETTING& setting) {
    const UVF_TRIGGER_BLOCK_RZ_ABSOLUTE_VOICE& r = record_;
    TYPE_COMMON::RECORD_BYTES<8> out = FAMILY::KeyOffTriggerRecord(
        setting, r.keyOnDelayTime, r.keyOffSoundKeyOffTime, r.keyOffTimeToLevelTable);
    // A byte, not a word: the same in both byte orders.
    out.U8(3, TYPE_COMMON::FlagBit(r.keyOffSound, 7));
    return out.WriteTo(stream);
}

// ---- Element ----------------------------------------------------------------------------------

using namespace TYPE_COMMON;

bool UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE::compare(const UVF_RECORD& other) const {
    return typeid(*this) == typeid(other) && UVF_VOICE_ELEMENT::compare(other) &&
           setup.compare(static_cast<const UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE&>(other).setup);
}

bool VOICE_ELEMENT_RZ_ABSOLUTE_VOICE::SetPrm(const UVF_VERSION& version,
                                             XML_STREAM_READER* reader) {
    constexpr std::uint32_t code = MSGCODE::VOICE_ELEMENT;
    const std::string name = reader->Name();
    if (name == "voiceElement") {
        ReadNumberAttribute(*this, reader, code, GetData().number);
        return true;
    }
    if (name == UVF_RZ_ABSOLUTE_VOICE_SETUP::uvfName) {
        return LoadNestedRecord(*this, version, reader, code, GetData().setup);
    }
    return BASE::SetPrm(version, reader);
}

void VOICE_ELEMENT_RZ_ABSOLUTE_VOICE::AddTablesTo(TABLE_LIST& tables,
                                                  const UVF_BINARY_SETTING&) const {
    AddDescribedTables(UVF_RZ_ABSOLUTE_VOICE_SETUP::Fields(), GetData().setup, tables);
}

void VOICE_ELEMENT_RZ_ABSOLUTE_VOICE::AddTypeElements(DOM_ELEMENT& root) {
    AppendNestedRecord(*this, document, root, UVF_RZ_ABSOLUTE_VOICE_SETUP::uvfName,
                       GetData().setup);
}

std::uint32_t VOICE_ELEMENT_RZ_ABSOLUTE_VOICE::MakeBinOfHeader(std::ostream& stream,
                                                               const UVF_BINARY_SETTING& setting) {
    constexpr std::uint32_t code = MSGCODE::VOICE_ELEMENT;
    const UVF_VOICE_ELEMENT_RZ_ABSOLUTE_VOICE& r = GetData();
    const UVF_RZ_ABSOLUTE_VOICE_SETUP& s = r.setup;
    RECORD_BYTES<32> out(setting);
    // Clamped in this order, so that their messages come in it.
    out.U8(5, RoundedUnsigned8({code, "noteLimitLo"}, r.noteLimitLo, 0, 127));
    out.U8(4, RoundedUnsigned8({code, "noteLimitHi"}, r.noteLimitHi, 0, 127));
    out.U8(7, RoundedUnsigned8({code, "velocityLimitLo"}, r.velocityLimitLo, 1, 127));
    out.U8(6, RoundedUnsigned8({code, "velocityLimitHi"}, r.velocityLimitHi, 1, 127));
    out.U8(0, LevelCode({code, "volume"}, r.volume));
    out.U8(1, PanCode({code, "pan"}, r.pan));
    out.U8(18, LevelCode({code, "ampAttackOffset"}, s.ampAttackOffset));
    out.S16(28, RoundedSigned16({code, "cutoffAttackOffset"}, s.cutoffAttackOffset, -9600, 9600));
    out.U8(2, static_cast<std::uint8_t>(RoundedSigned8({code, "noteShift"}, r.noteShift, -64, 63) &
                                        0x7F));

    std::uint8_t bankFlags = 0;
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (r.bankEnable[static_cast<std::size_t>(KindIndex(kind))]) {
            bankFlags |=
                static_cast<std::uint8_t>(0x80u >> KindIndex(kind));  // oscillator in bit 7
        }
    }
    out.U8(8, bankFlags);
    out.U16(12, TableReference(s.velocityToAmpInitialTableSens));
    out.U16(14, TableReference(s.velocityToAmpAttackTableSens));
    out.U16(16, TableReference(s.catToAmpAfterTableSens));
    out.U8(19, UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(s.velocityToAmpInitialTableSens.sens));
    out.U8(20, UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(s.velocityToAmpAttackTableSens.sens));
    out.U8(21, UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(s.catToAmpAfterTableSens.sens));
    out.U16(22, TableReference(s.velocityToCutoffInitialTableSens));
    out.U16(24, TableReference(s.velocityToCutoffAttackTableSens));
    out.U16(26, TableReference(s.catToCutoffAfterTableSens));
    out.U8(30,
           SensitivityPair(s.velocityToCutoffInitialTableSens, s.velocityToCutoffAttackTableSens));
    out.U8(31, UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(s.catToCutoffAfterTableSens.sens));

    // The bank count last, just before the header is written.
    std::uint8_t banks = 0;
    for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
        if (HasElementBank(index) && VsfElementBank(index).GetData().bankEnable) {
            ++banks;
        }
    }
    out.U8(11, banks);
    return out.WriteTo(stream);
}

// ---- Common -----------------------------------------------------------------------------------

bool UVF_VOICE_COMMON_RZ_ABSOLUTE_VOICE::compare(const UVF_RECORD& other) const {
    return typeid(*this) == typeid(other) && UVF_VOICE_COMMON::compare(other) &&
           CompareFields(*this, other);
}

// ---- Voice ------------------------------------------------------------------------------------

void RegisterRzAbsoluteVoiceType() {
    FACTORY::RegisterVoiceClass(VOICE_CLASS_ORDER::RZ_ABSOLUTE_VOICE,
                                VOICE_COMMON_RZ_ABSOLUTE_VOICE::GetUvfBlockName(),
                                FACTORY::EDITABLE::ANY, [](IOSTREAM_FACTORY& factory) {
                                    return std::make_unique<VSF_VOICE_RZ_ABSOLUTE_VOICE>(factory);
                                });
}

VSF_RZ_ABSOLUTE_VOICE_INSTANCES();

}  // namespace VSF
