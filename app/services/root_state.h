#pragma once

// The state of the App's root view: what runs once when it is created, what runs at every build
// (the first, and again whenever the colour mode or the locale changes), the keyboard reaction
// that reloads the catalogue and the histories, the reaction to the application's life cycle,
// and the disposal. The view shows what firstLaunch() decides; the services are reached through
// the parts of RootServices.

#include <QMetaObject>
#include <functional>
#include <optional>
#include <string>

#include "app/services/cancellation.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::services {

enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

class RootState {
public:
    // The models whose catalogue shows while no keyboard is selected.
    static inline const KeyboardModels kModelsWithoutKeyboard = {model::Instruments::corvane2,
                                                                 model::Instruments::qt52};

    RootState(ProviderContainer& container, RootServices services);
    ~RootState();
    RootState(const RootState&) = delete;
    RootState& operator=(const RootState&) = delete;

    // Runs once: reads whether this is the first launch, keeps the display awake, follows the
    // application's life cycle, starts the services, and starts analytics as the user chose.
    void create();
    // One build of the root view. A change of a watched value asks for the next one, which
    // runs on the event loop (several changes in a row give one build).
    void build();
    // Called after each build, so that the view can show the new locale.
    void setBuiltListener(std::function<void()> listener) { built_ = std::move(listener); }

    // Whether the first-launch wizard is due, read once at creation.
    const Task<bool>& firstLaunch() const { return firstLaunch_; }
    // The locale of the last build.
    const std::string& locale() const { return locale_; }
    int builds() const { return builds_; }

    // Loads the catalogue and the five histories for the models.
    Task<> getContentsList(KeyboardModels models);
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Stops the MIDI subscriptions and the discovery and leaves the life cycle; the roads still
    // running end at their next step. The destructor disposes too.
    void dispose();

private:
    void reactToSelectedKeyboard(std::optional<model::Instruments> model);
    void requestBuild();
    Task<> applyStoredAppearance();

    ProviderContainer& container_;
    RootServices services_;
    Task<bool> firstLaunch_;
    std::string locale_;
    Subscriptions buildSubscriptions_;
    QMetaObject::Connection lifecycle_;
    std::function<void()> built_;
    CancellationToken disposed_;
    bool created_ = false;
    bool buildRequested_ = false;
    int builds_ = 0;
};

}  // namespace app::services
