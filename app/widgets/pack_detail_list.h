#pragma once

// The list of content items that a detail panel shows for one content type: a pack's style,
// voice, multi pad or song items, or the voices a style or multi pad uses. A header line counts
// the rows; each row has a preview button, the name and the favourite, queue and installed marks
// of the catalogue entry. Rows are a list model painted by a delegate.

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/preview_button.h"
#include "app/model/content_type.h"
#include "app/model/pack_records.h"
#include "app/services/contents_lists.h"
#include "app/services/preview_player.h"
#include "app/services/state.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/preview_ring.h"

namespace app::widgets {

struct DetailListItem {
    std::string id;
    std::string name;
    std::string previewUrl;  // "" when there is none
    bool operator==(const DetailListItem&) const = default;
};

// A pack's items by kind, each group in the pack's order.
struct DividedItems {
    std::vector<DetailListItem> styles;
    std::vector<DetailListItem> voices;
    std::vector<DetailListItem> multipads;
    std::vector<DetailListItem> songs;
};

// Splits by `producttype` ("Style", "Voice", "Multipad", "Song", exactly); items of any other
// type are left out. A style row previews `preview_c`, a multi pad row `preview_a`, the others
// `preview_downloadfile`.
DividedItems divideItems(const std::vector<model::PackItem>& packItems);

// The rows of the voices with these ids that the catalogue holds (others are left out), sorted by
// name in UTF-16 code-unit order.
std::vector<DetailListItem> voiceListToItems(const services::VoiceContentsList& voiceCatalogue,
                                             const std::vector<std::string>& voiceIds);

using DetailItemSelected = std::function<void(model::ContentType type, const DetailListItem& item)>;
// Makes the bar of the list's bar form for one row (the caller owns the bar's look and actions).
using DetailListBarMaker = std::function<QWidget*(model::ContentType type, const DetailListItem& item)>;

// The rows as a list model; each row's marks are read from the catalogue when asked.
class DetailListModel : public QAbstractListModel {
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        InCatalogueRole,
        FavoriteRole,
        QueuedRole,
        InstalledRole,
        SelectedRole,
        PreviewRole,  // a PreviewLook (preview_button.h)
        FooterRole,   // the empty space after the last row
    };
    // The catalogue entry of an id, or none.
    using Lookup = std::function<std::shared_ptr<services::ContentsData>(const std::string& id)>;
    // The preview button's look for a row.
    using Look = std::function<PreviewLook(const DetailListItem& item)>;

    DetailListModel(std::vector<DetailListItem> items, Lookup lookup, Look look, QObject* parent = nullptr);

    const std::vector<DetailListItem>& items() const { return items_; }
    // Whether a keyboard is selected, for rows whose metrics show marks only then.
    void setKeyboardSelected(std::function<bool()> keyboardSelected) { keyboardSelected_ = std::move(keyboardSelected); }
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    // Every row's data may have changed.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<DetailListItem> items_;
    Lookup lookup_;
    Look look_;
    std::function<bool()> keyboardSelected_;
    int selected_ = -1;
};

class DetailListDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 50;
    static constexpr int kFooterHeight = 100;

    // `ringValue` gives the fill of the row ring that shows now (none: spinning). The rows are
    // content rows (ListCellDelegate) of these metrics with the title alone.
    DetailListDelegate(std::function<std::optional<double>()> ringValue, QObject* parent = nullptr,
                       const ListCellMetrics& metrics = ListCellMetrics::detailList());
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    const ListCellMetrics& metrics() const { return metrics_; }
    void setMetrics(const ListCellMetrics& metrics) { metrics_ = metrics; }

    // The preview button of a row (the desktop's: 50 x 50, 4 from its left).
    static QRect previewRect(const QRect& row, const ListCellMetrics& metrics = ListCellMetrics::detailList());
    // Where a mark lies (0 favourite, 1 queued, 2 installed); the desktop's stand on the bottom.
    static QRect markRect(const QRect& row, int column,
                          const ListCellMetrics& metrics = ListCellMetrics::detailList());

private:
    std::function<std::optional<double>()> ringValue_;
    ListCellMetrics metrics_;
};

class DetailListWidget : public QWidget {
public:
    // `type` is a style, voice, multi pad or song; any other throws std::invalid_argument
    // ("invalid type"). The player is the container's unless given.
    DetailListWidget(services::ProviderContainer& container, model::ContentType type,
                     std::vector<DetailListItem> items, bool highlightSelection,
                     DetailItemSelected onItemSelected = {},
                     std::shared_ptr<services::JustAudioState> player = nullptr, QWidget* parent = nullptr);

    int selectedIndex() const { return model_->selectedIndex(); }
    QListView* view() const { return view_; }
    // The rows' metrics (the desktop's detail lists unless set; the compact layout sets its own).
    void setRowMetrics(const ListCellMetrics& metrics);
    DetailListModel* model() const { return model_; }
    // The ring around the playing row's button, while one shows.
    const std::optional<RingProgress>& ring() const { return ring_; }

    // What a tap on a row's preview button and on the rest of the row do.
    void tapPreview(int row);
    void tapRow(int row);

    // The bar form, for a list without `onItemSelected`: while the selected index names a row,
    // the bar made for that row lies over the list's foot, centred, at 95 % of its width (its
    // own height); each row tap slides it up from one height below over 300 ms, ease-out, on
    // the animation clock. A new selected index gets a new bar.
    static constexpr double kBarWidthFraction = 0.95;
    static constexpr std::chrono::milliseconds kBarSlideDuration{300};
    void setBarMaker(DetailListBarMaker makeBar);
    QWidget* bar() const { return bar_; }
    // The slide's value: 0 below the foot, 1 in place.
    double barSlide() const { return barSlide_; }
    // Moves the slide to the animation clock's time; its timer calls it at every frame.
    void tickBar();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void startPreview(const DetailListItem& item, services::PreviewStarted started);
    void followSelection();
    void placeBar();
    void followCatalogue();
    void followPlayer();
    PreviewLook lookOf(const DetailListItem& item) const;

    services::ProviderContainer& container_;
    model::ContentType type_;
    bool highlightSelection_;
    DetailItemSelected onItemSelected_;
    std::shared_ptr<services::JustAudioState> player_;
    std::shared_ptr<services::PlayTimeStateNotifier> playTime_;
    QListView* view_;
    DetailListModel* model_;
    std::optional<RingProgress> ring_;
    int ringTimer_ = 0;
    int playingRow_ = -1;  // the row whose ring shows, or -1
    DetailListBarMaker makeBar_;
    QPointer<QWidget> bar_;
    int barRow_ = -1;
    double barSlide_ = 0;
    double slideFrom_ = 0;
    std::chrono::steady_clock::duration slideStart_{};
    int slideTimer_ = 0;
    services::Subscriptions subscriptions_;
};

}  // namespace app::widgets
