/*
 * Turns one voice element and its banks into three forms: the binary record, the UVF document, and
 * the lists of tables and data the record refers to. Each block kind is carried either by the
 * element's own composition or by the banks, as the element's bankEnable flags decide, and this
 * mask of kinds steers all binary output. Measuring and writing both pass through
 * WithOutputComposition and ForEachOutputBank, which fill in absent blocks for the time of the
 * call, so the two agree in what they cover. Reading goes the other way: SetPrm dispatches on the
 * tag name, and nested banks and compositions are loaded apart and put in place only after
 * success.
 */
#include "crateloom/vsf/voice/element.h"

#include <vector>

#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/source_position.h"
#include "crateloom/vsf/voice/record_fields.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {
namespace {

using ELEMENT = UVF_VOICE_ELEMENT;
// One table drives comparing, writing and reading, so a field added here takes part in all three,
// but not in the binary header, which names its fields itself. The bankEnable flags and
// elementEnable are left out because compare, MakeUVF and SetPrm treat them separately.
const auto elementFields = std::make_tuple(
    Field("name", &ELEMENT::name), Field("volume", &ELEMENT::volume), Field("pan", &ELEMENT::pan),
    Field("noteShift", &ELEMENT::noteShift), Field("noteLimitHi", &ELEMENT::noteLimitHi),
    Field("noteLimitLo", &ELEMENT::noteLimitLo), Field("velocityLimitHi", &ELEMENT::velocityLimitHi),
    Field("velocityLimitLo", &ELEMENT::velocityLimitLo));

using BANK = UVF_ELEMENT_BANK;
// Shared by compare, MakeUVF and SetPrm of the bank. bankEnable is missing here because it is
// written only when it is off.
const auto bankFields = std::make_tuple(
    Field("noteLimitHi", &BANK::noteLimitHi), Field("noteLimitLo", &BANK::noteLimitLo),
    Field("velocityLimitHi", &BANK::velocityLimitHi), Field("velocityLimitLo", &BANK::velocityLimitLo));

// One byte clamped with a level-2 range message under the field's name.
template <class T>
std::uint8_t ClampByte(std::uint32_t code, const char* name, const T& value, std::uint8_t low, std::uint8_t high,
                       SOURCE_POSITION where = SOURCE_POSITION::current())
{
    return LIB::_limituc_log(code, name, where.file_name(), where.line(), value, low, high);
}

// The value arrives in its own type and is narrowed only after the range check. A shift of 200
// cast to int8_t beforehand would become -56 and pass unnoticed as a value within -64..63.
template <class T>
std::int8_t ClampSignedByte(std::uint32_t code, const char* name, const T& value, std::int8_t low, std::int8_t high,
                            SOURCE_POSITION where = SOURCE_POSITION::current())
{
    return LIB::_limitsc_log(code, name, where.file_name(), where.line(), value, low, high);
}

// Attenuation in 0.375 dB steps and pan 1..127 (64 centre): the forms of the binary records.
std::uint8_t VolumeByte(std::uint32_t code, double volume)
{
    // For example -6 dB gives -6 / -0.375 = 16. A positive level gives a negative step count and
    // is clamped to 0, and 255 stands for -95.625 dB and everything below it.
    return ClampByte(code, "volume", LIB::Round(volume / -0.375), 0, 255);
}

std::uint8_t PanByte(std::uint32_t code, double pan)
{
    // Maps -1.0 to 1, 0.0 to 64 and +1.0 to 127, so 0 is never written.
    return ClampByte(code, "pan", LIB::Round((pan + 1.0) * 63.0 + 1.0), 1, 127);
}

// Removes, when it ends, the blocks it was told it created for the time of a writing.
class TEMPORARY_BLOCKS {
public:
    explicit TEMPORARY_BLOCKS(std::function<void(BLOCK_KIND)> remove) : remove_(std::move(remove)) {}
    // A copy would remove the same blocks a second time when it ended.
    TEMPORARY_BLOCKS(const TEMPORARY_BLOCKS&) = delete;
    TEMPORARY_BLOCKS& operator=(const TEMPORARY_BLOCKS&) = delete;
    // Runs on normal exit and when the writing throws, so the composition gets its former set of
    // blocks back either way. A destructor is noexcept by default, so the remove function must not
    // throw.
    ~TEMPORARY_BLOCKS()
    {
        for (BLOCK_KIND kind : created_) {
            remove_(kind);
        }
    }
    void Add(BLOCK_KIND kind) { created_.push_back(kind); }

private:
    std::function<void(BLOCK_KIND)> remove_;
    std::vector<BLOCK_KIND> created_;
};

bool ValidBankIndex(int index)
{
    // The cast folds both bounds into one test: -1 becomes a huge unsigned number and fails just
    // as 255 does, while 0 to 254 pass.
    return static_cast<unsigned>(index) <= static_cast<unsigned>(MAX_BANK_INDEX);
}

} // namespace

bool UVF_VOICE_ELEMENT::compare(const UVF_RECORD& other) const
{
    const auto& o = RecordAs<const UVF_VOICE_ELEMENT>(other, MSGCODE::VOICE_ELEMENT);
    // The flags are compared by hand because elementFields does not hold them.
    return FieldsEqual(elementFields, *this, o) && bankEnable == o.bankEnable && elementEnable == o.elementEnable;
}

// With the flags of kind indexes 0 and 2 set, the mask is 1 | 4 = 5. The flag byte in the
// element's binary header uses the opposite bit order, so the two must not be exchanged.
BLOCK_KIND_MASK UVF_VOICE_ELEMENT::BankEnabledKinds() const
{
    BLOCK_KIND_MASK kinds = 0;
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (bankEnable[static_cast<std::size_t>(KindIndex(kind))]) {
            kinds |= KindBit(kind);
        }
    }
    return kinds;
}

bool UVF_ELEMENT_BANK::compare(const UVF_RECORD& other) const
{
    const auto& o = RecordAs<const UVF_ELEMENT_BANK>(other, MSGCODE::ELEMENT_BANK);
    return FieldsEqual(bankFields, *this, o) && bankEnable == o.bankEnable;
}

// ---- ELEMENT_BANK -----------------------------------------------------------------------------

ELEMENT_BANK::ELEMENT_BANK(std::unique_ptr<UVF_ELEMENT_BANK> record, std::unique_ptr<BLOCK_COMPOSITION_FACTORY> factory)
    : record_(std::move(record)), compositionFactory_(std::move(factory)), composition_(compositionFactory_->Create(false))
{
}

// The factory is initialized before the composition because the composition is copied through it;
// this rests on the order in which the members are declared in the class. A source without
// composition gives a copy without one.
ELEMENT_BANK::ELEMENT_BANK(const ELEMENT_BANK& other, std::unique_ptr<UVF_ELEMENT_BANK> record)
    : UVF_COMPLEX_SERIALIZER(other), record_(std::move(record)),
      compositionFactory_(other.compositionFactory_->CreateFactory()),
      composition_(other.composition_ != nullptr ? compositionFactory_->CreateCopy(*other.composition_) : nullptr)
{
}

bool ELEMENT_BANK::operator==(const ELEMENT_BANK& other) const
{
    // Ranges and blocks of a disabled bank never reach the binary record, so differences in them
    // do not count once both banks are off. If only one is off, the comparison goes on.
    if (!record_->bankEnable && !other.record_->bankEnable) {
        return true;
    }
    if (!(*record_ == *other.record_)) {
        return false;
    }
    if (composition_ == nullptr || other.composition_ == nullptr) {
        // At least one pointer is null here, so this is true only when both are.
        return composition_ == other.composition_;
    }
    return *composition_ == *other.composition_;
}

const BLOCK_COMPOSITION& ELEMENT_BANK::VsfBlockComposition() const
{
    if (composition_ == nullptr) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, MSGCODE::BLOCK_COMPOSITION);
    }
    return *composition_;
}

BLOCK_COMPOSITION& ELEMENT_BANK::VsfBlockComposition()
{
    // The const overload holds the check for a missing composition; the cast only takes off the
    // const that as_const added.
    return const_cast<BLOCK_COMPOSITION&>(std::as_const(*this).VsfBlockComposition());
}

// The composition's part depends on the kinds last enabled in it. VOICE_ELEMENT therefore calls
// this from inside ForEachOutputBank, which sets them first.
std::uint32_t ELEMENT_BANK::GetBinByteSize(const UVF_BINARY_SETTING& setting) const
{
    if (!record_->bankEnable) {
        return 0;
    }
    return GetBinByteSizeOfHeader(setting) + VsfBlockComposition().GetBinByteSize(setting);
}

bool ELEMENT_BANK::IsConvertible(const UVF_BINARY_VERSION& version) const
{
    return composition_ == nullptr || composition_->IsConvertible(version);
}

// An override that writes a longer header must return its true length and keep
// GetBinByteSizeOfHeader in step, as the size is computed without writing.
std::uint32_t ELEMENT_BANK::MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING&)
{
    const std::uint32_t code = MSGCODE::ELEMENT_BANK;
    // Clamped (and reported) low limit before high limit, notes before velocities; the high
    // velocity limit is clamped against the clamped low one.
    const std::uint8_t noteLow = ClampByte(code, "noteLimitLo", record_->noteLimitLo, 0, 127);
    const std::uint8_t noteHigh = ClampByte(code, "noteLimitHi", record_->noteLimitHi, 0, 127);
    const std::uint8_t velocityLow = ClampByte(code, "velocityLimitLo", record_->velocityLimitLo, 1, 127);
    // With a low limit of 100 and a high limit of 80, the high one is raised to 100, so the
    // velocity range is never inverted. The two note limits are clamped independently of each
    // other.
    const std::uint8_t velocityHigh = ClampByte(code, "velocityLimitHi", record_->velocityLimitHi, velocityLow, 127);
    // Bytes go out high before low, the reverse of the clamping order; the named values above keep
    // the order of the messages apart from the order of the bytes.
    const char header[4] = {
        static_cast<char>(noteHigh),
        static_cast<char>(noteLow),
        static_cast<char>(velocityHigh),
        static_cast<char>(velocityLow),
    };
    stream.write(header, sizeof header);
    return sizeof header;
}

std::uint32_t ELEMENT_BANK::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    if (!record_->bankEnable) {
        return 0;
    }
    // Kept as a statement of its own because the operands of + may be evaluated in either order,
    // which could put the composition ahead of its header in the stream.
    const std::uint32_t header = MakeBinOfHeader(stream, setting);
    return header + VsfBlockComposition().MakeBin(stream, setting);
}

DOM_DOCUMENT ELEMENT_BANK::MakeUVF()
{
    DOM_ELEMENT root = NewRoot(document, "elementBank");
    root.SetAttribute("xsi:type", std::string(UvfTypeName()));
    WriteFields(*this, root, bankFields, *record_);
    // Written only when off: the record starts with true, so a document without the tag reads back
    // as enabled. The bank's number is not written here; the owning element adds it.
    if (!record_->bankEnable) {
        AddElement(root, "bankEnable", record_->bankEnable);
    }
    AddTypeElements(root);
    if (composition_ != nullptr) {
        root.AppendChild(composition_->MakeUVF().FirstChildElement());
    }
    return document;
}

// Fixed tags are tried first, then the shared field table, and what is left goes to the voice type
// through SetTypePrm. The bank's own root tag also arrives here, to deliver its number.
bool ELEMENT_BANK::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "elementBank") {
        ReadAttribute("number", reader, record_->number);
        return true;
    }
    if (name == "bankEnable") {
        ReadElement(reader, record_->bankEnable);
        return true;
    }
    if (name == "blockComposition") {
        return LoadBlockComposition(version, reader);
    }
    if (ReadField(*this, reader, name, bankFields, *record_)) {
        return true;
    }
    return SetTypePrm(version, reader);
}

// Consumes an unknown tag with its content and reports success, so that it does not stop the load.
// BANK_DERIVED tries the fields of its record first and falls back to this.
bool ELEMENT_BANK::SetTypePrm(const UVF_VERSION&, XML_STREAM_READER* reader)
{
    reader->SkipElement();
    return true;
}

bool ELEMENT_BANK::LoadBlockComposition(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    // Loading into a new object leaves the present composition untouched when the load fails.
    std::unique_ptr<BLOCK_COMPOSITION> loaded = compositionFactory_->Create(false);
    if (!loaded->Load(reader, version)) {
        return false;
    }
    composition_ = std::move(loaded);
    return true;
}

// Does not look at bankEnable or choose the kinds; the owning element calls it for enabled banks
// only and sets the kinds beforehand.
void ELEMENT_BANK::AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const
{
    UVF_COMPLEX_SERIALIZER::AddTables(tables, data, setting);
    if (composition_ != nullptr) {
        composition_->AddTables(tables, data, setting);
    }
}

// ---- VOICE_ELEMENT ----------------------------------------------------------------------------

VOICE_ELEMENT::VOICE_ELEMENT(std::unique_ptr<UVF_VOICE_ELEMENT> record,
                             std::unique_ptr<BLOCK_COMPOSITION_FACTORY> compositionFactory,
                             std::unique_ptr<ELEMENT_BANK_FACTORY> bankFactory)
    : record_(std::move(record)), compositionFactory_(std::move(compositionFactory)),
      bankFactory_(std::move(bankFactory)), composition_(compositionFactory_->Create(true))
{
}

VOICE_ELEMENT::VOICE_ELEMENT(const VOICE_ELEMENT& other, std::unique_ptr<UVF_VOICE_ELEMENT> record)
    : UVF_COMPLEX_SERIALIZER(other), record_(std::move(record)),
      compositionFactory_(other.compositionFactory_->CreateFactory()), bankFactory_(other.bankFactory_->CreateFactory()),
      composition_(other.composition_ != nullptr ? compositionFactory_->CreateCopy(*other.composition_) : nullptr)
{
    // Places that are empty in the source stay null, so every bank keeps its index in the copy.
    // The banks are cloned by this element's own factory, already set up in the initializer list.
    for (std::size_t index = 0; index < banks_.size(); ++index) {
        if (other.banks_[index] != nullptr) {
            banks_[index] = bankFactory_->CreateCopy(*other.banks_[index]);
        }
    }
}

// Both GetBinByteSize and MakeBin ask this first, so an element that is left out measures 0 and
// writes nothing. An element with a kind moved into its banks but no enabled bank is such a case.
bool VOICE_ELEMENT::ShouldOutputToRom() const
{
    if (!record_->elementEnable) {
        return false;
    }
    if (record_->BankEnabledKinds() == 0) {
        return true;
    }
    return EnabledBankCount() > 0;
}

// Uses the same test as ForEachOutputBank, so the count in the binary header matches the banks
// that follow it. The highest result, 255, still fits the header's single byte.
std::size_t VOICE_ELEMENT::EnabledBankCount() const
{
    std::size_t count = 0;
    for (const auto& bank : banks_) {
        if (bank != nullptr && bank->GetData().bankEnable) {
            ++count;
        }
    }
    return count;
}

// Not const, because measuring creates and removes temporary blocks and changes the enabled kinds
// of the compositions.
std::uint32_t VOICE_ELEMENT::GetBinByteSize(const UVF_BINARY_SETTING& setting)
{
    if (!ShouldOutputToRom()) {
        return 0;
    }
    return GetBinByteSizeOfHeader(setting) + GetBinByteSizeOfElementBlockCmp(setting) +
           GetBinByteSizeOfElementBank(setting);
}

bool VOICE_ELEMENT::IsConvertible(const UVF_BINARY_VERSION& version) const
{
    if (composition_ != nullptr && !composition_->IsConvertible(version)) {
        return false;
    }
    // Disabled banks are asked too, although the binary record leaves them out.
    for (const auto& bank : banks_) {
        if (bank != nullptr && !bank->IsConvertible(version)) {
            return false;
        }
    }
    return true;
}

// An occupied place is left as it is and gives false, so an existing bank is never overwritten by
// a default one.
bool VOICE_ELEMENT::CreateElementBank(int index)
{
    if (!ValidBankIndex(index) || banks_[static_cast<std::size_t>(index)] != nullptr) {
        return false;
    }
    std::unique_ptr<ELEMENT_BANK> bank = bankFactory_->Create();
    // The record's number has to follow the place in the array, since LoadElementBank uses it as
    // the index.
    bank->GetData().number = index;
    banks_[static_cast<std::size_t>(index)] = std::move(bank);
    return true;
}

// Gaps are filled first: with banks 0, 1 and 3 present the new one gets index 2. The function has
// no return value after the loop, so it relies on ReportAndThrow not coming back.
int VOICE_ELEMENT::CreateElementBank()
{
    for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
        if (banks_[static_cast<std::size_t>(index)] == nullptr) {
            CreateElementBank(index);
            return index;
        }
    }
    LIB::ReportAndThrow(ERRCODE_MAX_COUNT_OVER, MSGCODE::ELEMENT_BANK);
}

// An invalid index or an empty place is ignored. References obtained earlier from VsfElementBank
// or EnsureElementBank for this index are dangling afterwards.
void VOICE_ELEMENT::DeleteElementBank(int index)
{
    if (ValidBankIndex(index)) {
        banks_[static_cast<std::size_t>(index)].reset();
    }
}

bool VOICE_ELEMENT::HasElementBank(int index) const
{
    return ValidBankIndex(index) && banks_[static_cast<std::size_t>(index)] != nullptr;
}

const ELEMENT_BANK& VOICE_ELEMENT::VsfElementBank(int index) const
{
    // Must come before the array access. Negative indexes are reported as exceeding the maximum as
    // well.
    if (!ValidBankIndex(index)) {
        LIB::ReportAndThrow(ERRCODE_MAX_INDEX_OVER, MSGCODE::ELEMENT_BANK);
    }
    const auto& bank = banks_[static_cast<std::size_t>(index)];
    if (bank == nullptr) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, MSGCODE::ELEMENT_BANK);
    }
    return *bank;
}

ELEMENT_BANK& VOICE_ELEMENT::VsfElementBank(int index)
{
    return const_cast<ELEMENT_BANK&>(std::as_const(*this).VsfElementBank(index));
}

ELEMENT_BANK& VOICE_ELEMENT::EnsureElementBank(int index)
{
    if (!ValidBankIndex(index)) {
        LIB::ReportAndThrow(ERRCODE_MAX_INDEX_OVER, MSGCODE::ELEMENT_BANK);
    }
    // The result can be ignored: the index is known to be valid, so false only means that a bank
    // is already there.
    CreateElementBank(index);
    return *banks_[static_cast<std::size_t>(index)];
}

const BLOCK_COMPOSITION& VOICE_ELEMENT::VsfBlockComposition() const
{
    if (composition_ == nullptr) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, MSGCODE::BLOCK_COMPOSITION);
    }
    return *composition_;
}

BLOCK_COMPOSITION& VOICE_ELEMENT::VsfBlockComposition()
{
    return const_cast<BLOCK_COMPOSITION&>(std::as_const(*this).VsfBlockComposition());
}

// The result matters to ForEachOutputBank, which later deletes exactly the blocks for which it was
// true.
bool VOICE_ELEMENT::CreateBankBlock(int index, BLOCK_KIND kind)
{
    return HasElementBank(index) && banks_[static_cast<std::size_t>(index)]->CreateBlock(kind);
}

void VOICE_ELEMENT::DeleteBankBlock(int index, BLOCK_KIND kind)
{
    if (HasElementBank(index)) {
        banks_[static_cast<std::size_t>(index)]->DeleteBlock(kind);
    }
}

int VOICE_ELEMENT::GetWaveformType(const std::string& productKey) const
{
    return composition_ != nullptr ? composition_->GetWaveformType(productKey) : 2;
}

bool VOICE_ELEMENT::CopyElementBankFrom(const VOICE_ELEMENT& source, int sourceBank, int targetBank)
{
    // Comes before the other checks, so copying a bank onto itself succeeds even when that place
    // is empty or the index is invalid.
    if (&source == this && sourceBank == targetBank) {
        return true;
    }
    if (!ValidBankIndex(sourceBank) || !ValidBankIndex(targetBank) || !source.HasElementBank(sourceBank)) {
        return false;
    }
    // The copy is complete before the target is touched, so an exception here leaves the old
    // target bank in place.
    std::unique_ptr<ELEMENT_BANK> copy = bankFactory_->CreateCopy(*source.banks_[static_cast<std::size_t>(sourceBank)]);
    // The copied record still carries the source's number; copying bank 3 to place 7 has to turn 3
    // into 7.
    copy->GetData().number = targetBank;
    banks_[static_cast<std::size_t>(targetBank)] = std::move(copy);
    return true;
}

// ---- Binary image -----------------------------------------------------------------------------

void VOICE_ELEMENT::WithOutputComposition(const std::function<void(BLOCK_COMPOSITION&)>& use)
{
    BLOCK_COMPOSITION& composition = VsfBlockComposition();
    // The complement of the bank kinds: kinds 0 and 2 in the banks leave every other kind to the
    // element. Bits beyond the known kinds are set as well, and the loop below never tests them.
    // The cast is needed because ~ may widen the mask to int.
    const auto ownKinds = static_cast<BLOCK_KIND_MASK>(~record_->BankEnabledKinds());
    TEMPORARY_BLOCKS temporary([&composition](BLOCK_KIND kind) { composition.DeleteBlock(kind); });
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        // Only blocks made here are noted for removal. A block that was already present keeps its
        // settings and survives the call.
        if ((ownKinds & KindBit(kind)) != 0 && composition.CreateBlock(kind)) {
            temporary.Add(kind);
        }
    }
    // This setting is not undone afterwards, so every path that produces output sets the kinds
    // anew instead of relying on an earlier state.
    composition.SetEnabledKinds(ownKinds);
    use(composition);
}

void VOICE_ELEMENT::ForEachOutputBank(const std::function<void(ELEMENT_BANK&)>& use)
{
    // The mask may be 0 while enabled banks exist; they are still visited, with no kind enabled in
    // their compositions.
    const BLOCK_KIND_MASK bankKinds = record_->BankEnabledKinds();
    for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
        ELEMENT_BANK* bank = banks_[static_cast<std::size_t>(index)].get();
        if (bank == nullptr || !bank->GetData().bankEnable) {
            continue;
        }
        // Declared inside the loop, so the temporary blocks of one bank are gone before the next
        // bank is handled, and also when use throws.
        TEMPORARY_BLOCKS temporary([this, index](BLOCK_KIND kind) { DeleteBankBlock(index, kind); });
        for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
            if ((bankKinds & KindBit(kind)) != 0 && CreateBankBlock(index, kind)) {
                temporary.Add(kind);
            }
        }
        bank->VsfBlockComposition().SetEnabledKinds(bankKinds);
        use(*bank);
    }
}

// The callback returns nothing, so the size is carried out through the captured variable.
std::uint32_t VOICE_ELEMENT::MakeBinOfElementBlockCmp(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    std::uint32_t size = 0;
    WithOutputComposition([&](BLOCK_COMPOSITION& composition) { size = composition.MakeBin(stream, setting); });
    return size;
}

std::uint32_t VOICE_ELEMENT::MakeBinOfElementBank(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    std::uint32_t size = 0;
    ForEachOutputBank([&](ELEMENT_BANK& bank) { size += bank.MakeBin(stream, setting); });
    return size;
}

// Takes the same route as MakeBinOfElementBlockCmp, so default blocks that exist only during
// writing are counted too.
std::uint32_t VOICE_ELEMENT::GetBinByteSizeOfElementBlockCmp(const UVF_BINARY_SETTING& setting)
{
    std::uint32_t size = 0;
    WithOutputComposition([&](BLOCK_COMPOSITION& composition) { size = composition.GetBinByteSize(setting); });
    return size;
}

std::uint32_t VOICE_ELEMENT::GetBinByteSizeOfElementBank(const UVF_BINARY_SETTING& setting)
{
    std::uint32_t size = 0;
    // Adds up because the callback runs once per enabled bank; with none the size stays 0.
    ForEachOutputBank([&](ELEMENT_BANK& bank) { size += bank.GetBinByteSize(setting); });
    return size;
}

std::uint32_t VOICE_ELEMENT::MakeBinOfHeader(std::ostream& stream, const UVF_BINARY_SETTING&)
{
    const std::uint32_t code = MSGCODE::VOICE_ELEMENT;
    const UVF_VOICE_ELEMENT& r = *record_;
    std::uint8_t bankFlags = 0;
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (r.bankEnable[static_cast<std::size_t>(KindIndex(kind))]) {
            // Kind index 0 gives 0x80 and index 2 gives 0x20. An index above 7 would be shifted
            // out of the byte.
            bankFlags |= static_cast<std::uint8_t>(0x80u >> KindIndex(kind)); // oscillator in bit 7
        }
    }
    // Braced initializers are evaluated from left to right, so range messages appear in byte
    // order. The shift is stored as seven-bit two's complement: 12 stays 12, -1 becomes 127 and
    // -64 becomes 64. Unlike in the bank header, the high velocity limit is not tied to the low
    // one.
    const char header[12] = {
        static_cast<char>(VolumeByte(code, r.volume)),
        static_cast<char>(PanByte(code, r.pan)),
        static_cast<char>(ClampSignedByte(code, "noteShift", r.noteShift, -64, 63) & 0x7F),
        0,
        static_cast<char>(ClampByte(code, "noteLimitHi", r.noteLimitHi, 0, 127)),
        static_cast<char>(ClampByte(code, "noteLimitLo", r.noteLimitLo, 0, 127)),
        static_cast<char>(ClampByte(code, "velocityLimitHi", r.velocityLimitHi, 1, 127)),
        static_cast<char>(ClampByte(code, "velocityLimitLo", r.velocityLimitLo, 1, 127)),
        static_cast<char>(bankFlags),
        0,
        0,
        static_cast<char>(EnabledBankCount()),
    };
    stream.write(header, sizeof header);
    return sizeof header;
}

std::uint32_t VOICE_ELEMENT::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    if (!ShouldOutputToRom()) {
        return 0;
    }
    // The parts must reach the stream as header, composition, banks. The first two are finished
    // statements, so only one writing call remains in the sum and its evaluation order cannot
    // matter.
    const std::uint32_t header = MakeBinOfHeader(stream, setting);
    const std::uint32_t composition = MakeBinOfElementBlockCmp(stream, setting);
    return header + composition + MakeBinOfElementBank(stream, setting);
}

void VOICE_ELEMENT::AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const
{
    UVF_COMPLEX_SERIALIZER::AddTables(tables, data, setting);
    const BLOCK_KIND_MASK bankKinds = record_->BankEnabledKinds();
    if (composition_ != nullptr) {
        // Allowed in a const method because the constness of the unique_ptr does not extend to the
        // object it points to. The kinds are split as in the binary output, but absent blocks are
        // not created here.
        composition_->SetEnabledKinds(static_cast<BLOCK_KIND_MASK>(~bankKinds));
        composition_->AddTables(tables, data, setting);
    }
    for (const auto& bank : banks_) {
        if (bank != nullptr && bank->GetData().bankEnable) {
            bank->VsfBlockComposition().SetEnabledKinds(bankKinds);
            bank->AddTables(tables, data, setting);
        }
    }
}

// ---- UVF --------------------------------------------------------------------------------------

DOM_DOCUMENT VOICE_ELEMENT::MakeUVF()
{
    DOM_ELEMENT root = NewRoot(document, "voiceElement");
    root.SetAttribute("number", record_->number);
    // An empty type name means the attribute is left out altogether.
    if (*UvfTypeName() != '\0') {
        root.SetAttribute("xsi:type", std::string(UvfTypeName()));
    }
    WriteFields(*this, root, elementFields, *record_);
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        // These flags are written whether on or off, while elementEnable below appears only when
        // off, since its default is true.
        AddElement(root, KindInfo(kind).bankEnableName, record_->bankEnable[static_cast<std::size_t>(KindIndex(kind))]);
    }
    if (!record_->elementEnable) {
        AddElement(root, "elementEnable", record_->elementEnable);
    }
    for (int index = 0; index <= MAX_BANK_INDEX; ++index) {
        const auto& bank = banks_[static_cast<std::size_t>(index)];
        // Disabled banks are written too, so the document keeps what the binary record drops.
        if (bank != nullptr) {
            DOM_ELEMENT child = bank->MakeUVF().FirstChildElement();
            // The place in the array decides the number, even if the bank's record holds another
            // one.
            child.SetAttribute("number", index);
            root.AppendChild(child);
        }
    }
    if (composition_ != nullptr) {
        root.AppendChild(composition_->MakeUVF().FirstChildElement());
    }
    AddTypeElements(root);
    return document;
}

bool VOICE_ELEMENT::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "voiceElement") {
        ReadAttribute("number", reader, record_->number);
        return true;
    }
    if (name == "elementBank") {
        return LoadElementBank(version, reader);
    }
    if (name == "blockComposition") {
        return LoadBlockComposition(version, reader);
    }
    if (name == "elementEnable") {
        ReadElement(reader, record_->elementEnable);
        return true;
    }
    // The tag names of these flags come from the kind table, the same source MakeUVF uses, so
    // writing and reading stay matched.
    for (BLOCK_KIND kind : ALL_BLOCK_KINDS) {
        if (name == KindInfo(kind).bankEnableName) {
            ReadElement(reader, record_->bankEnable[static_cast<std::size_t>(KindIndex(kind))]);
            return true;
        }
    }
    if (ReadField(*this, reader, name, elementFields, *record_)) {
        return true;
    }
    return SetTypePrm(version, reader);
}

// Reached by names that neither the fixed tags, the flags nor the field table claimed;
// ELEMENT_DERIVED first offers them to the fields of its own record.
bool VOICE_ELEMENT::SetTypePrm(const UVF_VERSION&, XML_STREAM_READER* reader)
{
    reader->SkipElement();
    return true;
}

bool VOICE_ELEMENT::LoadElementBank(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    std::unique_ptr<ELEMENT_BANK> bank = bankFactory_->Create();
    if (!bank->Load(reader, version)) {
        return false;
    }
    // The index is known only after the load, because the bank reads its number attribute itself.
    // A number outside 0..254 fails the load and discards the bank.
    const int index = bank->GetData().number;
    if (!ValidBankIndex(index)) {
        return false;
    }
    auto& place = banks_[static_cast<std::size_t>(index)];
    // When two banks carry the same number the later one wins, with a notice.
    if (place != nullptr) {
        LIB::Report(VMSG_NOTICE, MSGCODE::ELEMENT_BANK, "elementBank: Overloaded.");
    }
    place = std::move(bank);
    return true;
}

bool VOICE_ELEMENT::LoadBlockComposition(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    // Created with false, whereas the constructor passes true to start with every block. Kinds the
    // document does not mention therefore stay absent until WithOutputComposition supplies them
    // for a writing.
    std::unique_ptr<BLOCK_COMPOSITION> loaded = compositionFactory_->Create(false);
    if (!loaded->Load(reader, version)) {
        return false;
    }
    if (composition_ != nullptr) {
        LIB::Report(VMSG_INFO, MSGCODE::BLOCK_COMPOSITION, "blockComposition: Overloaded.");
    }
    composition_ = std::move(loaded);
    return true;
}

} // namespace VSF
