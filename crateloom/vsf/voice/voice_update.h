#pragma once
// The walks of the format update over a voice: which elements, banks and blocks each step
// visits and how it reaches their records. A voice type registers the steps that apply to it,
// instantiated with its record classes; UVF_VERSION_UPDATER::ConvertToLatestVersion runs them.

#include <functional>

#include "crateloom/vsf/version_updater.h"
#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

struct VOICE_UPDATE_STEPS {
    std::function<bool(VSF_VOICE&)> toVersion1_3; // run for UNIVERSAL voices only
    std::function<bool(VSF_VOICE&)> toVersion1_4; // run for NATURAL_PIANO voices only
    std::function<bool(VSF_VOICE&)> toVersion1_7; // run for the types whose insertion volumes changed sign
};

// Registers (or replaces) the steps of one voice type. Call at start-up, before any load.
void RegisterVoiceUpdateSteps(UVF_VOICE_TYPE voiceType, VOICE_UPDATE_STEPS steps);
// The registered steps of a type; empty steps when it registered none.
const VOICE_UPDATE_STEPS& VoiceUpdateSteps(UVF_VOICE_TYPE voiceType);

namespace detail {
// "Bad cast." (level 4, document reading) for a block whose record is of another class.
bool ReportBadCast();

// The record of a present block of element e as T; null when its record is of another class.
template <class T>
T* BlockRecordAs(VOICE_ELEMENT& element, BLOCK_KIND kind)
{
    return dynamic_cast<T*>(&element.VsfBlockComposition().VsfBlock(kind).GetRecord());
}
} // namespace detail

// To 1.3: each element's pitch, amplitude and filter blocks, in element order; a block of
// another record class stops the step with "Bad cast.".
template <class PitchRecord, class AmplitudeRecord, class FilterRecord>
bool UpdateElementBlocksTo1_3(VSF_VOICE& voice)
{
    VOICE_COMMON& common = voice.VsfVoiceCommon();
    for (const auto& entry : common.Elements()) {
        VOICE_ELEMENT& element = *entry.second;
        if (element.HasBlock(BLOCK_KIND::Pit)) {
            auto* pitch = detail::BlockRecordAs<PitchRecord>(element, BLOCK_KIND::Pit);
            if (pitch == nullptr) {
                return detail::ReportBadCast();
            }
            UpdatePitchBlockTo1_3(*pitch);
        }
        if (element.HasBlock(BLOCK_KIND::Amp)) {
            auto* amplitude = detail::BlockRecordAs<AmplitudeRecord>(element, BLOCK_KIND::Amp);
            if (amplitude == nullptr) {
                return detail::ReportBadCast();
            }
            UpdateAmplitudeBlockTo1_3(*amplitude);
        }
        if (element.HasBlock(BLOCK_KIND::Flt)) {
            auto* filter = detail::BlockRecordAs<FilterRecord>(element, BLOCK_KIND::Flt);
            if (filter == nullptr) {
                return detail::ReportBadCast();
            }
            UpdateFilterBlockTo1_3(*filter);
        }
    }
    return true;
}

// To 1.4: the key-off level table `keyOnTable` (a copy taken from the voice common) goes into
// every trigger block that plays a key-off sound: the element's own, or, when the element
// moves its trigger into its banks, each bank's whose note range lies inside the element's.
template <class TriggerRecord>
bool UpdateKeyOffTablesTo1_4(VSF_VOICE& voice, const UVF_TABLE& keyOnTable)
{
    auto update = [&keyOnTable](BLOCK_COMPOSITION& composition) {
        if (!composition.HasBlock(BLOCK_KIND::Trg)) {
            return;
        }
        auto* trigger = dynamic_cast<TriggerRecord*>(&composition.VsfBlock(BLOCK_KIND::Trg).GetRecord());
        if (trigger != nullptr && trigger->pianoKeyOffSound) {
            UpdateKeyOffTableTo1_4(trigger->keyOffTimeToLevelTable, keyOnTable);
        }
    };
    for (const auto& entry : voice.VsfVoiceCommon().Elements()) {
        VOICE_ELEMENT& element = *entry.second;
        const UVF_VOICE_ELEMENT& record = element.GetData();
        if (!record.bankEnable[static_cast<std::size_t>(KindIndex(BLOCK_KIND::Trg))]) {
            update(element.VsfBlockComposition());
            continue;
        }
        for (int bank = 0; bank <= MAX_BANK_INDEX; ++bank) {
            if (!element.HasElementBank(bank)) {
                continue;
            }
            ELEMENT_BANK& found = element.VsfElementBank(bank);
            if (BankNoteRangeInsideElement(found.GetData().noteLimitLo, found.GetData().noteLimitHi, record.noteLimitLo,
                                           record.noteLimitHi)) {
                update(found.VsfBlockComposition());
            }
        }
    }
    return true;
}

// To 1.7: the voice common's insertion volumes change sign (a common of another record class
// is left alone).
template <class CommonRecord>
bool UpdateCommonInsertionVolumesTo1_7(VSF_VOICE& voice)
{
    if (auto* common = dynamic_cast<CommonRecord*>(&voice.VsfVoiceCommon().GetData())) {
        UpdateInsertionVolumesTo1_7(*common);
    }
    return true;
}

} // namespace VSF
