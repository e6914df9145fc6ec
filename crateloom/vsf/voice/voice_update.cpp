/*
 * Keeps a table of update steps per voice type and runs them over a loaded document. Registration
 * fills the table; ConvertToLatestVersion wraps each kind of step in a filter on voice type and
 * passes the chain, with the document's version, to the overload that takes the steps.
 */
#include "crateloom/vsf/voice/voice_update.h"

#include <map>

namespace VSF {
namespace {

// Built on first use, so registration from static initialisers elsewhere finds it ready.
std::map<UVF_VOICE_TYPE, VOICE_UPDATE_STEPS>& UpdateRegistry()
{
    static std::map<UVF_VOICE_TYPE, VOICE_UPDATE_STEPS> registry;
    return registry;
}

// A step of the chain over a loaded document: voices with a voice common of the types the
// step is for run their type's step; waveform sets and other voices pass unchanged.
using STEP_OF = std::function<bool(VSF_VOICE&)> VOICE_UPDATE_STEPS::*;

std::function<bool(VSF_DATA&)> StepOverVoices(STEP_OF step, std::function<bool(UVF_VOICE_TYPE)> appliesTo)
{
    return [step, appliesTo](VSF_DATA& document) {
        auto* voice = dynamic_cast<VSF_VOICE*>(&document);
        // VoiceType is asked only once a voice common is known to exist.
        if (voice == nullptr || !voice->HasVoiceCommon() || !appliesTo(voice->VoiceType())) {
            return true;
        }
        // Looked up when the step runs, not when the chain is built, so later registrations still
        // count; an empty step is a success.
        const auto& run = VoiceUpdateSteps(voice->VoiceType()).*step;
        return !run || run(*voice);
    };
}

} // namespace

void RegisterVoiceUpdateSteps(UVF_VOICE_TYPE voiceType, VOICE_UPDATE_STEPS steps)
{
    UpdateRegistry()[voiceType] = std::move(steps);
}

const VOICE_UPDATE_STEPS& VoiceUpdateSteps(UVF_VOICE_TYPE voiceType)
{
    // Static, so the reference returned for an unregistered type stays valid.
    static const VOICE_UPDATE_STEPS none;
    const auto found = UpdateRegistry().find(voiceType);
    return found != UpdateRegistry().end() ? found->second : none;
}

namespace detail {

bool ReportBadCast()
{
    LIB::Report(VMSG_FATAL, MSGCODE::UVF_READ, LIB::ErrcodeText(ERRCODE_BAD_CAST));
    return false;
}

} // namespace detail

bool UVF_VERSION_UPDATER::ConvertToLatestVersion(VSF_DATA& document, const UVF_VERSION& version)
{
    static const UVF_VERSION_UPDATE_STEPS<VSF_DATA> steps{
        StepOverVoices(&VOICE_UPDATE_STEPS::toVersion1_3,
                       [](UVF_VOICE_TYPE type) { return type == VOICE_TYPE_UNIVERSAL; }),
        StepOverVoices(&VOICE_UPDATE_STEPS::toVersion1_4,
                       [](UVF_VOICE_TYPE type) { return type == VOICE_TYPE_NATURAL_PIANO; }),
        StepOverVoices(&VOICE_UPDATE_STEPS::toVersion1_7, InsertionVolumesChangeSignTo1_7),
    };
    return ConvertToLatestVersion(document, version, steps);
}

} // namespace VSF
