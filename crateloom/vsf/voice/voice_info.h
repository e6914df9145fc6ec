/*
 * Pairs plain value records with the serializer classes that own them. A record holds its defaults
 * as member initialisers; the matching serializer keeps one as record_, fills it element by
 * element through SetPrm, turns it into a document through MakeUVF and hands it out by reference
 * through GetData. Since SetPrm touches only the members whose elements appear, the initialisers
 * decide what a sparse document yields. EFFECT_SET also owns an optional INSERTION_EFFECT that is
 * created, deleted and loaded separately.
 */
#pragma once
// The three optional descriptive blocks of a voice: information, voice set and effect set
// (with its optional insertion effect). None of them is part of the binary voice image.

#include <memory>
#include <string>

#include "crateloom/vsf/serializer.h"
#include "crateloom/vsf/uvf_records.h"
#include "crateloom/vsf/uvf_values.h"
#include "crateloom/vsf/voice/uvf_record.h"

namespace VSF {

// Equal only when both the text and the binary data match.
struct UVF_APPLICATION_DATA {
    friend bool operator==(const UVF_APPLICATION_DATA&, const UVF_APPLICATION_DATA&) = default;

    std::string text;
    UVF_BASE64BINARY data;
};

// A new member needs an entry in one of the two information tables in voice_info.cpp, or its own
// handling in compare, MakeUVF and SetPrm; otherwise all three pass over it.
struct UVF_INFORMATION : UVF_RECORD {
    bool compare(const UVF_RECORD& other) const override;

    std::string applicationInfo;
    UVF_APPLICATION_DATA applicationData; // copied and compared only, never written
    std::string modelName;
    std::int32_t voiceID = 0;
    std::string voiceName;
    UVF_MIDI_VALUE voiceMsb = 0;
    UVF_MIDI_VALUE voiceLsb = 0;
    UVF_MIDI_VALUE voicePcNum = 0;
    std::string status;
    std::string midiFormat;
    std::string voiceCategory;
    std::string creator;
    std::string createdDate;
    std::string lastEditor;
    std::string lastEditedDate;
    UVF_MULTI_LANG voiceInformationText;
    std::string icon;
    UVF_BASE64BINARY voiceDemo;
    std::int32_t voicePrefixID = 0;
    std::int32_t displayOrder = 0;
    UVF_FLAG createdOnYt = false;
    std::string originalFormat;
};

// An element missing from a document leaves its member as it is, so a new voice set read from an
// empty voiceSet keeps volume 100, monoPoly 1 and the other values below.
struct UVF_VOICE_SET : UVF_RECORD {
    bool compare(const UVF_RECORD& other) const override;

    UVF_MIDI_VALUE volume = 100;
    // Read from "touchSenseDepth" as well; the offset below has an older name of the same kind.
    UVF_MIDI_VALUE touchSensDepth = 64;
    UVF_MIDI_VALUE touchSensOffset = 64;
    UVF_SHIFT partOctaveLeft = 0;
    UVF_SHIFT partOctaveRight = 0;
    UVF_MIDI_VALUE monoPoly = 1;
    UVF_MIDI_VALUE monoLegato = 0;
    UVF_FLAG portamentoSw = false;
    UVF_MIDI_VALUE portamentoTime = 0;
    UVF_MIDI_VALUE portamentoTimeMode = 0;
    UVF_MIDI_VALUE velocityToPortamentoTimeSens = 64;
    UVF_VELOCITY velocityToPortamentoTimeReferenceVelocity = 64;
    UVF_MIDI_VALUE portamentoVelocityOverride = 0;
    UVF_MIDI_VALUE portamentoMinimumTimeLimiter = 0;
    UVF_MIDI_VALUE portamentoTrillThreshold = 0;
    UVF_MIDI_VALUE portamentoTrillTime = 0;
    // Three Lo/Hi pairs start here, each set to 1 and 127, which takes in every MIDI note-on
    // velocity, since 0 stands for note off.
    UVF_VELOCITY inputVelocityLimiterLo = 1;
    UVF_VELOCITY inputVelocityLimiterHi = 127;
    UVF_VELOCITY inputVelocityLimiterForDynamicsLo = 1;
    UVF_VELOCITY inputVelocityLimiterForDynamicsHi = 127;
    UVF_VELOCITY inputVelocityLimiterForPortamentoTimeLo = 1;
    UVF_VELOCITY inputVelocityLimiterForPortamentoTimeHi = 127;
    UVF_MIDI_VALUE mwLpfControl = 64;
    UVF_MIDI_VALUE mwAmpControl = 64;
    UVF_MIDI_VALUE mwPmodDepth = 0;
    UVF_MIDI_VALUE mwFmodDepth = 0;
    UVF_MIDI_VALUE mwAmodDepth = 0;
    UVF_MIDI_VALUE catLpfControl = 64;
    UVF_MIDI_VALUE catAmpControl = 64;
    UVF_MIDI_VALUE catPmodDepth = 0;
    UVF_MIDI_VALUE catFmodDepth = 0;
    UVF_MIDI_VALUE catAmodDepth = 0;
    UVF_MIDI_VALUE ac1LpfControl = 64;
    UVF_MIDI_VALUE ac1AmpControl = 64;
    UVF_MIDI_VALUE ac1PmodDepth = 0;
    UVF_MIDI_VALUE ac1FmodDepth = 0;
    UVF_MIDI_VALUE ac1AmodDepth = 0;
    UVF_MIDI_VALUE panelSustain = 64;
    UVF_MIDI_VALUE eqLowFreq = 12;
    UVF_MIDI_VALUE eqLowGain = 64;
    UVF_MIDI_VALUE eqHiFreq = 54;
    UVF_MIDI_VALUE eqHiGain = 64;
    UVF_MIDI_VALUE brightness = 64;
    UVF_MIDI_VALUE resonance = 64;
    UVF_MIDI_VALUE egAttack = 64;
    UVF_MIDI_VALUE egDecay = 64;
    UVF_MIDI_VALUE egRelease = 64;
    UVF_MIDI_VALUE vibratoDepth = 64;
    UVF_MIDI_VALUE vibratoSpeed = 64;
    UVF_MIDI_VALUE vibratoDelay = 64;
    UVF_MIDI_VALUE harmonyMsb = 0;
    UVF_MIDI_VALUE harmonyLsb = 0;
    UVF_MIDI_VALUE harmonyType = 0;
    UVF_MIDI_VALUE harmonyVolume = 64;
    UVF_MIDI_VALUE harmonyAssignPart = 64;
    // Also read from the older element "harmonyCodeNote".
    UVF_MIDI_VALUE harmonyChordNote = 64;
    UVF_MIDI_VALUE harmonyTouchLimit = 64;
    UVF_MIDI_VALUE fmVoiceUnisonMode = 0;
    UVF_MIDI_VALUE fmVoiceDetune = 0;
    UVF_MIDI_VALUE fmVoiceSpread = 0;
};

struct UVF_INSERTION_EFFECT : UVF_RECORD {
    bool compare(const UVF_RECORD& other) const override;

    UVF_MIDI_VALUE typeMsb = 0;
    UVF_MIDI_VALUE typeLsb = 0;
    // Zero-filled by the braces. compare, MakeUVF and SetPrm each loop to 16, so a change of size
    // has to reach all three.
    double prm[16] = {}; // "prm1" .. "prm16"
};

struct UVF_EFFECT_SET : UVF_RECORD {
    bool compare(const UVF_RECORD& other) const override;

    UVF_MIDI_VALUE reverbSend = 0;
    UVF_MIDI_VALUE chorusSend = 0;
    UVF_FLAG dspOnOff = false;
    std::int32_t dspCategory = 0;
    std::int32_t dspType = 0;
    std::int32_t dspDepth = 0;
    UVF_FLAG dspVariationOnOff = false;
    std::int32_t dspVariationParameter = 0;
    UVF_MIDI_VALUE dspDryLevel = 0;
    UVF_MIDI_VALUE dspMsb = 0;
    UVF_MIDI_VALUE dspLsb = 0;
    std::string specList;
    // Compared and copied with the record only; the insertion effect that is read and written
    // is the effect set's separate INSERTION_EFFECT object.
    UVF_INSERTION_EFFECT insertionEffect;
};

// The serializer objects. MakeBin writes nothing and returns 0 (none is in the binary image).

class INFORMATION : public UVF_SERIALIZER {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

    const UVF_INFORMATION& GetData() const { return record_; }
    // Changes made through this reference show in the next MakeUVF; it is valid as long as this
    // object lives.
    UVF_INFORMATION& GetData() { return record_; }

private:
    bool LoadInformationText(const UVF_VERSION& version, XML_STREAM_READER* reader);

    UVF_INFORMATION record_;
};

class VOICE_SET : public UVF_SERIALIZER {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override;
    // Returns true for every name, known or not.
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

    // Compares the records (a voice set equals another with equal values).
    bool operator==(const VOICE_SET& other) const { return record_ == other.record_; }

    const UVF_VOICE_SET& GetData() const { return record_; }
    UVF_VOICE_SET& GetData() { return record_; }

private:
    UVF_VOICE_SET record_;
};

// Usable alone, with "insertionEffect" as its root element, and also as the optional child of
// EFFECT_SET.
class INSERTION_EFFECT : public UVF_SERIALIZER {
public:
    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

    bool operator==(const INSERTION_EFFECT& other) const { return record_ == other.record_; }

    const UVF_INSERTION_EFFECT& GetData() const { return record_; }
    UVF_INSERTION_EFFECT& GetData() { return record_; }

private:
    UVF_INSERTION_EFFECT record_;
};

// Sole owner of its insertion effect. The declared copy constructor suppresses the implicit move
// operations, so moving an EFFECT_SET makes a deep copy, and with assignment deleted an existing
// object is changed through its members, not overwritten as a whole.
class EFFECT_SET : public UVF_SERIALIZER {
public:
    // Has to be spelled out, since declaring the copy constructor removes the implicit default
    // one.
    EFFECT_SET() = default;
    EFFECT_SET(const EFFECT_SET& other);
    EFFECT_SET& operator=(const EFFECT_SET&) = delete;

    std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;

    // Equal records, and equal insertion effects (both absent or equal records).
    bool operator==(const EFFECT_SET& other) const;

    const UVF_EFFECT_SET& GetData() const { return record_; }
    // The insertionEffect member reached this way is not the one that MakeUVF writes;
    // EnsureInsertionEffect gives that one.
    UVF_EFFECT_SET& GetData() { return record_; }

    // True when a default effect was created, false when one exists already, which then keeps its
    // values.
    bool CreateInsertionEffect();
    void DeleteInsertionEffect();
    // Test this before calling InsertionEffect, which throws when there is none;
    // EnsureInsertionEffect needs no test.
    bool HasInsertionEffect() const { return insertionEffect_ != nullptr; }
    // The insertion effect's record; absent: "Not exist." and std::domain_error.
    const UVF_INSERTION_EFFECT& InsertionEffect() const;
    // The insertion effect's record, created first when absent.
    UVF_INSERTION_EFFECT& EnsureInsertionEffect();
    // Reads "insertionEffect"; a failed read keeps the present one and reports false.
    bool LoadInsertionEffect(const UVF_VERSION& version, XML_STREAM_READER* reader);

private:
    UVF_EFFECT_SET record_;
    // Null means absent: MakeUVF then writes no insertionEffect element, which is not the same as
    // writing one with default values.
    std::unique_ptr<INSERTION_EFFECT> insertionEffect_;
};

} // namespace VSF
