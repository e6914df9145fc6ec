#pragma once

// The road that brings content to the keyboard or rebuilds its expansion memory: the checks
// before a job, the job under the installing dialog and what follows it. The two installer roads
// and the defragmentation differ only in their job, their analytics events and their closing
// pop-up; the sequence, its "is the road still mounted" checks and the meaning of every result
// code are here, once.
//
//     InstallRoad road(page, container, InstallRoadEvents{"runInstallNow", "failed_getInstalled"});
//     road.logStart();
//     auto preparing = road.prepare();                // keyboard checks, installed voices, confirm
//     const auto prepared = co_await preparing;        // none: the road has ended
//     auto running = road.runJob([&](CancellationToken token) { ... });
//     const ResultCode result = co_await running;
//     auto finishing = road.finish(result, InstallRoad::Closing::installed, [&] { history... });
//     co_await finishing;
//
// Only the pop-ups need somewhere to show: the page, or what stands in for it once the page has
// gone (RoadPage::mounted()). Once neither is there, what a result changes in the App's state
// (lists, wave size, history, queue) still happens, silently.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/cancellation.h"
#include "app/services/controller.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_contents_list.pb.h"

namespace app::services {

using InstalledPacks = std::vector<ContentsInfoWithPack>;

// The messages a road shows.
enum class RoadAlert {
    notConnected,     // "NOT CONNECTED"
    unexpectedError,  // "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", no code
    modeChange,       // the keyboard is not on its HOME screen
    cancelled,        // "CANCEL"
    installCancelled, // "CANCEL", and that nothing of the install was left on the keyboard
    coded,            // the unexpected error with "ERROR CODE : <n>"
    disconnected,     // the keyboard went or stopped answering: "NOT CONNECTED", in words
};

// Where a road shows itself: the page that started it, or whatever stands in for it once the page
// has gone (a desktop page's window).
class RoadPage {
public:
    virtual ~RoadPage() = default;

    // Whether the road still has somewhere to show itself: the page, or what stands in for it.
    virtual bool mounted() const = 0;
    // Runs the action under the modal busy indicator (without one once nothing is mounted); the
    // indicator closes before the action's error reaches the caller.
    virtual Task<> busy(std::function<Task<>()> action) = 0;
    // Shows the alert; `code` goes with RoadAlert::coded. Completes
    // when the user has closed it.
    virtual Task<> alert(RoadAlert alert, ResultCode code) = 0;
    // Asks whether to install although that deletes everything in the expansion memory: true
    // only for OK.
    virtual Task<bool> confirmReplacingAll() = 0;
    // Runs the job under the installing dialog, whose CANCEL cancels `token` while downloading.
    virtual Task<> installProgress(ProviderContainer& container, CancellationToken token,
                                   std::function<Task<>()> job) = 0;
    // "INSTALLED" after an install (then the instructions, unless turned off), "COMPLETE" after a
    // clean-up.
    virtual Task<> installedPopup(ProviderContainer& container, bool install) = 0;
};

// The stage a result code comes from.
enum class RoadStage { voiceList, job };

// What a result code means to a road.
enum class RoadOutcome {
    goOn,       // the road continues
    succeeded,  // reload, then the closing pop-up
    cancelled,  // the "CANCEL" alert, then reload once it is closed
    modeChange, // the HOME screen alert
    failed,     // the coded error alert
};

struct RoadResultRule {
    RoadStage stage;
    std::optional<ResultCode> code;  // none: every code not listed for the stage
    RoadOutcome outcome;
    bool disconnect;  // the keyboard is disconnected before the alert
};

// What the user sees for each result of the installed-voice list and of a job.
inline constexpr RoadResultRule kRoadResults[] = {
    {RoadStage::voiceList, 0, RoadOutcome::goOn, false},
    {RoadStage::voiceList, 40, RoadOutcome::goOn, false},  // the listed folder does not exist
    {RoadStage::voiceList, 23, RoadOutcome::modeChange, false},
    {RoadStage::voiceList, 9, RoadOutcome::failed, true},  // the keyboard stopped answering
    {RoadStage::voiceList, std::nullopt, RoadOutcome::failed, false},
    {RoadStage::job, 0, RoadOutcome::succeeded, false},
    {RoadStage::job, 1, RoadOutcome::cancelled, false},  // during the downloads or the transfer
    {RoadStage::job, 2, RoadOutcome::cancelled, false},
    {RoadStage::job, 9, RoadOutcome::failed, true},
    {RoadStage::job, std::nullopt, RoadOutcome::failed, false},  // -1 an error, -2 a download
};

const RoadResultRule& roadResultRule(RoadStage stage, ResultCode code);

// The connection type as the analytics events give it: "ConnectType.usb", or "null".
std::string connectTypeText(const std::optional<model::ConnectedInstrument>& keyboard);

// Runs a transfer to the keyboard (`send`) under the token: a cancel while it runs asks the
// native side to stop, and asks once more with the first progress report after it, since the
// native side forgets a cancel that reaches it before its worker has started.
Task<ResultCode> sendCancellable(ProviderContainer& container, CancellationToken token,
                                 std::function<Task<ResultCode>()> send);

// Reloads what an install changes: under the busy indicator (none when unmounted) the four
// installed lists of the model, one after the other, then the wave size with MSD mode off.
Task<> reloadInstalledState(std::shared_ptr<RoadPage> page, ProviderContainer& container,
                            std::string modelName);

// The road's analytics events: "<road>_noParam", "<road>_connectionType",
// "<road>_notConnected", "<road>_<failedList>" and "<road>_failed_sendPack". No road: none.
struct InstallRoadEvents {
    std::string road;
    std::string failedList;
    // The failed-list event is logged before the page check rather than after it.
    bool failedListBeforeCheck = false;
};

class InstallRoad {
public:
    // What prepare() found.
    struct Prepared {
        model::ConnectedInstrument keyboard;
        std::string modelName;
        // Empty when the keyboard has no pack installed by the App.
        InstalledPacks packs;
        // The first pack whose name holds "VOICE_INSTALL_NOW".
        std::optional<ContentsInfoWithPack> marker;
    };

    // How a successful road ends.
    enum class Closing { installed, completed };

    InstallRoad(std::shared_ptr<RoadPage> page, ProviderContainer& container, InstallRoadEvents events = {});

    // The two start events.
    void logStart() const;
    // Stops the preview, checks the connected and the selected keyboard, binds the file counters,
    // reads the installed voice packs under the busy indicator, and without a pack of the App
    // asks to confirm when the job rebuilds the voice memory (`rebuildsVoices`) and that memory
    // holds packs, which the rebuild deletes. The keyboard must still be connected afterwards.
    // None when the road has ended (the user has been told why).
    Task<std::optional<Prepared>> prepare(bool rebuildsVoices = true);
    // Runs the job with a new token under the installing dialog; none when unmounted first.
    // The job's result is its code; an error inside it is -1.
    Task<std::optional<ResultCode>> runJob(std::function<Task<ResultCode>(CancellationToken)> job);
    // Acts on the job's result: reload, the closing pop-up and `onSuccess` (the road's own
    // records) after success; the cancel alert and a reload; or the failure event, a disconnect
    // on 9 and the coded error alert. Pop-ups only while mounted; nothing of the container's once
    // the container has gone.
    Task<> finish(ResultCode result, Closing closing, std::function<void()> onSuccess = {});

    const std::shared_ptr<RoadPage>& page() const { return page_; }
    ProviderContainer& container() const { return container_; }

private:
    void log(const std::string& name, bool withConnectType, std::optional<ResultCode> code = {}) const;
    Task<> alertIfMounted(RoadAlert alert, ResultCode code = 0);
    Task<> disconnect();

    std::shared_ptr<RoadPage> page_;
    ProviderContainer& container_;
    // Expires with the container, which may go during any of the road's waits.
    std::weak_ptr<const void> containerAlive_;
    InstallRoadEvents events_;
    std::optional<model::ConnectedInstrument> keyboard_;
};

}  // namespace app::services
