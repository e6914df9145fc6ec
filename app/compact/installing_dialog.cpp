/*
 * Builds the compact card that shows a running transfer, and the view that later puts a spinner in
 * its place. The card's constructor fills the column it gets from its base class and ends with
 * follow(); draw() then turns progress into a title, a bar value and the button's state. The view
 * keeps one handle, top_, for whichever of the two dialogs is up. The card's callback into the
 * view is guarded by a weak pointer, because the card can outlive the view's close().
 */
#include "app/compact/installing_dialog.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "app/services/controller.h"
#include "app/services/native_presenters.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::compact {

using namespace widgets;
using services::InstallingDialogState;

namespace {

constexpr int kCardWidth = 300;
// The insets, gaps and fixed parts take 24 + 51 + 24 + 24 + 8 + 24 + 48 + 24 = 227 of these units,
// which leaves 50 for the title.
constexpr int kCardHeight = 277;
// The card's width less both insets: 300 - 2 * 24.
constexpr int kInnerWidth = 252;
constexpr int kGap = 24;
// ModalCard's own inset around the column; the compact card scales it with the frame.
constexpr int kCardInset = 24;
constexpr char32_t kAlertGlyph = 59403;

QColor alertColor() {
    return drovikColors().installingDialogAlertColor();
}

class CompactAlertBox : public QWidget {
public:
    CompactAlertBox(Units units, QWidget* parent = nullptr)
        : QWidget(parent), radius_(units.radius(8)) {
        setObjectName("compact.installing.alert");
        setFixedSize(units.px(kInnerWidth), units.px(51));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(units.px(8), 0, units.px(8), 0);
        row->setSpacing(units.px(6));
        row->addWidget(glyphLabel(IconFont::drovikAppIcons, kAlertGlyph,
                                  static_cast<int>(units.font(30)), &alertColor));
        // The text gets what the row leaves: 252 less two margins of 8, the spacing of 6 and the
        // glyph's 30, so 200 units. A change to any of these has to be carried over here.
        auto* text = new ParagraphText(keyText(l10n::Key::installAlert),
                                       appFont(FontFace::regular, units.font(12), units.font(1.44)),
                                       &alertColor, units.px(kInnerWidth - 16 - 6 - 30), 3, 1.1);
        text->setObjectName("compact.installing.alertText");
        text->setAlignment(Qt::AlignLeft);
        row->addWidget(text, 1, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(alertColor(), 0.5));
        // Half of the 0.5 pen falls outside the path, so the frame moves in by 0.25 to keep the
        // whole stroke within the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), radius_,
                                radius_);
    }

private:
    double radius_;
};

// The catch sees only what these calls throw while they run here; other exception types pass on to
// the caller.
void cancelTransfer() {
    try {
        // Not awaited: its failure changes nothing on the dialog.
        services::detach(services::controller().cancelSend());
    } catch (const std::logic_error&) {
        // No channel client bound (no native side): nothing to stop.
    }
}

DialogOptions unclosable(const char* name) {
    DialogOptions options;
    options.barrierDismissible = false;
    options.escapeCloses = false;
    options.objectName = QString::fromLatin1(name);
    return options;
}

}  // namespace

CompactInstallingBar::CompactInstallingBar(Units units, QWidget* parent)
    : QWidget(parent), radius_(units.radius(4)) {
    setObjectName("compact.installing.bar");
    setFixedSize(units.px(kInnerWidth), std::max(1, units.px(8)));
}

void CompactInstallingBar::setValue(double value) {
    value_ = std::clamp(value, 0.0, 1.0);
    update();
}

void CompactInstallingBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(drovikColors().mainBackgroundColor());
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    if (value_ <= 0) return;
    painter.setBrush(QColor::fromRgba(DrovikColors::accentBlue));
    painter.drawRoundedRect(QRectF(0, 0, width() * value_, height()), radius_, radius_);
}

CompactInstallingDialog::CompactInstallingDialog(
    Units units, services::ProviderContainer& container, services::CancellationToken cancelToken,
    std::function<void()> cancelSend, std::function<void()> onTransferred, QWidget* parent)
    : InstallingDialogCard(units.px(kCardWidth), units.px(kCardHeight), container,
                           std::move(cancelToken), std::move(cancelSend), std::move(onTransferred),
                           parent) {
    setObjectName("compact.installing");
    // The base's margins already hold 24 px, so only the difference is added: where 24 units make
    // 36 px, each side grows by 12. On a smaller frame the difference is negative and the margins
    // shrink.
    const int inset = units.px(kCardInset) - kCardInset;
    column()->setContentsMargins(column()->contentsMargins() +
                                 QMargins(inset, inset, inset, inset));
    column()->addWidget(new CompactAlertBox(units), 0, Qt::AlignHCenter);
    column()->addSpacing(units.px(kGap));
    title_ = new ParagraphText(
        fixedText(QString()), appFont(FontFace::regular, units.font(21), units.font(2.52)),
        // Two lines, so that a longer translation wraps instead of losing its end.
        [] { return drovikColors().tabLabelColor(); }, units.px(kInnerWidth), 2);
    title_->setObjectName("compact.installing.title");
    column()->addWidget(title_, 0, Qt::AlignHCenter);
    column()->addSpacing(units.px(kGap));
    bar_ = new CompactInstallingBar(units);
    column()->addWidget(bar_, 0, Qt::AlignHCenter);
    column()->addSpacing(units.px(kGap));
    cancel_ = new CardButton(keyText(l10n::Key::cansel),
                             {QSize(units.px(kInnerWidth), units.px(48)),
                              [] { return drovikColors().listBorderColor(); }, nullptr,
                              [] { return drovikColors().tabLabelColor(); },
                              appFont(FontFace::regular, units.font(14)), units.radius(8)});
    cancel_->setObjectName("compact.installing.cancel");
    column()->addWidget(cancel_, 0, Qt::AlignHCenter);
    column()->addStretch(1);

    // Comes last because draw() uses title_, bar_ and cancel_ without a check, and none of them
    // has a value before the lines above.
    follow(cancel_);
}

void CompactInstallingDialog::draw(bool downloading, double barValue, bool cancelEnabled) {
    title_->setText([downloading](const l10n::L10n& texts) {
        return downloading ? QStringLiteral("(1/2) ") + texts.downloading()
                           : QStringLiteral("(2/2) ") + texts.transferring();
    });
    bar_->setValue(barValue);
    cancel_->setEnabled(cancelEnabled);
}

void CompactInstallProgressView::open(services::ProviderContainer& container,
                                      services::CancellationToken token) {
    // The callback holds this as a bare pointer and may use it only while alive_ exists. close()
    // drops alive_ and nothing creates it again, so one view serves one job.
    auto* dialog = new CompactInstallingDialog(Units::of(window_.data()), container, std::move(token),
                                               &cancelTransfer, [this, alive = std::weak_ptr<const bool>(alive_)] {
                                                   if (!alive.expired()) replaceBySpinner();
                                               });
    top_ = showDialog(window_.data(), dialog, unclosable("dialog.installing"));
}

void CompactInstallProgressView::replaceBySpinner() {
    // The card is closed before top_ is overwritten, as the handle is the view's only hold on it.
    // The spinner then goes into the same handle, where close() finds it.
    top_.close();
    auto* spinner = new Spinner(Units::of(window_.data()).px(36), 4);
    spinner->setObjectName("compact.installing.spinner");
    top_ = showDialog(window_.data(), spinner, unclosable("dialog.installingSpinner"));
}

}  // namespace app::compact
