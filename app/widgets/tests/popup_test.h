#pragma once

// The fixture of pop-up tests (on the services' fixture, or another built on it): a shown, active window in an English localisation scope, and the
// moves a user makes on a pop-up (a button, a click outside the card, Escape).

#include <QApplication>
#include <QTest>
#include <memory>

#include "app/l10n/l10n_scope.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets::testing {

template <class Base>
class PopupTestOn : public WidgetsTestOn<Base> {
protected:
    PopupTestOn() {
        page = this->window(nullptr, QSize(1000, 720));
        scope = std::make_unique<l10n::L10nScope>(page.get(), l10n::Locale("en"));
        page->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    ~PopupTestOn() override {
        // Whatever a test left open goes with its window.
        scope.reset();
        page.reset();
        engine::testing::drainEvents();
    }

    // The open dialog of that name, or nullptr.
    QWidget* layer(const QString& name) const {
        for (QWidget* open : openDialogLayers(page.get())) {
            if (open->objectName() == name) return open;
        }
        return nullptr;
    }

    QStringList layerNames() const {
        QStringList names;
        for (QWidget* open : openDialogLayers(page.get())) names << open->objectName();
        return names;
    }

    // A widget of a layer by its object name (for Qt's own classes and plain widgets).
    template <class W = QWidget>
    static W* part(QWidget* layer, const QString& name) {
        return layer ? layer->findChild<W*>(name) : nullptr;
    }

    static void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        engine::testing::drainEvents();
    }

    static void clickOutside(QWidget* layer) {
        ASSERT_TRUE(layer);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        engine::testing::drainEvents();
    }

    static void pressEscape() {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key_Escape);
        engine::testing::drainEvents();
    }

    template <class T>
    static T finished(const services::Task<T>& task) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }));
        return task.result();
    }
    static void finished(const services::Task<>& task) {
        EXPECT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }));
    }

    // Saves the window with what is open on it in both colour modes, ending in dark.
    void screenshots(const QString& name) {
        for (const Brightness mode : {Brightness::light, Brightness::dark}) {
            this->setMode(mode);
            engine::testing::drainEvents();
            this->screenshot(page.get(), name, mode);
        }
    }

    std::unique_ptr<QWidget> page;
    std::unique_ptr<l10n::L10nScope> scope;
};

using PopupTest = PopupTestOn<services::testing::ServicesTest>;

}  // namespace app::widgets::testing
