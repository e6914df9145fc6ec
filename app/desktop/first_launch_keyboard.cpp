/*
 * Draws the step that shows the saved keyboard between a title bar and a bar with BACK and NEXT.
 * The constructor lays out the two bars and an empty body, then calls build(), which puts a
 * spinner in the body and starts an asynchronous read of the saved instrument. The result goes to
 * showSaved(), which replaces the spinner with a tile. A change of the connected keyboard runs
 * build() again, so the body is filled anew and a counter decides which read may still show its
 * result. The connection dialog is opened separately, from the show event.
 */
#include "app/desktop/first_launch_keyboard.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/desktop/connection_dialog.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/connecting_page.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using namespace widgets;

namespace {

// Fully opaque; it is also the text colour on the white title bar and on the filled button.
constexpr QRgb kBackground = 0xFF131418;
constexpr int kBarHeight = 80;
constexpr QSize kTileSize(328, 212);

// The saved keyboard: its picture, its model name and serial number, and the frame of its
// connection type when it is the connected keyboard.
class SavedKeyboardTile : public QWidget {
public:
    SavedKeyboardTile(model::SelectedInstrument saved, std::optional<model::ConnectType> type)
        : saved_(std::move(saved)), type_(type) {
        setObjectName("firstLaunchKeyboard.tile");
        setFixedSize(kTileSize);
        // What it shows, for tests and accessibility.
        setProperty("label", label());
        // Empty when there is no connection type. Both properties are set only here, so a change
        // of connection needs a new tile.
        setProperty("frame", type_ ? QString::fromStdString(model::toString(*type_)) : QString());
    }
    QString label() const {
        model::MyKeyboardItem item;
        item.instrument = saved_.instrument;
        item.serialNumber = saved_.serialNumber;
        return keyboardTileName(QString(), item);
    }
    std::optional<model::ConnectType> connectType() const { return type_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred in the 328 wide tile the picture starts at x = 14, the same as its top margin.
        // It ends at y = 164, and the label's 34 pixels reach 198, which leaves 14 below in the
        // height of 212.
        const QRectF picture((width() - 300) / 2.0, 14, 300, 150);
        paintAsset(painter, model::info(saved_.instrument).imageAsset, picture, QColor(Qt::white), Fit::cover);
        painter.setPen(Qt::white);
        painter.setFont(appFont(FontFace::regular, 16, 1.0));
        painter.drawText(QRectF(0, picture.bottom(), width(), 34), Qt::AlignCenter, label());
        // Drawn last and over the whole tile, so the frame lies on top of the picture and the
        // label.
        if (type_) paintAsset(painter, framePicture(*type_), QRectF(rect()));
    }

private:
    model::SelectedInstrument saved_;
    std::optional<model::ConnectType> type_;
};

// BACK (outlined) and NEXT (filled white) of the bottom bar.
CardButton* barButton(l10n::Key key, bool filled, const char* objectName) {
    CardButtonStyle style{QSize(200, 48),
                          [filled] { return filled ? QColor(Qt::white) : QColor(Qt::transparent); },
                          nullptr,
                          [filled] { return filled ? QColor::fromRgba(kBackground) : QColor(Qt::white); },
                          appFont(FontFace::bold, 16, 1.0)};
    // fromRgba keeps the alpha of 0x3D (61 of 255, about 24 %); constructing a QColor from the
    // bare number would make the border opaque.
    if (!filled) style.border = [] { return QColor::fromRgba(0x3DFFFFFF); };
    auto* button = new CardButton(keyText(key), style);
    button->setObjectName(objectName);
    return button;
}

}  // namespace

// Gives no value when the read throws, when the stored text is empty and when it does not decode,
// so the caller handles one case for all three.
services::Task<std::optional<model::SelectedInstrument>> getSavedInstrument() {
    std::string text;
    try {
        auto reading = services::getSharedStringData("selectedInstrument");
        text = co_await reading;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (text.empty()) co_return std::nullopt;
    const auto decoded = model::selectedInstrumentFromJson(text);
    if (!decoded) co_return std::nullopt;
    co_return model::SelectedInstrument{decoded->instrument, decoded->serialNumber};
}

DesktopFirstLaunchYourKeyboard::DesktopFirstLaunchYourKeyboard(services::ProviderContainer& container,
                                                               FirstLaunchRoutes routes,
                                                               services::ConnectingService& service,
                                                               QWidget* parent)
    : QWidget(parent), container_(container), routes_(std::move(routes)), service_(service) {
    setObjectName("firstLaunchKeyboard");
    connectingPage_ = std::make_shared<WidgetConnectingPage>(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = top_ = new QWidget;
    top->setObjectName("firstLaunchKeyboard.topBar");
    top->setFixedHeight(kBarHeight);
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    auto* topLayout = new QHBoxLayout(top);
    auto* title = new ParagraphText(keyText(l10n::Key::yourKeyboard), appFont(FontFace::bold, 20, 1.2),
                                    [] { return QColor::fromRgba(kBackground); }, 0, 1);
    title->setObjectName("firstLaunchKeyboard.title");
    topLayout->addWidget(title, 0, Qt::AlignCenter);
    column->addWidget(top);

    body_ = new QWidget;
    body_->setObjectName("firstLaunchKeyboard.body");
    // The layout installs itself on body_. build() and clearBody() use it through layout(), and
    // showSaved() casts it to QVBoxLayout, so its type must not change alone.
    new QVBoxLayout(body_);
    column->addWidget(body_, 1);

    auto* bottom = bottom_ = new QWidget;
    bottom->setFixedHeight(kBarHeight);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setSpacing(24);
    buttons->addStretch(1);
    auto* back = barButton(l10n::Key::back, false, "firstLaunchKeyboard.back");
    auto* next = barButton(l10n::Key::next, true, "firstLaunchKeyboard.next");
    buttons->addWidget(back);
    buttons->addWidget(next);
    buttons->addStretch(1);
    column->addWidget(bottom);
    // An empty route is skipped, since calling an empty std::function throws.
    QObject::connect(back, &QAbstractButton::clicked, this, [this] {
        if (routes_.back) routes_.back();
    });
    QObject::connect(next, &QAbstractButton::clicked, this, [this] {
        if (routes_.next) routes_.next();
    });

    // Registered after the bars and the body exist, because build() uses all three.
    connected_ = container_.listen(services::connectedInstrumentProvider,
                                   [this](const std::optional<model::ConnectedInstrument>&) { build(); });
    build();
}

DesktopFirstLaunchYourKeyboard::~DesktopFirstLaunchYourKeyboard() = default;

void DesktopFirstLaunchYourKeyboard::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgba(kBackground));
}

void DesktopFirstLaunchYourKeyboard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!dialogToShow_) return;
    // After the first frame: the dialog opens over a step that is already drawn.
    QTimer::singleShot(0, this, [this] {
        if (!dialogToShow_) return;
        dialogToShow_ = false;
        ConnectionDialogOptions options;
        options.service = &service_;
        options.showInterests = [next = routes_.next](QWidget*) {
            if (next) next();
        };
        dialog_ = openConnectionDialog(this, container_, ConnectionVariant::firstLaunch, options);
    });
}

void DesktopFirstLaunchYourKeyboard::build() {
    // The connecting service runs here while the wizard shows this step.
    service_.setupProvidersForBuild(connectingPage_, container_);
    // Numbers this build. If build 2 starts while build 1 still reads, builds_ is 2 when the first
    // read ends, 1 does not match, and its result is dropped. The QPointer covers a page deleted
    // during the read.
    const int build = ++builds_;
    // Only the spinner while the saved keyboard is read.
    clearBody();
    top_->hide();
    bottom_->hide();
    auto* loading = new Spinner(36, 4);
    loading->setObjectName("firstLaunchKeyboard.loading");
    body_->layout()->addWidget(loading);
    body_->layout()->setAlignment(loading, Qt::AlignCenter);
    services::detach(services::launch([page = QPointer<DesktopFirstLaunchYourKeyboard>(this), build]()
                                          -> services::Task<> {
        auto reading = getSavedInstrument();
        const auto saved = co_await reading;
        // Only the latest build shows what it read.
        if (page && page->builds_ == build) page->showSaved(saved);
    }));
}

// takeAt() hands over the item but not its widget, so both are deleted. A spacing or stretch item
// has no widget, and deleting null does nothing. The layout itself stays for the next content.
void DesktopFirstLaunchYourKeyboard::clearBody() {
    auto* layout = body_->layout();
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Without a saved keyboard the body stays empty, but the bars return, so BACK and NEXT can still
// be used.
void DesktopFirstLaunchYourKeyboard::showSaved(const std::optional<model::SelectedInstrument>& saved) {
    clearBody();
    top_->show();
    bottom_->show();
    if (!saved) return;
    auto* layout = static_cast<QVBoxLayout*>(body_->layout());
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    std::optional<model::ConnectType> type;
    // The connected keyboard lends its connection type only if it matches the saved one; otherwise
    // the tile has no frame.
    if (connected && saved->compare(connected->instrument, connected->serialNumber))
        type = connected->connectType;
    layout->addSpacing(40);
    layout->addWidget(new SavedKeyboardTile(*saved, type), 0, Qt::AlignHCenter);
    // Takes the remaining height, so the tile stays 40 pixels below the body's top margin.
    layout->addStretch(1);
}

}  // namespace app::desktop
