#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace app::services::testing {

// Saves what `widget` shows as <name>.png in the build's screenshot folder, for a person to look
// at. Test programs run side by side, so each one makes the folder it writes into.
inline bool saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(CRATELOOM_SCREENSHOT_DIR);
    return QDir().mkpath(folder) && widget->grab().save(folder + "/" + name + ".png");
}

}  // namespace app::services::testing
