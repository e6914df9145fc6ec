/*
 * Carries a keyboard job from its first checks to its closing pop-up. prepare() stores the
 * connected keyboard in keyboard_, which log() and finish() read later, so it has to succeed
 * before finish() is called. runJob() reduces whatever the job does to one result code, and
 * finish() looks that code up in the rule table, as prepare() does with the code of the voice
 * list. The page or the container may go during a wait, so page_->mounted() and containerAlive_
 * are asked again after waits, not remembered.
 */
#include "app/services/install_road.h"

#include <QDebug>
#include <exception>

#include "app/services/analytics.h"
#include "app/services/connecting_service.h"
#include "app/services/contents_lists.h"
#include "app/services/install_progress.h"
#include "app/services/installed_lists.h"
#include "app/services/native_presenters.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"

namespace app::services {

namespace {

// No job row of kRoadResults names -1, so finish() treats it through the catch-all row: the coded
// alert, without a disconnect.
constexpr ResultCode kErrorInside = -1;
// The keyboard stopped answering, or its link closed.
constexpr ResultCode kNoAnswer = 9;

}  // namespace

// An exact row wins wherever the catch-all row stands, because the catch-all is only remembered
// while the search goes on. For voiceList, 23 gives modeChange, while an unlisted 7 gives failed
// without a disconnect.
const RoadResultRule& roadResultRule(RoadStage stage, ResultCode code) {
    const RoadResultRule* other = nullptr;
    for (const auto& rule : kRoadResults) {
        if (rule.stage != stage) continue;
        if (rule.code == code) return rule;
        if (!rule.code) other = &rule;
    }
    // Relies on each stage having one row without a code. A new RoadStage needs such a row too, or
    // this dereferences null.
    return *other;
}

std::string connectTypeText(const std::optional<model::ConnectedInstrument>& keyboard) {
    return keyboard ? model::toString(keyboard->connectType) : std::string("null");
}

Task<> reloadInstalledState(std::shared_ptr<RoadPage> page, ProviderContainer& container,
                            std::string modelName) {
    // The container is captured by reference, so the weak lifetime is tested after a list's wait
    // and before the next notifier is fetched from it.
    auto reload = [&container, alive = container.lifetime(), modelName]() -> Task<> {
        // The codes are not looked at: each list already holds what its reply carried.
        auto voices = container.notifier(instVoiceNameListProvider)->getInstrumentVoiceNameList(modelName);
        co_await voices;
        if (alive.expired()) co_return;
        auto styles = container.notifier(instStyleNameListProvider)->getInstrumentStyleNameList(modelName);
        co_await styles;
        if (alive.expired()) co_return;
        auto multiPads =
            container.notifier(instMultiPadNameListProvider)->getInstrumentMultiPadNameList(modelName);
        co_await multiPads;
        if (alive.expired()) co_return;
        auto songs = container.notifier(instSongNameListProvider)->getInstrumentSongNameList(modelName);
        co_await songs;
        // Goes through the controller and not the container, so no lifetime check stands before
        // it.
        auto waveSize = controller().getTotalWaveSizeWithMsdModeOff();
        co_await waveSize;
    };
    auto reloading = page->busy(reload);
    co_await reloading;
}

// The flags live in this coroutine's frame and the two callbacks refer to them. A cancel sends the
// first cancelSend(), the next progress report sends the second, and later reports send nothing.
// The result is whatever `send` ends with; a cancel does not replace it.
Task<ResultCode> sendCancellable(ProviderContainer& container, CancellationToken token,
                                 std::function<Task<ResultCode>()> send) {
    bool cancelled = false;
    bool askedAgain = false;
    const auto onCancel = token.onCancel([&cancelled] {
        cancelled = true;
        // A callback cannot wait for a task, so the request runs detached while the transfer is
        // still being awaited below.
        detach(controller().cancelSend());
    });
    const auto onProgress = container.listen(progressInfoDataProvider, [&](const BridgeProgressInfo&) {
        if (!cancelled || askedAgain) return;
        askedAgain = true;
        detach(controller().cancelSend());
    });
    auto sending = send();
    const ResultCode result = co_await sending;
    co_return result;
}

InstallRoad::InstallRoad(std::shared_ptr<RoadPage> page, ProviderContainer& container, InstallRoadEvents events)
    : page_(std::move(page)), container_(container), containerAlive_(container.lifetime()), events_(std::move(events)) {}

// ConnectType is left out when keyboard_ is empty, even if asked for, as with the notConnected
// event. Road "runInstallNow" with name "failed_sendPack" and code 9 logs
// "runInstallNow_failed_sendPack" with ResultCode 9.
void InstallRoad::log(const std::string& name, bool withConnectType,
                      std::optional<ResultCode> code) const {
    if (events_.road.empty()) return;
    AnalyticsParameters parameters;
    if (withConnectType && keyboard_) parameters["ConnectType"] = model::toString(keyboard_->connectType);
    if (code) parameters["ResultCode"] = static_cast<std::int64_t>(*code);
    analytics().log(events_.road + "_" + name, parameters);
}

// Asks the connecting service directly, since keyboard_ is not filled before prepare().
void InstallRoad::logStart() const {
    if (events_.road.empty()) return;
    analytics().log(events_.road + "_noParam");
    analytics().log(events_.road + "_connectionType",
                    {{"ConnectionType", connectTypeText(connectingService().getConnectedInstruments())}});
}

Task<> InstallRoad::alertIfMounted(RoadAlert alert, ResultCode code) {
    if (!page_->mounted()) co_return;
    auto shown = page_->alert(alert, code);
    co_await shown;
}

Task<> InstallRoad::disconnect() {
    auto disconnecting = connectingService().disconnectLostDevice();
    co_await disconnecting;
}

Task<std::optional<InstallRoad::Prepared>> InstallRoad::prepare(bool rebuildsVoices) {
    // Only a player that exists can be playing.
    if (container_.contains(justAudioStateProvider)) container_.notifier(justAudioStateProvider)->stop();

    // A copy for the whole road: the model and connection type stay known after the link closes.
    // It cannot tell whether the keyboard is still there, so that is asked of the service again at
    // the end.
    keyboard_ = connectingService().getConnectedInstruments();
    if (!keyboard_) {
        auto shown = alertIfMounted(RoadAlert::notConnected);
        log("notConnected", true);
        co_await shown;
        co_return std::nullopt;
    }
    if (!page_->mounted()) co_return std::nullopt;
    const auto selected = container_.read(selectedInstrumentProvider);
    if (!selected || !selected->compare(keyboard_->instrument, keyboard_->serialNumber)) {
        auto shown = page_->alert(RoadAlert::unexpectedError, 0);
        co_await shown;
        co_return std::nullopt;
    }

    bindFileCounters(container_);
    Prepared prepared{*keyboard_, std::string(model::info(keyboard_->instrument).modelName), {}, {}};
    // Starts as a failure, so a list that was never read cannot pass for code 0.
    ResultCode listResult = -1;
    bool readFailed = false;
    try {
        auto read = page_->busy([&]() -> Task<> {
            auto listing = controller().getInstalledVoiceList(prepared.modelName);
            const auto reply = co_await listing;
            listResult = reply.resultcode();
            prepared.packs.assign(reply.contentsinfolist().begin(), reply.contentsinfolist().end());
        });
        co_await read;
    } catch (const std::exception& error) {
        // The channel failed: nothing is known of the keyboard's memory.
        qWarning() << "reading the installed voices failed:" << error.what();
        // co_await is not allowed inside a catch handler, so only a flag is set here and the alert
        // follows the block.
        readFailed = true;
    }
    if (readFailed) {
        auto shown = alertIfMounted(RoadAlert::coded, kErrorInside);
        co_await shown;
        co_return std::nullopt;
    }
    for (const auto& pack : prepared.packs) {
        // The check takes a list, so packs are passed one at a time to learn which of them is the
        // marker.
        if (VoiceContentsList::existInstallNowDir({pack})) {
            prepared.marker = pack;
            break;
        }
    }

    const auto& rule = roadResultRule(RoadStage::voiceList, listResult);
    if (rule.outcome != RoadOutcome::goOn) {
        // failedListBeforeCheck decides whether the event is still sent when the page has gone.
        // With the page mounted, it is logged once either way.
        if (events_.failedListBeforeCheck) log(events_.failedList, true);
        if (!page_->mounted()) co_return std::nullopt;
        if (!events_.failedListBeforeCheck) log(events_.failedList, true);
        if (rule.disconnect) {
            auto disconnecting = disconnect();
            co_await disconnecting;
        }
        // The disconnect comes first because the alert lasts until the user closes it. Code 23
        // shows modeChange, 9 shows disconnected, and an unlisted 5 shows the coded alert with 5.
        auto shown = alertIfMounted(rule.outcome == RoadOutcome::modeChange ? RoadAlert::modeChange
                                    : rule.disconnect                      ? RoadAlert::disconnected
                                                                           : RoadAlert::coded,
                                    listResult);
        co_await shown;
        co_return std::nullopt;
    }

    if (!prepared.marker) {
        // Nothing the App installed is there: an install with voices replaces the whole memory,
        // which deletes something only when the memory holds packs.
        const bool deletes = rebuildsVoices && !prepared.packs.empty();
        // Cleared only after `deletes` is worked out, which needs the packs. With three packs, no
        // marker and rebuildsVoices set, the user is asked and the caller then gets an empty list.
        prepared.packs.clear();
        if (deletes) {
            if (!page_->mounted()) co_return std::nullopt;
            auto asking = page_->confirmReplacingAll();
            if (!co_await asking) co_return std::nullopt;
        }
    }
    // The keyboard may have gone while the user was asked.
    if (!connectingService().getConnectedInstruments()) {
        auto shown = alertIfMounted(RoadAlert::disconnected);
        co_await shown;
        co_return std::nullopt;
    }
    co_return prepared;
}

Task<std::optional<ResultCode>> InstallRoad::runJob(std::function<Task<ResultCode>(CancellationToken)> job) {
    if (!page_->mounted() || containerAlive_.expired()) co_return std::nullopt;
    // The dialog, the job and the listener below share this token, so CANCEL and a lost keyboard
    // stop the job in the same way.
    const CancellationToken token;
    ResultCode result = -1;
    // A keyboard that goes during the job ends it at once, downloads and all: what is left of
    // the job could only end in the keyboard's silence.
    bool lost = false;
    const auto onLost = container_.listen(connectedInstrumentProvider, [&](const auto& keyboard) {
        // Only the first loss counts, and a keyboard that comes back during the job does not reset
        // `lost`.
        if (keyboard || lost) return;
        lost = true;
        token.cancel();
    });
    auto running = page_->installProgress(container_, token, [&]() -> Task<> {
        try {
            auto working = job(token);
            result = co_await working;
        } catch (const std::exception& error) {
            qWarning() << "the job failed:" << error.what();
            // An exception becomes a code here, so the dialog sees the job end normally and
            // finish() can handle it like other failures.
            result = kErrorInside;
        }
    });
    co_await running;
    // The cancelled token can make the job report 1, which would show "CANCEL" to a user who
    // pressed nothing. Turning it into 9 makes finish() disconnect and show the disconnected
    // alert. A job that had already succeeded keeps its 0.
    if (lost && result != 0) result = kNoAnswer;
    co_return result;
}

Task<> InstallRoad::finish(ResultCode result, Closing closing, std::function<void()> onSuccess) {
    const auto& rule = roadResultRule(RoadStage::job, result);
    // Needs the keyboard_ set by prepare(); the name is copied because the reloads wait on it.
    const std::string modelName(model::info(keyboard_->instrument).modelName);
    switch (rule.outcome) {
        case RoadOutcome::succeeded: {
            if (containerAlive_.expired()) co_return;
            auto reloading = reloadInstalledState(page_, container_, modelName);
            co_await reloading;
            if (containerAlive_.expired()) co_return;
            if (page_->mounted()) {
                auto popup = page_->installedPopup(container_, closing == Closing::installed);
                co_await popup;
                if (containerAlive_.expired()) co_return;
            }
            // Runs after the pop-up is closed, and also when no page is left to show one, but not
            // once the container has gone.
            if (onSuccess) onSuccess();
            co_return;
        }
        case RoadOutcome::cancelled: {
            auto shown = alertIfMounted(closing == Closing::installed ? RoadAlert::installCancelled
                                                                      : RoadAlert::cancelled);
            co_await shown;
            if (containerAlive_.expired()) co_return;
            auto reloading = reloadInstalledState(page_, container_, modelName);
            co_await reloading;
            co_return;
        }
        default:
            break;
    }
    // Logged whether or not a page is mounted, and no list is reloaded on this path. A -2 gives
    // the coded alert with -2, while 9 disconnects first and shows the disconnected alert.
    log("failed_sendPack", true, result);
    if (rule.disconnect) {
        auto disconnecting = disconnect();
        co_await disconnecting;
    }
    auto shown =
        alertIfMounted(rule.disconnect ? RoadAlert::disconnected : RoadAlert::coded, result);
    co_await shown;
}

}  // namespace app::services
