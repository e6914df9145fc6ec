#pragma once

// The install name pop-up: before the install queue is installed, the user names the
// installation. The name becomes the installation's folder on the keyboard (below the local
// staging folder first), part of the voice pack's name ("VOICE_" + name) and the history's
// entry, so the field takes only a fixed set of characters, at most 100 of them, and OK takes
// only a name that the installer takes as well.

#include <QDateTime>
#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>

#include "app/services/task.h"
#include "app/widgets/popups.h"

namespace app::widgets {

inline constexpr qsizetype kInstallNameMaxLength = 100;

// The characters a name may hold: A-Z, a-z, 0-9 and ! # % & ( ) * + , - . : ; < = > ? @ ¥ ^ _
// { | } ~ and the double quote. Not "/": a name is one folder.
bool isInstallNameCharacter(QChar character);

// The field's text after an edit turned `oldText` into `newText`: first the limit (an edit that
// would pass 100 characters is cut to the first 100, and refused when the text had 100 already),
// then every character that is not allowed is removed.
QString filterInstallName(const QString& oldText, const QString& newText);

// The default name: the local date as year-month-day, "2024-05-08".
QString defaultInstallName(QDate date);

// The installer's rule for a name it makes a folder or pack of: not empty, no "/", "\" or NUL,
// not "." or "..", at most 255 bytes of UTF-8.
bool isPlainName(const QString& name);

// Whether OK takes the text: the empty text (nothing is installed then) or a name that is plain,
// also as the voice pack's name "VOICE_" + name.
bool installNameAccepted(const QString& name);

// The local date and time of now; tests give their own.
using LocalClock = std::function<QDateTime()>;
QDateTime systemLocalTime();

// The name field: one line on a rounded box, its characters filtered as they are typed or
// pasted, its cursor in packNameTextFieldCursorColor.
class InstallNameField : public QLineEdit {
public:
    explicit InstallNameField(QString text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyFilter(const QString& edited);

    QString accepted_;
};

// The pop-up's card: title, the rename line, the field opened with the default name of the
// clock's date, and CANCEL and OK.
class InstallNameInputPopup : public ModalCard {
public:
    explicit InstallNameInputPopup(QDateTime openedAt, QWidget* parent = nullptr);
    InstallNameField* field() const { return field_; }
    CardButton* okButton() const { return ok_; }
    CardButton* cancel() const { return cancel_; }
    QDateTime openedAt() const { return openedAt_; }

private:
    QDateTime openedAt_;
    InstallNameField* field_;
    CardButton* cancel_;
    CardButton* ok_;
};

// The answer of a closed install name pop-up: the text for OK, none for CANCEL or a dismissal.
std::optional<QString> installNameResult(const QVariant& closedWith);

// Opens the pop-up; gives the name OK was pressed with (maybe empty), or none. The caller
// installs nothing for none or the empty name.
services::Task<std::optional<QString>> showInstallNameInputPopup(QWidget* context,
                                                                 LocalClock clock = systemLocalTime);

}  // namespace app::widgets
