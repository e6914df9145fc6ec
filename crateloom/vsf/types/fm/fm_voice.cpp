#include "crateloom/vsf/types/fm/fm_voice.h"

#include <array>
#include <typeinfo>

#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/voice_update.h"

namespace VSF {
namespace {

using namespace TYPES;
using namespace TYPE_COMMON;

// The element's UVF children, in order; the base record's volume, pan and bank flags are no
// FM children.
constexpr auto FmElementFields() {
    using R = UVF_VOICE_ELEMENT;
    return std::make_tuple(Field("name", &R::name), Field("noteShift", &R::noteShift),
                           Field("noteLimitHi", &R::noteLimitHi),
                           Field("noteLimitLo", &R::noteLimitLo),
                           Field("velocityLimitHi", &R::velocityLimitHi),
                           Field("velocityLimitLo", &R::velocityLimitLo));
}

// The kinds an FM element always writes, in kind order; amplitude and EQ are never written.
constexpr std::array<BLOCK_KIND, 6> writtenKinds = {BLOCK_KIND::Osc, BLOCK_KIND::Trg,
                                                    BLOCK_KIND::Pan, BLOCK_KIND::Lfo,
                                                    BLOCK_KIND::Pit, BLOCK_KIND::Flt};

bool FromVersion1_1(const UVF_BINARY_VERSION& version) {
    return version >= UVF_BINARY_VERSION::Version1_1_0();
}

}  // namespace

// ---- Element ----------------------------------------------------------------------------------

const std::string& VOICE_ELEMENT_FM::GetUvfBlockName() {
    static const std::string name = "uvf:VOICE_ELEMENT_FM";
    return name;
}

void VOICE_ELEMENT_FM::SetData(const UVF_VOICE_ELEMENT& record) {
    GetData() = RecordAs<const UVF_VOICE_ELEMENT_FM>(record, MSGCODE::VOICE_ELEMENT);
}

std::uint32_t VOICE_ELEMENT_FM::MakeBinOfHeader(std::ostream& stream,
                                                const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::VOICE_ELEMENT;
    const UVF_VOICE_ELEMENT& r = GetData();
    RECORD_BYTES<12> bytes(setting);
    bytes.U8(2, static_cast<std::uint8_t>(
                    RoundedSigned8({code, "noteShift"}, r.noteShift, -64, 63) & 0x7F));
    bytes.U8(4, RoundedUnsigned8({code, "noteLimitHi"}, r.noteLimitHi, 0, 127));
    bytes.U8(5, RoundedUnsigned8({code, "noteLimitLo"}, r.noteLimitLo, 0, 127));
    bytes.U8(6, RoundedUnsigned8({code, "velocityLimitHi"}, r.velocityLimitHi, 1, 127));
    bytes.U8(7, RoundedUnsigned8({code, "velocityLimitLo"}, r.velocityLimitLo, 1, 127));
    return bytes.WriteTo(stream);
}

std::uint32_t VOICE_ELEMENT_FM::MakeBinOfElementBlockCmp(std::ostream& stream,
                                                         const UVF_BINARY_SETTING& setting) {
    BLOCK_COMPOSITION& composition = VOICE_ELEMENT::VsfBlockComposition();
    std::vector<BLOCK_KIND> created;
    for (BLOCK_KIND kind : writtenKinds) {
        if (composition.CreateBlock(kind)) {
            created.push_back(kind);
        }
    }
    BLOCK_KIND_MASK enabled = 0;
    for (BLOCK_KIND kind : writtenKinds) {
        enabled |= KindBit(kind);
    }
    composition.SetEnabledKinds(enabled);
    struct REMOVE_CREATED {
        BLOCK_COMPOSITION& composition;
        const std::vector<BLOCK_KIND>& kinds;
        ~REMOVE_CREATED() {
            for (BLOCK_KIND kind : kinds) {
                composition.DeleteBlock(kind);  // also clears the kind's flag
            }
        }
    } remove{composition, created};
    return composition.MakeBin(stream, setting);
}

std::uint32_t VOICE_ELEMENT_FM::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) {
    if (!ShouldOutputToRom()) {
        return 0;
    }
    const std::uint32_t header = MakeBinOfHeader(stream, setting);
    return header + MakeBinOfElementBlockCmp(stream, setting);
}

DOM_DOCUMENT VOICE_ELEMENT_FM::MakeUVF() {
    const UVF_VOICE_ELEMENT& r = GetData();
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("voiceElement");
    document.AppendChild(root);
    root.SetAttribute("xsi:type", GetUvfBlockName());
    root.SetAttribute("number", r.number);
    WriteFields(*this, root, FmElementFields(), r);
    if (!r.elementEnable) {  // a switched-off element stays switched off when read back
        AddElement(root, "elementEnable", r.elementEnable);
    }
    root.AppendChild(VOICE_ELEMENT::VsfBlockComposition().MakeUVF().FirstChildElement());
    return document;
}

bool VOICE_ELEMENT_FM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    UVF_VOICE_ELEMENT& r = GetData();
    if (name == "voiceElement") {
        const std::string number = LIB::Trim(reader->AttributeValue("number"));
        if (number.empty()) {
            LIB::Report(VMSG_ERROR, MSGCODE::VOICE_ELEMENT, missingNumberMessage);
            return false;
        }
        r.number = ReadGuarded(MSGCODE::VOICE_ELEMENT, "number",
                               [&] { return LIB::StringToValue<std::int32_t>(number); });
        return true;
    }
    if (name == "blockComposition") {
        return VOICE_ELEMENT::SetPrm(version, reader);
    }
    return ReadGuarded(MSGCODE::VOICE_ELEMENT, name, [&] {
        if (name == "elementEnable") {
            ReadElement(reader, r.elementEnable);
        } else if (!ReadField(*this, reader, name, FmElementFields(), r)) {
            reader->SkipElement();  // volume, pan, bank flags and banks are no FM children
        }
        return true;
    });
}

// ---- Common -----------------------------------------------------------------------------------

bool UVF_VOICE_COMMON_FM::compare(const UVF_RECORD& other) const {
    return typeid(other) == typeid(*this) && UVF_VOICE_COMMON::compare(other) &&
           FieldsEqual(UvfChildren(), *this, static_cast<const UVF_VOICE_COMMON_FM&>(other));
}

const std::string VOICE_COMMON_FM::elementCountOverMessage =
    "VSF::VOICE_COMMON_FM::Voice Element Count is greater than 8.";

const std::string& VOICE_COMMON_FM::GetUvfBlockName() {
    static const std::string name = "uvf:VOICE_COMMON_FM";
    return name;
}

void VOICE_COMMON_FM::SetData(const UVF_VOICE_COMMON& record) {
    GetData() = RecordAs<const UVF_VOICE_COMMON_FM>(record, MSGCODE::VOICE_COMMON);
}

bool VOICE_COMMON_FM::IsConvertible(const UVF_BINARY_VERSION& version) const {
    return OutputElementCount() <= FM_MAX_OUTPUT_ELEMENTS && VOICE_COMMON::IsConvertible(version);
}

std::uint32_t VOICE_COMMON_FM::MakeBinOfVoiceCommon(std::ostream& stream,
                                                    const UVF_BINARY_SETTING& setting) {
    const std::uint32_t code = MSGCODE::VOICE_COMMON;
    const UVF_VOICE_COMMON_FM& r = GetData();
    const std::size_t count = OutputElementCount();
    if (count > FM_MAX_OUTPUT_ELEMENTS) {
        FailConversion(code, elementCountOverMessage);
    }
    const auto clampDb = [code](const char* name, double dB, double low, double high) {
        return LIB::_limitdb_log(code, name, __FILE__, __LINE__, dB, low, high);
    };
    RECORD_BYTES<16> bytes(setting);
    bytes.U8(0, GetVoiceControlAlgorithm(setting));
    bytes.U8(1, LevelCode({code, "volume"}, clampDb("volume", r.volume, -95.625, 0.0)));
    bytes.U8(2, static_cast<std::uint8_t>(r.portamentoFingered ? 0x30 : 0x31));
    bytes.S8(4, SignedLevelCode(
                    {code, "insertionInputVolume"},
                    clampDb("insertionInputVolume", r.insertionInputVolume, -47.625, 47.625)));
    bytes.S8(5, SignedLevelCode(
                    {code, "insertionOutputVolume"},
                    clampDb("insertionOutputVolume", r.insertionOutputVolume, -47.625, 47.625)));
    bytes.U16(6, TableReference(r.velocityConvertTable));
    if (FromVersion1_1(setting.version)) {
        bytes.U16(10, static_cast<std::uint16_t>(count));
    } else {
        bytes.U8(11, static_cast<std::uint8_t>(count));
    }
    return bytes.WriteTo(stream);
}

DOM_DOCUMENT VOICE_COMMON_FM::MakeUVF() {
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("voiceCommon");
    document.AppendChild(root);
    root.SetAttribute("xsi:type", GetUvfBlockName());
    WriteFields(*this, root, UVF_VOICE_COMMON_FM::UvfChildren(), GetData());
    for (const auto& [number, element] : Elements()) {
        DOM_ELEMENT child = element->MakeUVF().FirstChildElement();
        child.SetAttribute("number", number);
        root.AppendChild(child);
    }
    return document;
}

bool VOICE_COMMON_FM::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) {
    const std::string name = reader->Name();
    if (name == "voiceCommon") {
        return true;
    }
    if (name == "voiceElement") {
        return LoadVoiceElement(version, reader);
    }
    return ReadGuarded(MSGCODE::VOICE_COMMON, name, [&] {
        if (auto result = ReadDescribedField(*this, version, reader, name,
                                             UVF_VOICE_COMMON_FM::UvfChildren(), GetData())) {
            return *result;
        }
        reader->SkipElement();  // chipCompatibility is no FM child
        return true;
    });
}

void RegisterFmVoiceType() {
    static const bool registered = [] {
        FACTORY::RegisterVoiceClass(
            VOICE_CLASS_ORDER::FM, VOICE_COMMON_FM::GetUvfBlockName(), FACTORY::EDITABLE::ANY,
            [](IOSTREAM_FACTORY& factory) { return std::make_unique<VSF_VOICE_FM>(factory); });
        VOICE_UPDATE_STEPS steps;
        steps.toVersion1_7 = UpdateCommonInsertionVolumesTo1_7<UVF_VOICE_COMMON_FM>;
        RegisterVoiceUpdateSteps(VOICE_TYPE_FM, steps);
        return true;
    }();
    (void)registered;
}

VSF_FM_INSTANCES();

}  // namespace VSF
