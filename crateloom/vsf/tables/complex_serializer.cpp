/*
 * Reads curve tables and continuous data from UVF elements, gives equal records one shared number,
 * and writes them as an area of 32-bit offsets followed by the records. AddTables collects
 * pointers to the records of an object, NumberTableRecords then sets romTableNumber and
 * ownsRomSlot in them, and the size, reference and writing functions rely on those two fields, so
 * numbering must run before them. Break point curves are compared and written in their converted
 * form of 128 values, while the caller's table keeps its points.
 */
#include "crateloom/vsf/tables/complex_serializer.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "crateloom/vsf/diagnostics.h"
#include "crateloom/vsf/lib.h"

namespace VSF {
namespace {

constexpr std::uint16_t NO_TABLE = 0xFFFF;
// References have 15 bits for the number, as the top bit marks a preset table or continuous data
// with outputToRom off.
constexpr std::uint32_t MAX_REFERENCE = 0x7FFF;
constexpr std::size_t MAX_BREAK_POINTS = 128;
// A flat zero curve that has both edge points, 0 and 127, which COMPARABLE_TABLE::Create demands.
const std::vector<UVF_BP> DEFAULT_BREAK_POINTS{{0, 0}, {127, 0}};

std::int8_t LowByte(std::int64_t value)
{
    // Keeps the low 8 bits and reads them as signed, so values wrap instead of being limited: 200
    // becomes -56 and 300 becomes 44.
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value & 0xFF));
}

// Bits of a sample that the binary image keeps.
std::uint32_t SampleMask(std::int32_t sampleSize)
{
    // Sizes other than 1 and 2 keep all 32 bits, so an invalid size still compares whole samples
    // here and is rejected only when the record is written.
    switch (sampleSize) {
    case 1:
        return 0xFFu;
    case 2:
        return 0xFFFFu;
    default:
        return 0xFFFFFFFFu;
    }
}

void Put16(std::string& bytes, std::uint16_t value, const IWORD_ENDIAN& splitter)
{
    // The splitter decides which byte counts as first, so the same two lines serve both byte
    // orders.
    bytes += static_cast<char>(splitter.Get1st16(value));
    bytes += static_cast<char>(splitter.Get2nd16(value));
}

void Write32(std::ostream& stream, std::uint32_t value, const IWORD_ENDIAN& splitter)
{
    const char bytes[4] = {static_cast<char>(splitter.Get1st32(value)), static_cast<char>(splitter.Get2nd32(value)),
                           static_cast<char>(splitter.Get3rd32(value)), static_cast<char>(splitter.Get4th32(value))};
    stream.write(bytes, sizeof bytes);
}

// Reads the attribute "number" of a table or continuous data, keeping the old number when
// it is empty or no number.
void ReadNumberAttribute(XML_STREAM_READER* reader, std::int32_t& number)
{
    const std::string text = reader->AttributeValue("number");
    if (text.empty()) {
        LIB::Report(VMSG_INFO, MSGCODE::TABLES, "number attribute: Empty.");
        return;
    }
    LIB::StringToInt(MSGCODE::TABLES, "number attribute", text, number);
}

// Pieces of a "table" text: cut at every single space; a trailing space adds no piece.
std::vector<std::string> TablePieces(const std::string& text)
{
    std::vector<std::string> pieces = LIB::SplitString(text, " ");
    // The text "1 2 " is cut into "1", "2" and an empty piece, which is dropped here. Empty pieces
    // from doubled spaces inside the text stay and take up a position in the curve.
    if (!pieces.empty() && pieces.back().empty()) {
        pieces.pop_back();
    }
    return pieces;
}

struct COMPARABLE_TABLE_HASH {
    std::size_t operator()(const COMPARABLE_TABLE& table) const
    {
        // Hashes the raw bytes of the values. The map still compares whole tables, so two curves
        // with the same hash are not merged.
        const auto& values = table.Values();
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(values.data()), values.size()));
    }
};

// Hash over what SameAs compares.
std::size_t CntnDataHash(const UVF_CNTN_DATA& data)
{
    std::string key;
    // Room for the five 32-bit fields added below, 20 bytes, and 4 bytes for each sample.
    key.reserve(20 + 4 * data.data.size());
    const auto add = [&key](std::uint32_t value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
    add(static_cast<std::uint32_t>(data.data.size()));
    add(static_cast<std::uint32_t>(data.sampleSize));
    add(static_cast<std::uint32_t>(data.timeResolution.value));
    add(static_cast<std::uint32_t>(data.loopStart));
    add(static_cast<std::uint32_t>(data.loopEnd));
    // Samples are masked as in SameAs, so records it calls equal also get equal hashes: with one
    // byte per sample, -1 and 255 both add 255. A field added to one of the two functions belongs
    // in the other as well.
    const std::uint32_t mask = SampleMask(data.sampleSize);
    for (std::int32_t sample : data.data) {
        add(static_cast<std::uint32_t>(sample) & mask);
    }
    return std::hash<std::string>{}(key);
}

} // namespace

// ---- Comparable form -----------------------------------------------------------------------

std::optional<COMPARABLE_TABLE> COMPARABLE_TABLE::Create(const UVF_TABLE& table)
{
    switch (table.tableType) {
    case UVF_TABLE::DATA_TYPE:
        return COMPARABLE_TABLE(table.table);
    case UVF_TABLE::BREAK_POINT_TYPE: {
        // Both ends of the curve must be given, in any order among the points. The conversion
        // itself would take a missing end as 0, so the check has to stand before it.
        bool hasFirst = false;
        bool hasLast = false;
        for (const UVF_BP& point : table.bp) {
            hasFirst = hasFirst || point.index == 0;
            hasLast = hasLast || point.index == 127;
        }
        if (!hasFirst || !hasLast) {
            LIB::Report(VMSG_ERROR, MSGCODE::TABLES, "Not found edge points.");
            throw MESSAGE_ERROR("Not found edge points.");
        }
        // Converting a copy leaves the caller's table a break point table. A curve with the points
        // (0, 0) and (127, 127) becomes the ramp 0 to 127 and so equals a data table with those
        // values.
        UVF_TABLE converted = table;
        UVF_COMPLEX_SERIALIZER::ConvertBPTypeToDataType(converted);
        return COMPARABLE_TABLE(converted.table);
    }
    default:
        return std::nullopt; // preset tables are the instrument's, not the image's
    }
}

// ---- Collection ----------------------------------------------------------------------------

void UVF_COMPLEX_SERIALIZER::AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data,
                                       const UVF_BINARY_SETTING& setting) const
{
    // Tables go before continuous data here as they do in the numbering and in the written area.
    // The two defaults below leave the lists as they are.
    AddTablesTo(tables, setting);
    AddTablesTo(data, setting);
}

void UVF_COMPLEX_SERIALIZER::AddTablesTo(TABLE_LIST&, const UVF_BINARY_SETTING&) const {}

void UVF_COMPLEX_SERIALIZER::AddTablesTo(CNTN_DATA_LIST&, const UVF_BINARY_SETTING&) const {}

// ---- UVF reading ---------------------------------------------------------------------------

bool UVF_COMPLEX_SERIALIZER::LoadTable(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_TABLE& table)
{
    if (reader == nullptr || reader->TokenType() != XML_STREAM_READER::START_ELEMENT) {
        return false;
    }
    // The attribute belongs to the table's own start element, so it must be read before the reader
    // moves on.
    ReadNumberAttribute(reader, table.number);
    // The reader leaves the table's own start element here, so SetTablePrm is not called for it
    // and needs no case for it.
    reader->ReadNextStartElement();
    // SetTablePrm appends points, so without this a second load would add to the old ones.
    table.bp.clear();
    const bool result = Load(reader, [&] { return SetTablePrm(version, reader, table); });
    // The last curve element read decides the type. When a "table" follows some "bp" elements, the
    // points read are replaced by the default ones; this also happens when the load failed.
    if (table.tableType != UVF_TABLE::BREAK_POINT_TYPE) {
        table.bp = DEFAULT_BREAK_POINTS;
    }
    return result;
}

bool UVF_COMPLEX_SERIALIZER::LoadTable(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_CNTN_DATA& data)
{
    if (reader == nullptr || reader->TokenType() != XML_STREAM_READER::START_ELEMENT) {
        return false;
    }
    ReadNumberAttribute(reader, data.number);
    reader->ReadNextStartElement();
    // Nothing is cleared first, as the samples are replaced as a whole; fields without an element
    // keep their old values.
    return Load(reader, [&] { return SetTablePrm(version, reader, data); });
}

bool UVF_COMPLEX_SERIALIZER::SetTablePrm(const UVF_VERSION&, XML_STREAM_READER* reader, UVF_TABLE& table)
{
    const std::string name = reader->Name();
    if (name == "bp") {
        table.tableType = UVF_TABLE::BREAK_POINT_TYPE;
        // Checked before the point is read: the 129th "bp" is reported and refused while the 128
        // earlier points stay in the table.
        if (table.bp.size() >= MAX_BREAK_POINTS) {
            LIB::Report(VMSG_ERROR, MSGCODE::TABLES, "break point: Max count over.");
            return false;
        }
        UVF_BP point;
        const bool result = ReadBreakPoint(reader, point);
        // The point is added even when its reading fails, with whatever was read up to then.
        table.bp.push_back(point);
        return result;
    }
    if (name == "table") {
        table.tableType = UVF_TABLE::DATA_TYPE;
        const std::vector<std::string> pieces = TablePieces(reader->ReadElementText());
        // Surplus pieces are ignored, and a short text changes only the first entries: "5 6 7"
        // sets entries 0 to 2 and leaves the others as they were.
        for (std::size_t i = 0; i < pieces.size() && i < table.table.size(); ++i) {
            int value = 0; // a piece that is no number stores 0
            LIB::StringToInt(MSGCODE::TABLES, "table", pieces[i], value);
            table.table[i] = LowByte(value);
        }
    } else if (name == "presetTable") {
        // A failed conversion throws here, so the type changes only once the preset number is
        // stored.
        ReadElement(reader, table.presetTable);
        table.tableType = UVF_TABLE::PRESET_TABLE;
    } else if (name == "name") {
        ReadElement(reader, table.name);
    } else if (name == "number") {
        ReadElement(reader, table.number);
    } else if (name == "idNumber") {
        ReadElement(reader, table.idNumber);
    } else if (auto* withSens = dynamic_cast<UVF_TABLE_SENS*>(&table); withSens != nullptr && name == "sens") {
        // Reached only when the object really is a UVF_TABLE_SENS; for a plain table a "sens"
        // child is skipped like an unknown one.
        ReadElement(reader, withSens->sens);
    } else {
        // Unknown children must still be read to their end, as the element loop expects the
        // handler to leave each child finished.
        reader->SkipElement();
    }
    return true;
}

bool UVF_COMPLEX_SERIALIZER::ReadBreakPoint(XML_STREAM_READER* reader, UVF_BP& point)
{
    // Unlike LoadTable, the reader still stands on the "bp" element when the loop starts. The
    // first call of the handler is therefore for that element itself, and SkipElement there would
    // pass over index and value.
    bool ownElement = true;
    return Load(reader, [&] {
        if (ownElement) {
            ownElement = false;
            return true;
        }
        const std::string name = reader->Name();
        if (name == "index") {
            ReadElement(reader, point.index);
        } else if (name == "value") {
            ReadElement(reader, point.value);
        } else {
            reader->SkipElement();
        }
        return true;
    });
}

bool UVF_COMPLEX_SERIALIZER::SetTablePrm(const UVF_VERSION&, XML_STREAM_READER* reader, UVF_CNTN_DATA& data)
{
    const std::string name = reader->Name();
    if (name == "name") {
        ReadElement(reader, data.name);
    } else if (name == "sampleSize") {
        ReadElement(reader, data.sampleSize);
    } else if (name == "timeResolution") {
        ReadElement(reader, data.timeResolution);
    } else if (name == "loopStart") {
        ReadElement(reader, data.loopStart);
    } else if (name == "loopEnd") {
        ReadElement(reader, data.loopEnd);
    } else if (name == "number") {
        ReadElement(reader, data.number);
    } else if (name == "idNumber") {
        ReadElement(reader, data.idNumber);
    } else if (name == "data") {
        // A token that is no number throws before the assignment, so the old samples are kept.
        // Trimming removes the white space around the list, as the splitting itself is done at
        // spaces.
        data.data = SplitContinuousDataString(LIB::Trim(reader->ReadElementText()));
    } else {
        reader->SkipElement();
    }
    return true;
}

bool UVF_COMPLEX_SERIALIZER::LoadTextAndNumber(const UVF_VERSION& version, XML_STREAM_READER* reader,
                                               UVF_TEXT_AND_NUMBER& record)
{
    if (reader == nullptr || reader->TokenType() != XML_STREAM_READER::START_ELEMENT) {
        return false;
    }
    reader->ReadNextStartElement();
    if (!Load(reader, [&] { return SetTextAndNumberPrm(version, reader, record); })) {
        return false;
    }
    // Set only after the whole element was read, because AddElement writes nothing for a record
    // that is not present. After a failed load the text or number may already have changed.
    record.present = true;
    return true;
}

bool UVF_COMPLEX_SERIALIZER::SetTextAndNumberPrm(const UVF_VERSION&, XML_STREAM_READER* reader,
                                                 UVF_TEXT_AND_NUMBER& record)
{
    const std::string name = reader->Name();
    if (name == "text") {
        ReadElement(reader, record.text);
    } else if (name == "number") {
        ReadElement(reader, record.number);
    } else {
        reader->SkipElement();
    }
    return true;
}

// ---- Sizes ---------------------------------------------------------------------------------

bool UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(const UVF_TABLE& table)
{
    return table.tableType == UVF_TABLE::BREAK_POINT_TYPE || table.tableType == UVF_TABLE::DATA_TYPE;
}

bool UVF_COMPLEX_SERIALIZER::ShouldOutputTableToRom(const UVF_CNTN_DATA& data)
{
    return !data.data.empty() && data.outputToRom;
}

std::uint32_t UVF_COMPLEX_SERIALIZER::GetDataTypeTableBinSize(const UVF_TABLE&)
{
    // Break point tables have this size too, as they are written converted. The constant must
    // equal the 132 bytes MakeDataTypeTableBin writes, 4 of header and 128 values, since the
    // offsets advance by it.
    return DATA_TYPE_TABLE_BIN_SIZE;
}

std::uint32_t UVF_COMPLEX_SERIALIZER::GetContinuousDataBinSize(const UVF_CNTN_DATA& data)
{
    // The same limit as in MakeContinuousDataBin, whose sample count is a 16-bit field; samples
    // beyond 65535 are neither counted nor written.
    const std::uint32_t count = data.data.size() < 65535 ? static_cast<std::uint32_t>(data.data.size()) : 65535;
    return CNTN_DATA_HEADER_BIN_SIZE + count * static_cast<std::uint32_t>(data.sampleSize);
}

std::uint32_t UVF_COMPLEX_SERIALIZER::GetTableBinSize(const UVF_TABLE& table)
{
    return ShouldOutputTableToRom(table) ? GetDataTypeTableBinSize(table) : 0;
}

std::uint32_t UVF_COMPLEX_SERIALIZER::GetTableBinSize(const UVF_CNTN_DATA& data)
{
    return ShouldOutputTableToRom(data) ? GetContinuousDataBinSize(data) : 0;
}

std::uint32_t UVF_COMPLEX_SERIALIZER::GetBinByteSizeOfTableArea(const TABLE_LIST& tables, const CNTN_DATA_LIST& data)
{
    std::uint32_t size = 0;
    for (const UVF_TABLE* table : tables) {
        if (table->ownsRomSlot) {
            // A slot is 4 bytes of offset plus its record. Sharers add nothing, since they refer
            // to the owner's slot, so the result is right only after NumberTableRecords.
            size += 4 + GetTableBinSize(*table);
        }
    }
    for (const UVF_CNTN_DATA* record : data) {
        if (record->ownsRomSlot) {
            size += 4 + GetTableBinSize(*record);
        }
    }
    return size;
}

// ---- Numbering -----------------------------------------------------------------------------
//
// Equal records form classes (equality of comparable forms and SameAs are equivalences), and
// each class's first record owns the slot that every later member shares. A nearest-first
// search among earlier records therefore always ends at a record carrying the owner's number,
// so looking the owner up by value gives exactly the numbering of that search in linear time.

std::int32_t UVF_COMPLEX_SERIALIZER::NumberTableRecords(std::int32_t firstNumber, const TABLE_LIST& tables,
                                                       const CNTN_DATA_LIST& data)
{
    // One counter runs through both lists. From 0, the tables A, B and a copy of A get 0, 1 and 0,
    // a continuous data record then gets 2, and the result is 3, the next free number.
    std::int32_t next = firstNumber;

    std::unordered_set<const void*> numbered; // a record listed twice keeps its first numbering
    std::unordered_map<COMPARABLE_TABLE, std::int32_t, COMPARABLE_TABLE_HASH> tableOwners;
    for (const UVF_TABLE* table : tables) {
        if (!numbered.insert(table).second) {
            continue;
        }
        // Each record first counts as the owner of the next number; the counter moves on only if
        // no equal earlier record turns up. The lists hold const pointers, so these two fields are
        // changed in records that are otherwise read only.
        table->romTableNumber = next;
        table->ownsRomSlot = true;
        // Throws for a break point curve without both edge points; the records before it then keep
        // their new numbers.
        const std::optional<COMPARABLE_TABLE> form = COMPARABLE_TABLE::Create(*table);
        if (!form) {
            // A table without a comparable form shares with nobody and uses up a number of its
            // own.
            ++next;
            continue;
        }
        // Inserts the curve with this number if it is new and otherwise leaves the entry alone, so
        // owner holds the number of the first table with that curve.
        const auto [owner, isNew] = tableOwners.try_emplace(*form, next);
        if (isNew) {
            ++next;
        } else {
            table->romTableNumber = owner->second;
            table->ownsRomSlot = false;
        }
    }

    std::unordered_map<std::size_t, std::vector<const UVF_CNTN_DATA*>> dataOwners;
    for (const UVF_CNTN_DATA* record : data) {
        if (!numbered.insert(record).second) {
            continue;
        }
        record->romTableNumber = next;
        record->ownsRomSlot = true;
        // The hash only narrows the search: different records may fall into one list, so SameAs
        // has the last word below.
        std::vector<const UVF_CNTN_DATA*>& candidates = dataOwners[CntnDataHash(*record)];
        const UVF_CNTN_DATA* owner = nullptr;
        for (const UVF_CNTN_DATA* candidate : candidates) {
            if (SameAs(candidate, record)) {
                owner = candidate;
                break;
            }
        }
        if (owner == nullptr) {
            // Only owners join the list, so a match always gives the owner's own number.
            candidates.push_back(record);
            ++next;
        } else {
            record->romTableNumber = owner->romTableNumber;
            record->ownsRomSlot = false;
        }
    }
    return next;
}

// ---- References ----------------------------------------------------------------------------

std::uint16_t UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(const UVF_TABLE& table)
{
    // As an unsigned number a negative one becomes very large, so one comparison rejects both
    // ends: -1 turns into 0xFFFFFFFF.
    const auto inRange = [](std::int32_t number) { return static_cast<std::uint32_t>(number) <= MAX_REFERENCE; };
    switch (table.tableType) {
    case UVF_TABLE::BREAK_POINT_TYPE:
    case UVF_TABLE::DATA_TYPE:
        return inRange(table.romTableNumber) ? static_cast<std::uint16_t>(table.romTableNumber) : NO_TABLE;
    case UVF_TABLE::PRESET_TABLE:
        // The top bit tells a preset number from a slot number: preset 5 gives 0x8005, slot 5
        // gives 0x0005.
        return inRange(table.presetTable) ? static_cast<std::uint16_t>(0x8000 | table.presetTable) : NO_TABLE;
    default:
        return NO_TABLE;
    }
}

std::uint16_t UVF_COMPLEX_SERIALIZER::Calculate16bitTableNumber(const UVF_CNTN_DATA& data)
{
    // A record without samples still receives a number in NumberTableRecords, but nothing refers
    // to it.
    if (data.data.empty() || static_cast<std::uint32_t>(data.romTableNumber) > MAX_REFERENCE) {
        return NO_TABLE;
    }
    // Slot 3 gives 3 with outputToRom set and 0x8003 without it.
    return static_cast<std::uint16_t>(data.romTableNumber + (data.outputToRom ? 0 : 0x8000));
}

std::int32_t UVF_COMPLEX_SERIALIZER::CalculateTableNumber(const UVF_TABLE& table)
{
    // The number without the mark in the top bit, so preset 5 and slot 5 both give 5 and the
    // caller must look at the type to tell them apart.
    switch (table.tableType) {
    case UVF_TABLE::BREAK_POINT_TYPE:
    case UVF_TABLE::DATA_TYPE:
        return table.romTableNumber;
    case UVF_TABLE::PRESET_TABLE:
        return table.presetTable;
    default:
        return -1;
    }
}

std::int32_t UVF_COMPLEX_SERIALIZER::CalculateTableNumber(const UVF_CNTN_DATA& data)
{
    return data.romTableNumber;
}

std::uint8_t UVF_COMPLEX_SERIALIZER::Get4bitSensitivity(UVF_SENS sensitivity)
{
    // Small values are caught first because the formula would go below zero: 0 gives 0 - 1. Within
    // the range, 50 gives 8 - 1 = 7 and 100 gives 16 - 1 = 15, the largest value of 4 bits.
    if (sensitivity.value < 7) {
        return 0;
    }
    if (sensitivity.value > 100) {
        return 15;
    }
    return static_cast<std::uint8_t>(LIB::Round(sensitivity.value / 6.25) - 1);
}

bool UVF_COMPLEX_SERIALIZER::SameAs(const UVF_CNTN_DATA* a, const UVF_CNTN_DATA* b)
{
    // Two null pointers count as the same record, one null pointer as a different one.
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    if (a->data.size() != b->data.size() || a->sampleSize != b->sampleSize ||
        a->timeResolution.value != b->timeResolution.value || a->loopStart != b->loopStart ||
        a->loopEnd != b->loopEnd) {
        return false;
    }
    // The sizes are equal at this point, so one mask fits both records. Only bits that reach the
    // image count: with two bytes per sample, 0x12345 and 0x2345 are the same.
    const std::uint32_t mask = SampleMask(a->sampleSize);
    for (std::size_t i = 0; i < a->data.size(); ++i) {
        if (((static_cast<std::uint32_t>(a->data[i]) ^ static_cast<std::uint32_t>(b->data[i])) & mask) != 0) {
            return false;
        }
    }
    return true;
}

// ---- Curve conversion ----------------------------------------------------------------------

bool UVF_COMPLEX_SERIALIZER::ConvertBPTypeToDataType(UVF_TABLE& table)
{
    if (table.tableType != UVF_TABLE::BREAK_POINT_TYPE) {
        return false;
    }
    // Entries start at 0, so an end of the curve without a point counts as 0 here.
    COMPARABLE_TABLE::VALUES values{};
    std::array<bool, 128> marked{};
    const std::int32_t count = LIB::_limitsi_log(MSGCODE::TABLES, "breakPointCount", __FILE__, __LINE__, table.bp.size(), 0,
                                                 static_cast<std::int32_t>(MAX_BREAK_POINTS));
    for (std::int32_t i = 0; i < count; ++i) {
        const UVF_BP& point = table.bp[static_cast<std::size_t>(i)];
        if (static_cast<std::uint32_t>(point.index) <= 127) { // negative indexes are skipped too
            // Points may come in any order, and of two points with the same index the later one in
            // the list wins.
            values[static_cast<std::size_t>(point.index)] = LowByte(point.value);
            marked[static_cast<std::size_t>(point.index)] = true;
        }
    }
    // The points have to be in the table before the loop, as LinearInterpolation reads both ends
    // of a segment from it.
    table.table = values;
    std::uint8_t start = 0;
    // Walks from point to point and fills the entries between. Index 0 always starts the first
    // segment and 127 always ends the last one, so neither is tested: points at 0, 64 and 127 give
    // the segments 0 to 64 and 64 to 127.
    for (std::uint8_t i = 1; i <= 126; ++i) {
        if (marked[i]) {
            LinearInterpolation(table, start, i);
            start = i;
        }
    }
    LinearInterpolation(table, start, 127);
    // With the new type a second call returns false and changes nothing. The break points
    // themselves stay in the table.
    table.tableType = UVF_TABLE::DATA_TYPE;
    return true;
}

bool UVF_COMPLEX_SERIALIZER::LinearInterpolation(UVF_TABLE& table, std::uint8_t from, std::uint8_t to)
{
    if (to < from || from > 127 || to > 127) {
        return false;
    }
    const double first = table.table[from];
    const double last = table.table[to];
    // Only entries strictly between the ends are written, so neighbouring segments can share a
    // point. From 0 at index 0 to 100 at index 64, entry 16 has the weights 0.75 and 0.25 and
    // becomes 25.
    for (int i = from + 1; i < to; ++i) {
        const double weightFirst = static_cast<double>(to - i) / (to - from);
        const double weightLast = static_cast<double>(i - from) / (to - from);
        table.table[static_cast<std::size_t>(i)] = LowByte(LIB::Round(last * weightLast + first * weightFirst));
    }
    return true;
}

// ---- Binary writers ------------------------------------------------------------------------

std::uint32_t UVF_COMPLEX_SERIALIZER::MakeBinOfTableArea(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                                                         std::uint32_t areaStart, std::uint32_t dataStart,
                                                         const TABLE_LIST& tables, const CNTN_DATA_LIST& data)
{
    const IWORD_ENDIAN& splitter = GetWordEndian(setting.endian);
    std::uint32_t position = dataStart;
    // Writes the record's position into its slot and goes back there for the record itself. Slots
    // are found by number, so with areaStart 100 number 2 has its slot at 108; the stored position
    // counts from the start of the stream, not of the area.
    const auto writeSlot = [&](std::int32_t number) {
        LIB::StretchSeekp(MSGCODE::TABLES, stream, areaStart + 4 * static_cast<std::uint32_t>(number));
        Write32(stream, position, splitter);
        LIB::StretchSeekp(MSGCODE::TABLES, stream, position);
    };
    for (const UVF_TABLE* table : tables) {
        // Sharers carry the owner's number, and the owner has already filled that slot.
        if (!table->ownsRomSlot) {
            continue;
        }
        writeSlot(table->romTableNumber);
        if (table->tableType == UVF_TABLE::BREAK_POINT_TYPE) {
            UVF_TABLE converted = *table;
            ConvertBPTypeToDataType(converted);
            // The returned byte count places the next record, so each writer must return exactly
            // what it wrote.
            position += MakeDataTypeTableBin(stream, converted, splitter);
        } else {
            position += MakeDataTypeTableBin(stream, *table, splitter);
        }
    }
    for (const UVF_CNTN_DATA* record : data) {
        if (!record->ownsRomSlot) {
            continue;
        }
        writeSlot(record->romTableNumber);
        position += MakeContinuousDataBin(stream, *record, splitter);
    }
    // Counted from areaStart, so the offsets in front of the records are included.
    return position - areaStart;
}

std::uint32_t UVF_COMPLEX_SERIALIZER::MakeDataTypeTableBin(std::ostream& stream, const UVF_TABLE& table,
                                                           const IWORD_ENDIAN&)
{
    // The length is given because the text contains zero bytes; without it the string would end
    // after the first byte.
    std::string bytes("\x08\x00\x00\x00", 4); // the same in both byte orders
    bytes.append(reinterpret_cast<const char*>(table.table.data()), table.table.size());
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return DATA_TYPE_TABLE_BIN_SIZE;
}

std::uint32_t UVF_COMPLEX_SERIALIZER::MakeContinuousDataBin(std::ostream& stream, const UVF_CNTN_DATA& data,
                                                            const IWORD_ENDIAN& splitter)
{
    const std::uint16_t timeResolution =
        LIB::_limitus_log(MSGCODE::TABLES, "timeResolution", __FILE__, __LINE__, data.timeResolution, 0, 1000);
    // The sample loop below runs to this limited count, so the count in the header and the samples
    // written agree.
    const std::uint16_t count = LIB::_limitus_log(MSGCODE::TABLES, "sampleNum", __FILE__, __LINE__, data.data.size(), 0, 65535);
    const std::uint16_t loopStart = LIB::_limitus_log(MSGCODE::TABLES, "loopStart", __FILE__, __LINE__, data.loopStart, 0, 65535);
    const std::uint16_t loopEnd = LIB::_limitus_log(MSGCODE::TABLES, "loopEnd", __FILE__, __LINE__, data.loopEnd, 0, 65535);
    const bool validSize = data.sampleSize == 1 || data.sampleSize == 2 || data.sampleSize == 4;
    // Sizes 1, 2 and 4 become the codes 0, 1 and 2. An invalid size also gets 0, but is refused
    // below.
    const std::uint8_t sizeCode = data.sampleSize == 4 ? 2 : data.sampleSize == 2 ? 1 : 0;

    std::string bytes{'\x20', '\x00', '\x00', static_cast<char>(sizeCode)};
    Put16(bytes, timeResolution, splitter);
    Put16(bytes, count, splitter);
    Put16(bytes, loopStart, splitter);
    Put16(bytes, loopEnd, splitter);
    // The 12 header bytes are already in the stream when the exception leaves, so a caller that
    // catches it finds an unfinished record there.
    if (!validSize) {
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        LIB::Report(VMSG_ERROR, MSGCODE::TABLES, "sampleSize: Invalid value.");
        throw std::domain_error("VSF::CNTN_DATA Invalid Param !  SampleSize.");
    }
    // Samples are least significant byte first in both byte orders.
    for (std::size_t i = 0; i < count; ++i) {
        // The unsigned form lets the bytes of negative samples be taken out plainly: -2 with two
        // bytes is written as FE FF.
        const auto sample = static_cast<std::uint32_t>(data.data[i]);
        for (int b = 0; b < data.sampleSize; ++b) {
            bytes += static_cast<char>(ByteOf(sample, b));
        }
    }
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<std::uint32_t>(bytes.size());
}

std::uint32_t UVF_COMPLEX_SERIALIZER::WriteTableOffsetAddress(std::ostream& stream, std::uint16_t tableNumber,
                                                              std::uint32_t areaStart, const IWORD_ENDIAN& splitter)
{
    // Stores the current position in the slot of tableNumber and then returns to it, so the caller
    // can write the record right after the call. The result is the size of the slot, not of a
    // record. With areaStart 0x100, number 3 has its slot at 0x10C.
    const std::streampos here = stream.tellp();
    LIB::StretchSeekp(MSGCODE::TABLES, stream, areaStart + 4u * tableNumber);
    Write32(stream, static_cast<std::uint32_t>(static_cast<std::streamoff>(here)), splitter);
    stream.seekp(here);
    return 4;
}

} // namespace VSF
