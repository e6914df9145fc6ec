/*
 * Shows and manages what one content type has installed on the connected keyboard: a list of
 * packs, or the contents of the pack that is open. The view model holds the state and runs the
 * keyboard tasks; each change ends in its rebuild(), which reaches the widget's build() and
 * refills the list model that the delegate paints. Taps go the other way, from the list view
 * through activate() to openPack() or deleteItem(). The tasks outlive the view if it closes while
 * the keyboard answers, so they hold the model by shared pointer and test mounted_ and
 * containerAlive_ after a wait before using the screen or the container. openPackName_ decides
 * which list shows: empty means the packs.
 */
#include "app/widgets/count_text.h"
#include "app/widgets/drive_view.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/model/instruments.h"
#include "app/services/contents_lists.h"
#include "app/services/defrag_estimate.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::widgets {

using services::Task;

namespace {

// The cast carries the bare number over, so both enums have to number the kinds alike.
services::ItemType itemTypeOf(ExpansionDriveEnum type) {
    return static_cast<services::ItemType>(static_cast<std::uint8_t>(type));
}

// The packs as rows: each pack's name and path. An empty install-now folder is the App's mark that it installed that kind
// of content, not content: it is not listed.
template <class Packs>
DriveItems packRows(const Packs& packs) {
    DriveItems rows;
    for (const auto& pack : packs) {
        // Both conditions are needed: an INSTALL_NOW folder with two contents is still listed,
        // though without a delete button, and an ordinary pack with none is listed too.
        if (pack.contentsinfolist().empty() && ExpansionDriveViewModel::isReservedWordFolder(pack.packname())) {
            continue;
        }
        // A pack borrows the message type of a content, so both lists share one row type and
        // deleteItem() finds the path in the same field for either.
        ContentsInfo row;
        row.set_contentsname(pack.packname());
        row.set_contentspath(pack.packpath());
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

QString toString(ExpansionDriveEnum type) {
    // Indexed by the enum's value, so the names keep its order: voice is 1 and gives
    // "ExpansionDriveEnum.voice".
    static constexpr const char* names[] = {"style", "voice", "multipad", "song"};
    return QStringLiteral("ExpansionDriveEnum.") + names[static_cast<std::size_t>(type)];
}

// --- view model ------------------------------------------------------------------------------

std::shared_ptr<ExpansionDriveViewModel> ExpansionDriveViewModel::create(
    ExpansionDriveEnum type, services::ProviderContainer& container, Ui ui) {
    std::shared_ptr<ExpansionDriveViewModel> model(
        new ExpansionDriveViewModel(type, container, std::move(ui)));
    // Subscribing is a second step because weak_from_this() yields an empty pointer until a
    // shared_ptr owns the model, which is not yet so in the constructor.
    model->listen();
    return model;
}

ExpansionDriveViewModel::ExpansionDriveViewModel(ExpansionDriveEnum type,
                                                 services::ProviderContainer& container, Ui ui)
    : type_(type), container_(container), containerAlive_(container.lifetime()), ui_(std::move(ui)) {}

ExpansionDriveViewModel::~ExpansionDriveViewModel() = default;

// Called by the view's destructor. The model may live on in a running task, whose later steps then
// find mounted_ false and leave the seams alone.
void ExpansionDriveViewModel::unmount() {
    mounted_ = false;
    subscriptions_.clear();
}

void ExpansionDriveViewModel::listen() {
    // The callbacks hold the model weakly: a strong pointer in a subscription that the model
    // itself stores would keep the model alive through its own member.
    const std::weak_ptr<ExpansionDriveViewModel> weak = weak_from_this();
    subscriptions_.push_back(container_.listen(
        services::connectedInstrumentProvider,
        [weak](const std::optional<model::ConnectedInstrument>& connected) {
            const auto self = weak.lock();
            if (!self) return;
            self->connectedModelName_ =
                connected ? std::optional(std::string(model::info(connected->instrument).modelName))
                          : std::nullopt;
            // A pack that was open belongs to the previous connection, so the view falls back to
            // the pack list whenever the connection changes.
            self->openPackName_.clear();
            if (!connected) self->installedPacks_.clear();
            self->rebuild();
        }));
    // withItemType() calls the lambda with the traits type of the kind, so one body subscribes to
    // the right provider for any of the four kinds.
    services::withItemType(itemTypeOf(type_), [&]<class Meta>() {
        using Installed = typename services::ContentsKind<Meta>::Installed;
        subscriptions_.push_back(container_.listen(
            services::ContentsKind<Meta>::installedProvider(),
            [weak](const typename Installed::State& packs) {
                if (const auto self = weak.lock()) self->readContentsList(packs);
            }));
    });
}

void ExpansionDriveViewModel::rebuild() {
    if (mounted_ && ui_.rebuild) ui_.rebuild();
}

Task<> ExpansionDriveViewModel::underLoader(Ui::Work work) {
    // A reading after the view has gone (a delete the keyboard answered late) shows no loader.
    if (mounted_ && ui_.underLoader) {
        auto loading = ui_.underLoader(std::move(work));
        co_await loading;
    } else {
        auto running = work();
        co_await running;
    }
}

// Loads through the notifier of the kind, whose published list comes back through the subscription
// made in listen(). Compare installedList(), which asks the keyboard directly and leaves the
// notifier's state alone.
Task<ResultCode> ExpansionDriveViewModel::loadNameList(std::string modelName) {
    return services::withItemType(itemTypeOf(type_), [&]<class Meta>() {
        return container_.notifier(services::ContentsKind<Meta>::installedProvider())
            ->load(std::move(modelName));
    });
}

Task<ContentsInfoListWithResultCode> ExpansionDriveViewModel::installedList(std::string modelName) {
    using Listing = services::InstalledNameList::Listing;
    // Indexed by type_, so the order must stay style, voice, multipad, song.
    static constexpr Listing listings[] = {
        &services::Controller::getInstalledStyleList, &services::Controller::getInstalledVoiceList,
        &services::Controller::getInstalledMultiPadList, &services::Controller::getInstalledSongList};
    return (services::controller().*listings[static_cast<std::size_t>(type_)])(std::move(modelName));
}

const services::InstalledContents& ExpansionDriveViewModel::nameList() const {
    return services::withItemType(
        itemTypeOf(type_), [&]<class Meta>() -> const services::InstalledContents& {
            return container_.read(services::ContentsKind<Meta>::installedProvider());
        });
}

// Matches the whole name exactly and walks the catalogue once for each content asked about.
bool ExpansionDriveViewModel::inCatalogue(const std::string& name) const {
    return services::withItemType(itemTypeOf(type_), [&]<class Meta>() {
        const auto& catalogue = container_.read(services::ContentsKind<Meta>::listProvider());
        return std::any_of(catalogue.begin(), catalogue.end(),
                           [&](const auto& entry) { return entry->name() == name; });
    });
}

// The estimate is worked out from voice data, so a reading of another kind leaves it untouched.
void ExpansionDriveViewModel::refreshDefragEstimate(const ContentsInfoListWithResultCode& reply) {
    if (type_ != ExpansionDriveEnum::voice) return;
    container_.notifier(services::defragAfterSizeProvider)
        ->set(services::calcInstVoiceDataSize(container_, reply));
}

Task<> ExpansionDriveViewModel::alertModeChange() {
    if (!mounted_ || !ui_.alertModeChange) co_return;
    auto alert = ui_.alertModeChange();
    co_await alert;
}

Task<> ExpansionDriveViewModel::start() {
    // Keeps the model alive across the waits below, even if the view drops its own pointer
    // meanwhile. The other tasks do the same.
    const auto self = shared_from_this();
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    connectedModelName_ =
        connected ? std::optional(std::string(model::info(connected->instrument).modelName))
                  : std::nullopt;
    if (openPackName_.empty() && connectedModelName_) {
        // A Work returns no value, so the result code comes out through this shared cell, which
        // the inner task can still write to whatever happens to this frame.
        auto code = std::make_shared<ResultCode>(0);
        auto loading = underLoader([self, code, modelName = *connectedModelName_]() -> Task<> {
            // The coroutine is a lambda without captures that takes all it needs as parameters.
            // Parameters are copied into the coroutine's frame, whereas captures stay in the
            // closure object, which may be destroyed while the task is still suspended.
            return [](std::shared_ptr<ExpansionDriveViewModel> model, std::shared_ptr<ResultCode> out,
                      std::string name) -> Task<> {
                auto load = model->loadNameList(std::move(name));
                *out = co_await load;
            }(self, code, modelName);
        });
        co_await loading;
        // The view, and the state it reads, may have gone while the keyboard answered.
        if (!mounted_) co_return;
        if (*code == kNotHomeScreen) {
            auto alert = alertModeChange();
            co_await alert;
        }
    }
    // Runs whatever the load answered, and also when no load was made, so the view gets at least
    // one rebuild from the state the notifier holds now.
    readContentsList(nameList());
}

void ExpansionDriveViewModel::readContentsList(const services::InstalledContents& packs) {
    // Without a keyboard the packs are dropped even if the notifier still holds a list from
    // before.
    installedPacks_ = connectedModelName_ ? packRows(packs) : DriveItems{};
    rebuild();
}

namespace {

// One reading of the type's installed list under the view's loader.
Task<> readInto(Task<ContentsInfoListWithResultCode> listing,
                std::shared_ptr<ContentsInfoListWithResultCode> out) {
    *out = co_await listing;
}

}  // namespace

// The keyboard's installed list of the view's type under the loader; none without a keyboard.
// A good read refreshes the clean-up estimate; a keyboard away from its HOME screen is told first.
Task<std::optional<ContentsInfoListWithResultCode>> ExpansionDriveViewModel::readInstalled() {
    // Shared by getPackData() and getContentsData(). An empty optional means no keyboard is
    // connected; otherwise the reply comes back whatever its code, so callers have to check
    // resultcode() before using the packs.
    const auto self = shared_from_this();
    if (!connectedModelName_) co_return std::nullopt;
    auto reply = std::make_shared<ContentsInfoListWithResultCode>();
    // This lambda only starts readInto(), which owns its arguments by value, so nothing in the
    // task depends on the closure living on.
    auto loading = underLoader([self, reply, modelName = *connectedModelName_] {
        return readInto(self->installedList(modelName), reply);
    });
    co_await loading;
    // The estimate is written into the container, which may have gone during the reading.
    if (reply->resultcode() == 0 && !containerAlive_.expired()) refreshDefragEstimate(*reply);
    if (reply->resultcode() == kNotHomeScreen) {
        auto alert = alertModeChange();
        co_await alert;
    }
    co_return *reply;
}

Task<> ExpansionDriveViewModel::getPackData() {
    const auto self = shared_from_this();
    auto reading = readInstalled();
    const auto reply = co_await reading;
    DriveItems packs;
    // No keyboard or a code other than 0 leaves the list empty rather than showing the rows of an
    // earlier reading.
    if (reply && reply->resultcode() == 0) packs = packRows(reply->contentsinfolist());
    installedPacks_ = std::move(packs);
    rebuild();
}

Task<> ExpansionDriveViewModel::getContentsData(std::string packName) {
    const auto self = shared_from_this();
    auto reading = readInstalled();
    const auto reply = co_await reading;
    DriveItems kept;
    // Cleared before the early return below, so that deleteItem() can't take a path left from an
    // earlier reading for a folder that has just become empty.
    emptiedPackPath_.clear();
    readPacks_.clear();
    // The catalogue goes with its container.
    if (containerAlive_.expired()) co_return;
    if (reply && reply->resultcode() == 0) {
        const auto& packs = reply->contentsinfolist();
        // The whole reply is kept, not just the open pack, because deleteItem() hands all packs of
        // the kind to deleteEmptiedFolders().
        readPacks_.assign(packs.begin(), packs.end());
        const auto pack = std::find_if(packs.begin(), packs.end(),
                                       [&](const auto& p) { return p.packname() == packName; });
        if (pack != packs.end()) {
            for (const auto& content : pack->contentsinfolist()) {
                if (inCatalogue(content.contentsname())) kept.push_back(content);
            }
            // Tests the unfiltered contents, not the rows kept. A pack with two contents that the
            // catalogue doesn't know shows no rows, yet it is not empty and its folder must stay.
            if (pack->contentsinfolist().empty()) emptiedPackPath_ = pack->packpath();
        }
    }
    packContents_ = std::move(kept);
    rebuild();
}

Task<> ExpansionDriveViewModel::openPack(std::string packName) {
    const auto self = shared_from_this();
    // Set before the reading, so the rebuild switches to the contents view and its back button at
    // once; getContentsData() rebuilds again when the contents are there.
    openPackName_ = packName;
    rebuild();
    auto loading = getContentsData(std::move(packName));
    co_await loading;
}

Task<> ExpansionDriveViewModel::back() {
    const auto self = shared_from_this();
    // An empty name selects the pack list, which shows the packs last known until getPackData()
    // has read them afresh.
    openPackName_.clear();
    rebuild();
    auto loading = getPackData();
    co_await loading;
}

bool ExpansionDriveViewModel::isReservedWordFolder(std::string_view name) {
    static constexpr std::string_view reservedWords[] = {"INSTALL_NOW"};
    // A substring test, case-sensitive, so "SONG_INSTALL_NOW" counts as reserved as well as the
    // bare word.
    return std::any_of(std::begin(reservedWords), std::end(reservedWords),
                       [&](std::string_view word) { return name.find(word) != name.npos; });
}

bool ExpansionDriveViewModel::holdsMarker(std::string_view name) const {
    return services::holdsInstallNowMarker(itemTypeOf(type_), name);
}

// Runs in a fixed order: confirm, delete, report an error, reload the name list, reread the list
// on screen, and for a pack's last content remove the folder too. The item is taken by value
// because the rows it came from are replaced on the way.
Task<> ExpansionDriveViewModel::deleteItem(ContentsInfo item, bool isFile) {
    const auto self = shared_from_this();
    if (!mounted_ || !ui_.confirmDelete) co_return;
    auto asking = ui_.confirmDelete(item.contentsname());
    const bool confirmed = co_await asking;
    if (!confirmed) co_return;
    auto deleting = services::controller().deleteFile(item.contentspath(), isFile);
    const ResultCode code = co_await deleting;
    // Ends here without reloading, so the lists stay as they were and the user can try again from
    // the HOME screen.
    if (code == kNotHomeScreen) {
        auto alert = alertModeChange();
        co_await alert;
        co_return;
    }
    // A failed delete says so before the lists are read again, so that it does not pass for a
    // success.
    if (code != 0 && code != kAbsentFile && mounted_ && ui_.alertErrorCode) {
        auto alert = ui_.alertErrorCode(code);
        co_await alert;
    }
    // Tested again because the keyboard may have been disconnected, or the container destroyed,
    // while the question or the delete was pending.
    if (connectedModelName_ && !containerAlive_.expired()) {
        // Again a coroutine without captures, for the reason given in start().
        Ui::Work reload = [self, modelName = *connectedModelName_]() -> Task<> {
            return [](std::shared_ptr<ExpansionDriveViewModel> model, std::string name) -> Task<> {
                auto load = model->loadNameList(std::move(name));
                co_await load;
            }(self, modelName);
        };
        if (mounted_ && ui_.underProgress) {
            auto reloading = ui_.underProgress(std::move(reload));
            co_await reloading;
        } else {
            auto reloading = reload();
            co_await reloading;
        }
    }
    if (isFile) {
        // Has to come before the folder step: this reading sets both emptiedPackPath_ and
        // readPacks_, which that step relies on.
        auto loading = getContentsData(openPackName_);
        co_await loading;
        // The delete took the pack's last item: the folder goes too (an install folder such as
        // INSTALL_NOW as well), and the packs are shown again. The kind's marker folder stays:
        // emptied, it is the App's mark again, which the pack list does not show.
        if (code != 0 || emptiedPackPath_.empty()) co_return;
        auto taking = services::deleteEmptiedFolders(itemTypeOf(type_), readPacks_, {item.contentspath()});
        const ResultCode packCode = co_await taking;
        if (!mounted_) co_return;
        if (packCode != 0 && ui_.alertErrorCode) {
            auto alert = ui_.alertErrorCode(packCode);
            co_await alert;
        }
        if (!mounted_) co_return;
        // Leaves the folder that has gone; back() also reads the pack list again.
        auto leaving = back();
        co_await leaving;
    } else {
        auto loading = getPackData();
        co_await loading;
    }
}

// --- rows ------------------------------------------------------------------------------------

void DriveListModel::setItems(const DriveItems& items, bool packs) {
    // The reset brackets both members, so that views never see rows of one list with the roles of
    // the other. The items are copied, and the model keeps its own rows from then on.
    beginResetModel();
    items_ = items;
    packs_ = packs;
    endResetModel();
}

int DriveListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant DriveListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& row = items_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(row.contentsname());
        case DeletableRole:
            // Contents can be deleted whatever their name; the reserved word protects packs only.
            // Both paint() and activate() ask this role, so a button that isn't drawn can't be
            // hit.
            return !packs_ || !ExpansionDriveViewModel::isReservedWordFolder(row.contentsname());
        case IsPackRole:
            return packs_;
        default:
            return {};
    }
}

QRect DriveRowDelegate::deleteRect(const QRect& row) {
    // A 32 x 32 box ending 16 pixels from the right edge. QRect::right() is left + width - 1,
    // hence the + 1; the - 1 in the height leaves out the divider. For a row of 300 x 44 at the
    // origin, x is 299 - 16 - 32 + 1 = 252 and y is (43 - 32) / 2 = 5. Painting and hit testing
    // share this rectangle.
    return QRect(row.right() - 16 - 32 + 1, row.top() + (row.height() - 1 - 32) / 2, 32, 32);
}

QSize DriveRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is the same for every row, which setUniformItemSizes(true) on the list requires.
    return {option.rect.width(), kRowHeight};
}

void DriveRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto& colors = drovikColors();
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(row, colors.mainBackgroundColor());
    int textLeft = row.left() + 16;
    if (index.data(DriveListModel::IsPackRole).toBool()) {
        const QRectF icon(row.left() + 16, row.top() + (row.height() - 1 - 24) / 2.0, 24, 24);
        paintAsset(*painter, "assets/images/folder_icon.svg", icon, colors.tabLabelColor());
        // QRectF::right() is left + width, without the - 1 of QRect: in a row at x = 0 the icon
        // ends at 40 and the text starts at 52. For a content the text starts at 16.
        textLeft = int(icon.right()) + 12;
    }
    const bool deletable = index.data(DriveListModel::DeletableRole).toBool();
    const QRect button = deleteRect(row);
    // With a button the text stops 8 pixels before it, otherwise 16 before the row's end. In a
    // pack row 300 wide that is 244, leaving 192 pixels for the name.
    const int textRight = deletable ? button.left() - 8 : row.right() - 16;
    const QFont font = appFont(FontFace::regular, 16);
    painter->setFont(font);
    painter->setPen(colors.tabLabelColor());
    // A row too narrow for icon and button would give a negative width, so it is held at 0.
    const QRect textBox(textLeft, row.top(), std::max(0, textRight - textLeft), row.height() - 1);
    painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight,
                                                    textBox.width()));
    if (deletable) {
        // Shrinking by 4 on each side draws the glyph in 24 x 24, while the clickable box stays 32
        // x 32.
        paintGlyph(*painter, IconFont::drovikAppIcons, kDeleteGlyph, QRectF(button).adjusted(4, 4, -4, -4),
                   colors.tabLabelColor());
    }
    // QRect::bottom() is the row's last pixel line, the one that the heights above leave free with
    // their - 1.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), colors.listBorderColor());
    painter->restore();
}

// --- the view --------------------------------------------------------------------------------

namespace {

// The 40-high bar above the list: its colour and a bottom border of the same colour.
class InformationLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor color = drovikColors().listInformationLineColor();
        painter.fillRect(rect(), color);
        painter.fillRect(QRect(0, height() - 1, width(), 1), color);
    }
};

// Reports each release of the left button to onTap_, after the base class has handled it. The
// position is in the viewport's coordinates, the same ones that indexAt() and visualRect() use.
class DriveListView : public QListView {
public:
    explicit DriveListView(std::function<void(const QPoint&)> onTap, QWidget* parent)
        : QListView(parent), onTap_(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QListView::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) onTap_(event->position().toPoint());
    }

private:
    std::function<void(const QPoint&)> onTap_;
};

// The view's loader: a spinner over a fully transparent barrier that no tap closes.
Task<> runUnderLoader(QWidget* context, ExpansionDriveViewModel::Ui::Work work) {
    DialogOptions options;
    options.barrierColor = Qt::transparent;
    options.barrierDismissible = false;
    options.escapeCloses = false;
    options.objectName = QStringLiteral("dialog.driveLoader");
    // The layer takes ownership of the spinner. The context isn't touched after this call, so the
    // view may go while the work runs.
    const auto handle = showDialog(context, new Spinner(), options);
    try {
        auto running = work();
        co_await running;
    } catch (...) {
        // A DialogHandle doesn't close its dialog when destroyed, so the failing path has to close
        // it as well as the normal one; otherwise an invisible layer would go on blocking the
        // window.
        handle.close();
        throw;
    }
    handle.close();
}

Task<> runUnderProgress(QWidget* context, ExpansionDriveViewModel::Ui::Work work) {
    // No try block is needed here: the ProgressSpinner inside showProgress() closes in its
    // destructor, on an error too.
    auto running = showProgress(context, std::move(work));
    co_await running;
}

Task<> alert(QWidget* context, AlertPopupOptions options) {
    // Waits until the popup is done and drops its result, to fit the seams that return a plain
    // Task<>.
    auto shown = showAlertPopup(context, std::move(options));
    co_await shown;
}

}  // namespace

ExpansionDrive::ExpansionDrive(ExpansionDriveEnum type, services::ProviderContainer& container,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName("expansionDrive");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    line_ = new InformationLine(this);
    line_->setObjectName("expansionDrive.informationLine");
    line_->setFixedHeight(40);
    auto* lineRow = new QHBoxLayout(line_);
    // The bottom margin of 1 leaves the border line free, which is why the back button is 39 high
    // in a line of 40.
    lineRow->setContentsMargins(0, 0, 16, 1);
    auto* back = stripBackButton([] { return drovikColors().tabLabelColor(); }, line_);
    back->setObjectName("expansionDrive.back");
    back->setFixedSize(36, 39);
    back_ = back;
    count_ = new PaletteText({}, appFont(FontFace::regular, 14),
                             [] { return drovikColors().tabLabelColor(); }, 0.5, line_);
    count_->setObjectName("expansionDrive.count");
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineRow->addWidget(back_);
    lineRow->addStretch();
    lineRow->addWidget(count_);
    column->addWidget(line_);

    rows_ = new DriveListModel(this);
    auto* list = new DriveListView([this](const QPoint& at) { activate(at); }, this);
    list->setObjectName("expansionDrive.list");
    list->setModel(rows_);
    list->setItemDelegate(new DriveRowDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    // Nothing is ever selected; a tap takes effect through activate() alone.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the background painted by paintEvent() show through below the last row.
    list->setStyleSheet("QListView { background: transparent; }");
    list_ = list;
    column->addWidget(list_, 1);
    // build() hides an empty list, and this spacer then takes up the height, keeping the
    // information line at the top. While the list shows, its stretch of 1 wins over the 0 here.
    column->addStretch(0);

    // The seams hold the view by raw pointer. That holds good because the destructor unmounts the
    // model, which tests mounted_ before it calls them.
    QWidget* context = this;
    ExpansionDriveViewModel::Ui ui;
    ui.underLoader = [context](ExpansionDriveViewModel::Ui::Work work) {
        return runUnderLoader(context, std::move(work));
    };
    ui.underProgress = [context](ExpansionDriveViewModel::Ui::Work work) {
        return runUnderProgress(context, std::move(work));
    };
    ui.confirmDelete = [context](const std::string& name) {
        const auto texts = textsOf(context);
        return showInformationPopup(context, texts.deleteWhat(QString::fromStdString(name)),
                                    destructiveOptions(texts, texts.alertMessage()));
    };
    ui.alertModeChange = [context] {
        return alert(context, {textsOf(context).errorModeChange(), std::nullopt});
    };
    ui.alertErrorCode = [context](ResultCode code) {
        const auto texts = textsOf(context);
        return alert(context, {texts.unExpectedError(), texts.errorCode() + " " + QString::number(code)});
    };
    ui.rebuild = [this] { build(); };
    // Created after the widgets, since build(), which the rebuild seam calls, uses the count, the
    // back button and the list.
    model_ = ExpansionDriveViewModel::create(type, container, std::move(ui));

    QObject::connect(back, &QAbstractButton::clicked, this, [this] { lastAction_ = model_->back(); });
    build();
    // The first load runs after the first build.
    QTimer::singleShot(0, this, [this] { lastAction_ = model_->start(); });
}

ExpansionDrive::~ExpansionDrive() { model_->unmount(); }

void ExpansionDrive::build() {
    const auto texts = textsOf(this);
    const bool packs = model_->openPackName().empty();
    const DriveItems& items = packs ? model_->installedPacks() : model_->packContents();
    // Indexed by the view model's type, so it follows the order of ExpansionDriveEnum.
    static constexpr model::ContentType kinds[] = {model::ContentType::style, model::ContentType::voice,
                                                   model::ContentType::multipad, model::ContentType::song};
    count_->setText(packs ? QString::number(items.size()) + " " + texts.pack()
                          : contentCountText(items.size(), kinds[static_cast<std::size_t>(model_->type())], texts));
    back_->setVisible(!packs);
    rows_->setItems(items, packs);
    list_->setVisible(!items.empty());
    update();
}

void ExpansionDrive::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

void ExpansionDrive::changeEvent(QEvent* event) {
    // A new language relabels the line in place.
    if (event->type() == QEvent::LanguageChange) build();
    QWidget::changeEvent(event);
}

QRect ExpansionDrive::deleteButtonRect(int row) const {
    // The result is in the coordinates of the list's viewport, not of this widget.
    return DriveRowDelegate::deleteRect(list_->visualRect(rows_->index(row)));
}

void ExpansionDrive::activate(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) return;
    // A copy, not a reference: openPack() rebuilds the view, which replaces the model's rows.
    const auto item = rows_->item(index.row());
    const bool packs = rows_->packs();
    // On a protected pack the place of the missing button is ordinary row area, so a tap there
    // opens the pack.
    if (index.data(DriveListModel::DeletableRole).toBool() &&
        DriveRowDelegate::deleteRect(list_->visualRect(index)).contains(position)) {
        // The row's list decides what is deleted: on the pack list isFile is false, inside a pack
        // it is true.
        lastAction_ = model_->deleteItem(item, !packs);
    } else if (packs) {
        lastAction_ = model_->openPack(item.contentsname());
    }
}

}  // namespace app::widgets
