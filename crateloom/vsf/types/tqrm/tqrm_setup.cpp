#include "crateloom/vsf/types/tqrm/tqrm_setup.h"

#include <cmath>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#include <optional>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/types/common/type_reading.h"

namespace VSF {

namespace {


const std::array<std::string, 8>& PatternLetters() {
    static const std::array<std::string, 8> letters{"A", "B", "C", "D", "E", "F", "G", "H"};
    return letters;
}

// ---- Field tables: each record visits its fields as (UVF name, value) ------------------------

template <class Array, class Visit>
void VisitNamedArray(const std::string& prefix, const auto& suffixes, const std::string& tail,
                     Array& values, Visit&& visit) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        visit(prefix + suffixes[i] + tail, values[i]);
    }
}

template <class Fields, class Record, class Visit>
void VisitFields(const Fields& fields, Record& record, Visit&& visit) {
    ForEachField(fields, [&](const auto& field) { visit(std::string(field.name), record.*(field.member)); });
}

// Record order.
template <class R, class Visit>
void VisitNoteDiff(R& r, Visit&& visit) {
    VisitNamedArray("legatoHead", NoteDistanceSuffixes(), "SubID", r.legatoHead, visit);
    VisitNamedArray("legatoHeadLong", NoteDistanceSuffixes(), "SubID", r.legatoHeadLong, visit);
    visit(std::string("legatoHeadLongThreshold"), r.legatoHeadLongThreshold);
    VisitNamedArray("", UVF_TQRM_NOTE_DIFF::AlternateHeadNames(), "", r.alternateHead, visit);
}

// Record order, which is also the UVF order.
template <class R, class Visit>
void VisitDynamic(R& r, Visit&& visit) {
    visit(std::string("dynVelocityInitTable"), r.dynVelocityInitTable);
    visit(std::string("dynVelocityTargetTable"), r.dynVelocityTargetTable);
    visit(std::string("dynAfterTouchTargetTable"), r.dynAfterTouchTargetTable);
    visit(std::string("dynMwTable"), r.dynMwTable);
    visit(std::string("dynDecayRateTable"), r.dynDecayRateTable);
    visit(std::string("dynAfterTouchRate"), r.dynAfterTouchRate);
    visit(std::string("dynDelayTime"), r.dynDelayTime);
    visit(std::string("expressionDisable"), r.expressionDisable);
    visit(std::string("legatoRetrigger"), r.legatoRetrigger);
    visit(std::string("patternLinkDelay"), r.patternLinkDelay);
    visit(std::string("dynPatternModeSelect"), r.dynPatternModeSelect);
    VisitNamedArray("dynPattern", PatternLetters(), "", r.dynPattern, visit);
    VisitNamedArray("dynPatternPrm", PatternLetters(), "", r.dynPatternPrm, visit);
    visit(std::string("xfadeDynValueMax"), r.xfadeDynValueMax);
    visit(std::string("xfadeDynValueMin"), r.xfadeDynValueMin);
    visit(std::string("xfadeDynValueMezzoForteThreshold"), r.xfadeDynValueMezzoForteThreshold);
    visit(std::string("xfadeDynValueMezzoPianoThreshold"), r.xfadeDynValueMezzoPianoThreshold);
    visit(std::string("xfadeDynValueBreathNoiseThreshold"), r.xfadeDynValueBreathNoiseThreshold);
    visit(std::string("xfadeDynValueBreathNoiseTopThreshold"),
          r.xfadeDynValueBreathNoiseTopThreshold);
    visit(std::string("dynToVolumeTable"), r.dynToVolumeTable);
}

// UVF order, which is not the record order; equality does not depend on the order.
template <class R, class Visit>
void VisitLfo(R& r, Visit&& visit) {
    visit(std::string("lfoBasicPatternModeSelect"), r.lfoBasicPatternModeSelect);
    VisitNamedArray("lfoSpecialPatternPrm", PatternLetters(), "", r.lfoSpecialPatternPrm, visit);
    visit(std::string("initPhase"), r.initPhase);
    VisitNamedArray("lfoBasicPattern", PatternLetters(), "", r.lfoBasicPattern, visit);
    visit(std::string("catEffectSens"), r.catEffectSens);
    visit(std::string("lfoKeyOnDelayTime"), r.lfoKeyOnDelayTime);
    visit(std::string("mwInitValue"), r.mwInitValue);
    VisitNamedArray("lfoSpecialPattern", PatternLetters(), "", r.lfoSpecialPattern, visit);
    VisitNamedArray("lfoBasicPatternPrm", PatternLetters(), "", r.lfoBasicPatternPrm, visit);
    visit(std::string("lfoControllerDepthSensTable"), r.lfoControllerDepthSensTable);
    visit(std::string("lfoControllerSpeedSensTable"), r.lfoControllerSpeedSensTable);
    visit(std::string("lfoSpecialPatternModeSelect"), r.lfoSpecialPatternModeSelect);
}

// UVF order.
template <class R, class Visit>
void VisitPitch(R& r, Visit&& visit) {
    visit(std::string("pitchPatternModeSelect"), r.pitchPatternModeSelect);
    VisitNamedArray("pitchPattern", PatternLetters(), "", r.pitchPattern, visit);
    VisitNamedArray("pitchPatternPrm", PatternLetters(), "", r.pitchPatternPrm, visit);
    visit(std::string("dynToPitchTable"), r.dynToPitchTable);
    visit(std::string("dynToPitchPrmA"), r.dynToPitchPrmA);
    visit(std::string("dynToPitchPrmB"), r.dynToPitchPrmB);
    visit(std::string("pitchLegatoRetrigger"), r.pitchLegatoRetrigger);
}

// UVF order: "Plus1" ... "Plus12", "Minus1" ... "Minus12" within each group, the groups
// 1st time before hold time.
template <class R, class Visit>
void VisitHoldWriteOrder(R& r, Visit&& visit) {
    constexpr std::array<std::size_t, 4> groupOrder{1, 0, 3, 2};
    for (std::size_t group : groupOrder) {
        const std::string prefix = UVF_NJ_HOLD::GroupNames()[group];
        for (std::size_t i = 0; i < 12; ++i) {
            visit(prefix + NoteDistanceSuffixes()[11 - i], r.groups[group][11 - i]);
        }
        for (std::size_t i = 12; i < 24; ++i) {
            visit(prefix + NoteDistanceSuffixes()[i], r.groups[group][i]);
        }
    }
}

template <class R, class Visit>
void VisitHold(R& r, Visit&& visit) {
    for (std::size_t group = 0; group < 4; ++group) {
        VisitNamedArray(UVF_NJ_HOLD::GroupNames()[group], NoteDistanceSuffixes(), "",
                        r.groups[group], visit);
    }
}

// ---- Driven by the tables ---------------------------------------------------------------------

template <class Record, class VisitAll>
bool CompareVisited(const Record& a, const UVF_RECORD& other, VisitAll&& visitAll) {
    if (typeid(a) != typeid(other)) {
        return false;
    }
    const auto& b = static_cast<const Record&>(other);
    // Both records are visited in the same order: b's fields first, then a's beside them.
    std::vector<const void*> others;
    visitAll(b, [&](const std::string&, const auto& value) { others.push_back(&value); });
    bool equal = true;
    std::size_t index = 0;
    visitAll(a, [&](const std::string&, const auto& value) {
        using T = std::remove_cvref_t<decltype(value)>;
        equal = equal && FieldEqual(value, *static_cast<const T*>(others[index]));
        ++index;
    });
    return equal;
}

template <class T>
bool ReadValue(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
               XML_STREAM_READER* reader, T& value) {
    if constexpr (std::is_base_of_v<UVF_TABLE, T> || std::is_base_of_v<UVF_CNTN_DATA, T>) {
        return owner.LoadTable(version, reader, value);
    } else {
        owner.ReadElement(reader, value);
        return true;
    }
}

// Reads the element the reader stands on: each child into the visited field of its name, any
// other child skipped. Goes on after a value; after a table as its reader says.
template <class Record, class VisitAll>
bool LoadVisited(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                 XML_STREAM_READER* reader, Record& record, VisitAll&& visitAll) {
    bool ownElement = true;
    return owner.Load(reader, [&] {
        if (std::exchange(ownElement, false)) {
            return true;
        }
        const std::string name = reader->Name();
        std::optional<bool> result;
        visitAll(record, [&](const std::string& field, auto& value) {
            if (!result.has_value() && field == name) {
                result = ReadValue(owner, version, reader, value);
            }
        });
        if (!result.has_value()) {
            reader->SkipElement();
            return true;
        }
        return *result;
    });
}

template <class Record, class VisitAll>
void AppendVisited(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& parent,
                   const char* name, const Record& record, VisitAll&& visitAll) {
    DOM_ELEMENT element = document.CreateElement(name);
    parent.AppendChild(element);
    visitAll(record, [&](const std::string& field, const auto& value) {
        owner.AddElement(element, field.c_str(), value);
    });
}

template <class Record>
auto FieldsVisitor() {
    return [](auto& record, auto&& visit) { VisitFields(Record::Fields(), record, visit); };
}

const auto noteDiffVisitor = [](auto& r, auto&& visit) { VisitNoteDiff(r, visit); };
const auto dynamicVisitor = [](auto& r, auto&& visit) { VisitDynamic(r, visit); };
const auto lfoVisitor = [](auto& r, auto&& visit) { VisitLfo(r, visit); };
const auto pitchVisitor = [](auto& r, auto&& visit) { VisitPitch(r, visit); };
const auto holdVisitor = [](auto& r, auto&& visit) { VisitHold(r, visit); };
const auto holdWriteVisitor = [](auto& r, auto&& visit) { VisitHoldWriteOrder(r, visit); };

// Defined for UVF 1.13 only: any other version is a caller's fault, logged and answered false
// rather than stopping the program.
bool IsAddedParameterVersion(const UVF_VERSION& version) {
    if (version == UVF_VERSION::Version1_13()) {
        return true;
    }
    LIB::Report(VMSG_ERROR, MSGCODE::VOICE_COMMON, "HasModifiedAddedParameters: Defined for UVF 1.13 only.");
    return false;
}

// ---- Indexed entries --------------------------------------------------------------------------

template <class Entry, std::size_t N>
bool ReadEntry(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
               XML_STREAM_READER* reader, std::array<Entry, N>& entries, std::size_t& counter) {
    if (counter >= N) {
        LIB::Report(VMSG_ERROR, MSGCODE::VOICE_COMMON, std::string(Entry::uvfName) + ": Max count over.");
        return false;
    }
    Entry& entry = entries[counter];
    owner.ReadAttribute("number", reader, entry.number);
    ++counter;
    return LoadVisited(owner, version, reader, entry, FieldsVisitor<Entry>());
}

template <class Entry, std::size_t N>
void MarkUnread(std::array<Entry, N>& entries, std::size_t counter) {
    for (std::size_t i = counter; i < N; ++i) {
        entries[i].number = -1;
    }
}

template <class Entry>
void AppendEntry(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& parent,
                 const Entry& entry) {
    if (entry.number == -1) {
        return;
    }
    DOM_ELEMENT element = document.CreateElement(Entry::uvfName);
    element.SetAttribute("number", entry.number);
    parent.AppendChild(element);
    WriteFields(owner, element, Entry::Fields(), entry);
}

bool ReadElementSelect(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                       XML_STREAM_READER* reader, UVF_ARTIC_ELM_SELECT& select) {
    std::size_t switches = 0;
    std::size_t automatics = 0;
    bool ownElement = true;
    const bool result = owner.Load(reader, [&] {
        if (std::exchange(ownElement, false)) {
            return true;
        }
        const std::string name = reader->Name();
        if (name == UVF_SW_ELEMENT_SELECT::uvfName) {
            return ReadEntry(owner, version, reader, select.swSel, switches);
        }
        if (name == UVF_AUTO_ELEMENT_SELECT::uvfName) {
            return ReadEntry(owner, version, reader, select.autoSel, automatics);
        }
        reader->SkipElement();
        return true;
    });
    MarkUnread(select.swSel, switches);
    MarkUnread(select.autoSel, automatics);
    return result;
}

// The five plain values log what does not parse before the exception leaves.
bool ReadSpecial(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
                 XML_STREAM_READER* reader, UVF_SPECIAL_PRM& special) {
    bool ownElement = true;
    return owner.Load(reader, [&] {
        if (std::exchange(ownElement, false)) {
            return true;
        }
        const std::string name = reader->Name();
        std::optional<bool> result;
        VisitFields(UVF_SPECIAL_PRM::Fields(), special, [&](const std::string& field, auto& value) {
            if (result.has_value() || field != name) {
                return;
            }
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_base_of_v<UVF_TABLE, T>) {
                result = owner.LoadTable(version, reader, value);
            } else {
                result = TYPE_COMMON::ReadGuarded(MSGCODE::VOICE_COMMON, name, [&] {
                    owner.ReadElement(reader, value);
                    return true;
                });
            }
        });
        if (!result.has_value()) {
            reader->SkipElement();
            return true;
        }
        return *result;
    });
}

template <class Record, class VisitAll>
void AppendTables(const Record& record, VisitAll&& visitAll, TABLE_LIST& tables) {
    visitAll(record, [&](const std::string&, const auto& value) {
        if constexpr (std::is_base_of_v<UVF_TABLE, std::remove_cvref_t<decltype(value)>>) {
            if (UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(value)) {
                tables.push_back(&value);
            }
        }
    });
}

template <std::size_t N>
void AppendData(const std::array<UVF_CNTN_DATA, N>& values, CNTN_DATA_LIST& data) {
    for (const UVF_CNTN_DATA& value : values) {
        if (UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(value)) {
            data.push_back(&value);
        }
    }
}

}  // namespace

// ---- Names --------------------------------------------------------------------------------------

const std::array<std::string, 24>& NoteDistanceSuffixes() {
    static const std::array<std::string, 24> suffixes = [] {
        std::array<std::string, 24> names;
        for (int i = 0; i < 12; ++i) {
            names[static_cast<std::size_t>(i)] = "Plus" + std::to_string(12 - i);
            names[static_cast<std::size_t>(12 + i)] = "Minus" + std::to_string(i + 1);
        }
        return names;
    }();
    return suffixes;
}

const std::array<std::string, 17>& UVF_TQRM_NOTE_DIFF::AlternateHeadNames() {
    static const std::array<std::string, 17> names = [] {
        std::array<std::string, 17> result;
        for (int i = 0; i < 8; ++i) {
            result[static_cast<std::size_t>(i)] =
                "alternateHeadPlus" + std::to_string(8 - i) + "SubID";
            result[static_cast<std::size_t>(9 + i)] =
                "alternateHeadMinus" + std::to_string(i + 1) + "SubID";
        }
        result[8] = "alternateHead0SubID";
        return result;
    }();
    return names;
}

const std::array<const char*, 4>& UVF_NJ_HOLD::GroupNames() {
    static const std::array<const char*, 4> names{"nrmLgtPegHoldTime", "nrmLgtPeg1stTime",
                                                  "longLgtPegHoldTime", "longLgtPeg1stTime"};
    return names;
}

// ---- Records ------------------------------------------------------------------------------------

bool UVF_TQRM_BASIC::HasModifiedAddedParameters(const UVF_VERSION& version) const {
    return IsAddedParameterVersion(version) &&
           (useDynamicsForLegato || useMezzoForteTqElement || useMezzoPianoTqElement ||
            useBreathNoiseTqElement);
}

bool UVF_TQRM_NOTE_DIFF::compare(const UVF_RECORD& other) const {
    return CompareVisited(*this, other, noteDiffVisitor);
}

bool UVF_ARTIC_DYNAMIC_PRM::compare(const UVF_RECORD& other) const {
    return CompareVisited(*this, other, dynamicVisitor);
}

bool UVF_ARTIC_DYNAMIC_PRM::HasModifiedAddedParameters(const UVF_VERSION& version) const {
    return IsAddedParameterVersion(version) &&
           (xfadeDynValueMezzoForteThreshold != 0 || xfadeDynValueMezzoPianoThreshold != 0 ||
            xfadeDynValueBreathNoiseThreshold != 0 || xfadeDynValueBreathNoiseTopThreshold != 0);
}

bool UVF_ARTIC_LFO_PRM::compare(const UVF_RECORD& other) const {
    return CompareVisited(*this, other, lfoVisitor);
}

bool UVF_ARTIC_PIT_PRM::compare(const UVF_RECORD& other) const {
    return CompareVisited(*this, other, pitchVisitor);
}

bool UVF_ARTIC_ELM_SELECT::compare(const UVF_RECORD& other) const {
    if (typeid(*this) != typeid(other)) {
        return false;
    }
    const auto& o = static_cast<const UVF_ARTIC_ELM_SELECT&>(other);
    return swSel == o.swSel && autoSel == o.autoSel;
}

bool UVF_SPECIAL_PRM::HasModifiedAddedParameters(const UVF_VERSION& version) const {
    return IsAddedParameterVersion(version) &&
           !(LIB::CompareNearlyEqual(bendRatioUpper, 100.0, 1e-6) &&
             LIB::CompareNearlyEqual(bendRatioLower, 100.0, 1e-6));
}

bool UVF_NJ_HOLD::compare(const UVF_RECORD& other) const {
    return CompareVisited(*this, other, holdVisitor);
}

bool UVF_TQRM_SETUP::compare(const UVF_RECORD& other) const {
    if (typeid(*this) != typeid(other)) {
        return false;
    }
    const auto& o = static_cast<const UVF_TQRM_SETUP&>(other);
    return tqrmType == o.tqrmType && basicParameter == o.basicParameter &&
           noteDifference == o.noteDifference && articDynamicParameter == o.articDynamicParameter &&
           articLfoParameter == o.articLfoParameter &&
           articPitchParameter == o.articPitchParameter &&
           articElementSelect == o.articElementSelect && specialParameter == o.specialParameter &&
           extReleaseExtend == o.extReleaseExtend && njHold == o.njHold;
}

// ---- Reading and writing ----------------------------------------------------------------------

namespace TQRM {

void WriteSetup(XUVF_DOC_C& owner, DOM_DOCUMENT& document, DOM_ELEMENT& parent,
                const UVF_TQRM_SETUP& setup) {
    DOM_ELEMENT element = document.CreateElement(UVF_TQRM_SETUP::uvfName);
    parent.AppendChild(element);
    owner.AddElement(element, "tqrmType", setup.tqrmType);
    AppendVisited(owner, document, element, UVF_TQRM_BASIC::uvfName, setup.basicParameter,
                  FieldsVisitor<UVF_TQRM_BASIC>());
    AppendVisited(owner, document, element, UVF_TQRM_NOTE_DIFF::uvfName, setup.noteDifference,
                  noteDiffVisitor);
    AppendVisited(owner, document, element, UVF_ARTIC_DYNAMIC_PRM::uvfName,
                  setup.articDynamicParameter, dynamicVisitor);
    AppendVisited(owner, document, element, UVF_ARTIC_LFO_PRM::uvfName, setup.articLfoParameter,
                  lfoVisitor);
    AppendVisited(owner, document, element, UVF_ARTIC_PIT_PRM::uvfName,
                  setup.articPitchParameter, pitchVisitor);

    DOM_ELEMENT select = document.CreateElement(UVF_ARTIC_ELM_SELECT::uvfName);
    element.AppendChild(select);
    for (const UVF_SW_ELEMENT_SELECT& entry : setup.articElementSelect.swSel) {
        AppendEntry(owner, document, select, entry);
    }
    for (const UVF_AUTO_ELEMENT_SELECT& entry : setup.articElementSelect.autoSel) {
        AppendEntry(owner, document, select, entry);
    }
    AppendVisited(owner, document, element, UVF_SPECIAL_PRM::uvfName, setup.specialParameter,
                  FieldsVisitor<UVF_SPECIAL_PRM>());
    for (const UVF_EXT_RELEASE_EXTEND& entry : setup.extReleaseExtend) {
        AppendEntry(owner, document, element, entry);
    }
    AppendVisited(owner, document, element, UVF_NJ_HOLD::uvfName, setup.njHold,
                  holdWriteVisitor);
}

bool ReadSetup(UVF_COMPLEX_SERIALIZER& owner, const UVF_VERSION& version,
               XML_STREAM_READER* reader, UVF_TQRM_SETUP& setup) {
    std::size_t releases = 0;
    bool ownElement = true;
    bool result = false;
    try {
        result = owner.Load(reader, [&] {
            if (std::exchange(ownElement, false)) {
                return true;
            }
            const std::string name = reader->Name();
            if (name == "tqrmType") {
                owner.ReadElement(reader, setup.tqrmType);
                return true;
            }
            if (name == UVF_TQRM_BASIC::uvfName) {
                LoadVisited(owner, version, reader, setup.basicParameter,
                            FieldsVisitor<UVF_TQRM_BASIC>());
                return true;
            }
            if (name == UVF_TQRM_NOTE_DIFF::uvfName) {
                LoadVisited(owner, version, reader, setup.noteDifference, noteDiffVisitor);
                return true;
            }
            if (name == UVF_ARTIC_DYNAMIC_PRM::uvfName) {
                return LoadVisited(owner, version, reader, setup.articDynamicParameter,
                                   dynamicVisitor);
            }
            if (name == UVF_ARTIC_LFO_PRM::uvfName) {
                return LoadVisited(owner, version, reader, setup.articLfoParameter, lfoVisitor);
            }
            if (name == UVF_ARTIC_PIT_PRM::uvfName) {
                return LoadVisited(owner, version, reader, setup.articPitchParameter,
                                   pitchVisitor);
            }
            if (name == UVF_ARTIC_ELM_SELECT::uvfName) {
                return ReadElementSelect(owner, version, reader, setup.articElementSelect);
            }
            if (name == UVF_SPECIAL_PRM::uvfName || name == UVF_SPECIAL_PRM::oldUvfName) {
                return ReadSpecial(owner, version, reader, setup.specialParameter);
            }
            if (name == UVF_EXT_RELEASE_EXTEND::uvfName) {
                return ReadEntry(owner, version, reader, setup.extReleaseExtend, releases);
            }
            if (name == UVF_NJ_HOLD::uvfName) {
                LoadVisited(owner, version, reader, setup.njHold, holdVisitor);
                return true;
            }
            reader->SkipElement();
            return true;
        });
    } catch (...) {
        MarkUnread(setup.extReleaseExtend, releases);
        throw;
    }
    MarkUnread(setup.extReleaseExtend, releases);
    return result;
}

void AddSetupTables(const UVF_TQRM_SETUP& setup, TABLE_LIST& tables) {
    const UVF_ARTIC_DYNAMIC_PRM& dyn = setup.articDynamicParameter;
    for (const UVF_TABLE* table :
         {&dyn.dynVelocityInitTable, &dyn.dynVelocityTargetTable, &dyn.dynAfterTouchTargetTable,
          &dyn.dynMwTable, &dyn.dynDecayRateTable, &dyn.dynToVolumeTable,
          &setup.articLfoParameter.lfoControllerDepthSensTable,
          &setup.articLfoParameter.lfoControllerSpeedSensTable,
          &setup.articPitchParameter.dynToPitchTable,
          &setup.specialParameter.lowerDepthToVolumeTable,
          &setup.specialParameter.upperDepthToVolumeTable,
          &setup.specialParameter.extDepthToVolumeTable, &setup.specialParameter.noteOffsetTable,
          &setup.specialParameter.noteSourceTable}) {
        if (UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(*table)) {
            tables.push_back(table);
        }
    }
}

void AddSetupContinuousData(const UVF_TQRM_SETUP& setup, CNTN_DATA_LIST& data) {
    AppendData(setup.articDynamicParameter.dynPattern, data);
    AppendData(setup.articLfoParameter.lfoBasicPattern, data);
    AppendData(setup.articLfoParameter.lfoSpecialPattern, data);
    AppendData(setup.articPitchParameter.pitchPattern, data);
}

}  // namespace TQRM

}  // namespace VSF
