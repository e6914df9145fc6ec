#pragma once

// The history page ("history" in the shell's stack): what the user installed (INSTALLED) and
// what the user listened to on other pages (PREVIEWED), per content type, as folders. INSTALLED
// has one folder per local day for the install-now entries and one per queue install; PREVIEWED
// one per local day. An open folder lists its contents that the catalogue still holds, as rows
// with a preview button; a tapped row shows in the detail panel, from whose card a pack slides
// in over the page. The page stores nothing: the histories belong to their notifiers. An open
// folder stays as the user opened it until the user goes back, changes a tab, or (INSTALLED) the
// install history changes.

#include <QAbstractListModel>
#include <QListView>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/favorites_page.h"
#include "app/model/history_records.h"
#include "app/services/history_lists.h"
#include "app/widgets/count_text.h"

namespace app::desktop {

// "2024-05-08"
QString historyDayText(std::chrono::year_month_day day);

class HistoryViewModel {
public:
    enum class Side { installed = 0, previewed = 1 };
    using InstalledFolder = std::vector<model::InstalledHistoryItem>;
    using PreviewedFolder = std::vector<model::PreviewedHistoryItem>;

    // `changed` is called when the model changed by itself (the install history closed a folder).
    HistoryViewModel(services::ProviderContainer& container, std::function<void()> changed = {});

    int typeTab() const { return typeTab_; }
    int contentTab() const { return contentTab_; }
    Side side() const { return static_cast<Side>(typeTab_); }
    model::ContentType type() const { return contentTabType(contentTab_); }

    // The user chose a tab: the detail card hides, the preview stops and both folders close.
    void chooseTypeTab(int index);
    void chooseContentTab(int index);
    // A swipe settled on a tab: it is shown, the preview plays on and the folders stay open.
    void swipeToTypeTab(int index);
    void swipeToContentTab(int index);
    // New tabs after a change of language or window: the first tabs; open folders stay open.
    void renewTabs();

    // The folder labels of the shown side and type, newest first.
    std::vector<QString> folderLabels(const l10n::L10n& texts) const;
    // Opens a folder of the shown side and type. A folder belongs to the type it was opened on:
    // the side's other types show their folder lists meanwhile.
    void openFolder(int index);
    // Whether the shown side has a folder open on the shown type; back closes the side's folder.
    bool folderOpen() const;
    void back();
    const std::optional<InstalledFolder>& openInstalledFolder() const { return openInstalled_; }
    const std::optional<PreviewedFolder>& openPreviewedFolder() const { return openPreviewed_; }
    // The type the side's open folder was opened on, if one is open.
    std::optional<model::ContentType> openFolderType(Side side) const;

    // The rows of the open folder of the shown side (none while no folder is open): the
    // catalogue entries of its products, each once, as rows whose buttons write no history.
    std::unique_ptr<ContentRows> rows() const;
    // Whether the open folder's items cannot be shown: their kind's catalogue could not be loaded
    // (the server was away), so the folder says the network alert's words, no empty answer.
    bool folderUnanswered() const;
    // The page shows a folder or tab (it opened, or one was chosen): a catalogue the server did
    // not answer is asked for again, so that the folder fills with the server's next answer.
    void askAgainIfUnanswered();
    // The headline over the list: "" over the folders and over a folder that could not be
    // loaded, the count line over an open folder.
    QString headline(const l10n::L10n& texts,
                     widgets::CountForm form = widgets::CountForm::singularForOne) const;

private:
    std::vector<services::InstalledHistoryRow> installedFolders() const;
    std::vector<services::HistoryDay<model::PreviewedHistoryItem>> previewedFolders() const;
    void closeFolders();

    services::ProviderContainer& container_;
    std::function<void()> changed_;
    int typeTab_ = 0;
    int contentTab_ = 0;
    std::optional<InstalledFolder> openInstalled_;
    std::optional<PreviewedFolder> openPreviewed_;
    model::ContentType installedType_ = model::ContentType::style;
    model::ContentType previewedType_ = model::ContentType::style;
    services::Subscription installs_;
};

// The folders of a list: the folder picture tinted tabLabelColor and the label, 50 high, with a
// 1-pixel line in listBorderColor under each.
class HistoryFolderModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setLabels(std::vector<QString> labels);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<QString> labels_;
};

// Where a folder row puts its parts, in pixels; the defaults are the desktop's.
struct HistoryFolderMetrics {
    int rowHeight = 50;
    int iconLeft = 16;
    int iconSize = 24;
    int labelLeft = 56;
    int labelRight = 16;
    double fontSize = 16;
    double letterSpacing = 1.2;
    // Whether the last row has its line too, or lines stand only between rows.
    bool lineAfterLast = true;
};

class HistoryFolderDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 50;
    explicit HistoryFolderDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    HistoryFolderDelegate(HistoryFolderMetrics metrics, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), metrics_(metrics) {}
    const HistoryFolderMetrics& metrics() const { return metrics_; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    HistoryFolderMetrics metrics_;
};

class DesktopHistoryPage : public TabbedPage {
public:
    explicit DesktopHistoryPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~DesktopHistoryPage() override;

    HistoryViewModel& viewModel() { return model_; }
    PageTabBar* typeTabBar() const { return typeTabs_; }
    PageTabBar* contentTabBar() const { return contentTabs_; }
    InformationStrip* headline() const { return headline_; }
    QListView* folderList() const { return folders_; }
    ContentListView* rowList() const { return rows_; }
    PageDetailPanel* detailPanel() const { return detail_; }
    PackSlide* packSlide() const { return slide_.get(); }

    // Shows what the model holds now.
    void refresh();

private:
    void renewTabs() override;
    void showEvent(QShowEvent* event) override;

    services::ProviderContainer& container_;
    HistoryViewModel model_;
    PageTabBar* typeTabs_ = nullptr;
    PageTabBar* contentTabs_ = nullptr;
    InformationStrip* headline_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* folders_ = nullptr;
    HistoryFolderModel* folderModel_ = nullptr;
    ContentListView* rows_ = nullptr;
    QWidget* unanswered_ = nullptr;  // the network alert's words, in the rows' place
    PageDetailPanel* detail_ = nullptr;
    std::unique_ptr<PackSlide> slide_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::desktop
