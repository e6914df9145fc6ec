#pragma once

// The fixture of widget tests: the services' fixture (virtual clock, own user folders, a fresh
// state container) with the App's fonts registered, a fresh dark palette whose mode publishes
// through this test's container, and spinners frozen at one instant so screenshots are stable.

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "app/services/testing/screenshot.h"
#include "app/services/testing/services_test.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

// Fontconfig keeps a cache of its own for the process, which Qt's font database fills when the
// first text is drawn; it is not ours to free. A program of several test files names its leak
// suppressions once, in a file of its own, and defines CRATELOOM_PROGRAM_LSAN_SUPPRESSIONS. In a
// program of one file, a test that runs more of the program names its own libraries' leaks in
// CRATELOOM_MORE_LSAN_SUPPRESSIONS before including this.
#ifndef CRATELOOM_PROGRAM_LSAN_SUPPRESSIONS
#ifndef CRATELOOM_MORE_LSAN_SUPPRESSIONS
#define CRATELOOM_MORE_LSAN_SUPPRESSIONS ""
#endif
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n" CRATELOOM_MORE_LSAN_SUPPRESSIONS;
}
#endif

namespace app::widgets::testing {

template <class Base>
class WidgetsTestOn : public Base {
protected:
    WidgetsTestOn() {
        registerAppFonts();
        appearance.createPalette();
        colorModeStateNotifier = this->container.notifier(colorModeNotifierProvider);
        setAnimationClock([] { return std::chrono::milliseconds(300); });
    }
    ~WidgetsTestOn() override {
        setAnimationClock(nullptr);
        colorModeStateNotifier.reset();
        appearance.createPalette();
    }

    void setMode(Brightness brightness) { appearance.setMode(brightness); }

    static const char* modeName(Brightness brightness) {
        return brightness == Brightness::dark ? "dark" : "light";
    }

    // A window on the palette's page background, as the pages give one.
    class Page : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
        }
    };

    // A shown top-level window of the size holding `content` (when given) at its top.
    static std::unique_ptr<QWidget> window(QWidget* content, QSize size) {
        auto page = std::make_unique<Page>();
        page->setObjectName("page");
        auto* layout = new QVBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        if (content) layout->addWidget(content);
        layout->addStretch();
        page->resize(size);
        page->show();
        engine::testing::drainEvents();
        return page;
    }

    // Saves what the widget shows as widgets_<name>_<mode>.png.
    static void screenshot(QWidget* widget, const QString& name, Brightness mode) {
        EXPECT_TRUE(services::testing::saveScreenshot(widget, "widgets_" + name + "_" + modeName(mode)));
    }

    // The colour of one pixel of what the widget shows.
    static QColor pixel(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

    AppearanceService appearance;
};

using WidgetsTest = WidgetsTestOn<services::testing::ServicesTest>;

// The children of a class of ours (our widgets have no meta-object of their own, so findChild
// cannot tell them from a plain QWidget).
template <class W>
std::vector<W*> childrenOfType(const QObject* parent) {
    std::vector<W*> found;
    for (QObject* child : parent->findChildren<QObject*>()) {
        if (auto* typed = dynamic_cast<W*>(child)) found.push_back(typed);
    }
    return found;
}

}  // namespace app::widgets::testing
