#pragma once

// The App's modal pop-ups and the parts they share. The information pop-up asks the user to
// confirm an action, the alert pop-up shows a message with one CLOSE button, and the connecting
// dialog covers the window with a spinner while a keyboard connects. Each opens as a dialog on
// the context's window and is closed through its own handle, so a button closes its own pop-up
// even when another dialog opened above it meanwhile.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/l10n/l10n.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "vqz_recommend_style_list.pb.h"
#include "app/widgets/dialog_layer.h"

namespace app::widgets {

// The table of the localisation scope around `context`; English outside every scope, so that a
// pop-up never shows a blank button.
l10n::L10n textsOf(const QObject* context);

// Where a pop-up's text comes from: a fixed text or one of the current table. It is read each
// time the text is laid out or painted, so a change of language shows at once.
using TextSource = std::function<QString(const l10n::L10n&)>;
TextSource fixedText(QString text);
TextSource keyText(l10n::Key key);

// A colour read when it is needed: a palette entry or a fixed colour.
using ColorSource = std::function<QColor()>;

// The card a pop-up stands on: rounded by 24, filled with contentsModal, its column inset by 24
// and centred. With a shadow (0x3F000000, offset (0, 12), blur 24) the widget keeps a margin
// around the card for it; a click there counts as a click outside the card.
class ModalCard : public QWidget {
public:
    // `width` and `height` are the card's own; a height of 0 fits the column.
    ModalCard(int width, int height = 0, bool shadow = true, QWidget* parent = nullptr);

    // The column the content goes in, top to bottom.
    QVBoxLayout* column() const { return column_; }
    // Changes the card's own width.
    void setCardWidth(int width);
    // The card without its shadow margin, in this widget's coordinates.
    QRect cardRect() const;
    // What a click on the shadow margin does (the dialog's dismissal).
    void setOutsideClick(std::function<void()> onOutside) { onOutside_ = std::move(onOutside); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMargins shadowMargins() const;

    bool shadow_;
    QVBoxLayout* column_;
    std::function<void()> onOutside_;
};

// A paragraph of a fixed width: wrapped at words, each line aligned as asked, at most
// `maxLines` lines (0: all) with an ellipsis where it is cut. Its height follows its text. A
// word wider than the width (a long translation) makes the font smaller, down to three fifths of
// its size, rather than break inside the word. A width of 0 makes it one line as wide as its text.
class ParagraphText : public QWidget {
public:
    ParagraphText(TextSource text, QFont font, ColorSource color, int width, int maxLines = 0,
                  double lineHeight = 0, QWidget* parent = nullptr);

    // The text as it is now, and the lines that show (the last cut one with its ellipsis).
    QString text() const;
    QStringList shownLines() const;
    // The font the lines show in: the one given, made smaller for a word too wide.
    QFont shownFont() const;
    void setText(TextSource text);
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; update(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Line {
        QString text;
        double y;
    };
    std::vector<Line> layoutLines() const;
    double lineStep() const;

    TextSource text_;
    ColorSource color_;
    int maxLines_;
    double lineHeight_;
    bool fitsText_ = false;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
};

// The result pages' message for a recommendation that holds no styles: `message` says the
// reason in words; `frame` (the message or what holds it) shows only while there is one.
void showRecommendFailure(ParagraphText& message, QWidget& frame, RecommendStyleResult result);

// A button of a pop-up: a fixed size, a fill, an optional 0.5-wide border, rounded by 8, and its
// label centred. The label is read from its source each time it paints.
struct CardButtonStyle {
    QSize size;
    ColorSource fill;
    ColorSource border;  // none: no border
    ColorSource label;
    QFont font;
    double radius = 8;
};

class CardButton : public QAbstractButton {
public:
    CardButton(TextSource label, CardButtonStyle style, QWidget* parent = nullptr);
    QString label() const;
    QSize sizeHint() const override { return style_.size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextSource label_;
    CardButtonStyle style_;
};

// The CANCEL button of the pop-ups: 103 x 48 on listBorderColor with a cancelButtonBorderColor
// border, the text `cansel` at 14.
CardButton* cancelButton(QWidget* parent = nullptr);
// The row of CANCEL at the left and `ok` at the right, free space between them.
QWidget* cancelOkRow(CardButton* cancel, CardButton* ok);
// The warning picture, 64 x 64, tinted with alertIconColor.
QWidget* alertPicture();
// A picture of the App, 64 x 64, in its own colours.
QWidget* picture(std::string_view asset);

// --- information pop-up ----------------------------------------------------------------------

struct InformationPopupOptions {
    std::optional<QString> subMessage;
    std::optional<QString> okText;  // default: the text `ok`
    std::optional<QColor> okBackgroundColor;  // default: okButtonColor
    std::optional<QColor> okTextColor;  // default: okButtonTextColor
};

// The options of a destructive confirmation: "DELETE" in white on red.
InformationPopupOptions destructiveOptions(const l10n::L10n& texts,
                                           std::optional<QString> subMessage = std::nullopt);

// The answer of a closed information pop-up: true only for OK.
bool informationResult(const QVariant& closedWith);

// Asks to confirm: true for OK, false for CANCEL, a click outside the card or Escape.
services::Task<bool> showInformationPopup(QWidget* context, QString message,
                                          InformationPopupOptions options = {});

// --- alert pop-up ----------------------------------------------------------------------------

// What a list or panel the server did not fill says instead of an empty answer: the network
// alert's own words, its message over its sub-message, centred in `width` with room above and
// below and 20 px at least from its sides. Object name `name`.
QWidget* unansweredWords(const QString& name, int width);

struct AlertPopupOptions {
    std::optional<QString> mainMessage;
    std::optional<QString> subMessage;  // shown in full, never cut
};

// Shows the message with its CLOSE button; completes with false when it has closed, by CLOSE,
// a click outside the card or Escape.
services::Task<bool> showAlertPopup(QWidget* context, AlertPopupOptions options = {});
// The same for an alert whose cause can end by itself: `closeWhenOver`, given the alert's close,
// calls it once the cause has gone (also at once); what it returns is held while the alert shows.
using AlertCauseWatch = std::function<services::Subscription(std::function<void()> close)>;
services::Task<bool> showAlertPopup(QWidget* context, AlertPopupOptions options, AlertCauseWatch closeWhenOver);
// The cause of an alert that asks the user to connect the keyboard: it is over once a keyboard is
// connected.
AlertCauseWatch untilKeyboardConnected(services::ProviderContainer& container);

// --- connecting dialog -----------------------------------------------------------------------

// Covers the window with black at 50 % and a spinner where there is nothing to read: on a
// page's own spinner (markConnectingVeilSpot), else off the dialog beneath it, else in the
// window's middle. Neither a click nor Escape closes it; it has no button. Its owner closes it
// through the handle.
DialogHandle showConnectingDialog(QWidget* context);
// A page's own spinner, of the veil's size, where the veil puts its spinner while both show.
void markConnectingVeilSpot(Spinner* spinner);

// The connecting flag's hold on the dialog: turning on opens the dialog at the next turn of the
// event loop, turning off closes that dialog one second later, and a flag set to the value it
// has does nothing. A flag turned on and off in one turn still shows the dialog for its second.
class ConnectingDialogOwner {
public:
    explicit ConnectingDialogOwner(QWidget* context);
    ~ConnectingDialogOwner();
    ConnectingDialogOwner(const ConnectingDialogOwner&) = delete;
    ConnectingDialogOwner& operator=(const ConnectingDialogOwner&) = delete;

    void setConnecting(bool connecting);
    bool connecting() const { return connecting_; }

    static constexpr std::chrono::seconds kCloseDelay{1};

private:
    struct Shown;
    QPointer<QWidget> context_;
    bool connecting_ = false;
    std::shared_ptr<Shown> current_;
};

}  // namespace app::widgets
