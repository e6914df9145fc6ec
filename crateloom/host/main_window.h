#pragma once

#include <QMainWindow>

#include "engine/view_controller.h"

namespace crateloom {

// The start-up's wiring of the native side on its end of the messenger, after the view is in
// place: "controller" with the MIDI bridges, "SendMidiMessage", the three stores (each starting
// empty) with their event channels, then the plug-ins in `plugins`.
void bindNativeChannels(engine::BinaryMessenger& messenger, engine::PluginRegistry& plugins);

// Chooses Qt Multimedia's FFmpeg back end unless the environment names one (QT_MEDIA_BACKEND):
// FFmpeg is a dependency of the program, while the default GStreamer back end needs plug-ins
// (WAV parsing, an HTTP source, a sound sink) that a plain installation lacks, and previews then
// never play. Qt reads the setting when the first media object is made. The back end's own debug
// print at its start ("listing codecs") is kept off the program's output; all else passes on.
void chooseMediaBackend();

// The main window: it hosts the engine's view and wires the native side to the UI app.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(engine::ViewController::Settings engineSettings = {},
                        QWidget* parent = nullptr);
    // Native work still under way (a worker identifying a keyboard) stops reaching the UI app.
    ~MainWindow() override;

    // The start-up sequence, run once when the window has been loaded: engine view as content
    // (keeping the window's frame), "controller", "SendMidiMessage", the three stores with their
    // event channels, then the plug-ins.
    void awakeFromNib();

    engine::ViewController* viewController() const { return viewController_; }

private:
    engine::ViewController::Settings engineSettings_;
    engine::ViewController* viewController_ = nullptr;
};

}  // namespace crateloom
