#pragma once
// Composite UVF records: curve tables, continuous data and the small text records that the
// document writer writes with dedicated overloads.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "crateloom/vsf/uvf_values.h"

namespace VSF {

// One break point of a table curve; only index 0..127 and the low 8 bits of value reach it.
struct UVF_BP {
    std::int32_t index = 0;
    std::int32_t value = 0;

    friend bool operator==(const UVF_BP&, const UVF_BP&) = default;
};

// A 128-point curve table, described by break points, by its 128 values, or by naming a
// preset table of the instrument.
struct UVF_TABLE {
    enum TABLE_TYPE : std::int32_t { BREAK_POINT_TYPE = 0, DATA_TYPE = 1, PRESET_TABLE = 2 };

    virtual ~UVF_TABLE() = default;

    // Equal number, name, type and id, then the form the type selects. The ROM numbering
    // fields take no part.
    bool compare(const UVF_TABLE& other) const;
    bool operator==(const UVF_TABLE& other) const { return compare(other); }

    std::int32_t number = 0;                    // attribute "number"
    std::string name;                           // child "name"
    std::vector<UVF_BP> bp{{0, 0}, {127, 0}};   // children "bp"
    std::array<std::int8_t, 128> table{};       // child "table"
    std::int32_t presetTable = -1;              // child "presetTable"
    std::int32_t idNumber = 0;                  // child "idNumber"
    std::int32_t tableType = PRESET_TABLE;      // the child read last of "bp", "table", "presetTable"
    // Assigned while a binary image is made or measured, also through a const voice.
    mutable std::int32_t romTableNumber = -1;
    mutable bool ownsRomSlot = true;            // false when sharing an equal earlier table's slot
};

// A table with a sensitivity percentage (child "sens", after the table's own children).
struct UVF_TABLE_SENS : UVF_TABLE {
    UVF_SENS sens = 100;
};

// Sampled continuous data with a time resolution and a loop.
struct UVF_CNTN_DATA {
    virtual ~UVF_CNTN_DATA() = default;

    // Every field but ownsRomSlot.
    bool operator==(const UVF_CNTN_DATA& other) const;

    std::int32_t number = 0;       // attribute "number"
    std::int32_t idNumber = 0;     // child "idNumber"
    std::string name;              // child "name"
    std::int32_t sampleSize = 1;   // bytes per sample in the binary image: 1, 2 or 4
    UVF_MSEC timeResolution = 0;   // milliseconds per sample
    std::int32_t loopStart = 0;
    std::int32_t loopEnd = 0;
    std::vector<std::int32_t> data; // child "data"
    bool outputToRom = true;       // set by the owning voice type
    // Assigned while a binary image is made or measured, also through a const voice.
    mutable std::int32_t romTableNumber = -1;
    mutable bool ownsRomSlot = true;
};

// A text with a number; written only once it has been read (present).
struct UVF_TEXT_AND_NUMBER {
    virtual ~UVF_TEXT_AND_NUMBER() = default;

    friend bool operator==(const UVF_TEXT_AND_NUMBER&, const UVF_TEXT_AND_NUMBER&) = default;

    std::string text;          // child "text"
    std::int32_t number = 0;   // child "number"
    bool present = false;
};

// Base64 text, kept as written (not decoded).
struct UVF_BASE64BINARY {
    virtual ~UVF_BASE64BINARY() = default;

    friend bool operator==(const UVF_BASE64BINARY&, const UVF_BASE64BINARY&) = default;

    std::string text;
};

// One text per language, written as children "en", "fr", "es", "it", "de", "jp".
struct UVF_MULTI_LANG {
    friend bool operator==(const UVF_MULTI_LANG&, const UVF_MULTI_LANG&) = default;

    std::string en;
    std::string fr;
    std::string es;
    std::string it;
    std::string de;
    std::string jp;
};

} // namespace VSF
