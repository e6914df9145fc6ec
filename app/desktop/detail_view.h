#pragma once

// The detail panel of one selected content: its info card and, for styles and multi pads, the
// voices it uses, in the tabs of its type.

#include "app/desktop/detail_widget.h"
#include "app/services/contents_lists.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/content_card.h"

namespace app::desktop {

// The panel for `item` of `type`: titled with its name when `visible`, else with an empty text;
// the info card (packs section shown, `packCallback` when a pack is picked there) and, for a
// style or multi pad, the list of its voices that the voice catalogue holds (not selectable).
// While `visible` is false every view is built but hidden. `options` carries what the card's
// owner hands it besides (the install-now road and the connection dialog; the content
// installer's road and the ordinary connection dialog when none is given). A pack throws std::invalid_argument("invalid type").
DesktopDetailWidget* detailView(const services::ContentsData& item, double height,
                                widgets::PackCallback packCallback,
                                services::ProviderContainer& container, model::ContentType type,
                                bool visible, widgets::CardOptions options = {});

}  // namespace app::desktop
