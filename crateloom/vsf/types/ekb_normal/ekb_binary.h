#pragma once
// The binary records that EKB normal and EKB legacy write alike (and the organ flute type with
// them): oscillator 4 bytes, trigger 8, pan 4, LFO 28 (EKB normal's), pitch 32, amplitude 32,
// filter 80, and the 12-byte voice common record. Each writer fills its record, then writes it
// with one stream write and returns its size.

#include <cstdint>
#include <ostream>
#include <string>

#include "crateloom/vsf/types/common/binary_fields.h"
#include "crateloom/vsf/types/ekb_normal/ekb_records.h"

namespace VSF::EKB {

inline constexpr std::uint32_t oscillatorByteSize = 4;
inline constexpr std::uint32_t triggerByteSize = 8;
inline constexpr std::uint32_t panByteSize = 4;
inline constexpr std::uint32_t lfoByteSize = 28;
inline constexpr std::uint32_t pitchByteSize = 32;
inline constexpr std::uint32_t amplitudeByteSize = 32;
inline constexpr std::uint32_t filterByteSize = 80;
inline constexpr std::uint32_t commonByteSize = 12;

// The pitch key-scaling sensitivity as the nearest of the steps 100, 50, 20, 10, 5, 0 (its
// index), a midpoint taking the larger.
std::uint8_t PitchScalingCode(std::int32_t sens);
// 0 a waveform of the voice, 1 a preset waveform usable for `product` (empty: any), 2 a
// preset of another product.
int OscillatorWaveformType(const EKB_OSCILLATOR_FIELDS& record, const std::string& product);
// A preset of another product than the setting's model logs "presetWaveformProduct: Unknown
// product." (level 3) and throws it as MESSAGE_ERROR; nothing is written then.
std::uint32_t WriteOscillator(const EKB_OSCILLATOR_FIELDS& record, std::ostream& stream,
                              const UVF_BINARY_SETTING& setting);
std::uint32_t WriteTrigger(const EKB_TRIGGER_FIELDS& record, std::ostream& stream, const UVF_BINARY_SETTING& setting);
std::uint32_t WritePan(const EKB_PAN_FIELDS& record, std::ostream& stream, const UVF_BINARY_SETTING& setting);
std::uint32_t WriteLfo(const EKB_LFO_FIELDS& record, std::ostream& stream, const UVF_BINARY_SETTING& setting);
std::uint32_t WritePitch(const EKB_PITCH_FIELDS& record, std::ostream& stream, const UVF_BINARY_SETTING& setting);
std::uint32_t WriteAmplitude(const EKB_AMPLITUDE_FIELDS& record, std::ostream& stream,
                             const UVF_BINARY_SETTING& setting);
std::uint32_t WriteFilter(const EKB_FILTER_FIELDS& record, std::ostream& stream, const UVF_BINARY_SETTING& setting);
// Both filter types convertible for that binary version (types from 22 on need 1.2.3).
bool FilterConvertible(const EKB_FILTER_FIELDS& record, const UVF_BINARY_VERSION& version);

// The common record with its first byte `kind` and the output element count of `common`, not
// yet written (a longer common record starts with it). More than 255 output elements before
// binary version 1.1.0 log "VSF::VOICE_COMMON::Voice Element Count is greater than 255."
// (level 3) and throw it.
TYPE_COMMON::RECORD_BYTES<commonByteSize> CommonRecord(const EKB_COMMON_FIELDS& record, std::uint8_t kind,
                                                       const VOICE_COMMON& common, const UVF_BINARY_SETTING& setting);

} // namespace VSF::EKB
