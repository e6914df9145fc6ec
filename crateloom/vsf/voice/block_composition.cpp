/*
 * Keeps three arrays in step by kind index: the blocks, their enable flags and the factories that
 * make them. Blocks come into being through CreateBlock, which CopyBlock also uses, or through
 * SetPrm, which fills one from a document. Size, binary writing and table collection pass over
 * disabled blocks, while comparison, the convertibility check and the UVF document look at
 * presence alone.
 */
#include "crateloom/vsf/voice/block_composition.h"

namespace VSF {
namespace {

// The kinds whose blocks own tables, in collecting order.
constexpr std::array<BLOCK_KIND, 6> kindsWithTables = {BLOCK_KIND::Trg, BLOCK_KIND::Pan, BLOCK_KIND::Lfo,
                                                       BLOCK_KIND::Pit, BLOCK_KIND::Amp, BLOCK_KIND::Flt};

} // namespace

BLOCK_COMPOSITION::BLOCK_COMPOSITION(FACTORIES factories, bool createAll) : factories_(std::move(factories))
{
    if (createAll) {
        for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
            CreateBlock(kind);
        }
    }
}

BLOCK_COMPOSITION::BLOCK_COMPOSITION(const BLOCK_COMPOSITION& other)
    : UVF_COMPLEX_SERIALIZER(other), enabled_(other.enabled_)
{
    // Factories must be in place before the blocks are copied, because CopyBlock makes each new
    // block through this object's own factory.
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        factories_[Index(kind)] = other.factories_[Index(kind)]->CreateFactory();
    }
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        CopyBlock(kind, other);
    }
}

bool BLOCK_COMPOSITION::operator==(const BLOCK_COMPOSITION& other) const
{
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        const auto& mine = blocks_[Index(kind)];
        const auto& theirs = other.blocks_[Index(kind)];
        // True when exactly one side holds the block. Past this test, a non-null block here means
        // the other side has one too.
        if ((mine == nullptr) != (theirs == nullptr)) {
            return false;
        }
        if (mine != nullptr && !(mine->GetRecord() == theirs->GetRecord())) {
            return false;
        }
    }
    return true;
}

bool BLOCK_COMPOSITION::CreateBlock(BLOCK_KIND kind)
{
    auto& place = blocks_[Index(kind)];
    // A block that is present but disabled stays disabled; only a new block gets its flag set.
    if (place != nullptr) {
        return false;
    }
    place = factories_[Index(kind)]->Create();
    enabled_[Index(kind)] = true;
    return true;
}

void BLOCK_COMPOSITION::DeleteBlock(BLOCK_KIND kind)
{
    blocks_[Index(kind)].reset();
    enabled_[Index(kind)] = false;
}

void BLOCK_COMPOSITION::DeleteAllBlocks()
{
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        DeleteBlock(kind);
    }
}

void BLOCK_COMPOSITION::SetEnabledKinds(BLOCK_KIND_MASK kinds)
{
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        // Mask 5 enables the kinds with index 0 and 2 and disables the rest. A flag may be set for
        // an empty place, which is why writers test HasBlock as well.
        enabled_[Index(kind)] = (kinds & KindBit(kind)) != 0;
    }
}

void BLOCK_COMPOSITION::CopyBlock(BLOCK_KIND kind, const BLOCK_COMPOSITION& other)
{
    const auto& source = other.blocks_[Index(kind)];
    if (source == nullptr) {
        return;
    }
    CreateBlock(kind);
    // Must follow CreateBlock, which enables a new block: a disabled source would otherwise give
    // an enabled copy.
    enabled_[Index(kind)] = other.enabled_[Index(kind)];
    // The pointers match only when a composition is copied onto itself; the record is then left as
    // it is.
    if (blocks_[Index(kind)].get() != source.get()) {
        blocks_[Index(kind)]->SetData(source->GetRecord());
    }
}

const PARAMETER_BLOCK& BLOCK_COMPOSITION::VsfBlock(BLOCK_KIND kind) const
{
    const auto& block = blocks_[Index(kind)];
    if (block == nullptr) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, KindInfo(kind).code);
    }
    return *block;
}

PARAMETER_BLOCK& BLOCK_COMPOSITION::VsfBlock(BLOCK_KIND kind)
{
    // as_const picks the const overload, without which this would call itself forever. Casting
    // const away is valid because this object is not const here.
    return const_cast<PARAMETER_BLOCK&>(std::as_const(*this).VsfBlock(kind));
}

int BLOCK_COMPOSITION::GetWaveformType(const std::string& productKey) const
{
    const auto& oscillator = blocks_[Index(BLOCK_KIND::Osc)];
    // The cast is unchecked, so the factory at the oscillator index has to make a class derived
    // from OSCILLATOR_BLOCK.
    return oscillator != nullptr ? static_cast<const OSCILLATOR_BLOCK&>(*oscillator).GetWaveformType(productKey) : 2;
}

std::uint32_t BLOCK_COMPOSITION::GetBinByteSize(const UVF_BINARY_SETTING& setting) const
{
    std::uint32_t size = 0;
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        // The same condition as in MakeBin, so that both cover the same blocks; change them
        // together.
        if (HasBlock(kind) && IsEnabled(kind)) {
            size += blocks_[Index(kind)]->GetBinByteSize(setting);
        }
    }
    return size;
}

bool BLOCK_COMPOSITION::IsConvertible(const UVF_BINARY_VERSION& version) const
{
    // Flags are not consulted, so even a disabled trigger or filter block can make the answer
    // false.
    if (HasBlock(BLOCK_KIND::Trg) &&
        !static_cast<const TRIGGER_BLOCK&>(*blocks_[Index(BLOCK_KIND::Trg)]).IsConvertible(version)) {
        return false;
    }
    return !HasBlock(BLOCK_KIND::Flt) ||
           static_cast<const FILTER_BLOCK&>(*blocks_[Index(BLOCK_KIND::Flt)]).IsConvertible(version);
}

std::uint32_t BLOCK_COMPOSITION::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    std::uint32_t size = 0;
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (HasBlock(kind) && IsEnabled(kind)) {
            size += blocks_[Index(kind)]->MakeBin(stream, setting);
        }
    }
    return size;
}

DOM_DOCUMENT BLOCK_COMPOSITION::MakeUVF()
{
    // The document is a member reused by each call, so the previous content has to go first.
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("blockComposition");
    document.AppendChild(root);
    for (const auto& block : blocks_) {
        if (block == nullptr) {
            continue;
        }
        // Each block builds a document of its own; only its root element is taken over, and a
        // block without one adds nothing.
        DOM_ELEMENT element = block->MakeUVF().FirstChildElement();
        if (!element.IsNullNode()) {
            root.AppendChild(element);
        }
    }
    return document;
}

bool BLOCK_COMPOSITION::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "blockComposition") {
        return true;
    }
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (name != KindInfo(kind).uvfName) {
            continue;
        }
        // The composition's factory decides the class; the element's xsi:type does not.
        std::unique_ptr<PARAMETER_BLOCK> block = factories_[Index(kind)]->Create();
        // Loading into a separate block leaves the present block and its flag untouched on
        // failure. On success it replaces them, so of two elements of one kind the later wins.
        if (!block->Load(reader, version)) {
            return false;
        }
        blocks_[Index(kind)] = std::move(block);
        enabled_[Index(kind)] = true;
        return true;
    }
    // An element of unknown name is passed over whole and does not fail the load.
    reader->SkipElement();
    return true;
}

void BLOCK_COMPOSITION::AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const
{
    UVF_COMPLEX_SERIALIZER::AddTables(tables, data, setting);
    for (BLOCK_KIND kind : kindsWithTables) {
        if (HasBlock(kind) && IsEnabled(kind)) {
            // Described blocks append the addresses of fields inside their records, so a block
            // must not be deleted or replaced while the lists are in use.
            blocks_[Index(kind)]->AddTables(tables, data, setting);
        }
    }
}

} // namespace VSF
