#pragma once

// The desktop installed pop-up: a picture and one word once an installation ("INSTALLED") or a
// clean-up of the keyboard's expansion memory ("COMPLETE") has ended well. After an installation
// it leads on to the instruction dialog while the user has not turned that off.

#include <QWidget>

#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/popups.h"

namespace app::desktop {

// The pop-up's card: 800 x 160, the picture, a gap of 23 and the word. In a window narrower
// than the card with 45 to spare on each side (the compact layout's), the card narrows to fit.
class InstalledPopup : public widgets::ModalCard {
public:
    static constexpr int kWidth = 800;
    static constexpr int kWindowMargin = 45;

    explicit InstalledPopup(bool install, QSize window = {}, QWidget* parent = nullptr);

    // The card's width in a window of that size (none: the full width).
    static int cardWidth(QSize window);
};

// Shows the pop-up until a click outside it or Escape closes it. After an installation
// (`install`), it then reads "showInstruction" (absent counts as true) and, when true, opens the
// instruction dialog without waiting for it. Completes after that; after a clean-up, as soon
// as the pop-up has closed.
services::Task<> desktopInstalledPopup(QWidget* context, services::ProviderContainer& container,
                                       bool install = true);

}  // namespace app::desktop
