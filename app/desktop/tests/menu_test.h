#pragma once

// The fixture of the menu page tests: the widget fixture (own user folders, the real preference
// store, a fresh state container) with a window on the page background under a localisation
// scope that follows the App's locale as the root view does, a recorder in place of the system's
// browser, and screenshots in both colour modes.

#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

#include "app/desktop/menu_page.h"
#include "app/l10n/l10n_scope.h"
#include "app/services/locale.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::desktop::testing {

namespace services = app::services;

class MenuTest : public widgets::testing::WidgetsTest {
protected:
    MenuTest() {
        setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return browserAnswers;
        });
        window = std::make_unique<Page>();
        window->setObjectName("page");
        window->resize(1280, 603);
        scope = std::make_unique<l10n::L10nScope>(window.get(), l10n::Locale("en"));
        locale = container.listen(services::localeProvider, [this](const std::string& code) {
            scope->setLocale(l10n::Locale(QString::fromStdString(code)));
        });
    }
    ~MenuTest() override {
        locale.cancel();
        scope.reset();
        window.reset();
        setUrlOpener(nullptr);
        engine::testing::drainEvents();
    }

    // Puts `content` into the window, shows it and lets the first reads arrive.
    template <class W>
    W* show(W* content) {
        auto* layout = window->layout() ? window->layout() : new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        engine::testing::drainEvents();
        return content;
    }

    template <class W = QWidget>
    W* find(const QString& name) const {
        auto* found = window->findChild<QWidget*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return dynamic_cast<W*>(found);
    }

    void click(QWidget* widget, QPoint at = {}) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        engine::testing::drainEvents();
    }

    // Switches the App's language as the language page does.
    void switchLanguage(const std::string& code) {
        services::detach(container.notifier(services::localeProvider)->setLocale(code));
        engine::testing::drainEvents();
    }

    // Saves the window as widgets_desktop_<name>_<mode>.png in both modes, ending dark.
    void screenshots(const QString& name) {
        for (const services::Brightness mode : {services::Brightness::light, services::Brightness::dark}) {
            setMode(mode);
            engine::testing::drainEvents();
            screenshot(window.get(), "desktop_" + name, mode);
        }
    }

    std::vector<QUrl> opened;
    bool browserAnswers = true;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<l10n::L10nScope> scope;
    services::Subscription locale;
};

}  // namespace app::desktop::testing
