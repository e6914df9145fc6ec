#include "crateloom/vsf/voice/voice_common.h"

#include <algorithm>
#include <stdexcept>

#include "crateloom/vsf/lib.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {
namespace {

bool ValidElementNumber(int number)
{
    return static_cast<unsigned>(number) <= static_cast<unsigned>(MAX_ELEMENT_NUMBER);
}

void Write32(std::ostream& stream, const IWORD_ENDIAN& splitter, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(splitter.Get1st32(value)), static_cast<char>(splitter.Get2nd32(value)),
                           static_cast<char>(splitter.Get3rd32(value)), static_cast<char>(splitter.Get4th32(value))};
    stream.write(bytes, sizeof bytes);
}

// Before binary version 1.1.0 the element count is one byte.
bool OneByteElementCount(const UVF_BINARY_VERSION& version)
{
    return version < UVF_BINARY_VERSION::Version1_1_0();
}

constexpr std::size_t maxOneByteElementCount = 255;

} // namespace

const std::string VOICE_COMMON::elementCountOverMessage = "VSF::VOICE_COMMON::Voice Element Count is greater than 255.";

bool UVF_VOICE_COMMON::compare(const UVF_RECORD& other) const
{
    const auto& o = RecordAs<const UVF_VOICE_COMMON>(other, MSGCODE::VOICE_COMMON);
    return volume == o.volume && velocityConvertTable == o.velocityConvertTable &&
           chipCompatibility == o.chipCompatibility;
}

VOICE_COMMON::VOICE_COMMON(std::unique_ptr<UVF_VOICE_COMMON> record, std::unique_ptr<VOICE_ELEMENT_FACTORY> elementFactory)
    : record_(std::move(record)), elementFactory_(std::move(elementFactory))
{
}

VOICE_COMMON::VOICE_COMMON(const VOICE_COMMON& other, std::unique_ptr<UVF_VOICE_COMMON> record)
    : UVF_COMPLEX_SERIALIZER(other), record_(std::move(record)), elementFactory_(other.elementFactory_->CreateFactory())
{
    for (const auto& [number, element] : other.elements_) {
        elements_.emplace_hint(elements_.end(), number, elementFactory_->CreateCopy(*element));
    }
}

// ---- Elements ---------------------------------------------------------------------------------

int VOICE_COMMON::CreateVoiceElement()
{
    int number = 0;
    if (!elements_.empty()) {
        if (elements_.size() > static_cast<std::size_t>(MAX_ELEMENT_NUMBER)) {
            LIB::ReportAndThrow(ERRCODE_MAX_COUNT_OVER, MSGCODE::VOICE_ELEMENT);
        }
        const int highest = elements_.rbegin()->first;
        number = static_cast<int>(elements_.size());
        if (highest >= number) {
            // A gap below the highest number: the lowest number not in use.
            number = freeNumberHint_;
            for (auto used = elements_.lower_bound(number); used != elements_.end() && used->first == number; ++used) {
                ++number;
            }
            freeNumberHint_ = number + 1;
        }
    }
    CreateVoiceElement(number);
    return number;
}

bool VOICE_COMMON::CreateVoiceElement(int number)
{
    if (!ValidElementNumber(number) || elements_.contains(number)) {
        return false;
    }
    std::unique_ptr<VOICE_ELEMENT> element = elementFactory_->Create();
    element->GetData().number = number;
    elements_.emplace(number, std::move(element));
    return true;
}

void VOICE_COMMON::DeleteVoiceElement(int number)
{
    if (elements_.erase(number) != 0) {
        freeNumberHint_ = std::min(freeNumberHint_, number);
    }
}

bool VOICE_COMMON::HasVoiceElement(int number) const
{
    return elements_.contains(number);
}

VOICE_ELEMENT* VOICE_COMMON::FindOrNull(int number) const
{
    const auto found = elements_.find(number);
    return found != elements_.end() ? found->second.get() : nullptr;
}

const VOICE_ELEMENT& VOICE_COMMON::FindVoiceElement(int number) const
{
    if (!ValidElementNumber(number)) {
        throw ERRCODE_MAX_INDEX_OVER;
    }
    const VOICE_ELEMENT* element = FindOrNull(number);
    if (element == nullptr) {
        throw ERRCODE_NOT_EXIST;
    }
    return *element;
}

const VOICE_ELEMENT& VOICE_COMMON::VsfVoiceElement(int number) const
{
    if (!ValidElementNumber(number)) {
        LIB::ReportAndThrow(ERRCODE_MAX_INDEX_OVER, MSGCODE::VOICE_ELEMENT);
    }
    const VOICE_ELEMENT* element = FindOrNull(number);
    if (element == nullptr) {
        LIB::ReportAndThrow(ERRCODE_NOT_EXIST, MSGCODE::VOICE_ELEMENT);
    }
    return *element;
}

VOICE_ELEMENT& VOICE_COMMON::VsfVoiceElement(int number)
{
    return const_cast<VOICE_ELEMENT&>(std::as_const(*this).VsfVoiceElement(number));
}

VOICE_ELEMENT& VOICE_COMMON::EnsureVoiceElement(int number)
{
    if (!ValidElementNumber(number)) {
        LIB::ReportAndThrow(ERRCODE_MAX_INDEX_OVER, MSGCODE::VOICE_ELEMENT);
    }
    CreateVoiceElement(number);
    return *elements_.at(number);
}

int VOICE_COMMON::NextVoiceElementNumber(int number) const
{
    const auto found = elements_.find(number);
    if (found == elements_.end() || std::next(found) == elements_.end()) {
        return -1;
    }
    return std::next(found)->first;
}

int VOICE_COMMON::PrevVoiceElementNumber(int number) const
{
    const auto found = elements_.find(number);
    if (found == elements_.end() || found == elements_.begin()) {
        return -1;
    }
    return std::prev(found)->first;
}

int VOICE_COMMON::BeginVoiceElementNumber() const
{
    return elements_.empty() ? -1 : elements_.begin()->first;
}

int VOICE_COMMON::EndVoiceElementNumber() const
{
    return elements_.empty() ? -1 : elements_.rbegin()->first;
}

bool VOICE_COMMON::CopyVoiceElementFrom(const VOICE_COMMON& other, int sourceNumber, int targetNumber)
{
    if (&other == this && sourceNumber == targetNumber) {
        return true;
    }
    const VOICE_ELEMENT* source = other.FindOrNull(sourceNumber);
    if (source == nullptr || !ValidElementNumber(targetNumber)) {
        return false;
    }
    std::unique_ptr<VOICE_ELEMENT> copy = elementFactory_->CreateCopy(*source);
    copy->GetData().number = targetNumber;
    elements_[targetNumber] = std::move(copy);
    return true;
}

// ---- Forwards ---------------------------------------------------------------------------------

int VOICE_COMMON::CreateElementBank(int element)
{
    VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr ? found->CreateElementBank() : -1;
}

bool VOICE_COMMON::CreateElementBank(int element, int bank)
{
    VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr && found->CreateElementBank(bank);
}

void VOICE_COMMON::DeleteElementBank(int element, int bank)
{
    if (VOICE_ELEMENT* found = FindOrNull(element)) {
        found->DeleteElementBank(bank);
    }
}

bool VOICE_COMMON::HasElementBank(int element, int bank) const
{
    const VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr && found->HasElementBank(bank);
}

bool VOICE_COMMON::CreateElementBlock(int element, BLOCK_KIND kind)
{
    VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr && found->CreateBlock(kind);
}

void VOICE_COMMON::DeleteElementBlock(int element, BLOCK_KIND kind)
{
    if (VOICE_ELEMENT* found = FindOrNull(element)) {
        found->DeleteBlock(kind);
    }
}

bool VOICE_COMMON::HasElementBlock(int element, BLOCK_KIND kind) const
{
    const VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr && found->HasBlock(kind);
}

bool VOICE_COMMON::CreateBankBlock(int element, int bank, BLOCK_KIND kind)
{
    VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr && found->CreateBankBlock(bank, kind);
}

void VOICE_COMMON::DeleteBankBlock(int element, int bank, BLOCK_KIND kind)
{
    if (VOICE_ELEMENT* found = FindOrNull(element)) {
        found->DeleteBankBlock(bank, kind);
    }
}

bool VOICE_COMMON::HasBankBlock(int element, int bank, BLOCK_KIND kind) const
{
    const VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr && found->HasElementBank(bank) && found->VsfElementBank(bank).VsfBlockComposition().HasBlock(kind);
}

int VOICE_COMMON::GetWaveformTypeElementOscBlock(int element, const std::string& productKey) const
{
    const VOICE_ELEMENT* found = FindOrNull(element);
    return found != nullptr ? found->GetWaveformType(productKey) : 2;
}

// ---- Binary image -----------------------------------------------------------------------------

bool VOICE_COMMON::IsConvertible(const UVF_BINARY_VERSION& version) const
{
    std::size_t outputBefore = 0;
    for (const auto& [number, element] : elements_) {
        if (!element->ShouldOutputToRom()) {
            continue;
        }
        if (!element->IsConvertible(version)) {
            return false;
        }
        if (OneByteElementCount(version) && outputBefore >= maxOneByteElementCount) {
            return false;
        }
        ++outputBefore;
    }
    return true;
}

std::size_t VOICE_COMMON::OutputElementCount() const
{
    std::size_t count = 0;
    for (const auto& entry : elements_) {
        if (entry.second->ShouldOutputToRom()) {
            ++count;
        }
    }
    return count;
}

void VOICE_COMMON::WriteElementCount(std::ostream& stream, const UVF_BINARY_SETTING& setting) const
{
    const std::size_t count = OutputElementCount();
    char bytes[2] = {0, 0};
    if (OneByteElementCount(setting.version)) {
        if (count > maxOneByteElementCount) {
            LIB::Report(VMSG_ERROR, MSGCODE::VOICE_COMMON, elementCountOverMessage);
            throw std::runtime_error(elementCountOverMessage);
        }
        bytes[1] = static_cast<char>(count);
    } else {
        const IWORD_ENDIAN& splitter = GetWordEndian(setting.endian);
        const auto value = static_cast<std::uint16_t>(count);
        bytes[0] = static_cast<char>(splitter.Get1st16(value));
        bytes[1] = static_cast<char>(splitter.Get2nd16(value));
    }
    stream.write(bytes, sizeof bytes);
}

std::uint32_t VOICE_COMMON::MakeBinOfVoiceCommon(std::ostream& stream, const UVF_BINARY_SETTING&)
{
    stream.put(0x08);
    return 1;
}

std::uint32_t VOICE_COMMON::GetBinByteSizeOfVoiceCommon(const UVF_BINARY_SETTING&) const
{
    return 1;
}

std::int32_t VOICE_COMMON::AddTables(std::int32_t firstNumber, TABLE_LIST& tables, CNTN_DATA_LIST& data,
                                     const UVF_BINARY_SETTING& setting) const
{
    const std::size_t tablesBefore = tables.size();
    const std::size_t dataBefore = data.size();
    UVF_COMPLEX_SERIALIZER::AddTables(tables, data, setting);
    for (const auto& entry : elements_) {
        if (entry.second->ShouldOutputToRom()) {
            entry.second->AddTables(tables, data, setting);
        }
    }
    if (tablesBefore == 0 && dataBefore == 0) {
        return NumberTableRecords(firstNumber, tables, data);
    }
    const TABLE_LIST addedTables(tables.begin() + static_cast<std::ptrdiff_t>(tablesBefore), tables.end());
    const CNTN_DATA_LIST addedData(data.begin() + static_cast<std::ptrdiff_t>(dataBefore), data.end());
    return NumberTableRecords(firstNumber, addedTables, addedData);
}

void VOICE_COMMON::AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING&) const
{
    if (ShouldOutputTableToRom(record_->velocityConvertTable)) {
        tables.push_back(&record_->velocityConvertTable);
    }
}

std::uint32_t VOICE_COMMON::MakeBinOfVoiceElement(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                                                  std::uint32_t firstSlot)
{
    const IWORD_ENDIAN& splitter = GetWordEndian(setting.endian);
    const auto outputCount = static_cast<std::uint32_t>(OutputElementCount());
    std::uint32_t slot = firstSlot;
    std::uint32_t position = firstSlot + 4 * outputCount;
    for (const auto& entry : elements_) {
        VOICE_ELEMENT& element = *entry.second;
        if (!element.ShouldOutputToRom()) {
            continue;
        }
        LIB::StretchSeekp(MSGCODE::VOICE_COMMON, stream, position);
        const std::uint32_t size = element.MakeBin(stream, setting);
        LIB::StretchSeekp(MSGCODE::VOICE_COMMON, stream, slot);
        Write32(stream, splitter, position);
        slot += 4;
        position += size;
    }
    return position - firstSlot;
}

std::uint32_t VOICE_COMMON::GetBinByteSizeOfVoiceElement(const UVF_BINARY_SETTING& setting)
{
    std::uint32_t size = 0;
    for (const auto& entry : elements_) {
        if (entry.second->ShouldOutputToRom()) {
            size += 4 + entry.second->GetBinByteSize(setting);
        }
    }
    return size;
}

std::uint32_t VOICE_COMMON::MakeBin(std::ostream& stream, const UVF_BINARY_SETTING& setting)
{
    if (stream.fail()) {
        return 0; // nothing can be written, and no position to point at
    }
    const auto start = static_cast<std::uint32_t>(static_cast<std::streamoff>(stream.tellp()));
    TABLE_LIST tables;
    CNTN_DATA_LIST data;
    const auto slotCount = static_cast<std::uint32_t>(AddTables(0, tables, data, setting));
    const std::uint32_t commonSize = MakeBinOfVoiceCommon(stream, setting);
    if (commonSize == 0) {
        return 0;
    }
    const std::uint32_t tablePointer = start + commonSize;
    const std::uint32_t elementPart = MakeBinOfVoiceElement(stream, setting, tablePointer + 4);
    if (elementPart == 0) {
        return 0;
    }
    const std::uint32_t tableArea = tablePointer + 4 + elementPart;
    LIB::StretchSeekp(MSGCODE::VOICE_COMMON, stream, tablePointer);
    Write32(stream, GetWordEndian(setting.endian), tableArea);
    const std::uint32_t areaSize =
        MakeBinOfTableArea(stream, setting, tableArea, tableArea + 4 * slotCount, tables, data);
    if (stream.fail()) {
        return 0; // a record that did not reach the stream fails the whole image
    }
    return commonSize + 4 + elementPart + areaSize;
}

std::uint32_t VOICE_COMMON::GetBinByteSize(const UVF_BINARY_SETTING& setting)
{
    TABLE_LIST tables;
    CNTN_DATA_LIST data;
    AddTables(0, tables, data, setting);
    const std::uint32_t elementPart = GetBinByteSizeOfVoiceElement(setting);
    if (elementPart == 0) {
        return 0;
    }
    return GetBinByteSizeOfVoiceCommon(setting) + elementPart + GetBinByteSizeOfTableArea(tables, data) + 4;
}

// ---- UVF --------------------------------------------------------------------------------------

DOM_DOCUMENT VOICE_COMMON::MakeUVF()
{
    document.Clear();
    DOM_ELEMENT root = document.CreateElement("voiceCommon");
    document.AppendChild(root);
    root.SetAttribute("xsi:type", UvfBlockName());
    AddElement(root, "volume", record_->volume);
    AddElement(root, "velocityConvertTable", record_->velocityConvertTable);
    AddElement(root, "chipCompatibility", record_->chipCompatibility);
    for (const auto& [number, element] : elements_) {
        DOM_ELEMENT child = element->MakeUVF().FirstChildElement();
        child.SetAttribute("number", number);
        root.AppendChild(child);
    }
    AddTypeElements(root);
    return document;
}

bool VOICE_COMMON::SetPrm(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    const std::string name = reader->Name();
    if (name == "voiceCommon") {
        return true;
    }
    if (name == "volume") {
        ReadElement(reader, record_->volume);
        return true;
    }
    if (name == "velocityConvertTable") {
        return LoadTable(version, reader, record_->velocityConvertTable);
    }
    if (name == "chipCompatibility") {
        ReadElement(reader, record_->chipCompatibility);
        return true;
    }
    if (name == "voiceElement") {
        return LoadVoiceElement(version, reader);
    }
    return SetTypePrm(version, reader);
}

bool VOICE_COMMON::SetTypePrm(const UVF_VERSION&, XML_STREAM_READER* reader)
{
    reader->SkipElement();
    return true;
}

bool VOICE_COMMON::LoadVoiceElement(const UVF_VERSION& version, XML_STREAM_READER* reader)
{
    std::unique_ptr<VOICE_ELEMENT> element = elementFactory_->Create();
    if (!element->Load(reader, version)) {
        return false;
    }
    const int number = element->GetData().number;
    if (!ValidElementNumber(number)) {
        LIB::Report(VMSG_ERROR, MSGCODE::VOICE_ELEMENT, "number: Max count over.");
        return false;
    }
    auto& place = elements_[number];
    if (place != nullptr) {
        LIB::Report(VMSG_NOTICE, MSGCODE::VOICE_ELEMENT, "voiceElement: Overloaded.");
    }
    place = std::move(element);
    return true;
}

} // namespace VSF
