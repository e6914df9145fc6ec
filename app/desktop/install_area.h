#pragma once

// The install area in the footer of the install queue page: CONNECT YOUR KEYBOARD without a
// connected keyboard, INSTALL ALL while the queue fits into the keyboard's expansion memory, and
// the inert DATA LIMIT EXCEEDED label when it does not. INSTALL ALL asks for the install name and
// hands the whole queue, in catalogue order, to a new content installer without waiting for it;
// the installer shows every dialog and alert of the run itself.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/model/instruments.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/install_name_popup.h"

class QAbstractButton;

namespace app::desktop {

enum class InstallAreaState { connectKeyboard, installAll, dataLimitExceeded };

// The area for the connected keyboard (none: CONNECT YOUR KEYBOARD): INSTALL ALL while queue +
// installed bytes stay below the model's expansion memory, exactly; a sum equal to it is
// exceeded.
InstallAreaState installAreaState(std::optional<model::Instruments> connected,
                                  std::int64_t installedWaveSize, std::int64_t queueSize);

// The label's text, the same in every language.
inline constexpr char kDataLimitExceeded[] = "DATA LIMIT EXCEEDED";

// The queued items of one catalogue list, in catalogue order.
template <class Meta>
services::ContentsList<Meta> queuedItems(services::ProviderContainer& container) {
    services::ContentsList<Meta> queued;
    for (const auto& entry : container.read(services::ContentsKind<Meta>::listProvider())) {
        if (entry->inInstallQueue) queued.push_back(entry);
    }
    return queued;
}

// The queued items of the four catalogue lists, each in catalogue order.
struct QueuedLists {
    services::ContentsList<model::StyleMetaData> styles;
    services::ContentsList<model::VoiceMetaData> voices;
    services::ContentsList<model::MultiPadMetaData> multiPads;
    services::ContentsList<model::SongMetaData> songs;

    // Nothing is queued in the catalogues as they stand.
    bool empty() const { return styles.empty() && voices.empty() && multiPads.empty() && songs.empty(); }
};
QueuedLists queuedLists(services::ProviderContainer& container);
// Whether INSTALL ALL is offered (enabled): something is queued, or the queue of a kind whose
// catalogue the server did not answer may hold something, which the press asks for again.
bool installAllOffered(services::ProviderContainer& container);
// INSTALL ALL's look while it is disabled.
inline constexpr double kDisabledInstallAllOpacity = 0.4;

// The area's state now, from the connected keyboard, the installed wave size and the queue.
InstallAreaState installAreaState(services::ProviderContainer& container);

// INSTALL ALL: while a catalogue is not whole, loads every one that is not again under the
// spinner and, when one still is not, leaves it to the network alert and starts nothing; then
// reads the queue, asks for the install name over `context` and, for a non-empty name while
// `context` still lives, starts runInstallAll of a new installer with the queue. The task ends
// once the run has been handed over (or nothing was started), not with the run. An empty queue
// asks nothing and starts nothing.
services::Task<> installAll(QWidget* context, services::ProviderContainer& container,
                            widgets::LocalClock clock = widgets::systemLocalTime);

// Opens the keyboard connection dialog over a context.
using ConnectKeyboard = std::function<void(QWidget* context)>;

// The area as drawn: one of the three controls, centred, rebuilt whenever the connected
// keyboard, the installed wave size or one of the four catalogue lists changes; INSTALL ALL is
// disabled (and drawn faint) while it is not offered (installAllOffered). Object names:
// "installArea.connect", "installArea.installAll", "installArea.dataLimit".
class InstallArea : public QWidget {
public:
    InstallArea(services::ProviderContainer& container, ConnectKeyboard connectKeyboard,
                QWidget* parent = nullptr);

    InstallAreaState state() const { return state_; }
    QAbstractButton* connectButton() const { return connect_; }
    QAbstractButton* installAllButton() const { return installAll_; }
    QWidget* dataLimitLabel() const { return dataLimit_; }
    // The last INSTALL ALL's hand-over, for whoever waits for it.
    const std::optional<services::Task<>>& lastInstallAll() const { return lastInstallAll_; }
    // The clock of the install name's default; tests give their own.
    void setClock(widgets::LocalClock clock) { clock_ = std::move(clock); }

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    services::ProviderContainer& container_;
    ConnectKeyboard connectKeyboard_;
    widgets::LocalClock clock_ = widgets::systemLocalTime;
    InstallAreaState state_ = InstallAreaState::connectKeyboard;
    QAbstractButton* connect_ = nullptr;
    QAbstractButton* installAll_ = nullptr;
    QWidget* dataLimit_ = nullptr;
    std::optional<services::Task<>> lastInstallAll_;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::desktop
