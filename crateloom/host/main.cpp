/*
 * Starts the Qt application, passes its activations to AppDelegate, then wires and shows the main
 * window and runs the event loop until it quits.
 */
#include <QApplication>

#include "crateloom/host/main_window.h"
#include "crateloom/host/native_to_host.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Crateloom");
    QApplication::setQuitOnLastWindowClosed(
        crateloom::AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // Ignored from the start too: a platform without activation events never reports one.
    crateloom::AppDelegate::applicationDidBecomeActive();
    QObject::connect(&application, &QGuiApplication::applicationStateChanged,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             crateloom::AppDelegate::applicationDidBecomeActive();
                         }
                     });

    // Declared after the application so that it is destroyed before it: a widget needs a living
    // QApplication.
    crateloom::MainWindow window;
    window.awakeFromNib();
    window.show();
    QApplication::exec();
    return 0;
}
