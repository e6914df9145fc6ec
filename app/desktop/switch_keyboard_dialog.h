#pragma once

// The confirmation before the my-keyboards page changes the selected keyboard: the warning
// picture, "SWITCH KEYBOARD", CANCEL and OK. Object names "switchKeyboard", "switchKeyboard.cancel",
// "switchKeyboard.ok"; the layer is "dialog.switchKeyboard".

#include <QWidget>
#include <functional>

#include "app/services/task.h"

namespace app::desktop {

class SwitchKeyboardDialog : public QWidget {
public:
    static constexpr int kWidth = 300;
    // `onOk` runs when OK is pressed, before the dialog closes.
    SwitchKeyboardDialog(std::function<void()> onOk, std::function<void(bool)> close,
                         QWidget* parent = nullptr);
};

// Opens the dialog over the window of `context`; a click outside closes it. Completes with true
// after OK (the action has run), false after CANCEL or a click outside (nothing has run).
services::Task<bool> showSwitchKeyboardDialog(QWidget* context, std::function<void()> onOk);

}  // namespace app::desktop
