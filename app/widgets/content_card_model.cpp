/*
 * Turns one catalogue item into what an information card shows, and carries out the card's clicks.
 * Nearly every method looks the item up again by kind and product id, so each answer follows the
 * current catalogue list and none is cached. withItemType picks the record type for the kind, and
 * overloads on that type then choose the rows and preview urls. Preview clicks go through a small
 * state holder in front of the shared player. Deleting is a coroutine that may outlive both card
 * and container, so it checks that they are still there after its waits.
 */
#include "app/widgets/content_card_model.h"

#include <cmath>

#include "app/services/analytics.h"
#include "app/services/controller.h"
#include "app/services/history_lists.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/popups.h"

namespace app::widgets {

using services::AudioState;
using services::ItemType;
using services::Task;

namespace {

constexpr double kMiB = 1048576.0;

// The text as a real number; text that does not parse, and infinities, count as 0.
double parsedBytes(const std::string& text) {
    bool ok = false;
    const double value = QString::fromStdString(text).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace

QString contentFileSize(const std::string& filesize) {
    // Thousandths of a MiB, rounded up: bytes x 1000 / 2^20 is exact in a double for every byte
    // count a file can have, so the ceiling is the true one.
    const double thousandths = std::ceil(parsedBytes(filesize) * 1000.0 / kMiB);
    // The lower bound makes zero, negative and unreadable sizes show as 0.01; the upper one keeps
    // the cast within long long.
    const auto whole = static_cast<long long>(std::clamp(thousandths, 10.0, 1e15));
    // 5000000 bytes are 4768.37 thousandths, rounded up to 4769; (4769 + 5) / 10 is 477, shown as
    // "4.77". One byte over 1 MiB gives 1001, then 100, shown as "1.00".
    const long long hundredths = (whole + 5) / 10;  // half away from zero, all positive
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar('0'));
}

QString packFileSize(const std::string& filesize) {
    // Rounded to three decimals with no lower bound, unlike the item's size: 1572864 bytes give
    // "1.500", and text that does not parse gives "0.000".
    return QString::number(parsedBytes(filesize) / kMiB, 'f', 3);
}

// --- preview row -----------------------------------------------------------------------------

PreviewRow::PreviewRow(std::shared_ptr<services::JustAudioState> player,
                       std::function<void(const std::string&)> addHistory, bool switches)
    : player_(std::move(player)), addHistory_(std::move(addHistory)), switches_(switches) {}

void PreviewRow::click(PreviewButton button, const std::string& url, const std::string& contentId,
                       QObject* owner) {
    // The state counts only while the player holds this very item. If it holds another one, or is
    // neither loading nor playing, the click falls through to a fresh start at the end.
    const AudioState state = player_->state();
    if (player_->isPlayContents(contentId)) {
        if (state == AudioState::loading) return;
        if (state == AudioState::playing) {
            // Without switching, a click on any button of the playing item stops it; with
            // switching, only a click on the url that plays does.
            if (!switches_ || player_->playUrl() == url) {
                // A stop, not a pause: the next press plays it from its start, and the player
                // lets go of its media as at the preview's end.
                player_->stop();
                selected_.reset();
            } else {
                // Switching between the previews of the item that plays writes no history.
                player_->play(contentId, url, {}, owner);
                selected_ = button;
            }
            return;
        }
    }
    // The callback owns copies of the history function and the id, so it does not depend on this
    // row when the player calls it. With no history function it stays empty.
    services::PreviewStarted started;
    if (addHistory_) started = [addHistory = addHistory_, contentId] { addHistory(contentId); };
    player_->play(contentId, url, std::move(started), owner);
    // Set after play(): should the player report paused during that call, follow() would clear a
    // selection made earlier.
    selected_ = button;
}

void PreviewRow::follow(AudioState state) {
    // Only paused drops the selection. Loading keeps it, so the pressed button stays the active
    // one until its sound starts.
    if (state == AudioState::paused) selected_.reset();
}

bool PreviewRow::showsRing(PreviewButton button) const {
    // A selected button has no ring while its preview is still loading; both conditions must hold.
    return selected_ == button && player_->state() == AudioState::playing;
}

// --- kinds -----------------------------------------------------------------------------------

const CardKind& cardKind(ItemType type) {
    static const CardKind kinds[] = {
        {ItemType::style, "CATEGORY :", true, false, false},
        {ItemType::voice, "SUBCATEGORY :", false, false, false},
        {ItemType::multipad, "CATEGORY :", true, true, true},
        {ItemType::song, "FILE SIZE :", false, false, false},
    };
    // The row is found by the enum's number alone and its type field is not compared, so the table
    // must keep the order of ItemType's values.
    return kinds[static_cast<std::size_t>(type)];
}

namespace {

// The installed list of the kind for the model, then the installed wave size (which ends the
// keyboard's file mode). Free of the card: a delete goes on after its card has gone.
Task<> reloadInstalled(services::ProviderContainer& container, ItemType type, std::string modelName) {
    auto reload = services::withItemType(type, [&]<class Meta>() {
        return container.notifier(services::ContentsKind<Meta>::installedProvider())->load(modelName);
    });
    // The wave size is asked for only once the list has loaded, so the call that ends the file
    // mode comes last.
    co_await reload;
    auto waveSize = services::controller().getTotalWaveSizeWithMsdModeOff();
    co_await waveSize;
}

using Key = l10n::Key;
using Kind = InfoRow::Kind;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The pieces of a "|"-list; empty pieces kept or dropped.
std::vector<QString> pieces(const std::string& list, bool keepEmpty) {
    // "a||b" gives "a", "" and "b" when empty pieces are kept, else "a" and "b". An empty text
    // gives one empty piece or none.
    std::vector<QString> values;
    for (const QString& piece :
         text(list).split('|', keepEmpty ? Qt::KeepEmptyParts : Qt::SkipEmptyParts)) {
        values.push_back(piece);
    }
    return values;
}

InfoRow boxes(Key label, std::vector<QString> values) {
    return {Kind::boxes, label, std::move(values)};
}
InfoRow box(Key label, const std::string& value) {
    return boxes(label, {text(value)});
}
InfoRow fixed(Key label, std::vector<QString> values) {
    return {Kind::fixedBoxes, label, std::move(values)};
}
InfoRow separator() {
    return {Kind::separator, Key::fileSize, {}};
}
// A style may have no tempo: its row stays empty then.
InfoRow tempo(std::optional<std::int64_t> bpm) {
    return boxes(Key::tempo, bpm ? std::vector<QString>{QString::number(*bpm) + " BPM"}
                                 : std::vector<QString>{});
}

// Each numeral is a single Unicode character, not a run of letters I.
const std::vector<QString> kRoman = {QStringLiteral("\u2160"), QStringLiteral("\u2161"),
                                     QStringLiteral("\u2162")};

// The rows after the first separator, by kind.
std::vector<InfoRow> kindRows(const model::StyleMetaData& r) {
    // Only the style's category is split at "|"; the voice and multi pad categories go into one
    // box as they stand. Tags drop empty pieces, area and category keep them.
    return {boxes(Key::area, pieces(r.country, true)),
            boxes(Key::category, pieces(r.styleCategory, true)),
            boxes(Key::tags, pieces(r.tags, false)),
            tempo(r.tempo),
            box(Key::beats, r.beat),
            separator(),
            fixed(Key::intro, kRoman),
            fixed(Key::main, {"A", "B", "C", "D"}),
            fixed(Key::ending, kRoman)};
}
std::vector<InfoRow> kindRows(const model::VoiceMetaData& r) {
    return {boxes(Key::area, pieces(r.country, true)), box(Key::type, r.voicePrefix),
            box(Key::category, r.voiceCategory), box(Key::subCategory, r.voiceSubcategory),
            separator()};
}
std::vector<InfoRow> kindRows(const model::MultiPadMetaData& r) {
    return {boxes(Key::area, pieces(r.country, true)),
            box(Key::category, r.multipadCategory),
            box(Key::type, r.multipadType),
            tempo(r.tempo),
            box(Key::beats, r.beat),
            separator(),
            fixed(Key::pad, {"1", "2", "3", "4"})};
}
std::vector<InfoRow> kindRows(const model::SongMetaData& r) {
    return {boxes(Key::area, pieces(r.country, true)), separator()};
}

std::vector<std::string> previewUrls(const model::StyleMetaData& r) {
    // The position in this list becomes the button's number and its label, so the order has to
    // stay A to D.
    return {r.previewA, r.previewB, r.previewC, r.previewD};
}
std::vector<std::string> previewUrls(const model::MultiPadMetaData& r) {
    return {r.previewA, r.previewB, r.previewC, r.previewD};
}
std::vector<std::string> previewUrls(const model::VoiceMetaData& r) {
    return {r.previewDownloadfile};
}
std::vector<std::string> previewUrls(const model::SongMetaData& r) {
    return {r.previewDownloadfile};
}

}  // namespace

// --- the card --------------------------------------------------------------------------------

ContentCardModel::ContentCardModel(services::ProviderContainer& container, ItemType type,
                                   std::string productId, InstallNowRoad installNow,
                                   std::shared_ptr<services::JustAudioState> player, CardEvents events)
    : container_(container),
      kind_(cardKind(type)),
      productId_(std::move(productId)),
      installNow_(std::move(installNow)),
      events_(events),
      previewRow_(player ? std::move(player) : container.notifier(services::justAudioStateProvider),
                  [&container, type](const std::string& id) {
                      // The container is held by reference and must outlive the preview row, which
                      // calls this for a preview started afresh, not for a switch within the item.
                      container.notifier(services::previewHistoryListProvider(type))->addHistory(id);
                  },
                  cardKind(type).fourPreviews),
      packs_(services::packMapProvider()) {}

std::shared_ptr<services::ContentsData> ContentCardModel::entry() const {
    return services::withItemType(kind_.type, [&]<class Meta>() -> std::shared_ptr<services::ContentsData> {
        // Null when the list lacks the item; the callers in this class test for that before they
        // use it.
        return container_.notifier(services::ContentsKind<Meta>::listProvider())->find(productId_);
    });
}

model::ContentsMetaData ContentCardModel::record() const {
    return services::withItemType(kind_.type, [&]<class Meta>() -> model::ContentsMetaData {
        // The item must be in the catalogue list: the result is used directly, with no null test.
        // rows(), fileSize(), previews() and clickPreview() inherit this condition, so check
        // entry() first.
        return container_.notifier(services::ContentsKind<Meta>::listProvider())->getData(productId_)->metadata;
    });
}

bool ContentCardModel::demoMode() const {
    return services::isDemoMode(container_);
}

std::optional<std::string> ContentCardModel::connectedModel() const {
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    if (!connected) return std::nullopt;
    return std::string(model::info(connected->instrument).modelName);
}

std::vector<InfoRow> ContentCardModel::rows() const {
    const auto meta = record();
    std::vector<InfoRow> rows = {{Kind::text, Key::fileSize, {fileSize() + " MB"}}};
    std::visit(
        [&](const auto& r) {
            if (demoMode()) rows.push_back(box(Key::model, r.model));
            rows.push_back(separator());
            // The record type held by the variant selects the kindRows overload, so a new kind
            // needs its own overload here and in previewUrls.
            for (auto& row : kindRows(r)) rows.push_back(std::move(row));
        },
        meta);
    return rows;
}

QString ContentCardModel::fileSize() const {
    return std::visit([](const auto& r) { return contentFileSize(r.filesize); }, record());
}

std::vector<PreviewSlot> ContentCardModel::previews() const {
    const auto urls = std::visit([](const auto& r) { return previewUrls(r); }, record());
    std::vector<PreviewSlot> faces;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        QString label;
        if (kind_.fourPreviews) {
            // The second face reads "2" for a numbered kind and "B" otherwise; a kind without four
            // previews leaves the label empty.
            label = kind_.numberedPreviews ? QString::number(i + 1) : QString(QChar('A' + int(i)));
        }
        // The index is cast to the button, so PreviewButton's values must count from 0 in the
        // order of the urls.
        faces.push_back({static_cast<PreviewButton>(i), urls[i], label});
    }
    return faces;
}

InstallLook ContentCardModel::installLook() const {
    // The connection is tested first: without a keyboard even an installed item offers to connect
    // rather than to remove.
    if (!container_.read(services::connectedInstrumentProvider)) return InstallLook::connectKeyboard;
    const auto item = entry();
    return item && item->isInstalled ? InstallLook::remove : InstallLook::install;
}

void ContentCardModel::toggleFavorite() {
    const auto item = entry();
    if (!item) return;
    // Read before the change, since the entry is shared with the list and setFavorite may alter
    // it. The event below is logged for adding a favourite, not for taking it away.
    const bool wasFavorite = item->isFavorite;
    services::withItemType(kind_.type, [&]<class Meta>() {
        container_.notifier(services::ContentsKind<Meta>::listProvider())->setFavorite(productId_, !wasFavorite);
    });
    if (!wasFavorite) services::analytics().log(events_.favorite, {{"contentsName", item->name()}});
}

void ContentCardModel::toggleQueue() {
    const auto item = entry();
    if (!item) return;
    services::withItemType(kind_.type, [&]<class Meta>() {
        container_.notifier(services::ContentsKind<Meta>::listProvider())
            ->setInstallQueue(productId_, !item->inInstallQueue);
    });
}

void ContentCardModel::installNow(QWidget* context) {
    const auto item = entry();
    if (!item) return;
    const services::AnalyticsParameters parameters = {{"contentsName", item->name()}};
    // The event is logged once per click, before or after the road is started. After means after
    // the start: the road is detached, so its install need not have finished.
    const bool after = events_.kindOrder && kind_.eventAfterInstall;
    if (!after) services::analytics().log(events_.installNow, parameters);
    if (installNow_) services::detach(installNow_(context, container_, record()));
    if (after) services::analytics().log(events_.installNow, parameters);
}

namespace {

// "AN UNEXPECTED ERROR OCCURRED..." with "ERROR CODE : n": a delete that failed does not look
// like one that worked.
void alertCoded(QWidget* context, services::ResultCode code) {
    const auto words = textsOf(context);
    AlertPopupOptions coded;
    coded.mainMessage = words.unExpectedError();
    coded.subMessage = words.errorCode() + " " + QString::number(code);
    // Detached, so the delete goes on to reload the lists while the popup is still open.
    services::detach(showAlertPopup(context, coded));
}

}  // namespace

Task<DeleteOutcome> deleteContent(QWidget* context, services::ProviderContainer& container, ItemType type,
                                  std::string name, std::vector<std::string> installedPaths,
                                  std::string modelName) {
    // Where the delete shows itself: the widget that started it, else its window (the card goes
    // with a panel rebuilt or a page left), as a road does; nowhere once both have gone.
    const QPointer<QWidget> page(context);
    const QPointer<QWidget> window(context ? context->window() : nullptr);
    // Asked afresh at each use, because either widget can go during a wait. A null answer means
    // that popup is skipped, not that the delete ends.
    const auto host = [page, window]() -> QWidget* { return page ? page.data() : window.data(); };
    const auto texts = textsOf(context);
    auto asking = showInformationPopup(context, texts.deleteWhat(QString::fromStdString(name)),
                                       destructiveOptions(texts, texts.alertMessage()));
    const bool confirmed = co_await asking;
    // If both widgets went while the question was open, a yes counts as cancelled and nothing is
    // deleted.
    if (!confirmed || !host()) co_return DeleteOutcome::cancelled;

    auto* store = &container;
    // The container goes with its window, which may close while the keyboard deletes.
    auto running = showProgress(host(), [store, alive = container.lifetime(), type,
                                         paths = std::move(installedPaths), host,
                                         modelName]() -> Task<DeleteOutcome> {
        // Starting at 0 makes an item without installed paths count as deleted, with no call to
        // the keyboard.
        services::ResultCode code = 0;
        for (const auto& path : paths) {
            auto deleting = services::controller().deleteFile(path, true);
            code = co_await deleting;
            if (code != 0) break;
        }
        // Taken out before the test for failure below, which would otherwise show it as a coded
        // error and return failed.
        if (code == 23) {
            if (QWidget* over = host()) {
                AlertPopupOptions home;
                home.mainMessage = textsOf(over).errorModeChange();
                services::detach(showAlertPopup(over, home));
            }
            co_return DeleteOutcome::notHomeScreen;
        }
        // 40: the file is already gone, which is what was asked. Any other code failed: say so
        // (with its code) rather than look like a delete that worked.
        const bool failed = code != 0 && code != 40;
        if (failed && host()) alertCoded(host(), code);
        // Without its container there are no lists left to refresh, so only the answer of the
        // delete counts.
        if (alive.expired()) co_return failed ? DeleteOutcome::failed : DeleteOutcome::deleted;
        // Done after a failure too: if the second of three paths fails, the first is already gone
        // and the installed list has to show it.
        auto reloading = reloadInstalled(*store, type, modelName);
        co_await reloading;
        if (failed) co_return DeleteOutcome::failed;
        // Tested again because the container may have gone during the reload, and the next step
        // reads from it.
        if (alive.expired()) co_return DeleteOutcome::deleted;
        // The install folder the delete emptied goes with its last item, as on the drive page.
        const auto& packs = services::withItemType(type, [&]<class Meta>() -> const services::InstalledContents& {
            return store->read(services::ContentsKind<Meta>::installedProvider());
        });
        // The list was read after the reload, so it no longer rests on what was installed before
        // the delete.
        if (services::emptiedFolders(type, packs, paths).empty()) co_return DeleteOutcome::deleted;
        auto taking = services::deleteEmptiedFolders(type, packs, paths);
        const services::ResultCode folderCode = co_await taking;
        if (folderCode != 0 && host()) alertCoded(host(), folderCode);
        // Removing folders is a second change on the keyboard, so the list and the file mode get
        // the same treatment again, whether or not it worked.
        if (!alive.expired()) {
            auto again = reloadInstalled(*store, type, modelName);
            co_await again;
        }
        // A folder that could not be removed makes the outcome failed, even though the item itself
        // has gone.
        co_return folderCode != 0 ? DeleteOutcome::failed : DeleteOutcome::deleted;
    });
    const DeleteOutcome outcome = co_await running;
    co_return outcome;
}

Task<DeleteOutcome> ContentCardModel::deleteItem(QWidget* context, std::string modelName) {
    const auto item = entry();
    if (!item) co_return DeleteOutcome::cancelled;
    // The name and paths are passed as copies, and no member is used after the wait, so the model
    // may go while the delete runs.
    auto deleting = deleteContent(context, container_, kind_.type, item->name(), item->installedPaths,
                                  std::move(modelName));
    co_return co_await deleting;
}

void ContentCardModel::clickPreview(PreviewButton button, QObject* owner) {
    for (const auto& slot : previews()) {
        // All buttons pass the same product id, which is how the row tells a switch within the
        // item from the start of another one. A button without a slot does nothing.
        if (slot.button == button) previewRow_.click(button, slot.url, productId_, owner);
    }
}

services::Subscriptions ContentCardModel::watch(std::function<void()> changed) {
    services::Subscriptions subscriptions;
    services::withItemType(kind_.type, [&]<class Meta>() {
        // Listens to the whole list of this kind, so a change to another item also calls back.
        // Each listener holds its own copy of the callback.
        subscriptions.push_back(container_.listen(services::ContentsKind<Meta>::listProvider(),
                                                  [changed](const auto&) { changed(); }));
    });
    subscriptions.push_back(
        container_.listen(services::selectedInstrumentProvider, [changed](const auto&) { changed(); }));
    subscriptions.push_back(
        container_.listen(services::connectedInstrumentProvider, [changed](const auto&) { changed(); }));
    return subscriptions;
}

services::Subscription ContentCardModel::watchPacks(
    std::function<void(const services::AsyncValue<services::PackMap>&)> onChange) {
    // The kind is converted by number, so ItemType and ContentType must give the same kinds the
    // same values.
    const auto type = static_cast<model::ContentType>(kind_.type);
    return packs_.watch({type, productId_}, std::move(onChange));
}

}  // namespace app::widgets
