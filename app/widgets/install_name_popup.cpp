/*
 * Asks for an install name in a modal card and returns it from a coroutine, keeping a cancelled
 * dialog apart from an empty name. Each user edit passes through a filter for characters and
 * length, and a separate check of the whole name decides whether OK is enabled. The field
 * remembers its last accepted text, because the filter needs it to refuse an edit to a full name.
 * Closing the dialog handle with a value confirms; closing it without one cancels.
 */
#include "app/widgets/install_name_popup.h"

#include <QPainter>
#include <QProxyStyle>
#include <QVBoxLayout>

#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::widgets {

// Judges one UTF-16 unit, so a character made of two units is refused. Of printable ASCII, the
// space, slash, backslash, apostrophe, dollar sign, square brackets and backquote are left out.
bool isInstallNameCharacter(QChar character) {
    const char16_t c = character.unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
    if (c == u'\u00A5') return true;  // ¥
    return c < 0x80 && std::u16string_view(u"!#%&()*+,-.:;<=>?@^_{|}~\"").find(c) != std::u16string_view::npos;
}

QString filterInstallName(const QString& oldText, const QString& newText) {
    QString limited = newText;
    if (limited.size() > kInstallNameMaxLength) {
        // A full name refuses a longer edit as a whole; cutting it would push out the last
        // character when typing in the middle. Otherwise the text is cut first and filtered
        // afterwards, so a long paste with refused characters can end up below the limit.
        if (oldText.size() == kInstallNameMaxLength) return oldText;
        limited.truncate(kInstallNameMaxLength);
    }
    QString filtered;
    filtered.reserve(limited.size());
    for (const QChar character : limited) {
        if (isInstallNameCharacter(character)) filtered += character;
    }
    return filtered;
}

QString defaultInstallName(QDate date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool isPlainName(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    // The limit counts UTF-8 bytes, not characters: the yen sign takes two.
    return !bytes.isEmpty() && bytes.size() <= 255 && bytes != "." && bytes != ".." &&
           !bytes.contains('/') && !bytes.contains('\\') && !bytes.contains('\0');
}

bool installNameAccepted(const QString& name) {
    // Both tests matter. A lone dot would pass with the prefix but fails by itself, and the
    // six-byte prefix leaves at most 249 bytes for the name.
    return name.isEmpty() || (isPlainName(name) && isPlainName("VOICE_" + name));
}

QDateTime systemLocalTime() {
    return QDateTime::currentDateTime();
}

// --- field -----------------------------------------------------------------------------------

namespace {

// Hides the style's own cursor: the field draws one in its palette colour.
class NoCursorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

constexpr int kFieldInset = 24;

}  // namespace

InstallNameField::InstallNameField(QString text, QWidget* parent)
    : QLineEdit(parent), accepted_(text) {
    setObjectName("installName.field");
    auto* style = new NoCursorStyle;
    // setStyle does not take ownership, so the field becomes the parent and deletes the style.
    style->setParent(this);
    setStyle(style);
    setFrame(false);
    setFixedSize(252, 50);
    setFont(appFont(FontFace::regular, 18, 2.16));
    setTextMargins(kFieldInset, 0, kFieldInset, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setText(text);
    // textEdited fires for user edits and not for setText, so applyFilter can call setText without
    // re-entering itself.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& edited) { applyFilter(edited); });
}

void InstallNameField::applyFilter(const QString& edited) {
    const QString result = filterInstallName(accepted_, edited);
    // Text that passes is left alone, since setText would clear the undo history.
    if (result != edited) {
        int cursor = cursorPosition();
        // Typing a slash after the A of AB gives A/B with the cursor at 2. The edit was one
        // character longer, so the cursor returns to 1.
        if (result == accepted_) {
            // Refused: the cursor goes back to where the edit found it.
            cursor -= static_cast<int>(edited.size() - accepted_.size());
        } else {
            // The kept characters before the cursor.
            const QString before = edited.left(qMin<qsizetype>(cursor, kInstallNameMaxLength));
            // Pasting x/y after the A of AB gives Ax/yB with the cursor at 4. Ax/y filters to Axy,
            // so the cursor goes to 3.
            cursor = static_cast<int>(filterInstallName({}, before).size());
        }
        setText(result);
        setCursorPosition(qBound(0, cursor, static_cast<int>(result.size())));
    }
    accepted_ = result;
}

void InstallNameField::paintEvent(QPaintEvent* event) {
    applyBoxedFieldStyle(this);
    {
        // This painter has to end before the base class opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().listBorderColor());
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }
    QLineEdit::paintEvent(event);
    if (hasFocus()) {
        QPainter painter(this);
        const QRect at = cursorRect();
        painter.fillRect(QRectF(at.center().x(), at.top(), 2, at.height()),
                         drovikColors().packNameTextFieldCursorColor());
    }
}

// --- pop-up ----------------------------------------------------------------------------------

InstallNameInputPopup::InstallNameInputPopup(QDateTime openedAt, QWidget* parent)
    : ModalCard(300, 0, true, parent), openedAt_(std::move(openedAt)) {
    setObjectName("popup.installName");
    const ColorSource ink = [] { return drovikColors().tabLabelColor(); };
    auto* title = new ParagraphText(keyText(l10n::Key::installName), appFont(FontFace::regular, 21, 2.52), ink, 252);
    title->setObjectName("popup.title");
    column()->addWidget(title, 0, Qt::AlignHCenter);
    column()->addSpacing(18);
    auto* rename = new ParagraphText(keyText(l10n::Key::renameInstallName), appFont(FontFace::regular, 14), ink, 252);
    rename->setObjectName("popup.message");
    column()->addWidget(rename, 0, Qt::AlignHCenter);
    column()->addSpacing(21);
    field_ = new InstallNameField(defaultInstallName(openedAt_.date()));
    column()->addWidget(field_, 0, Qt::AlignHCenter);
    column()->addSpacing(24);
    cancel_ = cancelButton();
    ok_ = new CardButton(keyText(l10n::Key::ok),
                         {QSize(133, 48), [] { return drovikColors().okButtonColor(); }, nullptr,
                          [] { return drovikColors().okButtonTextColor(); }, appFont(FontFace::bold, 16)});
    ok_->setObjectName("popup.ok");
    column()->addWidget(cancelOkRow(cancel_, ok_), 0, Qt::AlignHCenter);
    // OK stays refused for a name that the installer would refuse.
    connect(field_, &QLineEdit::textChanged, ok_,
            [this](const QString& text) { ok_->setEnabled(installNameAccepted(text)); });
    // The default name was set before the connection existed, so the first state is set by hand.
    ok_->setEnabled(installNameAccepted(field_->text()));
    setFocusProxy(field_);
    setFocusPolicy(Qt::StrongFocus);
}

std::optional<QString> installNameResult(const QVariant& closedWith) {
    // An empty string is a valid value and comes back as an empty name, not as a cancel.
    if (!closedWith.isValid()) return std::nullopt;
    return closedWith.toString();
}

services::Task<std::optional<QString>> showInstallNameInputPopup(QWidget* context, LocalClock clock) {
    auto* popup = new InstallNameInputPopup(clock());
    DialogOptions options;
    options.objectName = "dialog.installName";
    const DialogHandle handle = showDialog(context, popup, options);
    if (!handle.isOpen()) co_return std::nullopt;  // no window: the pop-up is gone already
    popup->setOutsideClick([handle] { handle.close(); });
    InstallNameField* field = popup->field();
    // The text is read at the click, so the result is what the field shows then.
    QObject::connect(popup->okButton(), &QAbstractButton::clicked, [handle, field] { handle.close(field->text()); });
    QObject::connect(popup->cancel(), &QAbstractButton::clicked, [handle] { handle.close(); });
    co_return installNameResult(co_await handle.closed());
}

}  // namespace app::widgets
