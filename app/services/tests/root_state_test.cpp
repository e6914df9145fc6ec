/*
 * Drives a RootState through create, build, rebuild and dispose, and checks what it asks of its
 * services and in which order. RecordingParts supplies parts that append each call to one shared
 * log; a test acts on the root or on a part, then takes the log and compares it with the expected
 * steps. Selecting a keyboard or changing the language leads to a catalogue reload, whose expected
 * steps reloadFor spells out. Rebuilds and held history loads need the event loop, so those tests
 * drain it before they look.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/services/analytics.h"
#include "app/services/locale.h"
#include "app/services/preferences.h"
#include "app/services/root_state.h"
#include "app/services/testing/services_test.h"

namespace app::services {
namespace {

using model::Instruments;
using Steps = std::vector<std::string>;

// The enum value is used as an index, so the names must stand in the order of ItemType's values; a
// new type without a name here would read past the array.
std::string typeName(ItemType type) {
    constexpr const char* names[] = {"style", "voice", "multipad", "song"};
    return names[static_cast<int>(type)];
}

std::string joined(const KeyboardModels& models) {
    std::string text;
    for (const auto model : models) {
        // The comma goes in front of each name but the first, so two models give "corvane2,qt52"
        // and an empty list gives an empty text.
        text += (text.empty() ? "" : ",") + std::string(model::info(model).enumText);
    }
    return text;
}

// The parts of the root's services as stand-ins that write down each call in one shared log,
// and behave as the real parts will where the root relies on it: the keyboard part publishes the
// selection whenever it is loaded, the colour mode can change, the histories can be held open.
struct RecordingParts {
    // One vector serves all the parts, which is what makes the order of calls across different
    // parts visible.
    std::shared_ptr<Steps> steps = std::make_shared<Steps>();

    struct WakeLock : DisplayWakeLock {
        std::shared_ptr<Steps> steps;
        void enable() override { steps->push_back("wakeLock.enable"); }
    };
    struct ChannelClient : ChannelClientPart {
        std::shared_ptr<Steps> steps;
        void setupSendMidiHandler() override { steps->push_back("channel.setupSendMidiHandler"); }
        void bindModelDataStates(ProviderContainer&) override {
            steps->push_back("channel.bindModelDataStates");
        }
        void setupModelDataPresenter() override { steps->push_back("channel.setupModelDataPresenter"); }
    };
    struct Keyboard : KeyboardServicesPart {
        std::shared_ptr<Steps> steps;
        using Reaction = std::function<void(std::optional<Instruments>)>;
        // The value loadSelectedKeyboard publishes; empty stands for no selected keyboard, which
        // is how each test starts.
        std::optional<Instruments> selectedModel;
        // Null while nobody listens. It is held by pointer so that a subscription can tell its own
        // listener from a later one.
        std::shared_ptr<Reaction> reaction;

        void startNetworkDiscovery() override { steps->push_back("keyboard.startNetworkDiscovery"); }
        void bindDeviceList(ProviderContainer&) override { steps->push_back("keyboard.bindDeviceList"); }
        void bindKeyboardNotifiers(ProviderContainer&) override {
            steps->push_back("keyboard.bindKeyboardNotifiers");
        }
        // Keeps a single listener, the latest. The returned subscription is the only thing that
        // takes it away again, which lets a test see whether the root let go of it.
        Subscriptions listenSelectedKeyboard(ProviderContainer&, Reaction listener) override {
            steps->push_back("keyboard.listenSelectedKeyboard");
            reaction = std::make_shared<Reaction>(std::move(listener));
            Subscriptions subscriptions;
            subscriptions.emplace_back(std::make_shared<reactive::ActionDisposable>(
                [this, listening = reaction] {
                    // A rebuild may register its new listener before the old subscription ends.
                    // Comparing the pointers keeps the late disposal of the old one from removing
                    // the new one.
                    if (reaction == listening) reaction.reset();
                }));
            return subscriptions;
        }
        void loadSelectedKeyboard(ProviderContainer&) override {
            steps->push_back("keyboard.loadSelectedKeyboard");
            // Publishes at once, inside the call, so whatever the listener starts is logged
            // directly after the load step.
            select(selectedModel);
        }
        void select(std::optional<Instruments> model) {
            selectedModel = model;
            // The local copy keeps the function alive while it runs, even if the listener's own
            // work ends the subscription and resets the member.
            if (auto listening = reaction) (*listening)(selectedModel);
        }
        void cleanMidi() override { steps->push_back("keyboard.cleanMidi"); }
        void stopNetworkDiscovery() override { steps->push_back("keyboard.stopNetworkDiscovery"); }
    };
    struct Appearance : AppearancePart {
        std::shared_ptr<Steps> steps;
        std::function<void()> brightnessChanged;
        void createPalette() override { steps->push_back("appearance.createPalette"); }
        void setMode(Brightness brightness) override {
            steps->push_back("appearance.setMode(" + std::string(brightnessName(brightness)) + ")");
        }
        Subscriptions watchColourMode(ProviderContainer&, std::function<void()> changed) override {
            steps->push_back("appearance.watchColourMode");
            // The callback is only stored; a test calls it by hand to play a change of colour
            // mode. No subscription is returned, so it stays set after the root is disposed.
            brightnessChanged = std::move(changed);
            return {};
        }
    };
    struct Catalogue : CataloguePart {
        std::shared_ptr<Steps> steps;
        Subscriptions listenInstalledLists(ProviderContainer&) override {
            steps->push_back("catalogue.listenInstalledLists");
            return {};
        }
        Subscriptions listenCatalogueLists(ProviderContainer&) override {
            steps->push_back("catalogue.listenCatalogueLists");
            return {};
        }
        void fetchContentsList(ProviderContainer&, ItemType type, const KeyboardModels& models) override {
            steps->push_back("catalogue.fetch(" + typeName(type) + ": " + joined(models) + ")");
        }
    };
    struct Histories : HistoryPart {
        std::shared_ptr<Steps> steps;
        // When false, loads end without waiting for anything. When true, each load stays open
        // until a test completes it.
        bool holdEachLoad = false;
        // One completer for each load started while holding, in the order of the starts, so back()
        // belongs to the newest load.
        std::vector<Completer<>> held;
        Task<> loaded() {
            // The lambda captures nothing, so its coroutine does not depend on the temporary
            // closure, which is gone at the end of the statement.
            if (!holdEachLoad) return [] () -> Task<> { co_return; }();
            held.emplace_back();
            return held.back().task();
        }
        // Lets every held load end, and those they start in turn.
        void releaseAll() {
            // Indexed, with the size read again on each pass, because draining the events can
            // start further loads that append to the vector and move its elements.
            for (size_t i = 0; i < held.size(); ++i) {
                held[i].complete();
                engine::testing::drainEvents();
            }
        }
        Task<> loadInstalledHistory(ProviderContainer&) override {
            steps->push_back("histories.installed");
            return loaded();
        }
        Task<> loadPreviewHistory(ProviderContainer&, ItemType type) override {
            steps->push_back("histories.preview(" + typeName(type) + ")");
            return loaded();
        }
    };
    struct PreviewPlayer : PreviewPlayerPart {
        std::shared_ptr<Steps> steps;
        void stop() override { steps->push_back("previewPlayer.stop"); }
    };

    std::shared_ptr<WakeLock> wakeLock = std::make_shared<WakeLock>();
    std::shared_ptr<ChannelClient> channelClient = std::make_shared<ChannelClient>();
    std::shared_ptr<Keyboard> keyboard = std::make_shared<Keyboard>();
    std::shared_ptr<Appearance> appearance = std::make_shared<Appearance>();
    std::shared_ptr<Catalogue> catalogue = std::make_shared<Catalogue>();
    std::shared_ptr<Histories> histories = std::make_shared<Histories>();
    std::shared_ptr<PreviewPlayer> previewPlayer = std::make_shared<PreviewPlayer>();

    RecordingParts() {
        // The assignment runs from right to left and hands the same pointer to all seven parts. A
        // part left out would dereference null at its first call.
        wakeLock->steps = channelClient->steps = keyboard->steps = appearance->steps =
            catalogue->steps = histories->steps = previewPlayer->steps = steps;
    }

    RootServices services() const {
        // The pointers are shared with the root, so a test that selects a keyboard or completes a
        // load acts on the very parts the root uses.
        return {wakeLock, channelClient, keyboard, appearance, catalogue, histories, previewPlayer};
    }

    // The steps written down since the last call.
    Steps take() { return std::exchange(*steps, {}); }
};

// One catalogue reload for the models: the four fetches, then the five histories in order.
Steps reloadFor(const std::string& models) {
    Steps steps;
    for (const char* type : {"style", "voice", "multipad", "song"}) {
        steps.push_back("catalogue.fetch(" + std::string(type) + ": " + models + ")");
    }
    // The histories follow the fetches without waiting for them, but each history waits for the
    // one before. This full list therefore appears in one go only when no load is held.
    steps.push_back("histories.installed");
    for (const char* type : {"style", "voice", "multipad", "song"}) {
        steps.push_back("histories.preview(" + std::string(type) + ")");
    }
    return steps;
}

class RootStateTest : public testing::ServicesTest {
protected:
    RootStateTest() { root = std::make_unique<RootState>(container, parts.services()); }

    // Brings the root to the state after its first build and throws away the steps logged so far,
    // so that a test compares only what it causes itself.
    void started() {
        root->create();
        root->build();
        parts.take();
    }

    static std::vector<std::string> recordedNames() {
        std::vector<std::string> names;
        for (const auto& event : recordedEvents()) names.push_back(event.at("name"));
        return names;
    }

    // Declared before the root, so it is destroyed after it: subscriptions that still point into
    // the keyboard part end while that part exists.
    RecordingParts parts;
    std::unique_ptr<RootState> root;
};

TEST_F(RootStateTest, CreationRunsItsStepsInOrder) {
    root->create();
    EXPECT_EQ(parts.take(), Steps({"wakeLock.enable", "channel.setupSendMidiHandler",
                                   "keyboard.startNetworkDiscovery", "keyboard.bindDeviceList",
                                   "channel.bindModelDataStates", "channel.setupModelDataPresenter",
                                   "keyboard.bindKeyboardNotifiers", "appearance.createPalette"}));
    engine::testing::drainEvents();
    // An assertion and not an expectation, because the result may only be read once the task is
    // done.
    ASSERT_TRUE(root->firstLaunch().isDone());
    EXPECT_TRUE(root->firstLaunch().result()) << "\"first_launch\" absent";
    EXPECT_TRUE(analytics().isCollecting()) << "\"dataSend\" absent";

    root->create();
    EXPECT_TRUE(parts.take().empty()) << "created once";
}

TEST_F(RootStateTest, BuildRunsItsStepsInOrderAndReloadsForTheSelectedKeyboard) {
    // This stored 1 is what the build turns into the step "appearance.setMode(light)" expected
    // below.
    PreferenceStore::instance()->set<std::int64_t>(preference_keys::selectedAppearance, 1);
    root->create();
    parts.take();
    root->build();

    Steps expected = {"keyboard.listenSelectedKeyboard", "keyboard.loadSelectedKeyboard"};
    // The reload sits in the middle of the build because the keyboard part publishes during its
    // load step. With no keyboard selected, the models are both, "corvane2,qt52".
    for (auto& step : reloadFor("corvane2,qt52")) expected.push_back(step);
    for (const char* step : {"appearance.setMode(light)", "appearance.watchColourMode",
                             "catalogue.listenInstalledLists", "catalogue.listenCatalogueLists"}) {
        expected.push_back(step);
    }
    EXPECT_EQ(parts.take(), expected);
    // The locale is read (and stored, as at every start) in the build's last step.
    EXPECT_EQ(recordedNames(), std::vector<std::string>({"main_build", "saveLanguage"}));
    EXPECT_EQ(recordedEvents().front().at("parameters"), nlohmann::json({{"OS", "linux"}}));
}

TEST_F(RootStateTest, EveryChangeOfTheSelectedKeyboardReloadsForItsModel) {
    started();
    // The reload is for the model whose contents the keyboard uses, which need not be its own
    // name: qt32 loads those of qt52. Without a keyboard, both models are loaded.
    const std::pair<std::optional<Instruments>, std::string> selections[] = {
        {Instruments::corvane2, "corvane2"},
        {Instruments::qt32, "qt52"},
        {Instruments::qt52, "qt52"},
        {std::nullopt, "corvane2,qt52"}};
    for (const auto& [selected, loaded] : selections) {
        parts.keyboard->select(selected);
        EXPECT_EQ(parts.take(), reloadFor(loaded)) << loaded;
    }
}

TEST_F(RootStateTest, ALanguageChangeRebuildsOnceAndReloadsTheCatalogueAndFiveHistories) {
    started();
    auto locale = container.notifier(localeProvider);
    // Two changes before the loop runs ask for one rebuild, not two: the count stays at 1 here,
    // becomes 2 after the drain, and the later "de" is the language found.
    detach(locale->setLocale("fr"));
    detach(locale->setLocale("de"));
    EXPECT_EQ(root->builds(), 1) << "the next build runs on the event loop";
    engine::testing::drainEvents();

    EXPECT_EQ(root->builds(), 2);
    EXPECT_EQ(root->locale(), "de");
    const Steps steps = parts.take();
    const Steps reload = reloadFor("corvane2,qt52");
    // The rebuild logs other steps around the reload, so the reload is searched for as one
    // unbroken run inside them. This proves it is there, not how often.
    EXPECT_NE(std::search(steps.begin(), steps.end(), reload.begin(), reload.end()), steps.end());
}

TEST_F(RootStateTest, AColourModeChangeRebuilds) {
    started();
    parts.appearance->brightnessChanged();
    engine::testing::drainEvents();
    EXPECT_EQ(root->builds(), 2);
    // A rebuild goes through the build's steps from the first one, so it registers the keyboard
    // listener anew.
    EXPECT_EQ(parts.take().front(), "keyboard.listenSelectedKeyboard");
}

TEST_F(RootStateTest, HistoriesLoadOneAfterTheOther) {
    parts.histories->holdEachLoad = true;
    // The first build's reload stops at its installed history, which becomes held[0]. The
    // selection below starts a second reload, held at held[1], and the loop then follows that one
    // alone.
    started();
    parts.keyboard->select(Instruments::qt52);
    const Steps firstSteps = parts.take();
    EXPECT_EQ(firstSteps.back(), "histories.installed");
    for (const char* next : {"histories.preview(style)", "histories.preview(voice)",
                             "histories.preview(multipad)", "histories.preview(song)"}) {
        engine::testing::drainEvents();
        // Draining first and finding an empty log shows that the next history does not start by
        // itself; only completing the newest held load brings it, and exactly one step with it.
        EXPECT_TRUE(parts.take().empty()) << "waits for the load before " << next;
        parts.histories->held.back().complete();
        engine::testing::drainEvents();
        EXPECT_EQ(parts.take(), Steps({next}));
    }
    // The first build's reload is still held at its installed history.
    parts.histories->releaseAll();
}

TEST_F(RootStateTest, ARootDisposedWhileHistoriesLoadStopsAtTheNextStep) {
    parts.histories->holdEachLoad = true;
    started();
    root->dispose();
    // Disposal does its own two steps at once, without waiting for the history that is still
    // loading.
    EXPECT_EQ(parts.take(), Steps({"keyboard.cleanMidi", "keyboard.stopNetworkDiscovery"}));
    parts.histories->held.back().complete();
    // The root is destroyed before the event loop runs, so whatever the completed load has queued
    // resumes with no root left. The empty log shows that it starts no further history.
    root.reset();
    engine::testing::drainEvents();
    EXPECT_TRUE(parts.take().empty());
    EXPECT_FALSE(parts.keyboard->reaction) << "the build's listeners are gone";
}

TEST_F(RootStateTest, WithoutConsentNothingIsLoggedForTheWholeProcess) {
    // Consent has to be stored before the start, since that is when it is read. Granting it later
    // and building again still records nothing, so the first answer holds until the process ends.
    detach(saveDataSend(false));
    started();
    detach(saveDataSend(true));
    root->build();
    EXPECT_TRUE(recordedEvents().empty());
}

TEST_F(RootStateTest, OnlyBecomingInactiveStopsThePreview) {
    started();
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    for (auto state : {Qt::ApplicationActive, Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
        // Qt signals are public, so the test can emit the application's own signal in place of the
        // platform.
        emit application->applicationStateChanged(state);
    }
    EXPECT_TRUE(parts.take().empty());
    emit application->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(parts.take(), Steps({"previewPlayer.stop"}));

    root->dispose();
    // Drops the two steps of the disposal itself, so that an empty log afterwards speaks only of
    // the state change.
    parts.take();
    emit application->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(parts.take().empty()) << "the root has left the life cycle";
}

TEST_F(RootStateTest, AStoreThatCannotBeOpenedStartsOnTheDefaults) {
    // QFile does not create missing directories, so the path has to exist before the file can be
    // opened for writing.
    QDir().mkpath(QFileInfo(PreferenceStore::defaultPath()).path());
    QFile file(PreferenceStore::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A lone brace is not complete JSON, so the store finds a file it cannot parse, which is a
    // different case from finding none. The outcome is the same as for an absent key: a first
    // launch.
    file.write("{");
    file.close();

    root->create();
    engine::testing::drainEvents();
    ASSERT_TRUE(root->firstLaunch().isDone());
    EXPECT_TRUE(root->firstLaunch().result());
}

TEST_F(RootStateTest, TheStoredFirstLaunchAnswerIsKept) {
    detach(saveFirstLaunch());
    root->create();
    // No events are drained here: with a stored answer the task is already done when create
    // returns.
    ASSERT_TRUE(root->firstLaunch().isDone());
    EXPECT_FALSE(root->firstLaunch().result());
}

}  // namespace
}  // namespace app::services
