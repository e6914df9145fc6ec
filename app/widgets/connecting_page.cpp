/*
 * Shows the firmware alert over the bound page; once that page is gone, nothing is shown.
 */
#include "app/widgets/connecting_page.h"

namespace app::widgets {

void WidgetConnectingPage::showFirmwareAlert() {
    if (!page_) return;
    AlertPopupOptions options;
    options.subMessage = textsOf(page_).text(l10n::Key::firmVersionAlert);
    services::detach(showAlertPopup(page_, options));
}

}  // namespace app::widgets
