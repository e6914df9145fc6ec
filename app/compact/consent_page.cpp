/*
 * Builds the setup step where the user has to tick two agreements before going on. A helper makes
 * each section (heading, sentence with a link, tick box) and hands back its widget and box; the
 * page stacks both sections in a fixed square. The ticks live in the two buttons themselves: a
 * toggle makes the page recompute whether the foot bar is active, and a click on the bar reads
 * them again before the introduction screen is pushed. The links only open web pages and leave the
 * ticks as they are.
 */
#include "app/compact/consent_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/compact/units.h"
#include "app/desktop/menu_page.h"
#include "app/widgets/fonts.h"

namespace app::compact {

using widgets::appFont;
using widgets::FontFace;

namespace {

constexpr QRgb kConsentBlue = 0xFF007AFF;
constexpr int kConsentSide = 300;  // logical pixels, unscaled

QLabel* consentLabel(const QString& text, const QFont& font, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // The style sheet names no font, so the one set above stays in force, while the white holds
    // whatever the palette says.
    label->setStyleSheet("color: white; background: transparent;");
    return label;
}

// A link piece of a sentence: blue, underlined, the pointing hand over it.
class ConsentLink : public QAbstractButton {
public:
    explicit ConsentLink(const QString& text) {
        setText(text);
        QFont font = appFont(FontFace::regular, 13);
        font.setUnderline(true);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // QAbstractButton gives no size for its text, so without this the row layout would have no
    // width to reserve for the link.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()), metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(QColor::fromRgba(kConsentBlue));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// Both pointers are borrowed: the box is a descendant of the widget, which has no parent until the
// caller adds it to a layout.
struct ConsentSection {
    QWidget* widget;
    ConsentBox* box;
};

// A section: the title, the sentence ("I agree to", the link, `tail`, a line break, `rest`) and
// the box row, every line centred.
ConsentSection consentSection(const QString& name, const QString& title, const QString& link, const QString& tail,
                       const QString& rest, std::function<void()> open) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = consentLabel(title.toUpper(), appFont(FontFace::bold, 16, 0.96));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(8);
    const QFont font = appFont(FontFace::regular, 13);
    auto* first = new QHBoxLayout;
    // With no spacing between the pieces, the gaps between words come from the spaces inside the
    // strings, so the link text has to begin with one.
    first->setSpacing(0);
    first->addStretch(1);
    first->addWidget(consentLabel("I agree to", font));
    auto* piece = new ConsentLink(link);
    piece->setObjectName(name + "Link");
    // The section widget is the context object, so the connection ends with it; the callback
    // itself is moved into the lambda.
    QObject::connect(piece, &QAbstractButton::clicked, widget, [open = std::move(open)] { open(); });
    first->addWidget(piece);
    // An empty tail adds no label; even a single space adds one, and its width counts when the
    // stretches centre the line.
    if (!tail.isEmpty()) first->addWidget(consentLabel(tail, font));
    first->addStretch(1);
    column->addLayout(first);
    auto* second = consentLabel(rest, font);
    second->setAlignment(Qt::AlignCenter);
    column->addWidget(second);
    column->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* box = new ConsentBox;
    box->setObjectName(name + "Box");
    box->setFixedSize(box->sizeHint());
    row->addWidget(box);
    row->addWidget(consentLabel("I agree*", font));
    row->addStretch(1);
    column->addLayout(row);
    return {widget, box};
}

}  // namespace

ConsentBox::ConsentBox(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ConsentBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The half-pixel inset puts the 1-pixel pen on whole pixels. For a 20-pixel box the outline
    // runs from 0.5 to 19.5 and the tick fill from 1 to 19, just inside the border.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) painter.fillRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), QColor::fromRgba(kConsentBlue));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline);
}

ConsentPage::ConsentPage(services::ProviderContainer& container)
    : SetupStepPage(container, Screen::consent, std::nullopt, l10n::Key::next, SetupFootBar::Corners::all) {
    box_ = new QWidget(this);
    box_->setObjectName(childName("body"));
    box_->setFixedSize(kConsentSide, kConsentSide);
    // The agreement's words are English in every language of the App.
    box_->setLocale(QLocale(QLocale::English));
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The licence sentence keeps a space before its line break; the privacy one has none.
    const ConsentSection licence = consentSection(
        childName("licence"), "End User License Agreement", " the End User License Agreement,", " ",
        " which I have read and understand.", [this] { desktop::launchWebPage(desktop::WebPage::userLicense, this); });
    const ConsentSection privacy = consentSection(childName("privacy"), "PRIVACY POLICY", " the Privacy Policy,", {},
                                           " which I have read and understand.",
                                           [this] { desktop::launchWebPage(desktop::WebPage::privacyPolicy, this); });
    licence_ = licence.box;
    privacy_ = privacy.box;
    column->addWidget(licence.widget);
    // The stretch takes up the spare height, which pushes the licence section to the top of the
    // square and the privacy section to the bottom.
    column->addStretch(1);
    column->addWidget(privacy.widget);
    // The toggled signal also fires when code changes a tick, so the foot bar follows that as well
    // as a tap.
    for (ConsentBox* box : {licence_, privacy_}) connect(box, &QAbstractButton::toggled, this, [this] { follow(); });
    connect(footBar(), &QAbstractButton::clicked, this, [this] {
        // Both ticks are tested again here, so moving on does not depend on how the bar treats
        // clicks while inactive.
        if (licenceTicked() && privacyTicked()) push(Screen::introduction);
    });
    // No toggle has fired yet; this first call makes the bar start inactive, as both boxes start
    // unticked.
    follow();
}

bool ConsentPage::licenceTicked() const { return licence_->isChecked(); }
bool ConsentPage::privacyTicked() const { return privacy_->isChecked(); }

void ConsentPage::follow() { footBar()->setActive(licenceTicked() && privacyTicked()); }

void ConsentPage::layOutBody(const Units&, const QRect& body) {
    // Horizontally the square is centred in the body, but vertically in the whole page: at a page
    // height of 800 its top is at 400 - 150 = 250, wherever the body begins.
    box_->move(body.center().x() - kConsentSide / 2, height() / 2 - kConsentSide / 2);
}

}  // namespace app::compact
