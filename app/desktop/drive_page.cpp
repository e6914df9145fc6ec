/*
 * Shows how much of the connected keyboard's wave memory is in use and runs the clean-up that
 * frees part of it. Clicks and menu changes go to DriveViewModel, which reads app state from the
 * container and reaches the screen through the callbacks in Ui; pageDriveUi fills these for a
 * widget, and the page adds `entered`. The page listens to the menu to learn when it is entered,
 * and to the keyboard and two size providers to refresh the figures. The estimate and the clean-up
 * run as tasks that capture the container by reference, so it has to outlive them.
 */
#include "app/desktop/drive_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cmath>

#include "app/desktop/connection_dialog.h"
#include "app/desktop/road_page.h"
#include "app/desktop/pages.h"
#include "app/desktop/selected_menu.h"
#include "app/services/contents_downloader.h"
#include "app/services/defrag_estimate.h"
#include "app/services/defrag_executor.h"
#include "app/services/install_progress.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drive_view.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/memory_bar.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using services::ProviderContainer;
using services::Task;
using widgets::drovikColors;
using widgets::DrovikAppMenu;

// Both comparisons are made in megabytes after the conversion. With 600 MB used and 400 MB after,
// freed is 200 and shownAfter 400; with an estimate of 700 MB, freed stops at 0 and shownAfter at
// 600.
DriveMemory driveMemory(std::int64_t usedBytes, std::int64_t totalBytes, double afterBytes) {
    DriveMemory memory;
    // Without a total the used bytes are dropped as well. Used is then 0, so an estimate left from
    // an earlier keyboard gives 0 freed and 0 shown, although afterMB itself still carries it.
    if (totalBytes != 0) {
        memory.usedMB = static_cast<double>(usedBytes) / 1024 / 1024;
        memory.totalMB = static_cast<double>(totalBytes) / 1024 / 1024;
    }
    memory.afterMB = afterBytes / 1024 / 1024;
    memory.freedMB = std::max(0.0, memory.usedMB - memory.afterMB);
    memory.shownAfterMB = std::min(memory.afterMB, memory.usedMB);
    return memory;
}

// Prints shownAfterMB and not afterMB, so an estimate above the used size does not read as if a
// clean-up would add data. Figures of 600.9, 400.2 and 1024 give "600 → 400 / 1024 MB".
QString driveMemoryText(const DriveMemory& memory) {
    const auto whole = [](double value) { return QString::number(static_cast<long long>(std::floor(value))); };
    return whole(memory.usedMB) + " \u2192 " + whole(memory.shownAfterMB) + " / " + whole(memory.totalMB) + " MB";
}

// --- view model ----------------------------------------------------------------------------

DriveViewModel::DriveViewModel(ProviderContainer& container, Ui ui)
    : container_(container), ui_(std::make_shared<Ui>(std::move(ui))) {}

// Returns at once: the estimate goes on in estimate_, and its result reaches the page through the
// size provider the page listens to.
void DriveViewModel::enter() {
    // Runs before the estimate is launched, so the desktop page already has its tab's view when
    // the progress overlay goes up.
    if (ui_->entered) ui_->entered();
    // A new estimate of what a clean-up keeps; without a keyboard it stays as it was.
    estimate_ = services::launch([ui = ui_, &container = container_]() -> Task<> {
        // The task captures the shared Ui and the container, not the model, because the model may
        // be destroyed while the keyboard is still answering.
        Ui::Work work = [&container] { return services::estimateFreeSpaceAfterDefrag(container); };
        try {
            // Both branches run the same work and let its exceptions out to the handler below;
            // they differ just in whether the overlay covers the page meanwhile.
            if (ui->underProgress) {
                auto running = ui->underProgress(std::move(work));
                co_await running;
            } else {
                auto running = work();
                co_await running;
            }
        } catch (const std::exception&) {
            // The keyboard did not answer: the last estimate stays.
        }
    });
}

// Without a keyboard the total is passed as 0, which makes driveMemory show zeros whatever the two
// size providers still hold.
DriveMemory DriveViewModel::memory() const {
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    const std::int64_t total = connected ? model::info(connected->instrument).waveMemorySize : 0;
    return driveMemory(container_.read(services::installedWaveSizeProvider), total,
                       container_.read(services::defragAfterSizeProvider));
}

bool DriveViewModel::connected() const {
    return container_.read(services::connectedInstrumentProvider).has_value();
}

// Asks first, then starts the road in cleanUpRun_ and finishes without awaiting it. The end of
// this task therefore means "answered", not "cleaned up"; await cleanUpRun() for the latter.
Task<> DriveViewModel::cleanUp() {
    // A copy of the shared pointer keeps the callbacks alive across the question. Members of the
    // model must not be touched after the co_await until the page is known to be there still.
    auto ui = ui_;
    bool confirmed = false;
    if (ui->confirmCleanUp) {
        auto asking = ui->confirmCleanUp();
        confirmed = co_await asking;
    }
    // A refusal and a missing confirmation callback both end here, since `confirmed` starts as
    // false.
    if (!confirmed) co_return;
    // The page, and this model with it, may have gone while the question was open.
    auto page = ui->roadPage ? ui->roadPage() : nullptr;
    // Passing this check is what makes the use of cleanUpRun_ and container_ below valid: the page
    // owns the model, so a mounted page means the model is alive.
    if (!page || !page->mounted()) co_return;
    auto executor = std::make_shared<services::DefragExecutor>(
        std::make_shared<services::ContentsDownloader>(services::appWideDownloadCounter()));
    // The executor and the page are captured as shared pointers, so the road does not depend on
    // the locals of this coroutine, which ends right after the launch.
    cleanUpRun_ = services::launch([executor, page, &container = container_]() -> Task<> {
        auto running = executor->runDefrag(page, container);
        co_await running;
    });
}

// The same notifier both remembers the previous menu and switches to it; the page then learns that
// it was left through its own menu subscription.
void DriveViewModel::back() {
    auto menu = container_.notifier(selectedMenuProvider);
    menu->selectedMenu(menu->previousMenu());
}

// --- page ----------------------------------------------------------------------------------

DriveViewModel::Ui pageDriveUi(QWidget* page, services::ProviderContainer& container) {
    // QPointer turns null when the widget is deleted. The callbacks hold this copy and not the raw
    // pointer, since they may be called after the page has gone.
    QPointer<QWidget> self(page);
    DriveViewModel::Ui ui;
    ui.underProgress = [self](DriveViewModel::Ui::Work work) -> Task<> {
        // With the page gone there is nothing to lay an overlay over, but the work is still done,
        // so the estimate is brought up to date all the same.
        if (!self) {
            auto bare = work();
            co_await bare;
            co_return;
        }
        auto running = widgets::showProgress(self.data(), std::move(work));
        co_await running;
    };
    ui.confirmCleanUp = [self]() -> Task<bool> {
        // A page that has gone counts as a "no", so no clean-up starts without an answer.
        if (!self) co_return false;
        const auto texts = widgets::textsOf(self.data());
        widgets::InformationPopupOptions options;
        options.subMessage = texts.cleanUpSub();
        options.okText = texts.cleanUp();
        options.okBackgroundColor = QColor::fromRgba(0xFFF30E0E);
        options.okTextColor = Qt::white;
        auto asking = widgets::showInformationPopup(self.data(), texts.cleanUpAlert(), options);
        co_return co_await asking;
    };
    // Hands over the widget pointer even when it is null by now; DriveViewModel::cleanUp asks the
    // result for mounted() before it uses it.
    ui.roadPage = [self, &container]() -> std::shared_ptr<services::RoadPage> {
        return std::make_shared<WidgetRoadPage>(self.data(), &container);
    };
    return ui;
}

namespace {

constexpr QRgb kTopBarColor = 0xFF00A3FF;

class TopBar : public QWidget {
public:
    TopBar() { setFixedHeight(32); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(kTopBarColor)); }
};

// A vertical line in dividerColor.
class VerticalLine : public QWidget {
public:
    VerticalLine() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), drovikColors().dividerColor()); }
};

// The clean-up column: as wide as a detail panel, narrower in a narrow window.
class DriveCleanUpColumn : public QWidget {
public:
    DriveCleanUpColumn() {
        setMinimumWidth(PageDetailPanel::kNarrowest);
        setMaximumWidth(PageDetailPanel::kWidth);
    }
    // States the full panel width as the preferred one, whatever the children ask for. The layout
    // starts from it and may go down to kNarrowest when the window gets tight.
    QSize sizeHint() const override { return {PageDetailPanel::kWidth, QWidget::sizeHint().height()}; }
};

}  // namespace

// Builds the model first, since the button and tab callbacks use it, then the widgets from top to
// bottom, and the subscriptions last. A notice calls showMemory or showTab, and those need the
// widgets in place.
DesktopExpansionDrivePage::DesktopExpansionDrivePage(ProviderContainer& container, QWidget* parent)
    : TabbedPage(parent), container_(container), connectKeyboard_(connectKeyboardAction(container)) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::expansionDrive));
    DriveViewModel::Ui ui = pageDriveUi(this, container);
    // pageDriveUi leaves this callback empty. It has to be set before the Ui is moved into the
    // model, which offers no way to change it later.
    ui.entered = [this] { showTab(); };
    model_ = std::make_unique<DriveViewModel>(container, std::move(ui));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TopBar;
    bar->setObjectName("drive.topBar");
    auto* barRow = new QHBoxLayout(bar);
    barRow_ = barRow;
    barRow->setSpacing(0);
    // The label is looked up at each paint, so a new language needs no new button. The picture
    // spans 4 to 26 from the left edge and the text starts at 28; labelBar reckons with the same
    // 28.
    back_ = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        widgets::paintAsset(painter, "assets/images/chevron_backward.svg",
                            QRectF(box.left() + 4, box.center().y() - 10, 22, 22), Qt::white);
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 14, 1.0));
        painter.setPen(Qt::white);
        painter.drawText(box.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         widgets::textsOf(this).back());
    });
    back_->setObjectName("drive.back");
    back_->setFixedHeight(32);
    connect(back_, &QAbstractButton::clicked, this, [this] { model_->back(); });
    title_ = new widgets::PaletteText(widgets::textsOf(this).userDrive(),
                                      widgets::appFont(widgets::FontFace::regular, 16, 1.0),
                                      [] { return QColor(Qt::white); });
    title_->setObjectName("drive.title");
    title_->setAlignment(Qt::AlignCenter);
    barRow->addWidget(back_);
    // The title takes all the width beside the button; the right margin set in labelBar is what
    // brings it back to the middle of the bar.
    barRow->addWidget(title_, 1);
    column->addWidget(bar);
    // Called once the button, the title and the row exist, because it sets the width or margins of
    // all three.
    labelBar();

    auto* body = new QWidget;
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);

    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto* header = new PageHeader;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 1, 0, 1);
    headerColumn->setSpacing(0);
    // The bar has marked the new tab and left out presses on the current one before this callback
    // runs, so a press on the open tab does not rebuild its view.
    tabBar_ = new PageTabBar(
        "drive.tabs",
        contentTabLabels,
        [this](int index) {
            model_->chooseTab(index);
            showTab();
        },
        this);
    // Narrower in a narrow window (down to the minimum), as the other pages' tab bars.
    tabBar_->setFixedHeight(48);
    tabBar_->setMinimumWidth(272);
    tabBar_->setMaximumWidth(376);
    headerColumn->addWidget(tabBar_, 0, Qt::AlignLeft);
    headerColumn->addWidget(new PageDivider);
    headerColumn->addStretch();
    leftColumn->addWidget(header);
    viewHolder_ = new QWidget;
    viewHolder_->setObjectName("drive.tabPage");
    auto* holderLayout = new QVBoxLayout(viewHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(viewHolder_, 1);
    bodyRow->addWidget(left, 1);
    bodyRow->addWidget(new VerticalLine);

    auto* right = new DriveCleanUpColumn;
    right->setObjectName("drive.cleanUpPage");
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(new PageHeader);
    rightColumn->addStretch();
    auto* info = new QWidget;
    info->setObjectName("drive.memoryInformation");
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(20, 20, 20, 20);
    infoColumn->setSpacing(0);
    // The zeros are placeholders until showMemory, called at the end of the constructor, sets the
    // real sizes.
    bar_ = widgets::expansionMemoryBar(0, 0, 0);
    bar_->setObjectName("drive.memoryBar");
    bar_->setFixedHeight(10);
    infoColumn->addWidget(bar_);
    infoColumn->addSpacing(5);
    text_ = new widgets::PaletteText({}, widgets::appFont(widgets::FontFace::regular, 14, 1.0),
                                     [] { return drovikColors().tabLabelColor(); });
    text_->setObjectName("drive.memoryText");
    infoColumn->addWidget(text_);
    infoColumn->addSpacing(15);
    cleanUp_ = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        const auto& colours = drovikColors();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.okButtonColor());
        painter.drawRoundedRect(QRectF(box), 8, 8);
        const QString label = widgets::textsOf(this).cleanUp();
        const QFont font = widgets::appFont(widgets::FontFace::bold, 16, 1.0);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
        // Centres icon, gap and text as one group. A label 120 wide makes a group of 160, so the
        // icon starts 80 left of the middle and the text 40 after that.
        const double left = box.center().x() - (32 + 8 + textWidth) / 2;
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, 59414,
                            QRectF(left, box.center().y() - 16, 32, 32), colours.okButtonTextColor());
        painter.setFont(font);
        painter.setPen(colours.okButtonTextColor());
        painter.drawText(QRectF(left + 40, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter, label);
    });
    cleanUp_->setObjectName("drive.cleanUp");
    cleanUp_->setFixedHeight(56);
    cleanUp_->setMaximumWidth(400);
    // The click handler cannot wait for an answer, so the pending question is kept in
    // lastCleanUp_.
    connect(cleanUp_, &QAbstractButton::clicked, this, [this] { lastCleanUp_ = model_->cleanUp(); });
    connect_ = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(box), 8, 8);
        // The clip rounds both the fill and the picture; without it their square corners would
        // show.
        painter.setClipPath(shape);
        painter.fillRect(box, drovikColors().connectYourKeyboardBackgroundColor());
        // Inked as the cards ink the same yellow: the picture's own light lines vanish on it.
        widgets::paintAsset(painter, "assets/images/connect_your_keyboard.svg", QRectF(box),
                            drovikColors().okButtonTextColor());
    });
    connect_->setObjectName("drive.connect");
    connect_->setFixedHeight(56);
    // The action is read at the press, so one set later through setConnectKeyboard takes effect on
    // this button; an empty one makes the press do nothing.
    connect(connect_, &QAbstractButton::clicked, this, [this] {
        if (connectKeyboard_) connectKeyboard_(this);
    });
    // These two buttons share one place in the column: showMemory makes one visible and hides the
    // other, depending on whether a keyboard is connected.
    infoColumn->addWidget(cleanUp_);
    infoColumn->addWidget(connect_);
    rightColumn->addWidget(info);
    bodyRow->addWidget(right);
    column->addWidget(body, 1);

    shown_ = container.read(selectedMenuProvider) == DrovikAppMenu::expansionDrive;
    subscriptions_.push_back(container.listen(selectedMenuProvider, [this](DrovikAppMenu menu) {
        // Compares with the old shown_, so it must stay before the next line. Another notice for
        // this same menu while the page is shown is not an entry and starts no second estimate.
        const bool entering = menu == DrovikAppMenu::expansionDrive && !shown_;
        shown_ = menu == DrovikAppMenu::expansionDrive;
        if (entering) model_->enter();
    }));
    // A generic lambda, because the three providers carry different value types. The value is
    // ignored: showMemory reads all figures again through the model, so they always come from one
    // moment.
    const auto changed = [this](const auto&) { showMemory(); };
    subscriptions_.push_back(container.listen(services::connectedInstrumentProvider, changed));
    subscriptions_.push_back(container.listen(services::installedWaveSizeProvider, changed));
    subscriptions_.push_back(container.listen(services::defragAfterSizeProvider, changed));
    showMemory();
}

// Ends the subscriptions while the widgets and the model still exist, so that no notice can run
// showMemory or enter on a page that is half destroyed.
DesktopExpansionDrivePage::~DesktopExpansionDrivePage() { subscriptions_.clear(); }

QString DesktopExpansionDrivePage::memoryText() const { return text_->text(); }

// The bar takes the freed part, not the kept one: 1024 total, 600 used and 400 kept arrive as
// 1024, 600 and 200.
void DesktopExpansionDrivePage::showMemory() {
    const DriveMemory memory = model_->memory();
    bar_->setSizes(memory.totalMB, memory.usedMB, memory.freedMB);
    text_->setText(driveMemoryText(memory));
    const bool connected = model_->connected();
    cleanUp_->setVisible(connected);
    connect_->setVisible(!connected);
}

void DesktopExpansionDrivePage::showTab() {
    // Each showing of a tab makes its view afresh, which reads its list again.
    tabBar_->setCurrent(model_->tab());
    // Deleting a widget also takes it out of its layout, so the holder contains one view at a
    // time. Before the first entry the pointer is null and this does nothing.
    delete view_;
    // The tab index is cast straight to the enum, so the enum's values 0 to 3 must follow the
    // order of the tabs. DriveViewModel::chooseTab keeps the index inside that range.
    view_ = new widgets::ExpansionDrive(static_cast<widgets::ExpansionDriveEnum>(model_->tab()), container_);
    viewHolder_->layout()->addWidget(view_);
}

// Needed at construction and after a language change, as the width depends on the translated word.
// A word 45 wide gives 28 + 45 + 8 = 81; one of 30 would give 66 and is raised to 70.
void DesktopExpansionDrivePage::labelBar() {
    const auto texts = widgets::textsOf(this);
    title_->setText(texts.userDrive());
    // The slot is 70 wide, wider where the language's BACK needs it; the title stays centred.
    const QFontMetrics metrics(widgets::appFont(widgets::FontFace::regular, 14, 1.0));
    const int width = std::max(70, 28 + metrics.horizontalAdvance(texts.back()) + 8);
    back_->setFixedWidth(width);
    // The empty margin at the right equals the button at the left, which puts the middle of the
    // title on the middle of the bar.
    barRow_->setContentsMargins(0, 0, width, 0);
}

// Reached from TabbedPage::changeEvent when the language changes; it goes back to the first tab.
void DesktopExpansionDrivePage::renewTabs() {
    // Has to be read before the model resets its tab to 0.
    const bool moved = model_->tab() != 0;
    model_->renewTabs();
    tabBar_->relabel();
    labelBar();
    tabBar_->setCurrent(0);
    // If the first tab was already open, its view stays. Before the first entry there is no view,
    // and none is made here either.
    if (view_ && moved) showTab();
}

}  // namespace app::desktop
