// The Maristel5 preset element search: the waveform number selects its rows directly, and the
// first row whose conditions all hold names the element. The rows of one number exclude each
// other, so the order in which they are tried does not change the answer.

#include <algorithm>
#include <iterator>
#include <span>

#include "crateloom/instrument/preset_element_table.h"

namespace Instrument::ModelSpec::PresetElementSearch::detail {

namespace {

using enum ElementField;
#include "crateloom/instrument/maristel5/preset_element_rows.inc"

// Waveform numbers 0 to 4043, the Maristel5's preset waveforms.
static_assert(std::size(WAVEFORM_ROWS) == 4044);

bool holds(const PresetElementRow& row, const ElementStatus& status)
{
    const std::span<const ElementCondition> conditions(row.conditions.data(), row.conditionCount);
    return std::ranges::all_of(conditions, [&status](const ElementCondition& condition) {
        return fieldValue(status, condition.field) == condition.value;
    });
}

} // namespace

PresetElement findPresetElement_Maristel5(const ElementStatus& status)
{
    if (status.waveformNumber >= std::size(WAVEFORM_ROWS)) {
        return {};
    }
    const WaveformRows& entry = WAVEFORM_ROWS[status.waveformNumber];
    for (const PresetElementRow& row : std::span(PRESET_ELEMENT_ROWS).subspan(entry.first, entry.count)) {
        if (holds(row, status)) {
            return {true, row.bankMsb, row.bankLsb, row.program, row.elementIndex};
        }
    }
    return {};
}

} // namespace Instrument::ModelSpec::PresetElementSearch::detail
