/*
 * Keeps the download counts and the dialog state for a running job, and wraps the job in the
 * dialog's opening and closing. Downloads reach the bound count through an adapter, while native
 * progress reports go to the dialog state, whose formatted size text also decides the phase.
 * bindFileCounters has to run before a job sets the total, because the accessors give null until
 * then.
 */
#include "app/services/install_progress.h"

#include <charconv>
#include <exception>

#include "app/services/channel_client.h"

namespace app::services {

const Provider<TotalFileCountNotifier> totalFileCountProvider{
    [](Ref) { return std::make_shared<TotalFileCountNotifier>(); }};
const Provider<CurrentFileCountNotifier> currentFileCountProvider{
    [](Ref) { return std::make_shared<CurrentFileCountNotifier>(); }};

namespace {

struct AppWideCounters {
    std::shared_ptr<TotalFileCountNotifier> total;
    std::shared_ptr<CurrentFileCountNotifier> current;
};

// The strong references keep the last bound notifiers alive until the next binding replaces them.
AppWideCounters& counters() {
    static AppWideCounters instance;
    return instance;
}

class BoundCounter : public DownloadCounter {
public:
    void countUp() override {
        // Looked up on each call, so a counter made before a rebinding counts on the new notifier;
        // with none bound the count is dropped.
        if (auto current = currentFileCountNotifier()) current->countUp();
    }
};

}  // namespace

void bindFileCounters(ProviderContainer& container) {
    counters().total = container.notifier(totalFileCountProvider);
    counters().current = container.notifier(currentFileCountProvider);
    counters().current->reset();
}

std::shared_ptr<TotalFileCountNotifier> totalFileCountNotifier() { return counters().total; }
std::shared_ptr<CurrentFileCountNotifier> currentFileCountNotifier() { return counters().current; }

std::shared_ptr<DownloadCounter> appWideDownloadCounter() { return std::make_shared<BoundCounter>(); }

std::string formatSentSize(std::uint64_t bytes) {
    char text[40];
    // Rounding sets the phase threshold: 524 bytes give 0.0004997 and "0.000", 525 give 0.0005007
    // and "0.001". The largest 64-bit count needs 18 characters, so the buffer suffices.
    const auto written = std::to_chars(text, text + sizeof text, double(bytes) / 1024.0 / 1024.0,
                                       std::chars_format::fixed, 3);
    return std::string(text, written.ptr);
}

InstallingDialogState::InstallingDialogState(CancellationToken token,
                                             std::function<void()> cancelSend)
    : token_(std::move(token)), cancelSend_(std::move(cancelSend)) {}

bool InstallingDialogState::onProgress(const BridgeProgressInfo& info) {
    sentSizeText_ = formatSentSize(info.totalsendsize());
    progress_ = info.progressper();
    return progress_ >= 1.0;
}

double InstallingDialogState::barValue(int currentFiles, int totalFiles) const {
    if (phase() == Phase::transferring) return progress_;
    return totalFiles == 0 ? 0.0 : double(currentFiles) / double(totalFiles);
}

void InstallingDialogState::pressCancel() {
    if (cancelPressed_) return;
    if (phase() == Phase::downloading) {
        token_.cancel();
    } else if (cancelSend_) {
        cancelSend_();
    }
    // Set even when cancelSend_ is empty, but not when the cancel call throws, so the button then
    // stays enabled.
    cancelPressed_ = true;
}

Task<> showInstallProgress(InstallProgressView& view, ProviderContainer& container,
                           CancellationToken token, std::function<Task<>()> job) {
    channelClient().progressInfoDataPresenter.setup(container);
    view.open(container, token);
    std::exception_ptr error;
    try {
        auto running = job();
        co_await running;
    } catch (...) {
        // Kept for later because the dialog must close before the caller sees the error.
        error = std::current_exception();
    }
    // Also when the page that opened it has gone: a dialog left standing would take no press for
    // good, and the view closes only its own dialog.
    view.close();
    if (error) std::rethrow_exception(error);
}

}  // namespace app::services
