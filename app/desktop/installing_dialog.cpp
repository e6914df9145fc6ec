/*
 * Draws the installing dialog and swaps it for a spinner once the transfer is complete. Progress
 * reports and file counters from the container arrive in InstallingDialogCard, which updates its
 * state and hands the result to the layout's draw(). A completing report also runs a one-time
 * callback into the view, which closes the dialog and opens the spinner under the same handle. A
 * layout must have built its widgets before it calls follow(), because follow() draws at once.
 */
#include "app/desktop/installing_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

#include "app/services/controller.h"
#include "app/services/native_presenters.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::desktop {

using namespace widgets;
using services::InstallingDialogState;

namespace {

constexpr int kCardWidth = 800;
constexpr int kCardHeight = 232;
constexpr int kInnerWidth = 752;
// The card's inset on either side of its column.
constexpr int kCardInset = (kCardWidth - kInnerWidth) / 2;
// Left between the card and the window's edges where the window is narrower than the card.
constexpr int kWindowMargin = 24;
// The alert's text is this much narrower than its box: the insets, the icon and the gap.
constexpr int kAlertTextInset = 24 + 38;
constexpr char32_t kAlertGlyph = 59403;

QColor alertColor() { return drovikColors().installingDialogAlertColor(); }

// The warning box: a thin border in the warning colour around the icon and the text.
class AlertBox : public QWidget {
public:
    explicit AlertBox(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName("installing.alert");
        setFixedSize(kInnerWidth, 51);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(8);
        row->addWidget(glyphLabel(IconFont::drovikAppIcons, kAlertGlyph, 30, &alertColor));
        // At full width the text gets 752 - 62 = 690: two insets of 12, the icon's 30 and the gap
        // of 8 are taken off.
        text_ = new ParagraphText(keyText(l10n::Key::installAlert), appFont(FontFace::regular, 14),
                                  &alertColor, kInnerWidth - kAlertTextInset, 2);
        text_->setObjectName("installing.alertText");
        text_->setAlignment(Qt::AlignLeft);
        row->addWidget(text_, 1, Qt::AlignVCenter);
    }

    // The text has a fixed width of its own, so it must be changed along with the box. A box 604
    // wide leaves 542 for the text.
    void setBoxWidth(int width) {
        setFixedWidth(width);
        text_->setFixedWidth(width - kAlertTextInset);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(alertColor(), 0.5));
        // The pen is 0.5 wide and centred on the outline, so moving the outline in by 0.25 keeps
        // the whole stroke inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));
    }

private:
    ParagraphText* text_;
};

void cancelTransfer() {
    try {
        // Not awaited: its failure changes nothing on the dialog.
        services::detach(services::controller().cancelSend());
    } catch (const std::logic_error&) {
        // No channel client bound (no native side): nothing to stop.
    }
}

}  // namespace

InstallingBar::InstallingBar(QWidget* parent) : QWidget(parent) {
    setObjectName("installing.bar");
    setFixedSize(kInnerWidth, 8);
}

void InstallingBar::setValue(double value) {
    // Values outside the range are pulled to its ends, so 1.2 fills the bar exactly and the fill
    // is never wider than the track.
    value_ = std::clamp(value, 0.0, 1.0);
    update();
}

void InstallingBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(drovikColors().cancelButtonBorderColor());
    painter.drawRect(rect());
    painter.setBrush(QColor::fromRgba(DrovikColors::accentBlue));
    // Drawn over the track and measured from the current width, so it stays right after fitTo(). A
    // value of 0.25 fills 188 of 752.
    painter.drawRect(QRectF(0, 0, width() * value_, height()));
}

DesktopInstallingDialog::DesktopInstallingDialog(services::ProviderContainer& container,
                                                 services::CancellationToken cancelToken,
                                                 std::function<void()> cancelSend,
                                                 std::function<void()> onTransferred, QWidget* parent)
    : InstallingDialogCard(kCardWidth, kCardHeight, container, std::move(cancelToken),
                           std::move(cancelSend), std::move(onTransferred), parent) {
    setObjectName("popup.installing");
    alert_ = new AlertBox;
    column()->addWidget(alert_, 0, Qt::AlignHCenter);
    column()->addSpacing(12);
    // The title starts empty; the first draw(), called through follow() below, gives it its text.
    title_ = new ParagraphText(fixedText(QString()), appFont(FontFace::regular, 21),
                               [] { return drovikColors().tabLabelColor(); }, kInnerWidth, 1);
    title_->setObjectName("installing.title");
    column()->addWidget(title_, 0, Qt::AlignHCenter);
    column()->addSpacing(24);
    bar_ = new InstallingBar;
    column()->addWidget(bar_, 0, Qt::AlignHCenter);
    column()->addSpacing(24);
    cancel_ = new CardButton(keyText(l10n::Key::cansel),
                             {QSize(kInnerWidth, 48), [] { return drovikColors().listBorderColor(); },
                              [] { return drovikColors().cancelButtonBorderColor(); },
                              [] { return drovikColors().tabLabelColor(); }, appFont(FontFace::regular, 14)});
    cancel_->setObjectName("installing.cancel");
    column()->addWidget(cancel_, 0, Qt::AlignHCenter);
    column()->addStretch(1);

    // Must stay last: it leads straight to draw(), which uses the title, the bar and the button.
    follow(cancel_);
}

// The dialog is created without a parent, so the layer can be watched only once the card has been
// put into it.
bool DesktopInstallingDialog::event(QEvent* event) {
    // The layer that holds the card is as large as the window.
    if (event->type() == QEvent::ParentChange && parentWidget()) parentWidget()->installEventFilter(this);
    return InstallingDialogCard::event(event);
}

bool DesktopInstallingDialog::eventFilter(QObject* watched, QEvent* event) {
    // Comparing with the present parent ignores events from an earlier one that still carries the
    // filter. The event is passed on in either case, so the layer still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) fitTo(parentWidget()->width());
    return InstallingDialogCard::eventFilter(watched, event);
}

// A window narrower than the card (down to the smallest one) narrows the card and its column,
// which keep their heights.
void DesktopInstallingDialog::fitTo(int windowWidth) {
    // A window of 848 or more keeps the full 800. One of 700 gives a card of 652 and a column of
    // 604. The lower bound of 124 leaves a column of 76 and 14 for the alert's text, so no width
    // turns negative.
    const int card = std::clamp(windowWidth - 2 * kWindowMargin, 2 * kAlertTextInset, kCardWidth);
    const int inner = card - 2 * kCardInset;
    setCardWidth(card);
    // alert_ is declared as a plain QWidget because AlertBox is local to this source file. The
    // constructor stores nothing else in it, so the cast holds.
    static_cast<AlertBox*>(alert_)->setBoxWidth(inner);
    title_->setFixedWidth(inner);
    bar_->setFixedWidth(inner);
    cancel_->setFixedWidth(inner);
}

// Does not start following by itself: draw() is pure virtual here, and the layout's widgets do not
// exist until the derived constructor has run.
InstallingDialogCard::InstallingDialogCard(int width, int height, services::ProviderContainer& container,
                                           services::CancellationToken cancelToken,
                                           std::function<void()> cancelSend,
                                           std::function<void()> onTransferred, QWidget* parent)
    : ModalCard(width, height, true, parent),
      container_(container),
      state_(std::move(cancelToken), std::move(cancelSend)),
      onTransferred_(std::move(onTransferred)) {}

void InstallingDialogCard::follow(QAbstractButton* cancel) {
    // The press is recorded in the state first, and the redraw then takes the button's enabled
    // state from there.
    QObject::connect(cancel, &QAbstractButton::clicked, this, [this] {
        state_.pressCancel();
        refresh();
    });
    // Only reports after the dialog opened count: one left from an earlier run moves nothing.
    progress_ = container_.listen(services::progressInfoDataProvider, [this](const BridgeProgressInfo& info) {
        const bool transferred = state_.onProgress(info);
        refresh();
        if (transferred && onTransferred_) {
            // The callback is moved to a local because it may destroy the dialog, and the member
            // with it, while it runs. The member is set to null explicitly, since a moved-from
            // std::function has no specified content; a later report then finds nothing to call.
            auto done = std::move(onTransferred_);
            onTransferred_ = nullptr;
            done();  // may close this dialog: nothing of it is touched afterwards
        }
    });
    // The bar depends on both counters, so the reported value is ignored and refresh() reads the
    // two from the container.
    current_ = container_.listen(services::currentFileCountProvider, [this](int) { refresh(); });
    total_ = container_.listen(services::totalFileCountProvider, [this](int) { refresh(); });
    // Draws the opening state without waiting for a first report.
    refresh();
}

void InstallingDialogCard::refresh() {
    draw(state_.phase() == InstallingDialogState::Phase::downloading,
         state_.barValue(container_.read(services::currentFileCountProvider),
                         container_.read(services::totalFileCountProvider)),
         state_.cancelEnabled());
}

void DesktopInstallingDialog::draw(bool downloading, double barValue, bool cancelEnabled) {
    // The title is set as a function of the language's texts, with the phase copied into it. Any
    // phase other than downloading shows as the second step.
    title_->setText([downloading](const l10n::L10n& texts) {
        return downloading ? QStringLiteral("(1/2)") + texts.downloading()
                           : QStringLiteral("(2/2)") + texts.transferring();
    });
    bar_->setValue(barValue);
    cancel_->setEnabled(cancelEnabled);
}

void DesktopInstallProgressView::open(services::ProviderContainer& container, services::CancellationToken token) {
    DialogOptions options;
    // Neither a click outside nor Escape closes the layer, so the dialog stays up while the job
    // runs.
    options.barrierDismissible = false;
    options.escapeCloses = false;
    options.objectName = QStringLiteral("dialog.installing");
    auto* dialog = new DesktopInstallingDialog(container, std::move(token), &cancelTransfer,
                                               [this, alive = std::weak_ptr<const bool>(alive_)] {
                                                   // The dialog can outlive the view, so the weak
                                                   // pointer is tested before `this` is used.
                                                   if (!alive.expired()) replaceBySpinner();
                                               });
    top_ = showDialog(window_, dialog, options);
}

void DesktopInstallProgressView::replaceBySpinner() {
    top_.close();
    DialogOptions options;
    options.barrierDismissible = false;
    options.escapeCloses = false;
    options.objectName = QStringLiteral("dialog.installingSpinner");
    // Reusing top_ means that the view's close() later takes down the spinner, just as it would
    // have taken down the dialog.
    top_ = showDialog(window_, new Spinner(36, 4), options);
}

services::Task<> showInstallProgress(QWidget* context, services::ProviderContainer& container,
                                     services::CancellationToken token, std::function<services::Task<>()> job) {
    // The view lives in the coroutine's frame and is declared before the task that uses it, so it
    // outlasts the job and the task is destroyed first.
    DesktopInstallProgressView view(context);
    auto running = services::showInstallProgress(view, container, std::move(token), std::move(job));
    co_await running;
}

}  // namespace app::desktop
