#pragma once

// What is installed in the connected keyboard's expansion drive for one content type: the
// installed packs (the folders of the type) and, once one is opened, the contents inside it that
// the catalogue knows. Every row but a protected pack has a delete button behind a confirmation.
// The logic lives in ExpansionDriveViewModel, which reaches the keyboard only through the
// channel client and the installed-list notifiers and the screen only through its Ui seams; the
// widget ExpansionDrive shows it with a list model and a delegate.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/controller.h"
#include "app/services/installed_lists.h"
#include "app/services/root_services.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "app/widgets/common_widgets.h"
#include "vqz_contents_list.pb.h"

namespace app::widgets {

enum class ExpansionDriveEnum : std::uint8_t { style = 0, voice = 1, multipad = 2, song = 3 };
// "ExpansionDriveEnum.voice"
QString toString(ExpansionDriveEnum type);

using services::ResultCode;
using DriveItems = std::vector<::ContentsInfo>;

class ExpansionDriveViewModel : public std::enable_shared_from_this<ExpansionDriveViewModel> {
public:
    // The keyboard's answer when its display is not on the HOME screen.
    static constexpr ResultCode kNotHomeScreen = 23;
    // The answer for an absent file.
    static constexpr ResultCode kAbsentFile = 40;

    // What the model asks of the screen. Every seam is optional: a missing one does nothing (a
    // missing confirmation answers no, a missing loader or overlay runs the task bare).
    struct Ui {
        using Work = std::function<services::Task<>()>;
        std::function<services::Task<>(Work)> underLoader;    // the view's own loader
        std::function<services::Task<>(Work)> underProgress;  // the common progress overlay
        std::function<services::Task<bool>(const std::string& name)> confirmDelete;
        std::function<services::Task<>()> alertModeChange;
        std::function<services::Task<>(ResultCode)> alertErrorCode;
        std::function<void()> rebuild;
    };

    static std::shared_ptr<ExpansionDriveViewModel> create(ExpansionDriveEnum type,
                                                           services::ProviderContainer& container,
                                                           Ui ui);
    ~ExpansionDriveViewModel();

    // The screen has gone: no more seams are called and no more rebuilds happen.
    void unmount();
    bool mounted() const { return mounted_; }

    // The first load, after the first build: the type's name list for the connected keyboard.
    services::Task<> start();
    // Reloads the pack list from the keyboard (not through the name-list notifier).
    services::Task<> getPackData();
    // Loads the open pack's contents that the catalogue knows.
    services::Task<> getContentsData(std::string packName);
    // Takes over a pack list published by the name-list notifier.
    void readContentsList(const services::InstalledContents& packs);
    // Opens a pack (its contents load) and goes back to the pack list (which reloads).
    services::Task<> openPack(std::string packName);
    services::Task<> back();
    // Asks, deletes and reloads: a pack with isFile false, a content with isFile true.
    services::Task<> deleteItem(::ContentsInfo item, bool isFile);

    // Whether a pack is protected from deletion: its name holds "INSTALL_NOW".
    static bool isReservedWordFolder(std::string_view name);
    // Whether a pack is the view's kind's install-now marker ("SONG_INSTALL_NOW" in its name for
    // songs, ...), which stays on the drive when a delete empties it.
    bool holdsMarker(std::string_view name) const;

    ExpansionDriveEnum type() const { return type_; }
    const DriveItems& installedPacks() const { return installedPacks_; }
    const DriveItems& packContents() const { return packContents_; }
    const std::optional<std::string>& connectedModelName() const { return connectedModelName_; }
    const std::string& openPackName() const { return openPackName_; }

private:
    ExpansionDriveViewModel(ExpansionDriveEnum type, services::ProviderContainer& container, Ui ui);
    void listen();
    void rebuild();
    services::Task<> underLoader(Ui::Work work);
    services::Task<ResultCode> loadNameList(std::string modelName);
    services::Task<::ContentsInfoListWithResultCode> installedList(std::string modelName);
    services::Task<std::optional<::ContentsInfoListWithResultCode>> readInstalled();
    const services::InstalledContents& nameList() const;
    bool inCatalogue(const std::string& name) const;
    void refreshDefragEstimate(const ::ContentsInfoListWithResultCode& reply);
    services::Task<> alertModeChange();

    ExpansionDriveEnum type_;
    services::ProviderContainer& container_;
    // Expires with the container, which may go while the keyboard answers.
    std::weak_ptr<const void> containerAlive_;
    Ui ui_;
    bool mounted_ = true;
    DriveItems installedPacks_;
    DriveItems packContents_;
    std::optional<std::string> connectedModelName_;
    std::string openPackName_;
    // The open pack's folder when the last reading found it empty.
    std::string emptiedPackPath_;
    services::InstalledContents readPacks_;  // the kind's packs as the open pack's last read found them
    std::vector<services::Subscription> subscriptions_;
};

// The rows of one of the two lists: a pack or a content each, with or without a delete button.
class DriveListModel : public QAbstractListModel {
public:
    enum Role { DeletableRole = Qt::UserRole + 1, IsPackRole };

    using QAbstractListModel::QAbstractListModel;
    void setItems(const DriveItems& items, bool packs);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const ::ContentsInfo& item(int row) const { return items_.at(std::size_t(row)); }
    bool packs() const { return packs_; }

private:
    DriveItems items_;
    bool packs_ = true;
};

// Paints a row: the folder icon for a pack, the name cut with an ellipsis, the delete glyph
// (DrovikAppIcons 59407) when the row has one, a 1-pixel divider under it.
class DriveRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 44;
    static constexpr char32_t kDeleteGlyph = 59407;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the delete button of a row lies.
    static QRect deleteRect(const QRect& row);
};

// The view of one content type. It fills the page it is placed in.
class ExpansionDrive : public QWidget {
public:
    ExpansionDrive(ExpansionDriveEnum type, services::ProviderContainer& container,
                   QWidget* parent = nullptr);
    ~ExpansionDrive() override;

    ExpansionDriveViewModel& viewModel() { return *model_; }
    // The task of the last action started from the screen (the first load, an open, a delete).
    const services::Task<>& lastAction() const { return lastAction_; }
    // The list view, and where a row's delete button lies in it (for the pointer).
    QListView* list() const { return list_; }
    QRect deleteButtonRect(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void activate(const QPoint& position);

    std::shared_ptr<ExpansionDriveViewModel> model_;
    QWidget* line_ = nullptr;
    QWidget* back_ = nullptr;
    PaletteText* count_ = nullptr;
    QListView* list_ = nullptr;
    DriveListModel* rows_ = nullptr;
    services::Task<> lastAction_;
};

}  // namespace app::widgets
