/*
 * Reads a voice document from XML, keeps its parts in memory, and writes them back as XML or as a
 * binary voice image. Loading finds the "voiceData" root, takes the version from it, fills the
 * parts through SetPrm, converts the result to the latest format and then runs the caller's
 * fix-ups. The parts are optional and owned by the voice: a null pointer means absent, and the
 * accessors, the copying and the output follow that convention. Element, bank and block operations
 * are passed on to the voice common. MakeUVF rebuilds the shared document member on every call, so
 * its steps have to run in their written order.
 */
#include "crateloom/vsf/voice/voice_data.h"

#include <algorithm>

#include "crateloom/vsf/version_updater.h"

namespace VSF {
namespace {

// Hands the reader back to its factory on every way out.
class READER_LEASE {
public:
    // A null result from the factory is kept as it is: Get() then returns null, which callers test
    // before use, and the destructor hands nothing back. The factory is held by reference and must
    // outlive the lease.
    READER_LEASE(IOSTREAM_FACTORY& factory, std::istream& stream)
        : factory_(factory), reader_(factory.CreateXMLStreamReader(stream))
    {
    }
    // Not copyable, because two leases on one reader would both hand it back to the factory.
    READER_LEASE(const READER_LEASE&) = delete;
    READER_LEASE& operator=(const READER_LEASE&) = delete;
    ~READER_LEASE()
    {
        if (reader_ != nullptr) {
            factory_.DestroyXMLStreamReader(reader_);
        }
    }
    XML_STREAM_READER* Get() const { return reader_; }

private:
    IOSTREAM_FACTORY& factory_;
    XML_STREAM_READER* reader_;
};

// Moves the reader to the first "voiceData" start element; false at the end of input.
bool FindRoot(XML_STREAM_READER& reader)
{
    // The current position is tested before the reader moves, so a reader that already stands on
    // the root is not carried past it. The name is compared without the "uvf:" prefix that
    // MakeRootElement writes.
    while (!reader.AtEnd()) {
        if (reader.IsStartElement() && reader.Name() == "voiceData") {
            return true;
        }
        reader.ReadNextStartElement();
    }
    return false;
}

const char* const schemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const char* const uvfNamespace = "http://www.crateloom.org/uvf";

} // namespace

// A voice built in memory therefore reports the latest version from GetUvfVersion without ever
// being loaded.
UVF_VOICE_DATA::UVF_VOICE_DATA() : version(UVF_VERSION::LatestVersion().StringValue()) {}

bool UVF_VOICE_DATA::compare(const UVF_RECORD& other) const
{
    // The cast is unchecked: the caller must pass another UVF_VOICE_DATA.
    const auto& o = static_cast<const UVF_VOICE_DATA&>(other);
    return version == o.version && voiceType == o.voiceType;
}

// ---- VSF_DATA ---------------------------------------------------------------------------------

VSF_DATA::VSF_DATA(IOSTREAM_FACTORY& factory) : factory_(&factory) {}

// Both objects end up pointing at the same factory, which neither of them owns.
VSF_DATA::VSF_DATA(const VSF_DATA& other)
    : UVF_SERIALIZER(other), root_(other.root_), factory_(other.factory_), packKey_(other.packKey_)
{
}

bool VSF_DATA::Load(std::istream& stream, const UPGRADE& upgrade)
{
    READER_LEASE reader(*factory_, stream);
    if (reader.Get() == nullptr || !FindRoot(*reader.Get())) {
        return false;
    }
    // Taken while the reader still stands on the root element, since the load below moves it on.
    // The conversion and the callback both need this original version.
    const UVF_VERSION version = UVF_VERSION::Create(reader.Get()->AttributeValue("version"));
    // The && keeps the conversion away from a document whose load failed.
    bool result = Load(reader.Get(), version) && UVF_VERSION_UPDATER::ConvertToLatestVersion(*this, version);
    // Only a document that loaded and converted reaches the caller's fix-ups.
    if (result && upgrade) {
        upgrade(*this, version);
    }
    // SetPrm may have stored the file's own version text here, so it is replaced once the callback
    // is done. This also runs when result is false; only the early return above leaves the record
    // untouched.
    root_.version = UVF_VERSION::LatestVersion().StringValue();
    return result;
}

UVF_VERSION VSF_DATA::GetUvfVersion() const
{
    return UVF_VERSION::Create(root_.version);
}

// The lease lives inside the try block, so the reader is back at its factory before the handler
// turns an exception into "". The stream is consumed from its current position and not rewound
// here, so a caller that wants to Load from it afterwards must reposition it.
std::string VSF_DATA::GetUVFVersionOfFile(std::istream& stream, IOSTREAM_FACTORY& factory)
{
    try {
        READER_LEASE reader(factory, stream);
        if (reader.Get() == nullptr || !FindRoot(*reader.Get())) {
            return "";
        }
        return reader.Get()->AttributeValue("version");
    } catch (...) {
        return "";
    }
}

// Writes the latest version rather than root_.version. It only appends, so the caller has to clear
// the document first, as MakeUVF does.
void VSF_DATA::MakeRootElement()
{
    DOM_ELEMENT root = document.CreateElement("uvf:voiceData");
    root.SetAttribute("xmlns:xsi", std::string(schemaInstanceNamespace));
    root.SetAttribute("xmlns:uvf", std::string(uvfNamespace));
    root.SetAttribute("version", UVF_VERSION::LatestVersion().StringValue());
    document.AppendChild(root);
}

void VSF_DATA::Output(std::ostream& stream)
{
    stream << MakeUVF().ToString(1);
}

// ---- VSF_VOICE: construction ------------------------------------------------------------------

VSF_VOICE::VSF_VOICE(IOSTREAM_FACTORY& factory) : VSF_DATA(factory) {}

// The base copies the root record, pack key and factory pointer; CopyFrom then fills parts that
// are still empty.
VSF_VOICE::VSF_VOICE(const VSF_VOICE& other) : VSF_DATA(other)
{
    CopyFrom(other);
}

VSF_VOICE::~VSF_VOICE()
{
    // Releases the parts in reverse order of declaration, the same order implicit destruction
    // would use. Waveforms are shared pointers, so one that is also held elsewhere outlives the
    // voice.
    waveforms_.clear();
    common_.reset();
    effectSet_.reset();
    voiceSet_.reset();
    information_.reset();
}

VSF_VOICE& VSF_VOICE::operator=(const VSF_VOICE& other)
{
    // Without this test, self-assignment would reset the very parts it is about to copy.
    if (&other == this) {
        return *this;
    }
    information_.reset();
    voiceSet_.reset();
    effectSet_.reset();
    common_.reset();
    waveforms_.clear();
    // Must be reset together with the map. A hint of 3 kept over an empty map would claim that 0,
    // 1 and 2 are taken, and the search for a free number would start past them.
    freeWaveformHint_ = 0;
    // The base class assignment is deleted, so its root record and pack key are carried over by
    // hand. The factory is not: the target keeps its own.
    RootRecord() = other.RootRecord();
    SetPackKey(other.PackKey());
    CopyFrom(other);
    return *this;
}

// Parts that `other` lacks are skipped, not cleared, so this object must have no parts on entry.
// The copy constructor meets that by being new, the assignment by resetting first.
void VSF_VOICE::CopyFrom(const VSF_VOICE& other)
{
    if (other.information_ != nullptr) {
        information_ = std::make_unique<INFORMATION>();
        information_->GetData() = other.information_->GetData();
    }
    if (other.voiceSet_ != nullptr) {
        voiceSet_ = std::make_unique<VOICE_SET>(*other.voiceSet_);
    }
    if (other.effectSet_ != nullptr) {
        effectSet_ = std::make_unique<EFFECT_SET>(*other.effectSet_);
    }
    if (other.common_ != nullptr) {
        // Cloned through the source's object instead of this voice's NewCommon. CopyFrom also runs
        // inside the copy constructor, when the derived class's overrides cannot be reached yet.
        common_ = other.common_->Clone();
    }
    // Source and target number are the same, so gaps in the numbering survive: waveforms 0 and 4
    // stay 0 and 4.
    for (const auto& entry : other.waveforms_) {
        CopyWaveform(other, entry.first, entry.first);
    }
}

// ---- Optional parts ---------------------------------------------------------------------------

namespace {

// A part that is already present is left untouched, which lets the Ensure methods call this
// unconditionally and ignore the answer.
template <class Part>
bool CreatePart(std::unique_ptr<Part>& part)
{
    if (part != nullptr) {
        return false;
    }
    part = std::make_unique<Part>();
    return true;
}

template <class Part>
const Part& ExistingPart(const std::unique_ptr<Part>& part, std::uint32_t code)
{
    // The dereference below relies on this call throwing; `code` tells the report which part was
    // absent.
    if (part == nullptr) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, code);
    }
    return *part;
}

} // namespace

bool VSF_VOICE::CreateInformation()
{
    return CreatePart(information_);
}

const UVF_INFORMATION& VSF_VOICE::Information() const
{
    return ExistingPart(information_, MSGCODE::INFORMATION).GetData();
}

UVF_INFORMATION& VSF_VOICE::EnsureInformation()
{
    CreateInformation();
    return information_->GetData();
}

bool VSF_VOICE::CreateVoiceSet()
{
    return CreatePart(voiceSet_);
}

const UVF_VOICE_SET& VSF_VOICE::VoiceSet() const
{
    return ExistingPart(voiceSet_, MSGCODE::VOICE_SET).GetData();
}

UVF_VOICE_SET& VSF_VOICE::EnsureVoiceSet()
{
    CreateVoiceSet();
    return voiceSet_->GetData();
}

bool VSF_VOICE::CreateEffectSet()
{
    return CreatePart(effectSet_);
}

const UVF_EFFECT_SET& VSF_VOICE::EffectSet() const
{
    return ExistingPart(effectSet_, MSGCODE::EFFECT_SET).GetData();
}

UVF_EFFECT_SET& VSF_VOICE::EnsureEffectSet()
{
    CreateEffectSet();
    return effectSet_->GetData();
}

// Does not create the effect set, so false can mean that there is no set as well as that the set
// itself answered false. EnsureInsertionEffect is the form that creates both.
bool VSF_VOICE::CreateInsertionEffect()
{
    return effectSet_ != nullptr && effectSet_->CreateInsertionEffect();
}

void VSF_VOICE::DeleteInsertionEffect()
{
    if (effectSet_ != nullptr) {
        effectSet_->DeleteInsertionEffect();
    }
}

bool VSF_VOICE::HasInsertionEffect() const
{
    return effectSet_ != nullptr && effectSet_->HasInsertionEffect();
}

const UVF_INSERTION_EFFECT& VSF_VOICE::InsertionEffect() const
{
    return std::as_const(ExistingPart(effectSet_, MSGCODE::EFFECT_SET)).InsertionEffect();
}

UVF_INSERTION_EFFECT& VSF_VOICE::EnsureInsertionEffect()
{
    CreateEffectSet();
    return effectSet_->EnsureInsertionEffect();
}

// Does not use CreatePart, because the concrete class depends on the voice type and comes from the
// virtual NewCommon.
bool VSF_VOICE::CreateVoiceCommon()
{
    if (common_ != nullptr) {
        return false;
    }
    common_ = NewCommon();
    return true;
}

const UVF_VOICE_COMMON& VSF_VOICE::VoiceCommon() const
{
    return VsfVoiceCommon().GetData();
}

UVF_VOICE_COMMON& VSF_VOICE::EnsureVoiceCommon()
{
    CreateVoiceCommon();
    return common_->GetData();
}

const VOICE_COMMON& VSF_VOICE::VsfVoiceCommon() const
{
    return ExistingPart(common_, MSGCODE::VOICE_COMMON);
}

VOICE_COMMON& VSF_VOICE::VsfVoiceCommon()
{
    // Reuses the null check of the const overload. Without std::as_const the call would pick this
    // overload again and recurse without end. Casting const away is valid because common_ points
    // to a non-const object.
    return const_cast<VOICE_COMMON&>(std::as_const(*this).VsfVoiceCommon());
}

// ---- Elements, banks and blocks ---------------------------------------------------------------

void VSF_VOICE::DeleteVoiceElement(int element)
{
    if (common_ != nullptr) {
        common_->DeleteVoiceElement(element);
    }
}

bool VSF_VOICE::CreateElementBlock(int element, BLOCK_KIND kind)
{
    return common_ != nullptr && common_->CreateElementBlock(element, kind);
}

void VSF_VOICE::DeleteElementBlock(int element, BLOCK_KIND kind)
{
    if (common_ != nullptr) {
        common_->DeleteElementBlock(element, kind);
    }
}

bool VSF_VOICE::CreateBankBlock(int element, int bank, BLOCK_KIND kind)
{
    return common_ != nullptr && common_->CreateBankBlock(element, bank, kind);
}

void VSF_VOICE::DeleteBankBlock(int element, int bank, BLOCK_KIND kind)
{
    if (common_ != nullptr) {
        common_->DeleteBankBlock(element, bank, kind);
    }
}

UVF_VOICE_ELEMENT& VSF_VOICE::EnsureVoiceElement(int element)
{
    // Called for its side effect: common_ is dereferenced on the next line.
    EnsureVoiceCommon();
    return common_->EnsureVoiceElement(element).GetData();
}

UVF_ELEMENT_BANK& VSF_VOICE::EnsureElementBank(int element, int bank)
{
    EnsureVoiceCommon();
    return common_->EnsureVoiceElement(element).EnsureElementBank(bank).GetData();
}

bool VSF_VOICE::CopyVoiceElement(const VSF_VOICE&, int, int)
{
    return false;
}

bool VSF_VOICE::CopyElementBank(const VSF_VOICE&, int, int, int, int)
{
    return false;
}

bool VSF_VOICE::PasteVoiceElement(const VSF_VOICE&, int, int)
{
    return false;
}

// Typed voices whose oscillator record has no waveformNum member fall back to this answer, and to
// -1 in the getter.
bool VSF_VOICE::SetWaveformNumElementOscBlock(int, int)
{
    return false;
}

int VSF_VOICE::GetWaveformNumElementOscBlock(int) const
{
    return -1;
}

int VSF_VOICE::GetWaveformTypeElementOscBlock(int element, const std::string& productKey) const
{
    // Throws ERRCODE_NOT_EXIST without a voice common, unlike the getter above, which answers -1.
    return VsfVoiceCommon().GetWaveformTypeElementOscBlock(element, productKey);
}

// ---- Element and bank numbering ---------------------------------------------------------------

const VOICE_ELEMENT* VSF_VOICE::FindElement(int element) const
{
    // The element is tested first because at() throws for a missing one. The returned pointer is
    // still owned by the voice common, so it must not be kept across a deletion of that element.
    if (common_ == nullptr || !common_->HasVoiceElement(element)) {
        return nullptr;
    }
    return common_->Elements().at(element).get();
}

int VSF_VOICE::BeginVoiceElementNumber() const
{
    return common_ != nullptr ? common_->BeginVoiceElementNumber() : -1;
}

int VSF_VOICE::EndVoiceElementNumber() const
{
    return common_ != nullptr ? common_->EndVoiceElementNumber() : -1;
}

int VSF_VOICE::NextVoiceElementNumber(int element) const
{
    return common_ != nullptr ? common_->NextVoiceElementNumber(element) : -1;
}

int VSF_VOICE::PrevVoiceElementNumber(int element) const
{
    return common_ != nullptr ? common_->PrevVoiceElementNumber(element) : -1;
}

int VSF_VOICE::BeginElementBankNumber(int element) const
{
    // Searching after -1 makes bank 0 the first candidate.
    return NextElementBankNumber(element, -1);
}

// Gives the last existing bank, not a position one past it. A forward loop therefore ends when
// NextElementBankNumber returns -1, not on reaching this number.
int VSF_VOICE::EndElementBankNumber(int element) const
{
    return PrevElementBankNumber(element, BANK_PLACE_COUNT);
}

int VSF_VOICE::NextElementBankNumber(int element, int bank) const
{
    const VOICE_ELEMENT* found = FindElement(element);
    if (found == nullptr) {
        return -1;
    }
    // `bank` need not exist. With banks 0 and 2 present, a call with 0 tries 1 and returns 2, and
    // a call with 2 finds nothing and returns -1. The clamp makes a lower argument such as -5
    // start at 0.
    for (int candidate = std::max(bank + 1, 0); candidate <= MAX_BANK_INDEX; ++candidate) {
        if (found->HasElementBank(candidate)) {
            return candidate;
        }
    }
    return -1;
}

int VSF_VOICE::PrevElementBankNumber(int element, int bank) const
{
    const VOICE_ELEMENT* found = FindElement(element);
    if (found == nullptr) {
        return -1;
    }
    // Mirrors the forward search: the clamp brings a too large argument down to the highest index,
    // and a call with 0 starts at -1, skips the loop and returns -1.
    for (int candidate = std::min(bank - 1, MAX_BANK_INDEX); candidate >= 0; --candidate) {
        if (found->HasElementBank(candidate)) {
            return candidate;
        }
    }
    return -1;
}

// ---- Conversion and output --------------------------------------------------------------------

std::uint32_t VSF_VOICE::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    // Without a voice common nothing is written and 0 is returned, matching the size
    // GetBinByteSize gives.
    return common_ != nullptr ? common_->MakeBin(stream, setting) : 0;
}

std::uint32_t VSF_VOICE::GetBinByteSize(const UVF_BINARY_SETTING& setting)
{
    return common_ != nullptr ? common_->GetBinByteSize(setting) : 0;
}

bool VSF_VOICE::IsConvertible(BIN_TYPE binType, const UVF_BINARY_VERSION& version) const
{
    // An absent voice common does not rule out conversion; the waveforms alone then decide.
    if (common_ != nullptr && !common_->IsConvertible(version)) {
        return false;
    }
    return IsConvertibleWaveform(binType);
}

bool VSF_VOICE::IsBinaryTypeCrossfadeSupport(BIN_TYPE binType)
{
    return binType == BIN_TYPE_TGQ3 || binType == BIN_TYPE_TGQ3_NAND || binType == BIN_TYPE_TGQ3_ALT;
}

void VSF_VOICE::MakeXmlHeader()
{
    document.AppendChild(document.CreateProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
}

void VSF_VOICE::SetVoiceTypeElement(DOM_ELEMENT&) {}

DOM_DOCUMENT VSF_VOICE::MakeUVF()
{
    // The document is a member that outlives the call. Without clearing, a second call would
    // append another header and root after the first ones. The header has to precede the root,
    // since an XML declaration is valid only at the start.
    document.Clear();
    MakeXmlHeader();
    MakeRootElement();
    DOM_ELEMENT root = document.RootElement();
    if (common_ != nullptr) {
        // Written only together with the voice common, so a voice without one gets no "voiceType"
        // element.
        SetVoiceTypeElement(root);
        root.AppendChild(common_->MakeUVF().FirstChildElement());
    }
    if (information_ != nullptr) {
        root.AppendChild(information_->MakeUVF().FirstChildElement());
    }
    if (voiceSet_ != nullptr) {
        root.AppendChild(voiceSet_->MakeUVF().FirstChildElement());
    }
    if (effectSet_ != nullptr) {
        root.AppendChild(effectSet_->MakeUVF().FirstChildElement());
    }
    AppendWaveforms(root);
    return document;
}

// Loads into a new object and swaps it in only on success. When an element occurs twice, the later
// one replaces the earlier part as a whole instead of merging with it.
template <class Part>
bool VSF_VOICE::LoadPart(std::unique_ptr<Part>& part, const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    auto loaded = std::make_unique<Part>();
    if (!loaded->Load(reader, version)) {
        return false; // the present part stays
    }
    part = std::move(loaded);
    return true;
}

// Handles one element, chosen by its name, so the order of the parts in the file does not matter.
// False comes only from a part or waveform that failed to load.
bool VSF_VOICE::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "voiceData") {
        ReadAttribute("version", reader, RootRecord().version);
        return true;
    }
    if (name == "voiceType") {
        ReadElement(reader, RootRecord().voiceType);
        return true;
    }
    if (name == "information") {
        return LoadPart(information_, version, reader);
    }
    if (name == "voiceSet") {
        return LoadPart(voiceSet_, version, reader);
    }
    if (name == "effectSet") {
        return LoadPart(effectSet_, version, reader);
    }
    if (name == "voiceCommon") {
        // LoadPart would need a fixed class to construct, so its load-then-swap steps are repeated
        // here with the type's own common. As there, a failure keeps the present one.
        std::unique_ptr<VOICE_COMMON> loaded = NewCommon();
        if (loaded == nullptr || !loaded->Load(reader, version)) {
            return false;
        }
        common_ = std::move(loaded);
        return true;
    }
    if (name == "waveform") {
        return LoadWaveform(version, reader);
    }
    // An unknown element is skipped and still counts as success, so a file with additional
    // elements can load.
    reader->SkipElement();
    return true;
}

} // namespace VSF
