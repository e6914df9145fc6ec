/*
 * Decides which of three controls the install area shows and turns a press on INSTALL ALL into an
 * installer run. The widget listens to the state container, and each notice leads to refresh(),
 * which computes the state again from the container and sets visibility, names and geometry from
 * it. A press starts the installAll() coroutine, which completes the catalogues, copies the queue,
 * asks for a name and launches the run detached. The page may be destroyed during any of its
 * waits, so a QPointer is tested before the page is used again.
 */
#include "app/desktop/install_area.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "app/desktop/road_page.h"
#include "app/l10n/l10n.h"
#include "app/services/content_installer.h"
#include "app/services/installed_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/search_all_kinds.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/memory_bar.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using services::ProviderContainer;
using widgets::drovikColors;

InstallAreaState installAreaState(std::optional<model::Instruments> connected,
                                  std::int64_t installedWaveSize, std::int64_t queueSize) {
    // Must come first, since the comparison below dereferences the optional.
    if (!connected) return InstallAreaState::connectKeyboard;
    // With a memory of 1000 bytes and 600 installed, a queue of 399 gives 999 and fits, while a
    // queue of 400 gives 1000 and does not.
    return queueSize + installedWaveSize < model::info(*connected).waveMemorySize
               ? InstallAreaState::installAll
               : InstallAreaState::dataLimitExceeded;
}

QueuedLists queuedLists(ProviderContainer& container) {
    return {queuedItems<model::StyleMetaData>(container), queuedItems<model::VoiceMetaData>(container),
            queuedItems<model::MultiPadMetaData>(container), queuedItems<model::SongMetaData>(container)};
}

bool installAllOffered(ProviderContainer& container) {
    // Without the second test the button would be disabled on an empty queue even when a press is
    // what would load the unanswered catalogue.
    return !queuedLists(container).empty() || services::someCatalogueUnanswered(container);
}

InstallAreaState installAreaState(ProviderContainer& container) {
    // The connected keyboard decides here, not the selected one that the searches use, because the
    // memory limit belongs to the device that receives the data.
    const auto& connected = container.read(services::connectedInstrumentProvider);
    return installAreaState(connected ? std::optional(connected->instrument) : std::nullopt,
                            container.read(services::installedWaveSizeProvider),
                            widgets::getQueueInstallSize(container));
}

services::Task<> installAll(QWidget* context, ProviderContainer& container,
                            widgets::LocalClock clock) {
    // Becomes null when the widget is destroyed, which the raw context pointer cannot show.
    QPointer<QWidget> page(context);
    // The queue of a kind whose catalogue is not whole is not known: installing what is known
    // would leave the rest behind under INSTALLATION COMPLETE. Every kind is asked for again
    // first; one the server still does not answer refuses the install with the network alert.
    if (!services::everyCatalogueWhole(container)) {
        auto loading = widgets::showProgress(context, [&container] { return services::loadEveryCatalogueWhole(container); });
        // The await is evaluated before the page test, so the test sees the page as it is after
        // the wait.
        if (!co_await loading || page.isNull()) co_return;
    }
    // Read after the loading, which may have brought in queued items, and copied before the dialog
    // opens: an item queued while the name is being typed is not part of this run.
    QueuedLists queue = queuedLists(container);
    if (queue.empty()) co_return;
    auto asking = widgets::showInstallNameInputPopup(context, std::move(clock));
    const std::optional<QString> name = co_await asking;
    // No value and an empty name both end here with nothing started. The page test protects the
    // use of page.data() below.
    if (!name || name->isEmpty() || page.isNull()) co_return;
    // Each run has its own installer and download client; the page does not wait for it.
    auto installer = std::make_shared<services::ContentsInstaller>();
    auto roadPage = std::make_shared<WidgetRoadPage>(page.data(), &container);
    // The captures live in the lambda object, not in the coroutine's frame, so that object has to
    // exist until the run ends. Calling the lambda here as a temporary would leave installer,
    // roadPage and queue dangling at the first suspension.
    services::detach(services::launch(
        [installer, roadPage, &container, installName = name->toStdString(),
         queue = std::move(queue)]() -> services::Task<> {
            auto running = installer->runInstallAll(roadPage, container, installName, queue.styles,
                                                    queue.voices, queue.multiPads, queue.songs);
            co_await running;
        }));
}

// --- the widget ------------------------------------------------------------------------------

namespace {

constexpr int kControlHeight = 56;
constexpr int kInstallAllWidth = 400;
constexpr int kDataLimitWidth = 342;

// A button of the area: a rounded fill with a picture before the text, both in the ink.
QAbstractButton* areaButton(const QString& name, std::function<QColor()> fill,
                            std::function<QColor()> ink, std::string_view picture,
                            std::function<QString()> text) {
    // Everything is captured by copy, but picture is a view that does not own its characters; the
    // callers pass string literals, which last as long as the program. The colours and the text
    // are fetched at each paint, so a palette or language change shows at the next one.
    auto* button = new widgets::PaintedButton([=](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        // The cast requires the painter to have been opened on the button itself, not on an image.
        // The opacity is set before anything is drawn, so it fades the fill, the picture and the
        // label together.
        if (!static_cast<QWidget*>(painter.device())->isEnabled()) painter.setOpacity(kDisabledInstallAllOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill());
        painter.drawRoundedRect(QRectF(box), 8, 8);
        const QString label = text();
        const QFont font = widgets::appFont(widgets::FontFace::bold, 16, 1.28);
        const int textWidth = QFontMetrics(font).horizontalAdvance(label);
        // Centres the 24-pixel picture, a 12-pixel gap and the text as one group. In a box 400
        // wide starting at 0, center().x() is 199; a text of 100 gives left = 199 - 68 = 131, and
        // the label starts at 167.
        const int left = box.center().x() - (24 + 12 + textWidth) / 2;
        widgets::paintAsset(painter, picture, QRectF(left, box.center().y() - 12, 24, 24), ink());
        painter.setFont(font);
        painter.setPen(ink());
        // The 4 extra pixels leave room beyond the measured width; the text is aligned left, so
        // they do not shift it.
        painter.drawText(QRect(left + 36, box.top(), textWidth + 4, box.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    });
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The inert label: yellow, a 3-pixel blue border, dark text, in every colour mode.
class DataLimitLabel : public QWidget {
public:
    explicit DataLimitLabel(QWidget* parent) : QWidget(parent) {
        setObjectName("installArea.dataLimit");
        setAccessibleName(QString::fromLatin1(kDataLimitExceeded));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(0xFF00A3FF), 3));
        painter.setBrush(QColor::fromRgba(0xFFE3E65D));
        // A pen stroke is centred on its path, so the path is inset by half of the 3 pixels. At a
        // width of 342 it runs from 1.5 to 340.5 and the stroke covers 0 to 342; without the inset
        // the outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        painter.setFont(widgets::appFont(widgets::FontFace::bold, 16, 1.28));
        painter.setPen(QColor::fromRgba(0xFF131418));
        painter.drawText(rect(), Qt::AlignCenter, QString::fromLatin1(kDataLimitExceeded));
    }
};

}  // namespace

InstallArea::InstallArea(ProviderContainer& container, ConnectKeyboard connectKeyboard,
                         QWidget* parent)
    : QWidget(parent), container_(container), connectKeyboard_(std::move(connectKeyboard)) {
    setObjectName("installArea");
    // Looks the texts up when called, so a label painted after a language change is in the new
    // language.
    const auto texts = [this] { return widgets::textsOf(this); };
    connect_ = areaButton(
        "installArea.connect", [] { return drovikColors().connectYourKeyboardBackgroundColor(); },
        [] { return drovikColors().okButtonTextColor(); },
        "assets/images/connect_your_keyboard_icon.svg",
        [texts] { return texts().connectYourKeyboard(); });
    installAll_ = areaButton(
        "installArea.installAll", [] { return drovikColors().okButtonColor(); },
        [] { return drovikColors().okButtonTextColor(); }, "assets/images/install_icon.svg",
        [texts] { return texts().installAll(); });
    connect_->setParent(this);
    installAll_->setParent(this);
    dataLimit_ = new DataLimitLabel(this);
    QObject::connect(connect_, &QAbstractButton::clicked, this, [this] {
        if (connectKeyboard_) connectKeyboard_(this);
    });
    QObject::connect(installAll_, &QAbstractButton::clicked, this, [this] {
        // The task is stored first and then passed on as an lvalue, so lastInstallAll() can still
        // return it after the detach.
        lastInstallAll_ = installAll(this, container_, clock_);
        services::detach(*lastInstallAll_);
    });

    // Takes any value type, because the providers listened to hold different ones. The value is
    // ignored: refresh() reads the container itself.
    const auto again = [this](const auto&) { refresh(); };
    watches_.push_back(container.listen(services::connectedInstrumentProvider, again));
    watches_.push_back(container.listen(services::installedWaveSizeProvider, again));
    for (const auto type : services::kItemTypes) {
        // The template lambda receives the metadata type that belongs to the item type, which
        // selects the catalogue list to listen to.
        services::withItemType(type, [&]<class Meta>() {
            watches_.push_back(
                container.listen(services::ContentsKind<Meta>::listProvider(), again));
        });
    }
    // Has to follow the creation of all three controls, since refresh() dereferences each of them.
    refresh();
}

void InstallArea::refresh() {
    state_ = installAreaState(container_);
    connect_->setVisible(state_ == InstallAreaState::connectKeyboard);
    installAll_->setVisible(state_ == InstallAreaState::installAll);
    // Set in every state, also while the button is hidden, so it is already right when the button
    // appears.
    installAll_->setEnabled(installAllOffered(container_));
    dataLimit_->setVisible(state_ == InstallAreaState::dataLimitExceeded);
    const auto texts = widgets::textsOf(this);
    // The labels are only painted, so the accessible names are set separately and renewed here
    // after a language change.
    connect_->setAccessibleName(texts.connectYourKeyboard());
    installAll_->setAccessibleName(texts.installAll());
    place();
    update();
}

void InstallArea::resizeEvent(QResizeEvent*) { place(); }

void InstallArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
}

void InstallArea::place() {
    // A height of 80 gives top = 12. A height of 40 gives -8, so the control is cut equally above
    // and below.
    const int top = (height() - kControlHeight) / 2;
    connect_->setGeometry(0, top, width(), kControlHeight);
    // A column narrower than a control (a narrow window) narrows the control to it.
    const int installAllWidth = std::min(kInstallAllWidth, width());
    const int dataLimitWidth = std::min(kDataLimitWidth, width());
    // At a width of 1000 the button starts at 300; at 360 it shrinks to 360 and starts at 0, while
    // the data limit label keeps its 342 and starts at 9.
    installAll_->setGeometry((width() - installAllWidth) / 2, top, installAllWidth, kControlHeight);
    dataLimit_->setGeometry((width() - dataLimitWidth) / 2, top, dataLimitWidth, kControlHeight);
}

}  // namespace app::desktop
