#include <QVBoxLayout>
#include <QWidget>

#include "app/root_view.h"
#include "app/services/catalogue_services.h"
#include "app/services/channel_client.h"
#include "app/services/display_wake_lock.h"
#include "app/services/keyboard_services.h"
#include "app/services/midi_service.h"
#include "app/services/preview_player.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "engine/app_entry.h"

namespace {

// The services the root view runs. Each subsystem plugs its part in here as it is built.
app::services::RootServices rootServices(engine::BinaryMessenger& messenger) {
    app::services::RootServices services;
    services.wakeLock = std::make_shared<app::services::ScreenSaverInhibitor>();
    auto channels = std::make_shared<app::services::ChannelClient>(messenger);
    app::services::ChannelClient::bindProcessWide(channels.get());
    services.channelClient = channels;
    // The native core's MIDI for a USB keyboard goes out through the MIDI service.
    channels->sendMidiController.setMidiSender(app::services::midiService());
    services.keyboard = std::make_shared<app::services::KeyboardServices>();
    services.appearance = std::make_shared<app::widgets::AppearanceService>();
    services.catalogue = std::make_shared<app::services::CatalogueServices>();
    services.histories = std::make_shared<app::services::HistoryServices>();
    services.previewPlayer = std::make_shared<app::services::PreviewPlayerServices>();
    return services;
}

}  // namespace

// The UI library's entry: puts the root view into the engine's view. The root view starts the
// App when its window is shown.
extern "C" __attribute__((visibility("default"))) bool crateloom_app_start(
    const engine::AppContext* context) {
    if (!context || !context->view || !context->messenger) return false;
    app::widgets::registerAppFonts();
    auto* rootView = new app::RootView(rootServices(*context->messenger), context->view);
    auto* layout = new QVBoxLayout(context->view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootView);
    return true;
}

static_assert(std::is_same_v<decltype(&crateloom_app_start), engine::AppEntry>,
              "the entry must match what the view host resolves");
