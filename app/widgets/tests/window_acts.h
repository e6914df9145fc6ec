#pragma once

// The moves a user makes on the window itself while a long road runs on it, as the acted-road
// tables of both layouts make them: a resize, a maximise or a minimise and back, Escape, a switch
// of the language and back. Each has run its events when it returns.

#include <QApplication>
#include <QSize>
#include <QTest>
#include <QWidget>

#include "app/l10n/l10n_scope.h"
#include "engine/testing/qt_test_support.h"

namespace app::widgets::testing {

// `by` is added to the window's size (negative: smaller).
inline void resizeWindowBy(QWidget* window, QSize by) {
    window->resize(window->size() + by);
    engine::testing::drainEvents();
}

inline void maximiseAndRestore(QWidget* window) {
    window->showMaximized();
    engine::testing::drainEvents();
    window->showNormal();
    engine::testing::drainEvents();
}

// Restored, the window is the active one again, as the user's click on it makes it.
inline void minimiseAndRestore(QWidget* window) {
    window->showMinimized();
    engine::testing::drainEvents();
    window->showNormal();
    window->activateWindow();
    engine::testing::drainEvents();
}

// Escape where the keyboard is: the focus widget, else the active window, else `window`.
inline void pressEscapeIn(QWidget* window) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) target = window;
    QTest::keyClick(target, Qt::Key_Escape);
    engine::testing::drainEvents();
}

// To German and back to English, which every window of the tables starts in.
inline void switchLanguageAndBack(l10n::L10nScope& scope) {
    scope.setLocale(l10n::Locale("de"));
    engine::testing::drainEvents();
    scope.setLocale(l10n::Locale("en"));
    engine::testing::drainEvents();
}

}  // namespace app::widgets::testing
