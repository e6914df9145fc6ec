#pragma once

// What the information cards show and do, apart from drawing: the rows of the information table,
// the size texts, the install button's look, the favourite and queue toggles, the install-now and
// delete roads, the preview row's click logic, and the card's pack lookup. One class serves the
// four content cards, each kind described by one row of a table; the pack card shares the
// preview row and the size text.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/content_records.h"
#include "app/services/contents_lists.h"
#include "app/services/pack_lookup.h"
#include "app/services/preview_player.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"

namespace app::widgets {

// --- sizes -----------------------------------------------------------------------------------

// A content item's size in MB with two decimals: the bytes (text that does not parse counts as
// 0) in whole thousandths of a MiB rounded up, at least 10, then rounded to hundredths half away
// from zero. Integer steps, so no binary fraction decides a tie: 1,179,648 bytes give "1.13".
QString contentFileSize(const std::string& filesize);
// A pack's size in MB with three decimals, rounded to nearest; no minimum.
QString packFileSize(const std::string& filesize);

// --- preview row -----------------------------------------------------------------------------

enum class PreviewButton { A, B, C, D };

// One button of a preview row.
struct PreviewSlot {
    PreviewButton button;
    std::string url;
    QString label;  // empty: the play glyph
};

// The preview row's state and click logic over the one preview player. Which button is active
// is plain state; the row is drawn again at every change of the player's state.
class PreviewRow {
public:
    // `addHistory` is called with the content id of each preview started from the row once it
    // plays (never for one that cannot be played); none for a card that keeps no history.
    // `switches`: a click on another button while this item plays switches to that preview (the
    // four-preview cards) instead of pausing.
    PreviewRow(std::shared_ptr<services::JustAudioState> player,
               std::function<void(const std::string&)> addHistory, bool switches);

    // `owner`: the widget the preview is heard for, while it shows.
    void click(PreviewButton button, const std::string& url, const std::string& contentId,
               QObject* owner = nullptr);
    // The row seen with the player's state: paused leaves no button active.
    void follow(services::AudioState state);

    std::optional<PreviewButton> selected() const { return selected_; }
    // The ring shows around the active button while the player plays.
    bool showsRing(PreviewButton button) const;
    const std::shared_ptr<services::JustAudioState>& player() const { return player_; }

private:
    std::shared_ptr<services::JustAudioState> player_;
    std::function<void(const std::string&)> addHistory_;
    bool switches_;
    std::optional<PreviewButton> selected_;
};

// --- information table -----------------------------------------------------------------------

struct InfoRow {
    enum class Kind {
        text,        // plain text
        boxes,       // one box per value, wrapping
        fixedBoxes,  // the same boxes for every item, 8 apart on one line
        separator,
    };
    Kind kind;
    l10n::Key label = l10n::Key::fileSize;
    std::vector<QString> values;
};

// --- install button --------------------------------------------------------------------------

enum class InstallLook {
    connectKeyboard,  // no keyboard connected: CONNECT YOUR KEYBOARD
    remove,           // installed: DELETE
    install,          // not installed: INSTALL NOW
};

// --- the card --------------------------------------------------------------------------------

// The road that installs one item at once, started and not awaited. The App plugs in the
// content installer's install-now road.
using InstallNowRoad = std::function<services::Task<>(
    QWidget* context, services::ProviderContainer& container, model::ContentsMetaData record)>;

// What the kinds differ in.
struct CardKind {
    services::ItemType type;
    const char* labelWidthText;  // the English label the label column is as wide as
    bool fourPreviews;
    bool numberedPreviews;       // "1" to "4" instead of "A" to "D"
    bool eventAfterInstall;      // "runInstallNowDetail" after the road has been called
};
const CardKind& cardKind(services::ItemType type);

// What a delete left to show.
enum class DeleteOutcome {
    cancelled,      // the user did not confirm; the keyboard was not asked
    deleted,        // every path deleted (or none to delete); lists reloaded
    notHomeScreen,  // 23: the HOME-screen alert, no reload
    failed,         // another code: the coded error alert, lists reloaded
};

// The analytics events a view of the model sends, each with "contentsName".
struct CardEvents {
    const char* favorite;    // a favourite set (none for one removed)
    const char* installNow;  // INSTALL NOW
    // The install event follows the road's start for the kinds whose card says so.
    bool kindOrder;
};
inline constexpr CardEvents kCardEvents{"setFavDetail", "runInstallNowDetail", true};

// The delete road of an item of the kind: confirm with its name, delete the paths in turn under
// the spinner up to the first failure, then the alert and the reload for the outcome (the
// installed list of the kind for `modelName`, then the wave size). The alerts show over `context`,
// or over its window once it has gone, as a road's do; the deletes and the reload go on without
// either.
services::Task<DeleteOutcome> deleteContent(QWidget* context, services::ProviderContainer& container,
                                            services::ItemType type, std::string name,
                                            std::vector<std::string> installedPaths,
                                            std::string modelName);

class ContentCardModel {
public:
    ContentCardModel(services::ProviderContainer& container, services::ItemType type,
                     std::string productId, InstallNowRoad installNow = {},
                     std::shared_ptr<services::JustAudioState> player = nullptr,
                     CardEvents events = kCardEvents);

    const CardKind& kind() const { return kind_; }
    const std::string& productId() const { return productId_; }
    services::ProviderContainer& container() const { return container_; }

    // The catalogue entry, or none when the item is not (or no longer) in the catalogue.
    std::shared_ptr<services::ContentsData> entry() const;
    // The entry's record; only with an entry.
    model::ContentsMetaData record() const;

    // No keyboard is selected.
    bool demoMode() const;
    // The model name of the keyboard connected now; none without one.
    std::optional<std::string> connectedModel() const;

    std::vector<InfoRow> rows() const;
    QString fileSize() const;
    std::vector<PreviewSlot> previews() const;
    InstallLook installLook() const;

    void toggleFavorite();
    void toggleQueue();
    void installNow(QWidget* context);
    // The delete road: confirm, delete every installed path under the spinner, then the alerts
    // and reloads for the outcome. `modelName` is the keyboard's that was connected when the
    // button was built. The alerts show only while `context` lives; the deletes and the reload
    // go on when the card has gone meanwhile (the container outlives every card).
    services::Task<DeleteOutcome> deleteItem(QWidget* context, std::string modelName);

    PreviewRow& previewRow() { return previewRow_; }
    void clickPreview(PreviewButton button, QObject* owner = nullptr);

    // Calls `changed` after each change of the catalogue list, the selected or the connected
    // keyboard.
    services::Subscriptions watch(std::function<void()> changed);
    // The packs that hold the item, now and at each change.
    services::Subscription watchPacks(std::function<void(const services::AsyncValue<services::PackMap>&)> onChange);

private:
    services::ProviderContainer& container_;
    const CardKind& kind_;
    std::string productId_;
    InstallNowRoad installNow_;
    CardEvents events_;
    PreviewRow previewRow_;
    services::PackLookupFamily packs_;
};

}  // namespace app::widgets
