/*
 * Carries a drum kit voice between its XML form, its in-memory records and its binary records.
 * Reading enters through SetPrm and SetTypePrm, which fill the records that GetData() returns;
 * MakeUVF, MakeBinOfHeader and MakeBinOfVoiceCommon turn them into output. The convertibility
 * checks tell beforehand whether a binary version can hold the values, so their limits have to
 * stay in step with the version branches of the two binary writers. A voice can only be chosen by
 * its block name once RegisterDrumKitVoiceType has run.
 */
#include "crateloom/vsf/types/drum_kit/drum_kit_voice.h"

#include "crateloom/vsf/types/drum_kit/drum_kit_editable.h"

namespace VSF {
namespace {

using namespace TYPE_COMMON;

bool Before(const UVF_BINARY_VERSION& version, const UVF_BINARY_VERSION& limit) {
    return version < limit;
}

// Both ends are inclusive: 13 and 91 pass, 12 and 92 do not.
bool InKeyRangeOfOldKits(std::int32_t note) {
    return note >= 13 && note <= 91;
}

std::uint8_t ChipCompatibilityByte(UVF_CHIP_TYPE chip) {
    switch (chip) {
        case CHIP_TYPE_TGQ2_FAMILY:
            return 1;
        case CHIP_TYPE_TGX1:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// ---- Bank and element -------------------------------------------------------------------------

void ELEMENT_BANK_DRUM_KIT::SetData(const UVF_ELEMENT_BANK& record) {
    GetData() = RecordAs<const UVF_ELEMENT_BANK_DRUM_KIT>(record, MSGCODE::ELEMENT_BANK);
}

// Only members listed in Fields() take part, so a setting added to the struct but not to the tuple
// would be ignored here and in the element header.
bool UVF_DRUM_SETUP::compare(const UVF_DRUM_SETUP& other) const {
    return FieldsEqual(Fields(), *this, other);
}

void VOICE_ELEMENT_DRUM_KIT::SetData(const UVF_VOICE_ELEMENT& record) {
    GetData() = RecordAs<const UVF_VOICE_ELEMENT_DRUM_KIT>(record, MSGCODE::VOICE_ELEMENT);
}

// A bank that does not exist is tested first and never fetched. With banks 0, 1 and 3 present and
// bank 1 disabled the result is 2, which becomes header byte 11.
std::uint8_t VOICE_ELEMENT_DRUM_KIT::EnabledBankCount() const {
    std::uint8_t count = 0;
    for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
        if (HasElementBank(index) && VsfElementBank(index).GetData().bankEnable) {
            ++count;
        }
    }
    return count;
}

std::uint32_t VOICE_ELEMENT_DRUM_KIT::MakeBinOfHeader(std::ostream& stream,
                                                      const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::VOICE_ELEMENT;
    const UVF_VOICE_ELEMENT_DRUM_KIT& r = GetData();
    const bool fromV0_100 = !Before(setting.version, UVF_BINARY_VERSION::Version0_100_0());
    const bool fromV1_2_1 = !Before(setting.version, UVF_BINARY_VERSION::Version1_2_1());
    RECORD_BYTES<36> bytes(setting);
    // Clamped in this order, so that their messages come in it.
    bytes.U8(5, RoundedUnsigned8({code, "noteLimitLo"}, r.noteLimitLo, 0, 127));
    bytes.U8(4, RoundedUnsigned8({code, "noteLimitHi"}, r.noteLimitHi, 0, 127));
    bytes.U8(7, RoundedUnsigned8({code, "velocityLimitLo"}, r.velocityLimitLo, 1, 127));
    bytes.U8(6, RoundedUnsigned8({code, "velocityLimitHi"}, r.velocityLimitHi, 1, 127));
    bytes.U8(0, LevelCode({code, "volume"}, r.volume));
    bytes.U8(1, PanCode({code, "pan"}, r.pan));
    // One bit for each block kind, counted down from the top: kinds 0 and 3 enabled give 0x80 |
    // 0x10 = 0x90. Changing a kind's index would move its bit in the binary.
    std::uint8_t bankFlags = 0;
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (r.bankEnable[static_cast<std::size_t>(KindIndex(kind))]) {
            bankFlags |=
                static_cast<std::uint8_t>(0x80u >> KindIndex(kind));  // oscillator in bit 7
        }
    }
    bytes.U8(8, bankFlags);
    // Byte 10 packs two 4-bit values, mode in the upper half: mode 2 with a highest number of 5
    // gives 0x25. The highest number must already be in the record, since it is not worked out
    // here.
    if (fromV0_100) {
        bytes.U8(9, r.primaryElement ? 1 : 0);
        bytes.U8(10, static_cast<std::uint8_t>(((r.waveCycleMode & 0x0F) << 4) |
                                               (r.waveCycleMaxNumber & 0x0F)));
    }
    bytes.U8(11, EnabledBankCount());
    // The counter pairs each field with its offset by position, so Fields() and headerOffsets must
    // keep the same order. Field 6, chorusSend, goes to byte 18 and field 7, keyAssign, to byte
    // 20. The loop also fills bytes 32 and 33 with plain masked values, which are replaced further
    // down.
    std::size_t field = 0;
    ForEachField(UVF_DRUM_SETUP::Fields(), [&](const auto& f) {
        bytes.U8(UVF_DRUM_SETUP::headerOffsets[field++],
                 static_cast<std::uint8_t>(r.drumSetup.*(f.member) & 0x7F));
    });
    // Bytes 19 and 28 to 31 are the gaps that headerOffsets leaves, and they hold the same
    // constants for every element and version.
    bytes.U8(19, 0x7F);
    bytes.U8(28, 0x40);
    bytes.U8(29, 0x40);
    bytes.U8(30, 0x0C);
    bytes.U8(31, 0x36);
    // This and the next byte have to follow the loop, or its masked values would win. Before 1.2.1
    // they are fixed at 0 and 0x40 (64), the same values that IsRecordConvertible demands for
    // those versions.
    bytes.U8(32, fromV1_2_1 ? RoundedUnsigned8({code, "insertionEffectBypass"},
                                               r.drumSetup.insertionEffectBypass, 0, 1)
                            : std::uint8_t{0});
    bytes.U8(33, fromV1_2_1 ? RoundedUnsigned8({code, "elementVolumeControlOffset"},
                                               r.drumSetup.elementVolumeControlOffset, 0, 127)
                            : std::uint8_t{0x40});
    return bytes.WriteTo(stream);
}

bool VOICE_ELEMENT_DRUM_KIT::IsRecordConvertible(const UVF_BINARY_VERSION& version) const {
    const UVF_VOICE_ELEMENT_DRUM_KIT& r = GetData();
    if (Before(version, UVF_BINARY_VERSION::Version1_2_1()) &&
        (r.drumSetup.insertionEffectBypass != 0 || r.drumSetup.elementVolumeControlOffset != 64)) {
        return false;
    }
    // Both limits must lie in the old range, not just overlap it: 36 to 36 passes, 0 to 127 fails.
    if (Before(version, UVF_BINARY_VERSION::Version1_1_0()) &&
        !(InKeyRangeOfOldKits(r.noteLimitLo) && InKeyRangeOfOldKits(r.noteLimitHi))) {
        return false;
    }
    // The header leaves out the wave cycle byte before 0.100.0, so a mode other than 0 would be
    // lost there.
    return !Before(version, UVF_BINARY_VERSION::Version0_100_0()) || r.waveCycleMode == 0;
}

bool VOICE_ELEMENT_DRUM_KIT::IsConvertible(const UVF_BINARY_VERSION& version) const {
    return IsRecordConvertible(version) && VOICE_ELEMENT::IsConvertible(version);
}

DOM_DOCUMENT VOICE_ELEMENT_DRUM_KIT::MakeUVF() {
    const UVF_VOICE_ELEMENT_DRUM_KIT& r = GetData();
    // The document is a member that is used again on each call; without the clear, a second call
    // would build on the earlier tree.
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("voiceElement");
    document.AppendChild(root);
    root.SetAttribute("xsi:type", std::string(UVF_VOICE_ELEMENT_DRUM_KIT::uvfTypeName));
    root.SetAttribute("number", r.number);
    AddElement(root, "name", r.name);
    AddElement(root, "volume", r.volume);
    AddElement(root, "pan", r.pan);
    AddElement(root, "noteLimitHi", r.noteLimitHi);
    AddElement(root, "noteLimitLo", r.noteLimitLo);
    AddElement(root, "velocityLimitHi", r.velocityLimitHi);
    AddElement(root, "velocityLimitLo", r.velocityLimitLo);
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        AddElement(root, KindInfo(kind).bankEnableName,
                   r.bankEnable[static_cast<std::size_t>(KindIndex(kind))]);
    }
    if (!r.elementEnable) {
        AddElement(root, "elementEnable", r.elementEnable);
    }
    for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
        if (HasElementBank(index)) {
            DOM_ELEMENT bank = VsfElementBank(index).MakeUVF().FirstChildElement();
            // The number comes from the slot the bank sits in, so it stays right whatever the bank
            // itself wrote.
            bank.SetAttribute("number", index);
            root.AppendChild(bank);
        }
    }
    root.AppendChild(VOICE_ELEMENT::VsfBlockComposition().MakeUVF().FirstChildElement());
    WriteFields(*this, root, UVF_VOICE_ELEMENT_DRUM_KIT::Fields(), r);
    AppendNestedRecord(*this, document, root, "drumSetup", r.drumSetup);
    return document;
}

bool VOICE_ELEMENT_DRUM_KIT::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    // The element is skipped rather than left unread, so that the reader moves past its content;
    // true marks it as handled.
    if (name == "noteShift") {  // a drum key has no note shift
        reader->SkipElement();
        return true;
    }
    if (name == "drumSetup") {
        return LoadNestedRecord(*this, version, reader, MSGCODE::VOICE_ELEMENT,
                                GetData().drumSetup);
    }
    if (name == "voiceElement" || name == "elementBank" || name == "blockComposition") {
        return ELEMENT_DERIVED::SetPrm(version, reader);  // nested readers report their own errors
    }
    return ReadGuarded(MSGCODE::VOICE_ELEMENT, name,
                       [&] { return ELEMENT_DERIVED::SetPrm(version, reader); });
}

// ---- Common -----------------------------------------------------------------------------------

void VOICE_COMMON_DRUM_KIT::SetData(const UVF_VOICE_COMMON& record) {
    GetData() = RecordAs<const UVF_VOICE_COMMON_DRUM_KIT>(record, MSGCODE::VOICE_COMMON);
}

const std::string& VOICE_COMMON_DRUM_KIT::GetUvfBlockName() {
    static const std::string name = "uvf:VOICE_COMMON_DRUM_KIT";
    return name;
}

// Elements that are not output cannot block a conversion. Only the record check is asked of each
// element here, and the base class check follows once all have passed.
bool VOICE_COMMON_DRUM_KIT::IsConvertible(const UVF_BINARY_VERSION& version) const {
    for (const auto& entry : Elements()) {
        const VOICE_ELEMENT& element = *entry.second;
        if (element.ShouldOutputToRom() &&
            !RecordAs<const VOICE_ELEMENT_DRUM_KIT>(element, MSGCODE::VOICE_ELEMENT)
                 .IsRecordConvertible(version)) {
            return false;
        }
    }
    return VOICE_COMMON::IsConvertible(version);
}

std::uint32_t VOICE_COMMON_DRUM_KIT::MakeBinOfVoiceCommon(std::ostream& stream,
                                                          const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::VOICE_COMMON;
    const UVF_VOICE_COMMON_DRUM_KIT& r = GetData();
    const bool fromV1_1 = !Before(setting.version, UVF_BINARY_VERSION::Version1_1_0());
    const std::size_t count = OutputElementCount();
    // Older versions have a single byte for the count: 255 still fits, while 256 would be stored
    // as 0.
    if (!fromV1_1 && count > 255) {
        FailConversion(code, elementCountOverMessage);  // before anything of the record is written
    }
    RECORD_BYTES<12> bytes(setting);
    // Both base values are even, so adding 1 for gs just sets the lowest bit: 0x20 or 0x21 before
    // 1.1.0, 0x22 or 0x23 from then on.
    bytes.U8(0, static_cast<std::uint8_t>((fromV1_1 ? 0x22 : 0x20) + (r.gs ? 1 : 0)));
    bytes.U8(1, LevelCode({code, "volume"}, r.volume));
    bytes.U8(2, 0x30);
    bytes.U8(3, ChipCompatibilityByte(r.chipCompatibility));
    bytes.U16(6, UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(r.velocityConvertTable));
    if (fromV1_1) {
        bytes.U16(10, static_cast<std::uint16_t>(count));
    } else {
        bytes.U8(11, static_cast<std::uint8_t>(count));
    }
    return bytes.WriteTo(stream);
}

bool VOICE_COMMON_DRUM_KIT::SetTypePrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    return ReadGuarded(MSGCODE::VOICE_COMMON, reader->Name(),
                       [&] { return COMMON_DERIVED::SetTypePrm(version, reader); });
}

// ---- Voice ------------------------------------------------------------------------------------

std::unique_ptr<VSF_VOICE> VSF_VOICE_DRUM_KIT::Clone() const {
    // A class derived from this one has to override Clone again, or its copies would lose the
    // derived part.
    return std::make_unique<VSF_VOICE_DRUM_KIT>(*this);
}

std::unique_ptr<VSF_VOICE_DRUM_KIT> CreateDrumKitVoice(int count, IOSTREAM_FACTORY& factory,
                                                       const std::string& packKey) {
    auto voice = std::make_unique<VSF_VOICE_DRUM_KIT>(factory);
    // The voice is already owned by the unique_ptr while it is filled, so an exception here frees
    // it.
    FACTORY::CreateUVFBlock(voice.get(), count, packKey);
    return voice;
}

void RegisterDrumKitVoiceType() {
    // The static's initializer runs once, even with several threads calling, so repeated calls do
    // not register the classes again. If it throws, the next call tries again.
    static const bool registered = [] {
        FACTORY::RegisterVoiceClass(
            VOICE_CLASS_ORDER::DRUM_KIT, VOICE_COMMON_DRUM_KIT::GetUvfBlockName(),
            FACTORY::EDITABLE::ANY_VALUE_BUT_ON, [](IOSTREAM_FACTORY& factory) {
                return std::make_unique<VSF_VOICE_DRUM_KIT>(factory);
            });
        RegisterEditableVoiceClass<VSF_VOICE_DRUM_KIT_EDITABLE>(
            VOICE_CLASS_ORDER::DRUM_KIT_EDITABLE);
        return true;
    }();
    (void)registered;
}

// With an empty MODE the macro gives the explicit instantiation definitions that match the
// header's extern declarations. They belong in one source file only; without them the users of the
// header would fail to link.
VSF_DRUM_KIT_INSTANCES();

}  // namespace VSF
