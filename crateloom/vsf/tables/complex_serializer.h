#pragma once
// Curve tables and continuous data of the voice structure: their UVF forms, the numbering and
// sharing of the records a binary voice image carries, the 16-bit references the block records
// hold, and the table area that closes every binary voice image.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

#include "crateloom/vsf/serializer.h"
#include "crateloom/vsf/uvf_records.h"
#include "crateloom/vsf/version.h"
#include "crateloom/vsf/word_endian.h"

namespace VSF {

// Records of one voice that its binary image carries; non-owning, valid while one image is
// made or measured.
using TABLE_LIST = std::vector<const UVF_TABLE*>;
using CNTN_DATA_LIST = std::vector<const UVF_CNTN_DATA*>;

// The 128 values of a table as a binary image carries them; names, numbers and types play
// no part in equality.
class COMPARABLE_TABLE {
public:
    using VALUES = std::array<std::int8_t, 128>;

    // Absent for a preset table. A break-point table needs points at index 0 and 127; without
    // them "Not found edge points." is logged and thrown as a MESSAGE_ERROR.
    static std::optional<COMPARABLE_TABLE> Create(const UVF_TABLE& table);

    const VALUES& Values() const { return values_; }

    friend bool operator==(const COMPARABLE_TABLE&, const COMPARABLE_TABLE&) = default;

private:
    explicit COMPARABLE_TABLE(const VALUES& values) : values_(values) {}
    VALUES values_;
};

// Serializer base of every voice-structure object that owns tables or continuous data.
class UVF_COMPLEX_SERIALIZER : public UVF_SERIALIZER {
public:
    // Byte size of a data-type table record.
    static constexpr std::uint32_t DATA_TYPE_TABLE_BIN_SIZE = 132;
    // Byte size of a continuous-data record before its samples.
    static constexpr std::uint32_t CNTN_DATA_HEADER_BIN_SIZE = 12;

    // Collects the records the object's binary image carries: AddTablesTo for tables, then
    // for continuous data. Owners of sub-objects override it to descend.
    virtual void AddTables(TABLE_LIST& tables, CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const;
    // Append only records for which ShouldOutputTableToRom holds; the defaults add nothing.
    virtual void AddTablesTo(TABLE_LIST& tables, const UVF_BINARY_SETTING& setting) const;
    virtual void AddTablesTo(CNTN_DATA_LIST& data, const UVF_BINARY_SETTING& setting) const;

    // ---- UVF reading: the reader stands on the record's start element and is left on its
    // end. False when it is not on a start element (nothing changes) or a child fails.
    bool LoadTable(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_TABLE& table);
    // A "data" sample that is no int throws std::invalid_argument / std::out_of_range.
    bool LoadTable(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_CNTN_DATA& data);
    bool SetTablePrm(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_TABLE& table);
    bool SetTablePrm(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_CNTN_DATA& data);
    bool LoadTextAndNumber(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_TEXT_AND_NUMBER& record);
    bool SetTextAndNumberPrm(const UVF_VERSION& version, XML_STREAM_READER* reader, UVF_TEXT_AND_NUMBER& record);

    // ---- What a binary image carries and how large it is.
    static bool ShouldOutputTableToRom(const UVF_TABLE& table);      // break-point or data type
    static bool ShouldOutputTableToRom(const UVF_CNTN_DATA& data);   // samples and outputToRom
    static std::uint32_t GetDataTypeTableBinSize(const UVF_TABLE& table);
    static std::uint32_t GetContinuousDataBinSize(const UVF_CNTN_DATA& data);
    static std::uint32_t GetTableBinSize(const UVF_TABLE& table);
    static std::uint32_t GetTableBinSize(const UVF_CNTN_DATA& data);
    // Slots and records of the slot owners; what MakeBinOfTableArea reports for the same lists.
    static std::uint32_t GetBinByteSizeOfTableArea(const TABLE_LIST& tables, const CNTN_DATA_LIST& data);

    // ---- Numbering. Tables, then continuous data, in list order get consecutive numbers from
    // `firstNumber`; a record equal to an earlier one (tables by their comparable form,
    // continuous data by SameAs) takes that record's number instead and owns no slot.
    // Returns the next free number: firstNumber plus the number of slot owners. Throws like
    // COMPARABLE_TABLE::Create for a break-point table without edge points.
    static std::int32_t NumberTableRecords(std::int32_t firstNumber, const TABLE_LIST& tables,
                                           const CNTN_DATA_LIST& data);

    // ---- References written by the voice types into their block records.
    // 0xFFFF means "no table".
    static std::uint16_t Calculate16bitTableNumber(const UVF_TABLE& table);
    static std::uint16_t Calculate16bitTableNumber(const UVF_CNTN_DATA& data);
    static std::int32_t CalculateTableNumber(const UVF_TABLE& table);
    static std::int32_t CalculateTableNumber(const UVF_CNTN_DATA& data);
    static std::uint8_t Get4bitSensitivity(UVF_SENS sensitivity);

    // The same record, or both given with equal header values and samples equal in the bits
    // the binary image keeps; names and numbers play no part.
    static bool SameAs(const UVF_CNTN_DATA* a, const UVF_CNTN_DATA* b);

    // ---- Curve conversion.
    // A break-point table becomes a data-type table (true); other types are left alone (false).
    static bool ConvertBPTypeToDataType(UVF_TABLE& table);
    // Straight line between positions `from` and `to`, which keep their values. False unless
    // to >= from and both are at most 127.
    static bool LinearInterpolation(UVF_TABLE& table, std::uint8_t from, std::uint8_t to);

    // ---- Binary writers.
    // Slots from `areaStart` (slot k at areaStart + 4k, holding the record's absolute stream
    // position), records from `dataStart`: tables, then continuous data, in list order, each
    // slot owner once. Returns the bytes from areaStart to the end of the area.
    static std::uint32_t MakeBinOfTableArea(std::ostream& stream, const UVF_BINARY_SETTING& setting,
                                            std::uint32_t areaStart, std::uint32_t dataStart,
                                            const TABLE_LIST& tables, const CNTN_DATA_LIST& data);
    // 0x08 0x00 0x00 0x00, then the 128 values (of table.table) as signed bytes.
    static std::uint32_t MakeDataTypeTableBin(std::ostream& stream, const UVF_TABLE& table,
                                              const IWORD_ENDIAN& splitter);
    // A sampleSize other than 1, 2 or 4 throws std::domain_error after the header.
    static std::uint32_t MakeContinuousDataBin(std::ostream& stream, const UVF_CNTN_DATA& data,
                                               const IWORD_ENDIAN& splitter);
    // Writes the current position into slot `tableNumber` and returns to that position.
    static std::uint32_t WriteTableOffsetAddress(std::ostream& stream, std::uint16_t tableNumber,
                                                 std::uint32_t areaStart, const IWORD_ENDIAN& splitter);

private:
    bool ReadBreakPoint(XML_STREAM_READER* reader, UVF_BP& point);
};

} // namespace VSF
