#pragma once

// UVF texts of voices of the voice library's real voice types, one element each, written through
// the library: for the install tests and benchmark, and the local content server's catalogue.

#include <filesystem>
#include <sstream>
#include <string>
#include <type_traits>

#include "crateloom/install/vsf_facade.h"
#include "crateloom/vsf/types/drum_kit/drum_kit_voice.h"
#include "crateloom/vsf/types/ekb_normal/ekb_normal.h"
#include "crateloom/vsf/types/fm/fm_voice.h"
#include "crateloom/vsf/types/ha/ha_voice.h"
#include "crateloom/vsf/types/natural_piano/natural_piano.h"
#include "crateloom/vsf/types/organ_flute/organ_flute.h"
#include "crateloom/vsf/types/rz_absolute_voice/rz_absolute_voice.h"
#include "crateloom/vsf/types/tqrm/tqrm_voice.h"
#include "crateloom/vsf/types/universal/universal.h"
#include "crateloom/vsf/types/voice_types.h"
#include "crateloom/vsf/types/xa/xa_voice.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/waveform/waveform.h"

namespace Application::Testing {

// The UVF text of an FM voice (a real voice type, without waves) with one element, on `program`.
inline std::string fmVoiceDocument(int program) {
    VSF::RegisterVoiceTypes();
    FolderStreamFactory files(std::filesystem::temp_directory_path());
    VSF::VSF_VOICE_FM voice(files);
    VSF::FACTORY::CreateUVFBlock(&voice, 0, "test");
    voice.VsfVoiceCommon().CreateVoiceElement();
    voice.EnsureInformation().voicePcNum = uint8_t(program);
    std::ostringstream out;
    voice.Output(out);
    return out.str();
}

// The UVF text of a drum kit voice (a real voice type) with one element playing `wavePath`.
inline std::string drumKitVoiceDocument(const std::string& wavePath, int program, int sampleCount) {
    VSF::RegisterVoiceTypes();
    FolderStreamFactory files(std::filesystem::temp_directory_path());
    VSF::VSF_VOICE_DRUM_KIT voice(files);
    VSF::FACTORY::CreateUVFBlock(&voice, 1, "test");
    voice.EnsureInformation().voicePcNum = uint8_t(program);
    VSF::UVF_SAMPLE& sample = voice.EnsureSample(0, 0, 0);
    sample.waveFilePath = wavePath;
    sample.sampleSize = sampleCount;
    sample.loopStartPoint = 0;
    sample.loopEndPoint = sampleCount;
    std::ostringstream out;
    voice.Output(out);
    return out.str();
}

// The UVF text of an EKB normal voice (Voice: the plain or the editable class) with one element
// playing `wavePath`, whose pitch blocks live in two banks with the coarse tunings given; an
// editable voice edits them to `editedCoarse`.
template <class Voice>
std::string ekbPitchBankVoiceDocument(const std::string& wavePath, int sampleCount, int coarse0, int coarse1,
                                      int editedCoarse = 0) {
    VSF::RegisterVoiceTypes();
    FolderStreamFactory files(std::filesystem::temp_directory_path());
    Voice voice(files);
    VSF::FACTORY::CreateUVFBlock(&voice, 1, "test");
    VSF::UVF_SAMPLE& sample = voice.EnsureSample(0, 0, 0);
    sample.waveFilePath = wavePath;
    sample.sampleSize = sampleCount;
    sample.loopStartPoint = 0;
    sample.loopEndPoint = sampleCount;
    auto& element = voice.VsfVoiceCommon().VsfVoiceElement(0);
    element.GetData().bankEnable[VSF::KindIndex(VSF::BLOCK_KIND::Pit)] = true;
    int bank = 0;
    for (int coarse : {coarse0, coarse1}) {
        element.EnsureElementBank(bank++)
            .VsfBlockComposition()
            .template EnsureBlock<VSF::UVF_PITCH_BLOCK_EKB_NORMAL>(VSF::BLOCK_KIND::Pit)
            .tuneCoarse = coarse;
    }
    if constexpr (std::is_same_v<Voice, VSF::VSF_VOICE_EKB_NORMAL_EDITABLE>) {
        dynamic_cast<VSF::VOICE_ELEMENT_EKB_NORMAL_EDITABLE&>(element).EditPitBlock().tuneCoarse = editedCoarse;
    }
    std::ostringstream out;
    voice.Output(out);
    return out.str();
}

// The UVF text of a voice of a real voice type with one element that plays `wavePath`: through
// the oscillator of its bank 0 when `throughBank` (HA, XA, RZ absolute voice, organ flute,
// natural piano), else through its own oscillator (universal).
template <class Voice>
std::string bankVoiceDocument(const std::string& wavePath, int program, int sampleCount, bool throughBank = true) {
    VSF::RegisterVoiceTypes();
    FolderStreamFactory files(std::filesystem::temp_directory_path());
    Voice voice(files);
    VSF::FACTORY::CreateUVFBlock(&voice, 1, "test");
    voice.EnsureInformation().voicePcNum = uint8_t(program);
    if (throughBank) {
        auto& element = voice.VsfVoiceCommon().VsfVoiceElement(0);
        element.GetData().bankEnable[static_cast<std::size_t>(VSF::KindIndex(VSF::BLOCK_KIND::Osc))] = true;
        element.EnsureElementBank(0).CreateBlock(VSF::BLOCK_KIND::Osc);
        element.VsfElementBank(0).VsfBlockComposition().template OscBlock<typename Voice::OscRecord>().waveformNum = 0;
    }
    VSF::UVF_SAMPLE& sample = voice.EnsureSample(0, 0, 0);
    sample.waveFilePath = wavePath;
    sample.sampleSize = sampleCount;
    sample.loopStartPoint = 0;
    sample.loopEndPoint = sampleCount;
    std::ostringstream out;
    voice.Output(out);
    return out.str();
}

}  // namespace Application::Testing
