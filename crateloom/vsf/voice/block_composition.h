#pragma once
// A block composition: one place per block kind (each empty or holding a block), an enable
// flag per kind (a block is written and its tables collected only when present and enabled),
// and the factories that make the voice type's blocks.

#include <array>
#include <memory>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/voice/parameter_blocks.h"

namespace VSF {

class BLOCK_COMPOSITION : public UVF_COMPLEX_SERIALIZER {
public:
    using FACTORIES = std::array<std::unique_ptr<PARAMETER_BLOCK_FACTORY>, BLOCK_KIND_COUNT>;

    // With createAll every block is created and enabled; else the composition starts empty.
    BLOCK_COMPOSITION(FACTORIES factories, bool createAll);
    // Own factories made from the other's, the other's enable flags, a copy of every block.
    BLOCK_COMPOSITION(const BLOCK_COMPOSITION& other);
    BLOCK_COMPOSITION& operator=(const BLOCK_COMPOSITION&) = delete;

    // For each kind both lack the block, or both hold one with equal records; the enable
    // flags play no part.
    bool operator==(const BLOCK_COMPOSITION& other) const;

    // Absent: made with defaults and enabled (true); present: nothing (false).
    bool CreateBlock(BLOCK_KIND kind);
    // Removes the block and clears the kind's enable flag.
    void DeleteBlock(BLOCK_KIND kind);
    // DeleteBlock for every kind, oscillator to EQ.
    void DeleteAllBlocks();
    bool HasBlock(BLOCK_KIND kind) const { return blocks_[Index(kind)] != nullptr; }
    bool IsEnabled(BLOCK_KIND kind) const { return enabled_[Index(kind)]; }
    void SetEnabled(BLOCK_KIND kind, bool enabled) { enabled_[Index(kind)] = enabled; }
    // Sets every kind's flag from a mask (bit = kind index).
    void SetEnabledKinds(BLOCK_KIND_MASK kinds);
    // Nothing when the other has no such block; else a block of this composition's class with
    // the other's record and enable flag.
    void CopyBlock(BLOCK_KIND kind, const BLOCK_COMPOSITION& other);

    // The block; absent: "Not exist." (kind's code) and ERRCODE_NOT_EXIST.
    const PARAMETER_BLOCK& VsfBlock(BLOCK_KIND kind) const;
    PARAMETER_BLOCK& VsfBlock(BLOCK_KIND kind);

    // The block's record as the voice type's record class T. Absent: "Not exist." and
    // ERRCODE_NOT_EXIST; another record class: "Bad cast." and ERRCODE_BAD_CAST.
    template <class T>
    const T& Block(BLOCK_KIND kind) const
    {
        const auto* record = dynamic_cast<const T*>(&VsfBlock(kind).GetRecord());
        if (record == nullptr) {
            LIB::ReportAndThrow(ERRCODE_BAD_CAST, KindInfo(kind).code);
        }
        return *record;
    }
    // Writable, and like the const form it never creates a block.
    template <class T>
    T& Block(BLOCK_KIND kind)
    {
        return const_cast<T&>(std::as_const(*this).Block<T>(kind));
    }
    // The same, first creating an absent block with defaults.
    template <class T>
    T& EnsureBlock(BLOCK_KIND kind)
    {
        CreateBlock(kind);
        return Block<T>(kind);
    }

#define VSF_COMPOSITION_TYPED_ACCESS(K)                                                                      \
    template <class T>                                                                                       \
    const T& K##Block() const                                                                                \
    {                                                                                                        \
        return Block<T>(BLOCK_KIND::K);                                                                      \
    }                                                                                                        \
    template <class T>                                                                                       \
    T& K##Block()                                                                                            \
    {                                                                                                        \
        return Block<T>(BLOCK_KIND::K);                                                                      \
    }                                                                                                        \
    template <class T>                                                                                       \
    T& Ensure##K##Block()                                                                                    \
    {                                                                                                        \
        return EnsureBlock<T>(BLOCK_KIND::K);                                                                \
    }
    VSF_BLOCK_KINDS(VSF_COMPOSITION_TYPED_ACCESS)
#undef VSF_COMPOSITION_TYPED_ACCESS

    // The oscillator's answer, 2 without oscillator block.
    int GetWaveformType(const std::string& productKey) const;
    // Sum over the present, enabled blocks.
    std::uint32_t GetBinByteSize(const UVF_BINARY_SETTING& setting) const;
    // False when a present trigger or filter block cannot be written in that version.
    bool IsConvertible(const UVF_BINARY_VERSION& version) const;

    // The present, enabled blocks in kind order, each record after the previous one.
    std::uint32_t MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting) override;
    // "blockComposition" with every present block, whatever its flag.
    DOM_DOCUMENT MakeUVF() override;
    bool SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader) override;
    // The present, enabled trigger, pan, LFO, pitch, amplitude and filter blocks, in this order.
    void AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const override;

private:
    static std::size_t Index(BLOCK_KIND kind) { return static_cast<std::size_t>(KindIndex(kind)); }

    std::array<std::unique_ptr<PARAMETER_BLOCK>, BLOCK_KIND_COUNT> blocks_;
    std::array<bool, BLOCK_KIND_COUNT> enabled_{};
    FACTORIES factories_;
};

// The voice type's composition over its seven block classes (BLOCK_DUMMY<...> for a kind it
// lacks); the EQ block is the shared one.
template <class Osc, class Trg, class Pan, class Lfo, class Pit, class Amp, class Flt>
class BLOCK_COMPOSITION_DERIVED : public BLOCK_COMPOSITION {
public:
    using OscBlockClass = Osc;
    using TrgBlockClass = Trg;
    using PanBlockClass = Pan;
    using LfoBlockClass = Lfo;
    using PitBlockClass = Pit;
    using AmpBlockClass = Amp;
    using FltBlockClass = Flt;
    using EqBlockClass = EQ_BLOCK;

    explicit BLOCK_COMPOSITION_DERIVED(bool createAll) : BLOCK_COMPOSITION(MakeFactories(), createAll) {}

    const Osc& VsfOscBlock() const { return dynamic_cast<const Osc&>(VsfBlock(BLOCK_KIND::Osc)); }
    const Trg& VsfTrgBlock() const { return dynamic_cast<const Trg&>(VsfBlock(BLOCK_KIND::Trg)); }
    const Pan& VsfPanBlock() const { return dynamic_cast<const Pan&>(VsfBlock(BLOCK_KIND::Pan)); }
    const Lfo& VsfLfoBlock() const { return dynamic_cast<const Lfo&>(VsfBlock(BLOCK_KIND::Lfo)); }
    const Pit& VsfPitBlock() const { return dynamic_cast<const Pit&>(VsfBlock(BLOCK_KIND::Pit)); }
    const Amp& VsfAmpBlock() const { return dynamic_cast<const Amp&>(VsfBlock(BLOCK_KIND::Amp)); }
    const Flt& VsfFltBlock() const { return dynamic_cast<const Flt&>(VsfBlock(BLOCK_KIND::Flt)); }

private:
    static FACTORIES MakeFactories()
    {
        return {std::make_unique<BLOCK_FACTORY_DERIVED<Osc>>(), std::make_unique<BLOCK_FACTORY_DERIVED<Trg>>(),
                std::make_unique<BLOCK_FACTORY_DERIVED<Pan>>(), std::make_unique<BLOCK_FACTORY_DERIVED<Lfo>>(),
                std::make_unique<BLOCK_FACTORY_DERIVED<Pit>>(), std::make_unique<BLOCK_FACTORY_DERIVED<Amp>>(),
                std::make_unique<BLOCK_FACTORY_DERIVED<Flt>>(), std::make_unique<EQ_BLOCK_FACTORY>()};
    }
};

class BLOCK_COMPOSITION_FACTORY {
public:
    virtual ~BLOCK_COMPOSITION_FACTORY() = default;
    virtual std::unique_ptr<BLOCK_COMPOSITION> Create(bool createAll) const = 0;
    // A deep copy of a composition of the factory's class; another class: "Bad cast." and
    // ERRCODE_BAD_CAST.
    virtual std::unique_ptr<BLOCK_COMPOSITION> CreateCopy(const BLOCK_COMPOSITION& composition) const = 0;
    virtual std::unique_ptr<BLOCK_COMPOSITION_FACTORY> CreateFactory() const = 0;
};

template <class Composition>
class BLOCK_COMPOSITION_FACTORY_DERIVED final : public BLOCK_COMPOSITION_FACTORY {
public:
    std::unique_ptr<BLOCK_COMPOSITION> Create(bool createAll) const override
    {
        return std::make_unique<Composition>(createAll);
    }
    std::unique_ptr<BLOCK_COMPOSITION> CreateCopy(const BLOCK_COMPOSITION& composition) const override
    {
        return std::make_unique<Composition>(RecordAs<const Composition>(composition, MSGCODE::BLOCK_COMPOSITION));
    }
    std::unique_ptr<BLOCK_COMPOSITION_FACTORY> CreateFactory() const override
    {
        return std::make_unique<BLOCK_COMPOSITION_FACTORY_DERIVED>();
    }
};

} // namespace VSF
