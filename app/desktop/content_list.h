#pragma once

// The result lists of the content pages, one family for the four kinds: a list model over a
// search list, a delegate that paints each row with its preview button, and a view that turns a
// tap into a row tap or a press of the button by the model index under it. Rows are painted,
// never widgets of their own, so a list of the whole catalogue costs what its visible rows cost.
// Everything the rows show is read from the state container when they paint; the view repaints
// when the player's state, the kind's selected content, the detail panel's flag or the chosen
// keyboard change.

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "app/widgets/preview_button.h"
#include "app/services/contents_lists.h"
#include "app/services/state.h"
#include "app/widgets/common_widgets.h"

namespace app::desktop {

using widgets::kPauseGlyph;
using widgets::kPlayGlyph;
using widgets::PreviewButtonState;
using widgets::PreviewLook;
using widgets::PreviewPress;
using widgets::previewButton;

// The row's subtitle: the kind's field, and in demo mode ", " and the display name of the
// content's model.
QString rowSubtitle(const std::string& field, const std::string& model, bool demoMode);

// A row is selected when its product id is the selected content's (the empty entry is none).
inline bool isRowSelected(const std::string& selectedId, const std::string& rowId) {
    return !selectedId.empty() && selectedId == rowId;
}

// What a tap on a row (outside its button) does besides selecting the row's content.
struct RowTap {
    bool stopPreview;
    bool showDetail;
    bool operator==(const RowTap&) const = default;
};
constexpr RowTap rowTap(bool rowSelected, bool detailShown) {
    if (rowSelected) return {false, true};
    return {true, !detailShown};
}

// One member of the family: the rows of one kind and what differs between kinds.
class ContentRows {
public:
    virtual ~ContentRows() = default;
    virtual model::ContentType type() const = 0;
    virtual int size() const = 0;
    virtual const services::ContentsData& at(int row) const = 0;
    // The kind's subtitle field and the record's model.
    virtual const std::string& subtitleField(int row) const = 0;
    virtual const std::string& modelName(int row) const = 0;
    // The kind's preview started by the button for `owner` (heard while it shows); not
    // awaited. `started` follows once it plays.
    virtual void startPreview(int row, services::JustAudioState& player,
                              services::PreviewStarted started, QObject* owner) const = 0;
    // What writes the row's item to its preview history; none where the rows keep no history.
    virtual services::PreviewStarted historyEntry(int row,
                                                  services::ProviderContainer& container) const = 0;
    virtual void select(int row, services::ProviderContainer& container) const = 0;
    virtual const std::string& selectedId(services::ProviderContainer& container) const = 0;
    virtual services::Subscription listenSelection(services::ProviderContainer& container,
                                                   std::function<void()> changed) const = 0;
};

// The rows of a search list of one kind.
template <class Meta>
std::unique_ptr<ContentRows> contentRows(services::ContentsList<Meta> list);

class ContentListModel : public QAbstractListModel {
public:
    enum Role {
        PreviewLookRole = widgets::ListCellDelegate::LeadingGlyphRole + 1,  // a PreviewLook
        ContentIdRole,
    };

    ContentListModel(services::ProviderContainer& container, std::unique_ptr<ContentRows> rows,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const ContentRows& rows() const { return *rows_; }
    // Whether the page shows the selected content beside the row now; a row of it is lit only
    // then, so that it never stands beside a panel showing nothing. None: always.
    void setSelectionShown(std::function<bool(int row)> shown) { selectionShown_ = std::move(shown); }
    // Takes another list of the same kind (the page's search list changed).
    void setRows(std::unique_ptr<ContentRows> rows);
    // Everything the rows show may have changed.
    void refresh();

private:
    services::ProviderContainer& container_;
    std::unique_ptr<ContentRows> rows_;
    std::function<bool(int row)> selectionShown_;
};

// Paints a row as the shared content row does, with the play or pause glyph in its leading
// slot and a 1-pixel line under it.
class ContentRowDelegate : public widgets::ListCellDelegate {
public:
    using ListCellDelegate::ListCellDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class ContentListView : public QListView {
public:
    ContentListView(services::ProviderContainer& container, std::unique_ptr<ContentRows> rows,
                    QWidget* parent = nullptr);

    ContentListModel& contentModel() { return *model_; }
    void setRows(std::unique_ptr<ContentRows> rows);

    // What the user's taps do, by model row.
    virtual void tapRow(int row);
    void pressPreview(int row);

    // The width of the rings made from now on (1 unless set; 0 is a hairline).
    void setRingStroke(double stroke);

    // The leading box of a row in viewport coordinates.
    QRect buttonRect(int row) const;
    // The box over the button of the row whose preview plays, holding the progress ring (at
    // 0.7 of the box, 1 wide); nullptr while none plays.
    QWidget* ringSlot() const { return ringSlot_; }

protected:
    // After a press started or replayed the row's preview and selected its content: shows the
    // detail panel.
    virtual void previewStarted(int row);

    void mouseReleaseEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void changed();
    void placeRing();

    services::ProviderContainer& container_;
    ContentListModel* model_;
    std::vector<services::Subscription> subscriptions_;
    services::Subscription selection_;
    QPointer<QWidget> ringSlot_;
    std::string ringId_;
    int ringRow_ = -1;
    double ringStroke_ = 1.0;
};

// The four members, each over the tab's search list.
QWidget* styleListWithPlayback(services::ProviderContainer& container,
                               services::ContentsList<model::StyleMetaData> list);
QWidget* voiceListWithPlayback(services::ProviderContainer& container,
                               services::ContentsList<model::VoiceMetaData> list);
QWidget* multipadListWithPlayback(services::ProviderContainer& container,
                                  services::ContentsList<model::MultiPadMetaData> list);
QWidget* songListWithPlayback(services::ProviderContainer& container,
                              services::ContentsList<model::SongMetaData> list);

}  // namespace app::desktop
