#pragma once

// The compact content row (`CommonMobileWidgets.listCell`): the desktop row painter,
// widgets::ListCellDelegate and the delegates built on it, given these metrics.

#include "app/compact/units.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/pack_detail_list.h"

namespace app::compact {

// 48 high with a square leading slot; title 16 over subtitle 13 (at 40 %) in a block 40 high;
// the favourite, queued and installed marks at 17, 19 and 18 in blanks 18, 19 and 18 wide, 6 and
// 5 apart, shown (and given room) only while a keyboard is selected; no background but the
// selection's. In design units of `units`.
widgets::ListCellMetrics listCellMetrics(const Units& units);

// Gives the list's rows the compact metrics of the window it shows in, again whenever that
// window's size changes.
void useCompactRows(widgets::DetailListWidget* list);

}  // namespace app::compact
