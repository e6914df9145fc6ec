/*
 * Shows the result card and suspends until its layer closes; for an installation it then reads a
 * preference and may open the instruction dialog over the same widget.
 */
#include "app/desktop/installed_popup.h"

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/services/preferences.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/instruction_dialog.h"

namespace app::desktop {

using namespace widgets;

// A window 700 wide gives 610, one of 890 or more gives the full 800, and a very narrow one stops
// at 100. An invalid size, as passed when there is no context, also gives 800.
int InstalledPopup::cardWidth(QSize window) {
    if (!window.isValid()) return kWidth;
    return std::clamp(window.width() - 2 * kWindowMargin, 100, kWidth);
}

InstalledPopup::InstalledPopup(bool install, QSize window, QWidget* parent)
    : ModalCard(cardWidth(window), 160, true, parent) {
    setObjectName("popup.installed");
    column()->addWidget(picture("assets/images/installed_complete.svg"), 0, Qt::AlignHCenter);
    column()->addSpacing(23);
    auto* word = new ParagraphText(
        keyText(install ? l10n::Key::installed : l10n::Key::complete),
        appFont(FontFace::regular, 21, 2.52), [] { return drovikColors().tabLabelColor(); },
        cardWidth(window) - 48);
    word->setObjectName("popup.message");
    column()->addWidget(word, 0, Qt::AlignHCenter);
}

services::Task<> desktopInstalledPopup(QWidget* context, services::ProviderContainer& container,
                                       bool install) {
    // The page can be deleted while the coroutine waits for the close or for the preference. The
    // guard is then null and the instruction dialog is left out.
    const QPointer<QWidget> guard = context;
    auto* popup = new InstalledPopup(install, context ? context->window()->size() : QSize());
    DialogOptions options;
    options.objectName = "dialog.installed";
    const DialogHandle handle = showDialog(context, popup, options);
    if (!handle.isOpen()) co_return;  // no window: nothing was shown
    // The callback keeps its own copy of the handle, so it does not depend on this coroutine's
    // frame.
    popup->setOutsideClick([handle] { handle.close(); });
    co_await handle.closed();
    if (!install) co_return;
    bool showInstruction = true;
    try {
        showInstruction = co_await services::getShowInstruction();
    } catch (const services::PreferenceError& error) {
        // An unreadable preference file must not stop the installer's next steps; the
        // preference's default holds.
        qWarning("showInstruction: %s", error.what());
    }
    if (showInstruction && guard) showInstructionDialog(guard, container);
}

}  // namespace app::desktop
