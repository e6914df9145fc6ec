#pragma once

// The installation instruction dialog: right after an installation it tells the user where the
// new content shows on the connected keyboard, in four tabs of numbered steps for the keyboard's
// model family, with a "DON'T SHOW AGAIN" box that stops it for later installations.

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/content_type.h"
#include "app/model/instruments.h"
#include "app/services/state.h"
#include "app/widgets/popups.h"

class QStackedWidget;

namespace app::widgets {

enum class InstructionFamily { corvane, zrd };

// The Corvane family is the corvane2 alone; every other keyboard, and none, takes the ZRD steps.
InstructionFamily instructionFamily(std::optional<model::Instruments> connected);

// The model name the sentence names ("Corvane2", "ZRD-QT52"); empty without a keyboard.
QString instructionModelName(std::optional<model::Instruments> connected);

// The tabs, in their order.
inline constexpr std::array<model::ContentType, 4> kInstructionTabs = {
    model::ContentType::style, model::ContentType::voice, model::ContentType::multipad,
    model::ContentType::song};

// The keys of one tab's steps for a family, in display order.
const std::vector<l10n::Key>& instructionStepKeys(InstructionFamily family, model::ContentType tab);

// The texts of the four tabs' steps in the table's language, as they are shown (upper case).
std::array<QStringList, 4> instructionSteps(InstructionFamily family, const l10n::L10n& texts);

// The box's state for the whole run: false until the user ticks it. Closing the dialog keeps it.
class AutoDisposeNotifier : public services::StateController<bool> {
public:
    AutoDisposeNotifier() : StateController<bool>(false) {}
};
extern const services::Provider<AutoDisposeNotifier> autoDisposeNotifierProvider;

// The box of "DON'T SHOW AGAIN": 18 x 18 with a tabLabelColor border, ticked or clear.
class InstructionCheckBox : public QAbstractButton {
public:
    explicit InstructionCheckBox(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The dialog's content, 300 x 620. It reads the connected keyboard from the container each time
// it builds (on opening and on every change of tab) and the box's state from
// autoDisposeNotifierProvider; a change of the box stores "showInstruction" as its opposite.
class InstructionDialog : public ModalCard {
public:
    explicit InstructionDialog(services::ProviderContainer& container, QWidget* parent = nullptr);

    int currentTab() const { return currentTab_; }
    void setCurrentTab(int tab);
    // The steps of a tab as they are shown now.
    QStringList shownSteps(int tab) const;
    QString sentence() const;
    CardButton* closeButton() const { return close_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();

    services::ProviderContainer& container_;
    int currentTab_ = 0;
    bool built_ = false;
    ParagraphText* sentence_;
    std::array<QWidget*, 4> tabLabels_{};
    std::array<QWidget*, 4> pages_{};
    QStackedWidget* stack_;
    InstructionCheckBox* box_;
    CardButton* close_;
    services::Subscription boxWatch_;
};

// Opens the dialog on the context's window; a click outside it, Escape or CLOSE closes it.
DialogHandle showInstructionDialog(QWidget* context, services::ProviderContainer& container);

}  // namespace app::widgets
