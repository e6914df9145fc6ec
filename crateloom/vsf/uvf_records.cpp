/*
 * Compares curve tables and continuous data by value; a table's ROM numbering is ignored, while
 * continuous data counts its romTableNumber, so numbering one of two equal records makes them
 * differ.
 */
#include "crateloom/vsf/uvf_records.h"

namespace VSF {

bool UVF_TABLE::compare(const UVF_TABLE& other) const
{
    if (number != other.number || name != other.name || tableType != other.tableType || idNumber != other.idNumber) {
        return false;
    }
    // Both types are equal by now, so one switch serves both: two DATA_TYPE tables match even if
    // their bp differ.
    switch (tableType) {
    case BREAK_POINT_TYPE:
        return bp == other.bp;
    case DATA_TYPE:
        return table == other.table;
    case PRESET_TABLE:
        return presetTable == other.presetTable;
    default:
        return true;
    }
}

bool UVF_CNTN_DATA::operator==(const UVF_CNTN_DATA& other) const
{
    return number == other.number && idNumber == other.idNumber && name == other.name &&
           sampleSize == other.sampleSize && timeResolution == other.timeResolution && loopStart == other.loopStart &&
           loopEnd == other.loopEnd && data == other.data && outputToRom == other.outputToRom &&
           romTableNumber == other.romTableNumber;
}

} // namespace VSF
