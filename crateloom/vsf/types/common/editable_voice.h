#pragma once
// Editable voices: a drum kit, EKB normal or EKB legacy voice described as an edit of a preset
// voice. The common carries editable="ON"; each element names the preset element it derives
// from and holds one edit block per block kind ("elementEditable", its last child). While the
// element's binary image is written, the edit blocks of the kinds that live in the banks are
// spread over the blocks of every bank (block_scaler.h), and the bank values are put back as
// soon as the image is written, so the UVF text always keeps the bank values as loaded.
//
// A voice type builds its editable classes from its plain ones:
//
//     using MY_ELEMENT_EDITABLE = ELEMENT_DERIVED_EDITABLE<MY_ELEMENT, BLOCK_COMPOSITION_FACTORY_DERIVED<MY_COMPOSITION>>;
//     using MY_COMMON_EDITABLE = COMMON_DERIVED_EDITABLE<MY_COMMON, MY_ELEMENT_EDITABLE>;
//     using MY_VOICE_EDITABLE = VSF_VOICE_DERIVED_EDITABLE<MY_VOICE, MY_COMMON_EDITABLE>;
//
// with SCALED_FIELDS given for its trigger, pan, LFO, pitch, amplitude and filter records.
//
// The bank blocks are gathered again at every apply, so a bank replaced since the element was read
// is the one edited and no scaler keeps a block that may have gone; the kinds applied are
// recorded, and Restore puts back exactly those. MakeBin restores however the writer ends. An edit
// value that is not a finite number is refused when read ("<key>: Invalid value.").

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/types/common/block_scaler.h"
#include "crateloom/vsf/types/common/type_reading.h"
#include "crateloom/vsf/voice/element.h"
#include "crateloom/vsf/voice/factory.h"
#include "crateloom/vsf/voice/uvf_record.h"
#include "crateloom/vsf/voice/voice_data.h"

namespace VSF {

// The preset element an edit starts from. Read, stored, copied, compared and written; nothing
// interprets it.
struct UVF_ELEMENT_EDITABLE : UVF_RECORD {
    std::string originalProduct;
    UVF_MIDI_VALUE originalMsb = 0;
    UVF_MIDI_VALUE originalLsb = 0;
    UVF_MIDI_VALUE originalPcNum = 0;
    std::int32_t originalElementNum = 0;

    static constexpr auto Fields()
    {
        using R = UVF_ELEMENT_EDITABLE;
        return std::make_tuple(Field("originalProduct", &R::originalProduct), Field("originalMsb", &R::originalMsb),
                               Field("originalLsb", &R::originalLsb), Field("originalPcNum", &R::originalPcNum),
                               Field("originalElementNum", &R::originalElementNum));
    }
    bool compare(const UVF_RECORD& other) const override { return CompareFields(*this, other); }
};

// The plain element of a voice type (Plain, an ELEMENT_DERIVED) with an edit record and the
// edit cycle; CompositionFactory makes the type's block compositions.
template <class Plain, class CompositionFactory>
class ELEMENT_DERIVED_EDITABLE : public Plain {
    using COMPOSITION = typename Plain::COMPOSITION;

public:
    using OscRecord = typename COMPOSITION::OscBlockClass::RECORD;
    using TrgRecord = typename COMPOSITION::TrgBlockClass::RECORD;
    using PanRecord = typename COMPOSITION::PanBlockClass::RECORD;
    using LfoRecord = typename COMPOSITION::LfoBlockClass::RECORD;
    using PitRecord = typename COMPOSITION::PitBlockClass::RECORD;
    using AmpRecord = typename COMPOSITION::AmpBlockClass::RECORD;
    using FltRecord = typename COMPOSITION::FltBlockClass::RECORD;

    // The kinds an edit spreads over the banks, in the order they are always handled.
    static constexpr std::array<BLOCK_KIND, 6> EDITED_KINDS = {BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Lfo,
                                                               BLOCK_KIND::Pit, BLOCK_KIND::Amp, BLOCK_KIND::Flt};

    // The edit record: "elementEditable" with the edit blocks and the preset element.
    class EDITABLE : public UVF_COMPLEX_SERIALIZER {
    public:
        EDITABLE() : composition_(factory_.Create(true)) {}
        EDITABLE(const EDITABLE& other)
            : UVF_COMPLEX_SERIALIZER(other), composition_(factory_.CreateCopy(*other.composition_)),
              identity_(other.identity_)
        {
        }
        EDITABLE& operator=(const EDITABLE&) = delete;

        const COMPOSITION& Composition() const { return static_cast<const COMPOSITION&>(*composition_); }
        COMPOSITION& Composition() { return static_cast<COMPOSITION&>(*composition_); }
        const UVF_ELEMENT_EDITABLE& Identity() const { return identity_; }
        UVF_ELEMENT_EDITABLE& Identity() { return identity_; }

        using UVF_COMPLEX_SERIALIZER::Load;
        // The edit record has no binary form.
        std::uint32_t MakeBin(std::ostream&, const UVF_BINARY_SETTING&) override { return 0; }

        DOM_DOCUMENT MakeUVF() override
        {
            document.Clear();
            DOM_ELEMENT root = document.CreateElement("elementEditable");
            document.AppendChild(root);
            root.AppendChild(composition_->MakeUVF().FirstChildElement());
            WriteFields(*this, root, UVF_ELEMENT_EDITABLE::Fields(), identity_);
            return document;
        }

        bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
        {
            const std::string name = reader->Name();
            if (name == "elementEditable") {
                return true;
            }
            if (name == "blockComposition") {
                return composition_->Load(reader, version) && EditValuesAreFinite();
            }
            return TYPE_COMMON::ReadGuarded(MSGCODE::VOICE_ELEMENT, name, [&] {
                if (!ReadField(*this, reader, name, UVF_ELEMENT_EDITABLE::Fields(), identity_)) {
                    reader->SkipElement();
                }
                return true;
            });
        }

    private:
        // An edit value that is not a finite number is refused like an unreadable text: it
        // would drive every bank to a limit.
        bool EditValuesAreFinite() const
        {
            RefuseNonFinite<TrgRecord>(BLOCK_KIND::Trg);
            RefuseNonFinite<PanRecord>(BLOCK_KIND::Pan);
            RefuseNonFinite<LfoRecord>(BLOCK_KIND::Lfo);
            RefuseNonFinite<PitRecord>(BLOCK_KIND::Pit);
            RefuseNonFinite<AmpRecord>(BLOCK_KIND::Amp);
            RefuseNonFinite<FltRecord>(BLOCK_KIND::Flt);
            return true;
        }
        template <class Record>
        void RefuseNonFinite(BLOCK_KIND kind) const
        {
            if (!composition_->HasBlock(kind)) {
                return;
            }
            if (const char* name = PRESETEDIT::BlockScaler<Record>::NonFiniteField(composition_->Block<Record>(kind))) {
                LIB::Report(VMSG_ERROR, KindInfo(kind).code, std::string(name) + ": Invalid value.");
                throw std::invalid_argument("std::invalid_argument");
            }
        }

        CompositionFactory factory_;
        std::unique_ptr<BLOCK_COMPOSITION> composition_;
        UVF_ELEMENT_EDITABLE identity_;
    };

    ELEMENT_DERIVED_EDITABLE() { InitializeEditBlock(); }
    // The copy's scalers are built from its own banks. A source caught between apply and
    // restore gives a copy whose banks hold the values as loaded.
    ELEMENT_DERIVED_EDITABLE(const ELEMENT_DERIVED_EDITABLE& other) : Plain(other), editable_(other.editable_)
    {
        if (other.applied_) {
            ForEachEditedKind([&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
                if ((other.appliedKinds_ & KindBit(EDITED_KINDS[K])) != 0) {
                    std::get<K>(other.scalers_).RestoreTo(BankBlocks<K>());
                }
            });
        }
        InitializeEditBlock();
    }
    ELEMENT_DERIVED_EDITABLE& operator=(const ELEMENT_DERIVED_EDITABLE&) = delete;

    const EDITABLE& Editable() const { return editable_; }
    EDITABLE& Editable() { return editable_; }
    bool IsApplied() const { return applied_; }

    std::unique_ptr<VOICE_ELEMENT> Clone() const { return std::make_unique<ELEMENT_DERIVED_EDITABLE>(*this); }

    // ---- Reading and writing.
    using Plain::Load;
    // The edit blocks are those the document gives, plus the means for the kinds that live in
    // the banks and have none.
    bool Load(XML_STREAM_READER* reader, const UVF_VERSION& version) override
    {
        editable_.Composition().DeleteAllBlocks();
        if (!Plain::Load(reader, version)) {
            return false;
        }
        InitializeEditBlock();
        return true;
    }
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override
    {
        if (reader->Name() == "elementEditable") {
            return editable_.Load(reader, version);
        }
        return Plain::SetPrm(version, reader);
    }
    // The plain element's text with the bank values as loaded, then "elementEditable".
    DOM_DOCUMENT MakeUVF() override
    {
        Restore();
        DOM_DOCUMENT document = Plain::MakeUVF();
        document.FirstChildElement().AppendChild(editable_.MakeUVF().FirstChildElement());
        return document;
    }
    // The plain element's image with the edit applied; the banks are restored however the
    // writer ends.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override
    {
        struct RESTORE {
            ELEMENT_DERIVED_EDITABLE& element;
            ~RESTORE() { element.Restore(); }
        } restore{*this};
        ApplyEditBlock();
        return Plain::MakeBin(stream, setting);
    }

    // ---- The block to edit of each kind: the edit block while the kind lives in the banks,
    // else the element's own block; either is created with defaults when missing. The
    // oscillator is always the element's own.
    OscRecord& EditOscBlock() { return Plain::VsfBlockComposition().template EnsureBlock<OscRecord>(BLOCK_KIND::Osc); }
    TrgRecord& EditTrgBlock() { return EditBlock<TrgRecord>(BLOCK_KIND::Trg); }
    PanRecord& EditPanBlock() { return EditBlock<PanRecord>(BLOCK_KIND::Pan); }
    LfoRecord& EditLfoBlock() { return EditBlock<LfoRecord>(BLOCK_KIND::Lfo); }
    PitRecord& EditPitBlock() { return EditBlock<PitRecord>(BLOCK_KIND::Pit); }
    AmpRecord& EditAmpBlock() { return EditBlock<AmpRecord>(BLOCK_KIND::Amp); }
    FltRecord& EditFltBlock() { return EditBlock<FltRecord>(BLOCK_KIND::Flt); }

    // ---- The edit cycle.
    // New scalers from the present bank blocks of the kinds that live in the banks (a bank
    // without a block of such a kind gets a default one); a missing edit block of such a kind
    // is created with the means.
    void InitializeEditBlock()
    {
        scalers_ = SCALERS{};
        ForEachEditedKind([&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
            constexpr BLOCK_KIND kind = EDITED_KINDS[K];
            if (!InBanks(kind)) {
                return;
            }
            auto& scaler = std::get<K>(scalers_);
            scaler.Reset(BankBlocks<K>());
            if (!editable_.Composition().HasBlock(kind)) {
                scaler.SeedMeans(editable_.Composition().template EnsureBlock<RECORD_OF<K>>(kind));
            }
        });
    }

    // Spreads the edit blocks over the banks, restoring a previous apply first. The bank blocks
    // are gathered now, so a bank or block replaced since InitializeEditBlock is the one edited;
    // the kinds edited are recorded, and Restore puts back exactly those.
    void ApplyEditBlock()
    {
        Restore();
        applied_ = true;
        ForEachEditedKind([&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
            constexpr BLOCK_KIND kind = EDITED_KINDS[K];
            if (!InBanks(kind)) {
                return;
            }
            const RECORD_OF<K>& edit = editable_.Composition().template EnsureBlock<RECORD_OF<K>>(kind);
            auto& scaler = std::get<K>(scalers_);
            scaler = PRESETEDIT::BlockScaler<RECORD_OF<K>>{};
            scaler.Reset(BankBlocks<K>());
            appliedKinds_ = static_cast<BLOCK_KIND_MASK>(appliedKinds_ | KindBit(kind));
            scaler.ApplyScaledValue(edit);
        });
    }

    // Puts back the bank values saved by the last apply; nothing when not applied.
    void Restore()
    {
        if (!applied_) {
            return;
        }
        applied_ = false;
        ForEachEditedKind([&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
            if ((appliedKinds_ & KindBit(EDITED_KINDS[K])) != 0) {
                std::get<K>(scalers_).Restore();
            }
        });
        appliedKinds_ = 0;
    }

private:
    template <std::size_t K>
    using RECORD_OF = std::tuple_element_t<K, std::tuple<TrgRecord, PanRecord, LfoRecord, PitRecord, AmpRecord, FltRecord>>;
    using SCALERS = std::tuple<PRESETEDIT::BlockScaler<TrgRecord>, PRESETEDIT::BlockScaler<PanRecord>,
                               PRESETEDIT::BlockScaler<LfoRecord>, PRESETEDIT::BlockScaler<PitRecord>,
                               PRESETEDIT::BlockScaler<AmpRecord>, PRESETEDIT::BlockScaler<FltRecord>>;

    template <class Visit>
    static void ForEachEditedKind(Visit&& visit)
    {
        [&]<std::size_t... K>(std::index_sequence<K...>) {
            (visit(std::integral_constant<std::size_t, K>{}), ...);
        }(std::make_index_sequence<EDITED_KINDS.size()>{});
    }

    bool InBanks(BLOCK_KIND kind) const { return this->GetData().bankEnable[static_cast<std::size_t>(KindIndex(kind))]; }

    // The kind's block of every present bank, in ascending bank number.
    template <std::size_t K>
    std::vector<RECORD_OF<K>*> BankBlocks()
    {
        std::vector<RECORD_OF<K>*> blocks;
        for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
            if (this->HasElementBank(index)) {
                blocks.push_back(&this->VsfElementBank(index).VsfBlockComposition().template EnsureBlock<RECORD_OF<K>>(
                    EDITED_KINDS[K]));
            }
        }
        return blocks;
    }

    template <class Record>
    Record& EditBlock(BLOCK_KIND kind)
    {
        BLOCK_COMPOSITION& composition =
            InBanks(kind) ? static_cast<BLOCK_COMPOSITION&>(editable_.Composition()) : Plain::VsfBlockComposition();
        return composition.EnsureBlock<Record>(kind);
    }

    EDITABLE editable_;
    SCALERS scalers_;
    bool applied_ = false;
    BLOCK_KIND_MASK appliedKinds_ = 0;
};

// The plain common of a voice type whose elements are editable (Element, made by its factory);
// it writes editable="ON" after its xsi:type.
template <class PlainCommon, class Element, class ElementFactory = VOICE_ELEMENT_FACTORY_DERIVED<Element>>
class COMMON_DERIVED_EDITABLE : public PlainCommon {
public:
    COMMON_DERIVED_EDITABLE() : PlainCommon(std::make_unique<ElementFactory>()) {}
    COMMON_DERIVED_EDITABLE(const COMMON_DERIVED_EDITABLE& other) = default;

    std::unique_ptr<VOICE_COMMON> Clone() const override { return std::make_unique<COMMON_DERIVED_EDITABLE>(*this); }
    DOM_DOCUMENT MakeUVF() override
    {
        DOM_DOCUMENT document = PlainCommon::MakeUVF();
        document.FirstChildElement().SetAttribute("editable", std::string("ON"));
        return document;
    }
};

// The plain voice of a voice type whose common is editable. Its type is the plain type's.
template <class PlainVoice, class EditableCommon>
class VSF_VOICE_DERIVED_EDITABLE : public PlainVoice {
public:
    using PlainVoice::PlainVoice;
    VSF_VOICE_DERIVED_EDITABLE(const VSF_VOICE_DERIVED_EDITABLE& other) = default;

    std::unique_ptr<VSF_VOICE> Clone() const override { return std::make_unique<VSF_VOICE_DERIVED_EDITABLE>(*this); }
    std::unique_ptr<VOICE_COMMON> NewCommon() const override { return std::make_unique<EditableCommon>(); }
    // Only an editable common of the same type ("Bad cast." and ERRCODE_BAD_CAST otherwise).
    std::unique_ptr<VOICE_COMMON> NewCommon(const VOICE_COMMON& common) const override
    {
        return std::make_unique<EditableCommon>(RecordAs<const EditableCommon>(common, MSGCODE::VOICE_COMMON));
    }
};

// Registers the editable voice class for its type's documents with editable="ON".
template <class Voice>
void RegisterEditableVoiceClass(VOICE_CLASS_ORDER order)
{
    FACTORY::RegisterVoiceClass(order, Voice::COMMON::GetUvfBlockName(), FACTORY::EDITABLE::ON,
                                [](IOSTREAM_FACTORY& factory) { return std::make_unique<Voice>(factory); });
}

} // namespace VSF
