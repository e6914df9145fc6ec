/*
 * Converts the descriptive records of a voice to and from their UVF elements. Static tables pair
 * element names with record members, and the main tables drive comparison, writing and reading
 * alike, so the three stay in step. MakeUVF builds a root element from the record; SetPrm handles
 * one element at the reader's position, stores a known field and skips an unknown one. Nested
 * parts go round the tables: the language texts have their own loading pass, and the insertion
 * effect is a serializer of its own that the effect set owns, appends and loads.
 */
#include "crateloom/vsf/voice/voice_info.h"

#include <stdexcept>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/voice/record_fields.h"

namespace VSF {
namespace {

using INFO = UVF_INFORMATION;
// applicationInfo (written only when not empty), voiceInformationText (six children) and the
// application data (never written) are handled apart from these.
const auto informationFields = std::make_tuple(
    Field("modelName", &INFO::modelName), Field("voiceID", &INFO::voiceID), Field("voiceName", &INFO::voiceName),
    Field("voiceMsb", &INFO::voiceMsb), Field("voiceLsb", &INFO::voiceLsb), Field("voicePcNum", &INFO::voicePcNum),
    Field("status", &INFO::status), Field("midiFormat", &INFO::midiFormat),
    Field("voiceCategory", &INFO::voiceCategory), Field("creator", &INFO::creator),
    Field("createdDate", &INFO::createdDate), Field("lastEditor", &INFO::lastEditor),
    Field("lastEditedDate", &INFO::lastEditedDate));
// Kept apart from informationFields because MakeUVF writes voiceInformationText between the two
// groups. Both tables have to be passed wherever the whole record is compared or read.
const auto informationTailFields = std::make_tuple(
    Field("icon", &INFO::icon), Field("voiceDemo", &INFO::voiceDemo), Field("voicePrefixID", &INFO::voicePrefixID),
    Field("displayOrder", &INFO::displayOrder), Field("createdOnYt", &INFO::createdOnYt),
    Field("originalFormat", &INFO::originalFormat));

const auto languageFields = std::make_tuple(Field("en", &UVF_MULTI_LANG::en), Field("fr", &UVF_MULTI_LANG::fr),
                                            Field("es", &UVF_MULTI_LANG::es), Field("it", &UVF_MULTI_LANG::it),
                                            Field("de", &UVF_MULTI_LANG::de), Field("jp", &UVF_MULTI_LANG::jp));

using VS = UVF_VOICE_SET;
// Covers every member of UVF_VOICE_SET. A member added to the struct but not here would be left
// out of comparison, writing and reading, with no compile error.
const auto voiceSetFields = std::make_tuple(
    Field("volume", &VS::volume), Field("touchSensDepth", &VS::touchSensDepth),
    Field("touchSensOffset", &VS::touchSensOffset), Field("partOctaveLeft", &VS::partOctaveLeft),
    Field("partOctaveRight", &VS::partOctaveRight), Field("monoPoly", &VS::monoPoly),
    Field("monoLegato", &VS::monoLegato), Field("portamentoSw", &VS::portamentoSw),
    Field("portamentoTime", &VS::portamentoTime), Field("portamentoTimeMode", &VS::portamentoTimeMode),
    Field("velocityToPortamentoTimeSens", &VS::velocityToPortamentoTimeSens),
    Field("velocityToPortamentoTimeReferenceVelocity", &VS::velocityToPortamentoTimeReferenceVelocity),
    Field("portamentoVelocityOverride", &VS::portamentoVelocityOverride),
    Field("portamentoMinimumTimeLimiter", &VS::portamentoMinimumTimeLimiter),
    Field("portamentoTrillThreshold", &VS::portamentoTrillThreshold),
    Field("portamentoTrillTime", &VS::portamentoTrillTime),
    Field("inputVelocityLimiterLo", &VS::inputVelocityLimiterLo),
    Field("inputVelocityLimiterHi", &VS::inputVelocityLimiterHi),
    Field("inputVelocityLimiterForDynamicsLo", &VS::inputVelocityLimiterForDynamicsLo),
    Field("inputVelocityLimiterForDynamicsHi", &VS::inputVelocityLimiterForDynamicsHi),
    Field("inputVelocityLimiterForPortamentoTimeLo", &VS::inputVelocityLimiterForPortamentoTimeLo),
    Field("inputVelocityLimiterForPortamentoTimeHi", &VS::inputVelocityLimiterForPortamentoTimeHi),
    Field("mwLpfControl", &VS::mwLpfControl), Field("mwAmpControl", &VS::mwAmpControl),
    Field("mwPmodDepth", &VS::mwPmodDepth), Field("mwFmodDepth", &VS::mwFmodDepth),
    Field("mwAmodDepth", &VS::mwAmodDepth), Field("catLpfControl", &VS::catLpfControl),
    Field("catAmpControl", &VS::catAmpControl), Field("catPmodDepth", &VS::catPmodDepth),
    Field("catFmodDepth", &VS::catFmodDepth), Field("catAmodDepth", &VS::catAmodDepth),
    Field("ac1LpfControl", &VS::ac1LpfControl), Field("ac1AmpControl", &VS::ac1AmpControl),
    Field("ac1PmodDepth", &VS::ac1PmodDepth), Field("ac1FmodDepth", &VS::ac1FmodDepth),
    Field("ac1AmodDepth", &VS::ac1AmodDepth), Field("panelSustain", &VS::panelSustain),
    Field("eqLowFreq", &VS::eqLowFreq), Field("eqLowGain", &VS::eqLowGain), Field("eqHiFreq", &VS::eqHiFreq),
    Field("eqHiGain", &VS::eqHiGain), Field("brightness", &VS::brightness), Field("resonance", &VS::resonance),
    Field("egAttack", &VS::egAttack), Field("egDecay", &VS::egDecay), Field("egRelease", &VS::egRelease),
    Field("vibratoDepth", &VS::vibratoDepth), Field("vibratoSpeed", &VS::vibratoSpeed),
    Field("vibratoDelay", &VS::vibratoDelay), Field("harmonyMsb", &VS::harmonyMsb),
    Field("harmonyLsb", &VS::harmonyLsb), Field("harmonyType", &VS::harmonyType),
    Field("harmonyVolume", &VS::harmonyVolume), Field("harmonyAssignPart", &VS::harmonyAssignPart),
    Field("harmonyChordNote", &VS::harmonyChordNote), Field("harmonyTouchLimit", &VS::harmonyTouchLimit),
    Field("fmVoiceUnisonMode", &VS::fmVoiceUnisonMode), Field("fmVoiceDetune", &VS::fmVoiceDetune),
    Field("fmVoiceSpread", &VS::fmVoiceSpread));
// Older spellings that are still read.
const auto voiceSetOldNames = std::make_tuple(Field("touchSenseDepth", &VS::touchSensDepth),
                                              Field("touchSenseOffset", &VS::touchSensOffset),
                                              Field("harmonyCodeNote", &VS::harmonyChordNote));

using ES = UVF_EFFECT_SET;
// The record's insertionEffect member has no entry: compare checks it by itself, and the element
// of that name is read into the separate serializer object.
const auto effectSetFields = std::make_tuple(
    Field("reverbSend", &ES::reverbSend), Field("chorusSend", &ES::chorusSend), Field("dspOnOff", &ES::dspOnOff),
    Field("dspCategory", &ES::dspCategory), Field("dspType", &ES::dspType), Field("dspDepth", &ES::dspDepth),
    Field("dspVariationOnOff", &ES::dspVariationOnOff), Field("dspVariationParameter", &ES::dspVariationParameter),
    Field("dspDryLevel", &ES::dspDryLevel), Field("dspMsb", &ES::dspMsb), Field("dspLsb", &ES::dspLsb),
    Field("specList", &ES::specList));

const auto insertionEffectTypeFields = std::make_tuple(Field("typeMsb", &UVF_INSERTION_EFFECT::typeMsb),
                                                       Field("typeLsb", &UVF_INSERTION_EFFECT::typeLsb));

// Element names count from 1 while the array counts from 0: index 0 gives "prm1" and index 15
// gives "prm16". Writing and reading share this function, so the shift is the same both ways.
std::string ParameterName(int index)
{
    return "prm" + std::to_string(index + 1);
}

// Documents up to 1.2 spelled the creator "creater".
bool AcceptsCreaterSpelling(const UVF_VERSION& version)
{
    // 1.2 itself is included. In a later document the name matches no branch of SetPrm and the
    // element is skipped, leaving creator as it was.
    return version <= UVF_VERSION::Version1_2();
}

} // namespace

bool UVF_INFORMATION::compare(const UVF_RECORD& other) const
{
    // The cast is unchecked, so other must really be a UVF_INFORMATION; the other compare
    // overrides here have the same kind of precondition.
    const auto& o = static_cast<const UVF_INFORMATION&>(other);
    // applicationData counts here although MakeUVF leaves it out, so two records can differ and
    // still produce the same element.
    return applicationInfo == o.applicationInfo && applicationData == o.applicationData &&
           voiceInformationText == o.voiceInformationText && FieldsEqual(informationFields, *this, o) &&
           FieldsEqual(informationTailFields, *this, o);
}

bool UVF_VOICE_SET::compare(const UVF_RECORD& other) const
{
    return FieldsEqual(voiceSetFields, *this, static_cast<const UVF_VOICE_SET&>(other));
}

bool UVF_INSERTION_EFFECT::compare(const UVF_RECORD& other) const
{
    const auto& o = static_cast<const UVF_INSERTION_EFFECT&>(other);
    if (!FieldsEqual(insertionEffectTypeFields, *this, o)) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        // Exact comparison of doubles, without tolerance: 0.1 + 0.2 differs from 0.3, and a NaN
        // makes a record unequal even to its own copy.
        if (prm[i] != o.prm[i]) {
            return false;
        }
    }
    return true;
}

bool UVF_EFFECT_SET::compare(const UVF_RECORD& other) const
{
    const auto& o = static_cast<const UVF_EFFECT_SET&>(other);
    return FieldsEqual(effectSetFields, *this, o) && insertionEffect == o.insertionEffect;
}

// ---- INFORMATION ------------------------------------------------------------------------------

DOM_DOCUMENT INFORMATION::MakeUVF()
{
    DOM_ELEMENT root = NewRoot(document, "information");
    if (!record_.applicationInfo.empty()) {
        AddElement(root, "applicationInfo", record_.applicationInfo);
    }
    WriteFields(*this, root, informationFields, record_);
    AddElement(root, "voiceInformationText", record_.voiceInformationText);
    WriteFields(*this, root, informationTailFields, record_);
    return document;
}

// Handles the one element the reader stands on. False comes only from the language texts; an
// unknown name still counts as success, so extra elements do not stop a load.
bool INFORMATION::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "information") {
        return true;
    }
    if (name == "applicationInfo") {
        ReadElement(reader, record_.applicationInfo);
    } else if (name == "voiceInformationText") {
        return LoadInformationText(version, reader);
    } else if (name == "creater" && AcceptsCreaterSpelling(version)) {
        ReadElement(reader, record_.creator);
    } else if (!ReadField(*this, reader, name, informationFields, record_) &&
               !ReadField(*this, reader, name, informationTailFields, record_)) {
        // Reached only when neither table knows the name. Skipping the whole element keeps its
        // children from being taken for fields of this record, for instance a nested "icon".
        reader->SkipElement();
    }
    return true;
}

// Languages that are absent keep their present text: with only "en" and "jp" given, the other four
// stay unchanged.
bool INFORMATION::LoadInformationText(const UVF_VERSION&, XML_STREAM_READER* reader)
{
    // Move to the first language child; an element without any leaves the texts as they are.
    reader->ReadNext();
    // Passes over text and other tokens between the tags. The AtEnd test ends the loop on a
    // document that is cut off here.
    while (!reader->AtEnd() && reader->TokenType() != XML_STREAM_READER::START_ELEMENT &&
           reader->TokenType() != XML_STREAM_READER::END_ELEMENT) {
        reader->ReadNext();
    }
    // An end tag met first means there are no children; Load would otherwise start from an element
    // that is already closed.
    if (reader->TokenType() == XML_STREAM_READER::END_ELEMENT && reader->Name() == "voiceInformationText") {
        return true;
    }
    UVF_MULTI_LANG& texts = record_.voiceInformationText;
    return Load(reader, [&] {
        const std::string name = reader->Name();
        if (!ReadField(*this, reader, name, languageFields, texts)) {
            reader->SkipElement();
        }
        return true;
    });
}

// ---- VOICE_SET --------------------------------------------------------------------------------

DOM_DOCUMENT VOICE_SET::MakeUVF()
{
    DOM_ELEMENT root = NewRoot(document, "voiceSet");
    WriteFields(*this, root, voiceSetFields, record_);
    return document;
}

bool VOICE_SET::SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "voiceSet") {
        return true;
    }
    // Current names are tried first, then the older ones. Both reach the same member, so
    // "touchSenseDepth" fills touchSensDepth, and if a document holds both spellings the later
    // element wins. No version test applies, unlike the creator's old spelling. MakeUVF writes the
    // current names only.
    if (!ReadField(*this, reader, name, voiceSetFields, record_) &&
        !ReadField(*this, reader, name, voiceSetOldNames, record_)) {
        reader->SkipElement();
    }
    return true;
}

// ---- INSERTION_EFFECT -------------------------------------------------------------------------

DOM_DOCUMENT INSERTION_EFFECT::MakeUVF()
{
    DOM_ELEMENT root = NewRoot(document, "insertionEffect");
    WriteFields(*this, root, insertionEffectTypeFields, record_);
    for (int i = 0; i < 16; ++i) {
        AddElement(root, ParameterName(i).c_str(), record_.prm[i]);
    }
    return document;
}

bool INSERTION_EFFECT::SetPrm(const UVF_VERSION&, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "insertionEffect") {
        return true;
    }
    if (ReadField(*this, reader, name, insertionEffectTypeFields, record_)) {
        return true;
    }
    // Compares against the generated names, so "prm3" fills prm[2], while "prm0", "prm17" or
    // "prm03" match nothing and are skipped below.
    for (int i = 0; i < 16; ++i) {
        if (name == ParameterName(i)) {
            ReadElement(reader, record_.prm[i]);
            return true;
        }
    }
    reader->SkipElement();
    return true;
}

// ---- EFFECT_SET -------------------------------------------------------------------------------

EFFECT_SET::EFFECT_SET(const EFFECT_SET& other) : UVF_SERIALIZER(other), record_(other.record_)
{
    // A unique_ptr cannot be copied, so the copy gets its own INSERTION_EFFECT, and replacing or
    // deleting one leaves the other alone. Only the record is carried over to it, not its
    // serializer base.
    if (other.insertionEffect_ != nullptr) {
        insertionEffect_ = std::make_unique<INSERTION_EFFECT>();
        insertionEffect_->GetData() = other.insertionEffect_->GetData();
    }
}

bool EFFECT_SET::operator==(const EFFECT_SET& other) const
{
    // Presence is compared along with the record, so an absent insertion effect differs from a
    // present one that holds only defaults.
    if (!(record_ == other.record_) || HasInsertionEffect() != other.HasInsertionEffect()) {
        return false;
    }
    // Both sides agree on presence by now; the left test keeps two absent effects from being
    // dereferenced.
    return !HasInsertionEffect() || *insertionEffect_ == *other.insertionEffect_;
}

DOM_DOCUMENT EFFECT_SET::MakeUVF()
{
    DOM_ELEMENT root = NewRoot(document, "effectSet");
    WriteFields(*this, root, effectSetFields, record_);
    if (insertionEffect_ != nullptr) {
        // MakeUVF returns a whole document, so its root element, "insertionEffect", is taken out
        // and hung under effectSet. The insertionEffect inside record_ is not written.
        root.AppendChild(insertionEffect_->MakeUVF().FirstChildElement());
    }
    return document;
}

bool EFFECT_SET::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "effectSet") {
        return true;
    }
    if (name == "insertionEffect") {
        return LoadInsertionEffect(version, reader);
    }
    if (!ReadField(*this, reader, name, effectSetFields, record_)) {
        reader->SkipElement();
    }
    return true;
}

bool EFFECT_SET::CreateInsertionEffect()
{
    if (insertionEffect_ != nullptr) {
        return false;
    }
    insertionEffect_ = std::make_unique<INSERTION_EFFECT>();
    return true;
}

// Does nothing when there is no effect. References obtained from InsertionEffect or
// EnsureInsertionEffect become invalid.
void EFFECT_SET::DeleteInsertionEffect()
{
    insertionEffect_.reset();
}

const UVF_INSERTION_EFFECT& EFFECT_SET::InsertionEffect() const
{
    if (insertionEffect_ == nullptr) {
        LIB::Report(VMSG_FATAL, MSGCODE::INSERTION_EFFECT, "Not exist.");
        throw std::domain_error("NULL POINTER ACCESS at InsertionEffect");
    }
    return insertionEffect_->GetData();
}

UVF_INSERTION_EFFECT& EFFECT_SET::EnsureInsertionEffect()
{
    // The result is ignored because false only says that an effect was already there; either way
    // the pointer is set afterwards.
    CreateInsertionEffect();
    return insertionEffect_->GetData();
}

bool EFFECT_SET::LoadInsertionEffect(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    // Reads into a new object, so elements missing from the document get defaults and not values
    // left from the present effect.
    auto loaded = std::make_unique<INSERTION_EFFECT>();
    if (!loaded->Load(reader, version)) {
        return false; // the present insertion effect stays; the effect set's load fails
    }
    // Frees the previous effect, so references to its record end here. With several
    // insertionEffect elements the last one read stays.
    insertionEffect_ = std::move(loaded);
    return true;
}

} // namespace VSF
