#pragma once
// The in-memory root of a UVF voice document (VSF_DATA) and one voice (VSF_VOICE): optional
// information, voice set and effect set, an optional voice common that owns the elements,
// and the numbered waveforms.
//
// Accessors come in two visibly different forms: `X()` only reads and throws
// ERRCODE_NOT_EXIST (after logging "Not exist.") when the part is absent; `EnsureX()` creates
// the part first when it is absent.

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "crateloom/vsf/voice/voice_common.h"
#include "crateloom/vsf/voice/voice_info.h"

namespace VSF {

class WAVEFORM;
struct UVF_WAVEFORM;
struct UVF_KEYBANK;
struct UVF_SAMPLE;

// The root record: format version text and voice type.
struct UVF_VOICE_DATA : UVF_RECORD {
    UVF_VOICE_DATA();
    bool compare(const UVF_RECORD& other) const override;

    std::string version;                          // attribute "version" of "uvf:voiceData"
    UVF_VOICE_TYPE voiceType = VOICE_TYPE_EKB_NORMAL; // text of "voiceType"
};

class VSF_DATA : public UVF_SERIALIZER {
public:
    // The caller's fix-ups for old files, run after a successful load and conversion.
    using UPGRADE = std::function<void(VSF_DATA&, const UVF_VERSION&)>;

    // The factory is the caller's and must outlive the object.
    explicit VSF_DATA(IOSTREAM_FACTORY& factory);
    VSF_DATA& operator=(const VSF_DATA&) = delete;

    // Reads the whole document from the stream, brings it to the latest format and runs
    // `upgrade` (when set) with the version written in the file. False for a document without
    // "voiceData", a failed read or a failed conversion; the callback then does not run.
    // Errors of the library (codes, conversions of number texts) leave as exceptions.
    bool Load(std::istream& stream, const UPGRADE& upgrade);
    using UVF_SERIALIZER::Load;

    UVF_VERSION GetUvfVersion() const;
    // The "version" of the first "voiceData", without loading; "" on any failure.
    static std::string GetUVFVersionOfFile(std::istream& stream, IOSTREAM_FACTORY& factory);

    // Appends "uvf:voiceData" with its namespaces and the latest version to the document.
    void MakeRootElement();
    // Writes the object's UVF document as indented text.
    void Output(std::ostream& stream);

    const UVF_VOICE_DATA& RootRecord() const { return root_; }
    UVF_VOICE_DATA& RootRecord() { return root_; }
    IOSTREAM_FACTORY& StreamFactory() const { return *factory_; }
    // Prefixes the wave-file keys of this document's samples ("<pack key>/<sample path>").
    const std::string& PackKey() const { return packKey_; }
    void SetPackKey(const std::string& packKey) { packKey_ = packKey; }

protected:
    VSF_DATA(const VSF_DATA& other); // a fresh document on the same factory, root record and pack key

private:
    UVF_VOICE_DATA root_;
    IOSTREAM_FACTORY* factory_;
    std::string packKey_;
};

class VSF_VOICE : public VSF_DATA {
public:
    using WAVEFORMS = std::map<int, std::shared_ptr<WAVEFORM>>;

    ~VSF_VOICE() override;
    VSF_VOICE& operator=(const VSF_VOICE& other);

    // A deep copy of the concrete voice.
    virtual std::unique_ptr<VSF_VOICE> Clone() const = 0;
    virtual UVF_VOICE_TYPE VoiceType() const = 0;
    // A default voice common of the voice type, and a copy of one (a common of another class:
    // "Bad cast." and ERRCODE_BAD_CAST).
    virtual std::unique_ptr<VOICE_COMMON> NewCommon() const = 0;
    virtual std::unique_ptr<VOICE_COMMON> NewCommon(const VOICE_COMMON& common) const = 0;

    // ---- Optional parts. Create: true when made (false when present).
    bool CreateInformation();
    void DeleteInformation() { information_.reset(); }
    bool HasInformation() const { return information_ != nullptr; }
    const UVF_INFORMATION& Information() const;
    UVF_INFORMATION& EnsureInformation();

    bool CreateVoiceSet();
    void DeleteVoiceSet() { voiceSet_.reset(); }
    bool HasVoiceSet() const { return voiceSet_ != nullptr; }
    const UVF_VOICE_SET& VoiceSet() const;
    UVF_VOICE_SET& EnsureVoiceSet();

    bool CreateEffectSet();
    void DeleteEffectSet() { effectSet_.reset(); }
    bool HasEffectSet() const { return effectSet_ != nullptr; }
    const UVF_EFFECT_SET& EffectSet() const;
    UVF_EFFECT_SET& EnsureEffectSet();

    // Through the effect set: false / nothing without one.
    bool CreateInsertionEffect();
    void DeleteInsertionEffect();
    bool HasInsertionEffect() const;
    const UVF_INSERTION_EFFECT& InsertionEffect() const;
    // Creates the effect set and its insertion effect when absent.
    UVF_INSERTION_EFFECT& EnsureInsertionEffect();

    bool CreateVoiceCommon();
    void DeleteVoiceCommon() { common_.reset(); }
    bool HasVoiceCommon() const { return common_ != nullptr; }
    const UVF_VOICE_COMMON& VoiceCommon() const;
    UVF_VOICE_COMMON& EnsureVoiceCommon();
    // The voice common object.
    const VOICE_COMMON& VsfVoiceCommon() const;
    VOICE_COMMON& VsfVoiceCommon();

    // ---- Elements, banks and blocks (forwarded to the voice common; without one nothing
    // happens and the create operations answer false).
    void DeleteVoiceElement(int element);
    bool CreateElementBlock(int element, BLOCK_KIND kind);
    void DeleteElementBlock(int element, BLOCK_KIND kind);
    bool CreateBankBlock(int element, int bank, BLOCK_KIND kind);
    void DeleteBankBlock(int element, int bank, BLOCK_KIND kind);
    // The block record of element e: common, element and block must exist (else "Not exist."
    // and ERRCODE_NOT_EXIST); a record of another class: "Bad cast." and ERRCODE_BAD_CAST.
    template <class T>
    const T& ElementBlock(int element, BLOCK_KIND kind) const
    {
        return VsfVoiceCommon().VsfVoiceElement(element).VsfBlockComposition().Block<T>(kind);
    }
    // The same, creating the voice common, the element and the block when absent.
    template <class T>
    T& EnsureElementBlock(int element, BLOCK_KIND kind)
    {
        EnsureVoiceCommon();
        return common_->EnsureVoiceElement(element).VsfBlockComposition().EnsureBlock<T>(kind);
    }
    // The block records as the kinds' base records (VSF_VOICE_DERIVED gives the type's own).
#define VSF_VOICE_BASE_BLOCK(K, R)                                                                           \
    const R& Element##K##Block(int e) const { return ElementBlock<R>(e, BLOCK_KIND::K); }                   \
    R& EnsureElement##K##Block(int e) { return EnsureElementBlock<R>(e, BLOCK_KIND::K); }
    VSF_VOICE_BASE_BLOCK(Osc, UVF_OSCILLATOR_BLOCK)
    VSF_VOICE_BASE_BLOCK(Trg, UVF_TRIGGER_BLOCK)
    VSF_VOICE_BASE_BLOCK(Pan, UVF_PAN_BLOCK)
    VSF_VOICE_BASE_BLOCK(Lfo, UVF_LFO_BLOCK)
    VSF_VOICE_BASE_BLOCK(Pit, UVF_PITCH_BLOCK)
    VSF_VOICE_BASE_BLOCK(Amp, UVF_AMPLITUDE_BLOCK)
    VSF_VOICE_BASE_BLOCK(Flt, UVF_FILTER_BLOCK)
    VSF_VOICE_BASE_BLOCK(Eq, UVF_EQ_BLOCK)
#undef VSF_VOICE_BASE_BLOCK

    // Element and bank records and a bank's trigger block, creating what is absent.
    UVF_VOICE_ELEMENT& EnsureVoiceElement(int element);
    UVF_ELEMENT_BANK& EnsureElementBank(int element, int bank);
    template <class T = UVF_TRIGGER_BLOCK>
    T& EnsureBankTrgBlock(int element, int bank)
    {
        EnsureVoiceCommon();
        return common_->EnsureVoiceElement(element).EnsureElementBank(bank).VsfBlockComposition().EnsureBlock<T>(
            BLOCK_KIND::Trg);
    }

#define VSF_VOICE_KIND_FORWARDS(K)                                                                           \
    bool CreateElement##K##Block(int e) { return CreateElementBlock(e, BLOCK_KIND::K); }                    \
    void DeleteElement##K##Block(int e) { DeleteElementBlock(e, BLOCK_KIND::K); }                           \
    bool CreateBank##K##Block(int e, int b) { return CreateBankBlock(e, b, BLOCK_KIND::K); }                \
    void DeleteBank##K##Block(int e, int b) { DeleteBankBlock(e, b, BLOCK_KIND::K); }
    VSF_BLOCK_KINDS(VSF_VOICE_KIND_FORWARDS)
#undef VSF_VOICE_KIND_FORWARDS

    // Through a VSF_VOICE these copy nothing (false); the typed forms of VSF_VOICE_DERIVED copy.
    virtual bool CopyVoiceElement(const VSF_VOICE& other, int sourceElement, int targetElement);
    virtual bool CopyElementBank(const VSF_VOICE& other, int sourceElement, int sourceBank, int targetElement,
                                 int targetBank);

    // Element s of `source` as element d when `source` is of this voice's class (the
    // typed CopyVoiceElement); false for other classes and for types that copy no elements.
    virtual bool PasteVoiceElement(const VSF_VOICE& source, int sourceElement, int targetElement);

    // The waveform element e's oscillator plays; the voice types answer (base: false, -1).
    virtual bool SetWaveformNumElementOscBlock(int element, int waveform);
    virtual int GetWaveformNumElementOscBlock(int element) const;
    // The voice common's answer (a voice common must exist).
    int GetWaveformTypeElementOscBlock(int element, const std::string& productKey) const;

    // ---- Numbering: numbers, or -1 for none.
    int BeginVoiceElementNumber() const;
    int EndVoiceElementNumber() const;
    int NextVoiceElementNumber(int element) const;
    int PrevVoiceElementNumber(int element) const;
    int BeginElementBankNumber(int element) const;
    int EndElementBankNumber(int element) const;
    int NextElementBankNumber(int element, int bank) const;
    int PrevElementBankNumber(int element, int bank) const;
    int NextWaveformNumber(int waveform) const;
    int PrevWaveformNumber(int waveform) const;
    int BeginKeybankNumber(int waveform) const;
    int EndKeybankNumber(int waveform) const;
    int NextKeybankNumber(int waveform, int keybank) const;
    int PrevKeybankNumber(int waveform, int keybank) const;

    // ---- Waveforms, keybanks and samples.
    const WAVEFORMS& Waveforms() const { return waveforms_; }
    bool HasWaveform(int waveform) const { return waveforms_.contains(waveform); }
    bool CreateWaveform(int waveform);
    // Under the lowest free number in 0 .. largest + 1; returns it.
    int CreateWaveform();
    void DeleteWaveform(int waveform);
    bool CopyWaveform(int source, int target);
    bool CopyWaveform(const VSF_VOICE& other, int source, int target);
    std::shared_ptr<WAVEFORM> GetpWvfm(int waveform) const;
    std::shared_ptr<WAVEFORM> EnsurepWvfm(int waveform);
    UVF_WAVEFORM& EnsureWaveform(int waveform);
    UVF_KEYBANK& EnsureKeybank(int waveform, int keybank);
    UVF_SAMPLE& EnsureSample(int waveform, int keybank, int sample);
    bool HasKeybank(int waveform, int keybank) const;
    bool HasSample(int waveform, int keybank, int sample) const;
    bool CreateSample(int waveform, int keybank, int sample);
    // Empties slot `sample` when the waveform and its keybank exist and the slot is 0..3.
    void DeleteSample(int waveform, int keybank, int sample);
    bool CopyKeybank(const VSF_VOICE& other, int sourceWaveform, int sourceKeybank, int targetWaveform,
                     int targetKeybank);
    // Every present waveform 0..largest gets the strict sample-combination flag of membership.
    void SetWaveformNumberListToThrowExceptionWhenSampleCombinationIsInvalid(const std::set<int>& numbers);

    // ---- Conversion and output.
    // The voice common's binary voice image (waveforms are written by the waveform set).
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting);
    bool IsConvertible(BIN_TYPE binType, const UVF_BINARY_VERSION& version) const;
    bool IsConvertibleWaveform(BIN_TYPE binType) const;
    static bool IsBinaryTypeCrossfadeSupport(BIN_TYPE binType);

    DOM_DOCUMENT MakeUVF() override;
    void MakeXmlHeader();
    // Appends "voiceType" with the type's text; the base adds nothing.
    virtual void SetVoiceTypeElement(DOM_ELEMENT& root);
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    bool LoadWaveform(const UVF_VERSION& version, XML_STREAM_READER* reader);

protected:
    explicit VSF_VOICE(IOSTREAM_FACTORY& factory);
    VSF_VOICE(const VSF_VOICE& other);

    // Whether the TGQ3 targets check sample combinations strictly for this voice class.
    virtual bool ChecksSampleCombinationStrictly() const { return false; }

    VOICE_COMMON* MutableCommon() { return common_.get(); }

private:
    void CopyFrom(const VSF_VOICE& other);
    void AppendWaveforms(DOM_ELEMENT& root);
    template <class Part>
    static bool LoadPart(std::unique_ptr<Part>& part, const UVF_VERSION& version, XML_STREAM_READER* reader);
    const VOICE_ELEMENT* FindElement(int element) const;

    std::unique_ptr<INFORMATION> information_;
    std::unique_ptr<VOICE_SET> voiceSet_;
    std::unique_ptr<EFFECT_SET> effectSet_;
    std::unique_ptr<VOICE_COMMON> common_;
    WAVEFORMS waveforms_;
    // Every number from 0 below it holds a waveform: where the search for a free number starts.
    int freeWaveformHint_ = 0;
};

// The voice of one type over its voice common class: typed records, typed copies.
template <class Common>
class VSF_VOICE_DERIVED : public VSF_VOICE {
    using COMPOSITION = typename Common::ELEMENT::COMPOSITION;

public:
    using COMMON = Common;

    explicit VSF_VOICE_DERIVED(IOSTREAM_FACTORY& factory) : VSF_VOICE(factory) {}
    VSF_VOICE_DERIVED(const VSF_VOICE_DERIVED& other) : VSF_VOICE(other) {}
    VSF_VOICE_DERIVED& operator=(const VSF_VOICE_DERIVED& other) = default;

    std::unique_ptr<VOICE_COMMON> NewCommon() const override { return std::make_unique<Common>(); }
    std::unique_ptr<VOICE_COMMON> NewCommon(const VOICE_COMMON& common) const override
    {
        return std::make_unique<Common>(RecordAs<const Common>(common, MSGCODE::VOICE_COMMON));
    }

    const typename Common::RECORD& VoiceCommon() const
    {
        return static_cast<const typename Common::RECORD&>(VSF_VOICE::VoiceCommon());
    }
    typename Common::RECORD& EnsureVoiceCommon()
    {
        return static_cast<typename Common::RECORD&>(VSF_VOICE::EnsureVoiceCommon());
    }
    const Common& VsfVoiceCommon() const { return dynamic_cast<const Common&>(VSF_VOICE::VsfVoiceCommon()); }
    Common& VsfVoiceCommon() { return dynamic_cast<Common&>(VSF_VOICE::VsfVoiceCommon()); }

    // Typed block records: ElementOscBlock(e) .. ElementEqBlock(e) and their Ensure forms.
#define VSF_VOICE_TYPED_BLOCK(K)                                                                             \
    using K##Record = typename COMPOSITION::K##BlockClass::RECORD;                                           \
    const K##Record& Element##K##Block(int e) const { return ElementBlock<K##Record>(e, BLOCK_KIND::K); }   \
    K##Record& EnsureElement##K##Block(int e) { return EnsureElementBlock<K##Record>(e, BLOCK_KIND::K); }
    VSF_BLOCK_KINDS(VSF_VOICE_TYPED_BLOCK)
#undef VSF_VOICE_TYPED_BLOCK

    // The waveform that element e's own oscillator plays (never a bank's), for the types whose
    // oscillator record has a waveform number: false or -1, and nothing created, without a
    // voice common, that element or its oscillator block. No check that the waveform exists.
    bool SetWaveformNumElementOscBlock(int element, int waveform) override
    {
        if constexpr (requires(OscRecord& record) { record.waveformNum = waveform; }) {
            if (!HasVoiceCommon() || !VsfVoiceCommon().HasElementOscBlock(element)) {
                return false;
            }
            VsfVoiceCommon().VsfVoiceElement(element).VsfBlockComposition().template OscBlock<OscRecord>().waveformNum =
                waveform;
            return true;
        } else {
            return VSF_VOICE::SetWaveformNumElementOscBlock(element, waveform);
        }
    }
    int GetWaveformNumElementOscBlock(int element) const override
    {
        if constexpr (requires(const OscRecord& record) { int{record.waveformNum}; }) {
            if (!HasVoiceCommon() || !VsfVoiceCommon().HasElementOscBlock(element)) {
                return -1;
            }
            return ElementOscBlock(element).waveformNum;
        } else {
            return VSF_VOICE::GetWaveformNumElementOscBlock(element);
        }
    }

    using VSF_VOICE::CopyElementBank;
    using VSF_VOICE::CopyVoiceElement;
    // Element s of `other` as element d; false unless both voices have a voice common.
    bool CopyVoiceElement(const VSF_VOICE_DERIVED& other, int sourceElement, int targetElement)
    {
        if (!HasVoiceCommon() || !other.HasVoiceCommon()) {
            return false;
        }
        return VsfVoiceCommon().CopyVoiceElement(other.VsfVoiceCommon(), sourceElement, targetElement);
    }
    bool CopyElementBank(const VSF_VOICE_DERIVED& other, int sourceElement, int sourceBank, int targetElement,
                         int targetBank)
    {
        if (!HasVoiceCommon() || !other.HasVoiceCommon()) {
            return false;
        }
        return VsfVoiceCommon().CopyElementBank(other.VsfVoiceCommon(), sourceElement, sourceBank, targetElement,
                                                targetBank);
    }

    bool PasteVoiceElement(const VSF_VOICE& source, int sourceElement, int targetElement) override
    {
        if (typeid(source) != typeid(*this)) {
            return false;
        }
        return CopyVoiceElement(static_cast<const VSF_VOICE_DERIVED&>(source), sourceElement, targetElement);
    }

    void SetVoiceTypeElement(DOM_ELEMENT& root) override { AddElement(root, "voiceType", VoiceType()); }
};

} // namespace VSF
