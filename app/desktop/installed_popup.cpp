#include "app/desktop/installed_popup.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/services/preferences.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/instruction_dialog.h"

namespace app::desktop {

using namespace widgets;

InstalledPopup::InstalledPopup(bool install, QWidget* parent) : ModalCard(800, 160, true, parent) {
    setObjectName("popup.installed");
    column()->addWidget(picture("assets/images/installed_complete.svg"), 0, Qt::AlignHCenter);
    column()->addSpacing(23);
    auto* word = new ParagraphText(keyText(install ? l10n::Key::installed : l10n::Key::complete),
                                   appFont(FontFace::regular, 21, 2.52),
                                   [] { return drovikColors().tabLabelColor(); }, 800 - 48);
    word->setObjectName("popup.message");
    column()->addWidget(word, 0, Qt::AlignHCenter);
}

services::Task<> desktopInstalledPopup(QWidget* context, services::ProviderContainer& container,
                                       bool install) {
    const QPointer<QWidget> guard = context;
    auto* popup = new InstalledPopup(install);
    DialogOptions options;
    options.objectName = "dialog.installed";
    const DialogHandle handle = showDialog(context, popup, options);
    if (!handle.isOpen()) co_return;  // no window: nothing was shown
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
