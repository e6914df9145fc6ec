/*
 * Builds the widget that hosts the UI library, then loads the library and calls its entry function
 * with the app end of the messenger and a parent widget. A failure does not throw: it is recorded,
 * printed and shown as a label in place of the interface.
 */
#include "engine/view_controller.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>
#include <cstdio>

#include "engine/app_entry.h"

namespace engine {

ViewController::ViewController(Settings settings, QWidget* parent)
    : QWidget(parent) {
    setObjectName("engineView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    appView_ = new QWidget(this);
    appView_->setObjectName("appView");
    layout->addWidget(appView_);
    // Comes last because the library is handed appView_, which must exist by then.
    startApp(settings.appLibraryPath.isEmpty() ? defaultAppLibraryPath() : settings.appLibraryPath);
}

// Left to the QWidget base, the child would be deleted only after link_ was destroyed.
ViewController::~ViewController() {
    // The UI library's widgets talk through the messenger: remove them while it still exists.
    delete appView_;
}

QString ViewController::defaultAppLibraryPath() {
    // A variable that is set but empty counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("CRATELOOM_APP_LIBRARY");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QCoreApplication::applicationDirPath() + "/libcrateloom_app.so";
}

void ViewController::startApp(const QString& libraryPath) {
    // The library stays loaded for the life of the process: its code runs until the end.
    QLibrary library(libraryPath);
    // Resolving loads the library first if needed, so null means either a failed load or a missing
    // entry symbol; errorString covers both.
    auto entry = reinterpret_cast<AppEntry>(library.resolve(kAppEntryName));
    if (!entry) {
        appLoadError_ = library.errorString();
    } else {
        // The context lives only in this block, so the library must copy the pointers it wants to
        // keep and not the address of the struct.
        const AppContext context{&link_.app(), appView_};
        appStarted_ = entry(&context);
        if (!appStarted_) appLoadError_ = "the UI library did not start";
    }
    if (!appStarted_) {
        std::fprintf(stderr, "crateloom: cannot start the UI library %s: %s\n",
                     qPrintable(libraryPath), qPrintable(appLoadError_));
        auto* message = new QLabel(tr("The user interface could not be loaded."), appView_);
        message->setObjectName("appLoadError");
        (new QVBoxLayout(appView_))->addWidget(message);
    }
}

}  // namespace engine
