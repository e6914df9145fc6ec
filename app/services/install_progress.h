#pragma once

// What the installing dialog shows while an install or a defragmentation runs, without the
// widgets: the two app-wide file counters, the dialog's phase logic, and `showInstallProgress`,
// which opens the dialog through a view, runs the job and closes the dialog when the job ends.
//
// How a job uses it (the installer roads, the defragmentation):
//
//     bindFileCounters(container);                  // before the first download
//     totalFileCountNotifier()->setValue(count);
//     ContentsDownloader downloader(appWideDownloadCounter());
//     auto view = desktop::installProgressView(page);   // the desktop dialog
//     auto run = showInstallProgress(*view, container, token, [&]() -> Task<> { ... });
//     co_await run;
//
// The dialog has two phases. Downloading: the bar is current / total files. Transferring: the
// bar is the native side's transfer ratio from progressInfoDataProvider. The first progress
// report with at least 525 bytes sent switches to the transfer; a report of 1.0 replaces the
// dialog by a spinner until the job's end.

#include <functional>
#include <memory>
#include <string>

#include "app/services/cancellation.h"
#include "app/services/contents_downloader.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_progress_info.pb.h"

namespace app::services {

// The number of archive files the running job will download (0 at first).
class TotalFileCountNotifier : public Notifier<int> {
public:
    TotalFileCountNotifier() : Notifier(0) {}
    void setValue(int count) { setState(count); }
};

// The number of archive files downloaded and unpacked so far in the running job (0 at first).
class CurrentFileCountNotifier : public Notifier<int>, public DownloadCounter {
public:
    CurrentFileCountNotifier() : Notifier(0) {}
    void reset() { setState(0); }
    void countUp() override { setState(state() + 1); }
};

extern const Provider<TotalFileCountNotifier> totalFileCountProvider;
extern const Provider<CurrentFileCountNotifier> currentFileCountProvider;

// The app-wide references to the two counters, for code without the container (the
// downloader). bindFileCounters stores the container's notifiers in them and resets the current
// count; the total keeps its value until the job sets it. Null before the first binding.
void bindFileCounters(ProviderContainer& container);
std::shared_ptr<TotalFileCountNotifier> totalFileCountNotifier();
std::shared_ptr<CurrentFileCountNotifier> currentFileCountNotifier();
// A download counter that counts up whichever current-count notifier is bound at that moment.
std::shared_ptr<DownloadCounter> appWideDownloadCounter();

// The installing dialog's state and reactions, fresh for each dialog; the widget draws it.
class InstallingDialogState {
public:
    enum class Phase { downloading, transferring };
    // At least this many bytes sent shows as "0.001" and so starts the transfer phase.
    static constexpr std::uint64_t kTransferPhaseBytes = 525;

    // `cancelSend` asks the native side to stop the transfer (not awaited).
    InstallingDialogState(CancellationToken token, std::function<void()> cancelSend);

    // A new progress report. True when its progress reaches 1.0: the dialog then gives way to
    // the spinner.
    bool onProgress(const BridgeProgressInfo& info);

    // MiB sent, three decimals ("1.000" for 1 MiB).
    const std::string& sentSizeText() const { return sentSizeText_; }
    double progress() const { return progress_; }
    Phase phase() const { return sentSizeText_ == "0.000" ? Phase::downloading : Phase::transferring; }
    // The bar's value: the file ratio while downloading (0 without a total), the progress after.
    double barValue(int currentFiles, int totalFiles) const;
    bool cancelEnabled() const { return !cancelPressed_; }

    // CANCEL: cancels the downloads' token while downloading, asks the native side to stop the
    // transfer after that. Only the first press acts.
    void pressCancel();

private:
    CancellationToken token_;
    std::function<void()> cancelSend_;
    std::string sentSizeText_ = "0.000";
    double progress_ = 0.0;
    bool cancelPressed_ = false;
};

// "%.3f" of bytes / 1024 / 1024, independent of the process locale.
std::string formatSentSize(std::uint64_t bytes);

// Where showInstallProgress shows the dialog: the desktop gives one over the calling page.
class InstallProgressView {
public:
    virtual ~InstallProgressView() = default;
    // Shows the installing dialog modally (no dismissal by click or Escape); does not wait.
    virtual void open(ProviderContainer& container, CancellationToken token) = 0;
    // Closes the installing dialog or the spinner that replaced it, and never another dialog.
    virtual void close() = 0;
};

// Routes the native side's progress reports to progressInfoDataProvider of `container` (through
// the bound channel client), opens the dialog, runs the job and closes the dialog once at its
// end, on every outcome and whatever became of the calling page. The job's error reaches the
// caller unchanged, after the dialog has closed.
Task<> showInstallProgress(InstallProgressView& view, ProviderContainer& container,
                           CancellationToken token, std::function<Task<>()> job);

}  // namespace app::services
