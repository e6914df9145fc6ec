#pragma once

// The one application of a page benchmark: offscreen unless the environment names a platform,
// in Qt's test folders so nothing of the user's is read, with the App's fonts and palette.

#include <QApplication>
#include <QStandardPaths>

#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::desktop::bench {

template <class Application = QApplication>
Application& benchApplication() {
    static int argc = 1;
    static char name[] = "crateloom-bench";
    static char* argv[] = {name, nullptr};
    static auto* made = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        auto* app = new Application(argc, argv);
        widgets::registerAppFonts();
        static widgets::AppearanceService appearance;
        appearance.createPalette();
        return app;
    }();
    return *made;
}

}  // namespace app::desktop::bench
