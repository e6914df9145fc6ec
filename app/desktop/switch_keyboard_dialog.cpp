/*
 * Asks whether to switch the keyboard and turns the answer into an awaitable bool. The widget only
 * calls the two callbacks it is given; the function below ties its close callback to a shared
 * dialog handle and resumes once that handle reports the dialog closed. Only OK gives true.
 */
#include "app/desktop/switch_keyboard_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using namespace widgets;

SwitchKeyboardDialog::SwitchKeyboardDialog(std::function<void()> onOk, std::function<void(bool)> close,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName("switchKeyboard");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new ModalCard(kWidth, 0, true);
    card->setOutsideClick([close] { close(false); });
    layout->addWidget(card);
    constexpr int inner = kWidth - 48;
    card->column()->addWidget(alertPicture(), 0, Qt::AlignHCenter);
    card->column()->addSpacing(16);
    auto* title = new ParagraphText(keyText(l10n::Key::switchKeyboard), appFont(FontFace::regular, 18),
                                    [] { return drovikColors().textColor(); }, inner, 3);
    title->setObjectName("switchKeyboard.title");
    card->column()->addWidget(title, 0, Qt::AlignHCenter);
    card->column()->addSpacing(24);
    auto* row = new QWidget;
    row->setFixedWidth(inner);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    auto* cancel = cancelButton();
    cancel->setObjectName("switchKeyboard.cancel");
    buttons->addWidget(cancel);
    // OK takes what CANCEL and the gap of 12 leave: in a row of 300 with a CANCEL of 100 it is 188
    // wide.
    auto* ok = new CardButton(keyText(l10n::Key::ok),
                              {QSize(inner - cancel->sizeHint().width() - 12, 48),
                               [] { return drovikColors().okButtonColor(); }, nullptr,
                               [] { return drovikColors().okButtonTextColor(); },
                               appFont(FontFace::bold, 14)});
    ok->setObjectName("switchKeyboard.ok");
    buttons->addWidget(ok, 1);
    card->column()->addWidget(row, 0, Qt::AlignHCenter);
    QObject::connect(cancel, &QAbstractButton::clicked, this, [close] { close(false); });
    QObject::connect(ok, &QAbstractButton::clicked, this, [onOk = std::move(onOk), close] {
        // Runs before the dialog closes, so the caller waiting for the result resumes after onOk
        // has been called.
        if (onOk) onOk();
        close(true);
    });
}

services::Task<bool> showSwitchKeyboardDialog(QWidget* context, std::function<void()> onOk) {
    // The content's callback needs the handle before showDialog has returned it, so both share an
    // empty one that is filled afterwards.
    auto handle = std::make_shared<DialogHandle>();
    auto* content = new SwitchKeyboardDialog(std::move(onOk), [handle](bool ok) {
        // CANCEL gives no result, as a click outside does.
        handle->close(ok ? QVariant(true) : QVariant());
    });
    DialogOptions options;
    options.objectName = QStringLiteral("dialog.switchKeyboard");
    *handle = showDialog(context, content, options);
    auto closing = handle->closed();
    const QVariant result = co_await closing;
    // A dialog closed without a result leaves an invalid QVariant, which counts as false.
    co_return result.isValid() && result.toBool();
}

}  // namespace app::desktop
