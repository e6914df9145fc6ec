#pragma once

#include <QString>
#include <QWidget>

#include "engine/messenger.h"
#include "engine/plugin_registry.h"

namespace engine {

// Hosts the UI library in a widget: creating it starts the engine, which loads the library and
// hands it the app end of the messenger. It also holds the plug-in registry.
class ViewController : public QWidget {
public:
    struct Settings {
        // Empty: $CRATELOOM_APP_LIBRARY, else libcrateloom_app.so beside the program.
        QString appLibraryPath;
    };

    explicit ViewController(Settings settings = {}, QWidget* parent = nullptr);
    ~ViewController() override;

    BinaryMessenger& messenger() { return link_.host(); }
    // The UI library's end; the library receives it at start, tests talk through it.
    BinaryMessenger& appMessenger() { return link_.app(); }

    PluginRegistry& pluginRegistry() { return plugins_; }

    bool appStarted() const { return appStarted_; }
    const QString& appLoadError() const { return appLoadError_; }

    static QString defaultAppLibraryPath();

private:
    void startApp(const QString& libraryPath);

    MessengerLink link_;
    PluginRegistry plugins_{link_.host()};
    QWidget* appView_ = nullptr;
    bool appStarted_ = false;
    QString appLoadError_;
};

}  // namespace engine
