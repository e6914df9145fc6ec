#pragma once

// The fixture of the information card and detail list tests: the widgets' fixture over a base
// that points the App at a local content server, whose catalogue the four lists load, and the App's one preview player standing
// on an audio back end that the test moves from state to state (the player platform is Qt
// Multimedia, whose timing a test cannot set). The keyboard choices are set as the keyboard
// services set them.

#include <map>

#include "app/services/contents_lists.h"
#include "app/services/history_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/root_state.h"
#include "app/services/testing/services_test.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets::testing {

// What the audio back end was asked and the state it reports.
struct AudioStage {
    std::vector<std::string> calls;  // "play <url>", "pause", "stop", "sources a b c d"
    std::map<std::string, services::PlayDuration> durations;
    std::function<void(const services::PlayerState&)> listener;

    void report(bool playing, services::ProcessingState processing) {
        if (listener) listener({playing, processing});
    }
    // The loaded preview starts to sound.
    void sounding() { report(true, services::ProcessingState::ready); }
    // The preview played to its end.
    void ended() { report(true, services::ProcessingState::completed); }
};

// One player of the back end: the main one reports to the stage; the others only measure.
class StagePlayer final : public services::AudioPlayer {
public:
    explicit StagePlayer(std::shared_ptr<AudioStage> stage) : stage_(std::move(stage)) {}
    void setStateListener(std::function<void(const services::PlayerState&)> listener) override {
        stage_->listener = std::move(listener);
        main_ = true;
    }
    services::Task<> load(std::string url) override {
        const auto it = stage_->durations.find(url);
        duration_ = it == stage_->durations.end() ? std::nullopt : std::optional(it->second);
        services::Completer<void> done;
        done.complete();
        return done.task();
    }
    services::Task<> setSources(std::vector<std::string> urls, std::size_t, services::PlayDuration) override {
        std::string call = "sources";
        for (const auto& url : urls) call += " " + url;
        stage_->calls.push_back(call);
        services::Completer<void> done;
        done.complete();
        return done.task();
    }
    // Playing starts with loading; the test says when it sounds.
    void play() override {
        if (!main_) return;
        stage_->calls.push_back("play");
        stage_->report(true, services::ProcessingState::loading);
    }
    void pause() override {
        stage_->calls.push_back("pause");
        stage_->report(false, services::ProcessingState::ready);
    }
    void stop() override {
        stage_->calls.push_back("stop");
        stage_->report(false, services::ProcessingState::idle);
    }
    std::optional<services::PlayDuration> duration() const override { return duration_; }
    bool holdsMedia() const override { return false; }

private:
    std::shared_ptr<AudioStage> stage_;
    bool main_ = false;
    std::optional<services::PlayDuration> duration_;
};

template <class Base>
class CardTestOn : public WidgetsTestOn<Base> {
protected:
    using Container = services::ProviderContainer;

    CardTestOn() {
        services::analytics().start(false, {});
        player = std::make_shared<services::JustAudioState>(
            [stage = stage] { return std::make_unique<StagePlayer>(stage); },
            this->container.notifier(services::playTimeNotifierProvider));
    }

    // Loads the catalogue list of each kind from the content server.
    void loadCatalogue() {
        for (const auto type : services::kItemTypes) {
            services::withItemType(type, [&]<class Meta>() {
                auto list = this->container.notifier(services::ContentsKind<Meta>::listProvider());
                const auto loading = list->fetchContentsList(services::RootState::kModelsWithoutKeyboard);
                ASSERT_TRUE(engine::testing::waitUntil([&] { return loading.isDone(); }));
                loading.result();
            });
        }
    }

    void selectKeyboard(bool selected) {
        this->container.notifier(services::selectedInstrumentProvider)
            ->setValue(selected ? std::optional(model::SelectedInstrument{model::Instruments::qt52, "A100"})
                                : std::nullopt,
                       false);
    }
    void connectKeyboard(bool connected) {
        this->container.notifier(services::connectedInstrumentProvider)
            ->setValue(connected ? std::optional(model::ConnectedInstrument{model::Instruments::qt52, "1.00",
                                                                            "A100", model::ConnectType::usb})
                                 : std::nullopt);
    }

    // Marks the named items of a kind installed, as an installed list holding them would.
    void markInstalled(services::ItemType type, const std::vector<std::string>& names) {
        services::withItemType(type, [&]<class Meta>() {
            ContentsInfoWithPack pack;
            pack.set_packname(std::string(services::ContentsKind<Meta>::installNowMarker));
            for (const auto& name : names) {
                auto* info = pack.add_contentsinfolist();
                info->set_contentsname(name);
                info->set_contentspath("I:/" + name);
            }
            this->container.notifier(services::ContentsKind<Meta>::listProvider())->setInstalledContents({pack});
        });
    }

    std::shared_ptr<services::ContentsData> entry(services::ItemType type, const std::string& id) {
        return services::withItemType(type, [&]<class Meta>() -> std::shared_ptr<services::ContentsData> {
            return this->container.notifier(services::ContentsKind<Meta>::listProvider())->find(id);
        });
    }

    std::size_t historyCount(services::ItemType type) {
        return this->container.read(services::previewHistoryListProvider(type)).size();
    }

    // The analytics events of a name, each as its parameters.
    std::vector<nlohmann::json> events(const std::string& name) {
        std::vector<nlohmann::json> found;
        for (const auto& event : this->recordedEvents()) {
            if (event.value("name", "") == name) found.push_back(event);
        }
        return found;
    }

    std::shared_ptr<AudioStage> stage = std::make_shared<AudioStage>();
    std::shared_ptr<services::JustAudioState> player;
};

}  // namespace app::widgets::testing
