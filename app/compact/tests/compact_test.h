#pragma once

// The fixture of the compact page tests: the desktop page fixture (content server, English
// texts, catalogues, both colour modes) with its window at the compact frame, the layout override
// set in this test's own settings, the compact root made on the window as the program makes it,
// and screenshots widgets_compact_<name>_<mode>.png.

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>
#include <chrono>
#include <nlohmann/json.hpp>

#include "app/compact/compact_root.h"
#include "app/compact/layout.h"
#include "app/compact/mobile_screen.h"
#include "app/compact/page_stack.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/widgets/dialog_layer.h"

namespace app::compact::testing {

// A plain page of that object name, showing the name.
inline QWidget* named(const QString& name) {
    auto* page = new QLabel(name);
    page->setObjectName(name);
    return page;
}

class CompactTest : public desktop::testing::DesktopTest {
protected:
    CompactTest() {
        page->resize(kDesignFrame);
        new QVBoxLayout(page.get());
        page->layout()->setContentsMargins(0, 0, 0, 0);
    }

    // The layout override, in this test's settings.json ("" is the desktop program).
    void setLayoutOverride(const std::string& layout) { setSetting("layout", layout); }

    // Makes the compact root on the window, at `size`, and shows it, its shell made with
    // `shellOptions`.
    void showCompactRoot(bool firstLaunch = false, QSize size = kDesignFrame) {
        setLayoutOverride("compact");
        root = makeCompactRoot(container, firstLaunch, shellOptions);
        page->layout()->addWidget(root);
        page->resize(size);
        showPage();
    }

    // The ZRD-QT52 A100 selected, or none.
    void selectKeyboard(bool selected) {
        container.notifier(services::selectedInstrumentProvider)
            ->setValue(selected ? std::optional(
                                      model::SelectedInstrument{model::Instruments::qt52, "A100"})
                                : std::nullopt,
                       false);
        engine::testing::drainEvents();
    }

    PageStack* rootStack() const { return static_cast<PageStack*>(root.data()); }
    MobileScreen* mobileScreen() const {
        return page->findChild<MobileScreen*>("compact.mobileScreen");
    }

    // The shown widget of that name in the window or one of its dialogs.
    template <class W = QWidget>
    W* shown(const QString& name) const {
        for (auto* widget : page->findChildren<W*>(name)) {
            if (widget->isVisible()) return widget;
        }
        return nullptr;
    }

    void tap(QWidget* widget, QPoint at = {}) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
        engine::testing::drainEvents();
    }

    // Saves the window in both colour modes as widgets_compact_<name>_<mode>.png, ending dark.
    void screenshots(const QString& name) {
        for (const services::Brightness mode :
             {services::Brightness::light, services::Brightness::dark}) {
            setMode(mode);
            engine::testing::drainEvents();
            screenshot(page.get(), "compact_" + name, mode);
        }
    }

    std::shared_ptr<services::JustAudioState> player() {
        return container.notifier(services::justAudioStateProvider);
    }
    bool waitFor(services::AudioState state) {
        using namespace std::chrono_literals;
        return engine::testing::waitUntil([&] { return player()->state() == state; }, 20s);
    }
    // Styles S1, S2, ... named as given, whose previews the server serves.
    void serveStyles(const std::vector<std::string>& names) {
        QFile file(QString::fromStdString(services::tools::defaultContentFixtures()) +
                   "/catalogue/style.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto fixture = nlohmann::json::parse(file.readAll().toStdString());
        nlohmann::json styles = nlohmann::json::array();
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto style = fixture.at(0);
            style["productid"] = "S" + std::to_string(i + 1);
            style["productname"] = names[i];
            style["preview_c"] = servedWav(style["productid"], 4000);
            styles.push_back(style);
        }
        server.setCatalogue("style", styles);
    }

    // The open dialog layers over the window: the one of that object name, or all their names.
    QWidget* layer(const QString& name) const {
        for (QWidget* open : widgets::openDialogLayers(page.get())) {
            if (open->objectName() == name) return open;
        }
        return nullptr;
    }
    QStringList layerNames() const {
        QStringList names;
        for (QWidget* open : widgets::openDialogLayers(page.get())) names << open->objectName();
        return names;
    }
    template <class W = QWidget>
    static W* part(QWidget* layer, const QString& name) {
        return layer ? layer->findChild<W*>(name) : nullptr;
    }

    QPointer<QWidget> root;
    // A quiet shell by default: its start-up reads, stores and checks nothing and the connecting
    // service stays unbound. The start-up tests take the App's (`MobileScreenOptions{}`).
    MobileScreenOptions shellOptions{
        desktop::HomeStartServices{[]() -> services::Task<bool> { co_return true; },
                                   []() -> services::Task<> { co_return; },
                                   []() -> services::Task<bool> { co_return false; }, [] {}},
        false};
};

}  // namespace app::compact::testing
