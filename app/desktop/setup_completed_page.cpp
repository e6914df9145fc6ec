/*
 * Builds the page in two stages: the constructor shows a spinner and starts a detached read of the
 * stored keyboard, and show() swaps the spinner for the full page once that read ends. Each list
 * box then reads its own list in the same way behind its own spinner, so the page can stand before
 * its lists do. The coroutines hold their widget through a QPointer and look at it after the
 * await, because the widget may be destroyed while the read is pending. body_ points at whatever
 * fills the page now, so that the next stage can delete it.
 */
#include "app/desktop/setup_completed_page.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/desktop/interests_page.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using services::StringList;
using widgets::appFont;
using widgets::FontFace;
using widgets::withOpacity;

// Text that is empty and text that does not decode give the same nullopt, so a caller cannot tell
// a keyboard never stored from an unreadable record. Of a decoded record only the instrument and
// the serial number are kept.
std::optional<model::SelectedInstrument> storedKeyboardOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto decoded = model::selectedInstrumentFromJson(text);
    if (!decoded) return std::nullopt;
    return model::SelectedInstrument{decoded->instrument, decoded->serialNumber};
}

QString interestsSummary(const StringList& list) {
    QStringList texts;
    // The case is changed after the conversion to QString, so letters outside ASCII are raised
    // too. "Pop" and "Rock" give "POP, ROCK"; an empty list gives an empty string.
    for (const std::string& text : list) texts.push_back(QString::fromStdString(text).toUpper());
    return texts.join(", ");
}

namespace {

QColor white() { return Qt::white; }

// A line centred in a box wider than any of its translations.
widgets::ParagraphText* whiteText(l10n::Key key, double pixelSize, int width = 552) {
    return new widgets::ParagraphText(widgets::keyText(key), appFont(FontFace::regular, pixelSize), white, width);
}

// The keyboard's picture (300 x 150, covering its box) and its model name 12 below, 340 x 182.
class KeyboardTile : public QWidget {
public:
    explicit KeyboardTile(model::Instruments instrument) : instrument_(instrument) {
        setObjectName("setupCompleted.tile");
        setFixedSize(340, 182);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 0, 20, 0);
        column->setSpacing(12);
        // Keeps the label below the 150 pixels that paintEvent fills with the picture; the layout
        // knows nothing of the picture itself.
        column->addSpacing(150);
        // The length is passed along, so the conversion does not depend on a terminating zero.
        auto* name = new QLabel(QString::fromUtf8(model::info(instrument).modelName.data(),
                                                  static_cast<qsizetype>(model::info(instrument).modelName.size())));
        name->setObjectName("setupCompleted.modelName");
        name->setFont(appFont(FontFace::regular, 14));
        name->setStyleSheet("color: white;");
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The picture starts at 20 so that it is centred: 20 + 300 + 20 is the tile's width of
        // 340.
        widgets::paintAsset(painter, model::info(instrument_).imageAsset, QRectF(20, 0, 300, 150), std::nullopt,
                            widgets::Fit::cover);
    }

private:
    model::Instruments instrument_;
};

// A list box 552 wide: a spinner while its list is read, an empty text when the read failed,
// else the texts upper case and joined.
class InterestsBox : public QWidget {
public:
    InterestsBox(InterestsKind kind, const QString& name) {
        setObjectName(name);
        setFixedWidth(552);
        setMinimumHeight(42);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 10, 16, 10);
        auto* loading = new widgets::Spinner(24, 3);
        layout->addWidget(loading, 0, Qt::AlignCenter);
        // Nothing awaits this task, so a failed read has to be dealt with inside it. The kind and
        // the spinner's pointer are copied into the lambda because the constructor returns before
        // the read ends.
        services::detach(services::launch([box = QPointer<InterestsBox>(this), kind, loading]() -> services::Task<> {
            // Stays without a value when the read throws, which is how a failure reaches the text
            // below.
            std::optional<StringList> list;
            try {
                auto reading = readStoredInterests(kind);
                list = co_await reading;
            } catch (const services::PreferenceError&) {
            }
            // The spinner is the box's child and is destroyed with it, so this check must come
            // before the delete as well as before any use of the box.
            if (!box) co_return;
            delete loading;
            // A failed read and a stored list without entries look alike here: both give an empty
            // text.
            const QString text = list ? interestsSummary(*list) : QString();
            auto* label = new QLabel(text);
            label->setObjectName(box->objectName() + ".text");
            label->setWordWrap(true);
            label->setFont(appFont(FontFace::regular, 14));
            label->setStyleSheet("color: white;");
            // With the margins of 10 above and below this makes 42, the box's own minimum, so a
            // box without text keeps its one-line height.
            label->setMinimumHeight(22);
            box->setAccessibleName(text);
            box->layout()->addWidget(label);
        }));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor::fromRgba(withOpacity(0xFFFFFFFF, 0.08)));
        painter.setPen(QPen(QColor::fromRgba(withOpacity(0xFFFFFFFF, 0.16)), 0.5));
        // The pen is 0.5 wide and centred on the path, so moving the path in by half of that keeps
        // the whole stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    }
};

}  // namespace

DesktopFirstLaunchSetupCompleted::DesktopFirstLaunchSetupCompleted(std::function<void()> back,
                                                                   std::function<void()> goToHome, QWidget* parent)
    : WizardPage(parent), back_(std::move(back)), goToHome_(std::move(goToHome)) {
    setObjectName("desktopFirstLaunchSetupCompleted");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    body_ = new widgets::Spinner(36, 4);
    body_->setObjectName("setupCompleted.loading");
    column->addWidget(body_, 1, Qt::AlignCenter);
    // The stored keyboard, read again for this page.
    services::detach(services::launch([page = QPointer<DesktopFirstLaunchSetupCompleted>(this)]() -> services::Task<> {
        std::optional<model::SelectedInstrument> keyboard;
        // Tells a failed read from one that found no keyboard: the latter still shows the whole
        // page, only without the tile.
        bool readable = true;
        try {
            auto reading = services::getSharedStringData(std::string(services::preference_keys::selectedInstrument));
            const std::string text = co_await reading;
            keyboard = storedKeyboardOf(text);
        } catch (const services::PreferenceError&) {
            readable = false;
        }
        // The user may have left the wizard during the read; body_ and the layout are gone with
        // the page.
        if (!page) co_return;
        if (readable) {
            page->show(keyboard);
        } else {
            // Without the store the page is an empty text.
            delete page->body_;
            page->body_ = new QLabel;
            page->body_->setObjectName("setupCompleted.empty");
            page->layout()->addWidget(page->body_);
        }
    }));
}

// This overload hides QWidget::show() for calls made through this class; the plain one is reached
// through a QWidget pointer. It expects body_ to be the spinner or null, and builds the whole page
// before adding it to the outer layout at the end.
void DesktopFirstLaunchSetupCompleted::show(const std::optional<model::SelectedInstrument>& keyboard) {
    // Deleting the widget also takes it out of the outer layout, so the new page does not share
    // the space with it.
    delete body_;
    auto* page = new QWidget;
    body_ = page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(wizardTitleBar(l10n::Key::setupCompleted, "setupCompleted.title"));

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setStyleSheet(
        "QScrollBar:vertical { background: transparent; width: 6px; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 80); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* summary = new QVBoxLayout(content);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(0);
    auto* thanks = new QWidget;
    thanks->setFixedHeight(200);
    auto* thanksLayout = new QVBoxLayout(thanks);
    // As wide as the other lines: wider than any translation, narrower than the least window.
    thanksLayout->addWidget(whiteText(l10n::Key::thankyou, 48), 0, Qt::AlignCenter);
    summary->addWidget(thanks);
    summary->addWidget(whiteText(l10n::Key::yourKeyboardSetting, 16), 0, Qt::AlignHCenter);
    summary->addSpacing(26);
    // Without a keyboard only the tile is left out; the two spacings around it stay, so the
    // heading and the next line are 52 apart.
    if (keyboard) summary->addWidget(new KeyboardTile(keyboard->instrument), 0, Qt::AlignHCenter);
    summary->addSpacing(26);
    summary->addWidget(whiteText(l10n::Key::categories, 16), 0, Qt::AlignHCenter);
    summary->addSpacing(26);
    summary->addWidget(new InterestsBox(InterestsKind::categories, "setupCompleted.categories"), 0,
                       Qt::AlignHCenter);
    summary->addSpacing(26);
    summary->addWidget(whiteText(l10n::Key::areas, 16), 0, Qt::AlignHCenter);
    summary->addSpacing(26);
    summary->addWidget(new InterestsBox(InterestsKind::regions, "setupCompleted.areas"), 0, Qt::AlignHCenter);
    summary->addSpacing(26);
    // Takes the spare height in a tall window, so the lines keep their spacing and stay at the
    // top.
    summary->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on: the page shows through
    // While the bar shows, as much room at the left as it takes at the right: the lines stay on
    // the page's middle.
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, content,
                     [summary, bar = scroll->verticalScrollBar()](int low, int high) {
                         // A range from 0 to 0 means that everything fits and the bar is hidden,
                         // so the margin goes back to 0; a range from 0 to 120 gives it the bar's
                         // width. The content is the connection's context, so the lambda does not
                         // run after the summary layout is gone.
                         summary->setContentsMargins(high > low ? bar->sizeHint().width() : 0, 0, 0, 0);
                     });
    // Only the scroll area stretches: the title and the buttons keep their height and stay in view
    // while the summary scrolls.
    column->addWidget(scroll, 1);

    auto* backButton = wizardButton(l10n::Key::back, WizardButtonKind::outlined, {103, 48}, "setupCompleted.back");
    auto* homeButton =
        wizardButton(l10n::Key::goToHome, WizardButtonKind::filled, {164, 48}, "setupCompleted.goToHome");
    column->addWidget(wizardBottomBar({backButton, homeButton}));
    // An empty callback makes its button do nothing.
    QObject::connect(backButton, &QAbstractButton::clicked, this, [this] {
        if (back_) back_();
    });
    QObject::connect(homeButton, &QAbstractButton::clicked, this, [this] {
        if (goToHome_) goToHome_();
    });
    layout()->addWidget(page);
}

}  // namespace app::desktop
