#pragma once

// The compact first launch's steps after the introduction: the country step, the two interest
// steps (categories "2/4", regions "3/4") and setup completed ("4/4"). They share the wizard's
// fixed dark look whatever the colour mode: the first-launch app bar at the top, a white bar at
// the foot and the body between. Each step pushes the next on its own stack, so going back shows
// a step as it was left; their rules are the desktop wizard's (country_page.h, interests_page.h,
// setup_completed_page.h).
//
// Object names: "compact.<screen>" with ".next" (the foot bar); the country step's ".search" and
// ".list"; an interest step's ".spinner", ".empty", ".chips", ".chip.<text>", ".chooseLater";
// setup completed's ".loading", ".picture", ".categories" and ".areas" (the boxes' texts).

#include <QAbstractButton>
#include <QStyledItemDelegate>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/compact/screens.h"
#include "app/desktop/country_page.h"
#include "app/desktop/interests_page.h"
#include "app/l10n/keys.h"
#include "app/model/instruments.h"
#include "app/services/preferences.h"
#include "app/services/state.h"

class QLineEdit;
class QListView;
class QScrollArea;
class QLabel;

namespace app::compact {

class CompactAppBar;
class Units;

inline constexpr QRgb kSetupBackground = 0xFF131418;

// The white bar across the foot of a setup page, 83 units high, its label bold and black. An
// inactive bar stands at 70 % and takes no tap.
class SetupFootBar : public QAbstractButton {
public:
    enum class Corners { all, top };
    static constexpr double kHeight = 83;

    SetupFootBar(l10n::Key label, Corners corners, QWidget* parent = nullptr);
    void setActive(bool active);
    double opacity() const { return isEnabled() ? 1.0 : 0.7; }
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    l10n::Key label_;
    Corners corners_;
};

// A setup page: the background, the first-launch app bar (the title and step label given, the
// chevron popping the nearest stack; none without a title), the body and the foot bar.
class SetupStepPage : public QWidget {
public:
    SetupFootBar* footBar() const { return foot_; }

protected:
    struct Bar {
        l10n::Key title;
        QString step;  // empty: no step label
    };
    SetupStepPage(services::ProviderContainer& container, Screen screen, std::optional<Bar> bar,
                  l10n::Key footLabel, SetupFootBar::Corners corners);

    // The area between the bars.
    QRect bodyRect() const;
    virtual void layOutBody(const Units& units, const QRect& body) = 0;
    // Pushes the screen on this page's stack.
    void push(Screen next);
    QString childName(const char* part) const { return objectName() + "." + part; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    services::ProviderContainer& container_;

private:
    void buildBar();
    void layOut();
    int barHeight(const Units& units) const;

    std::optional<Bar> bar_;
    CompactAppBar* appBar_ = nullptr;
    SetupFootBar* foot_;
};

// The rows of a country list (`desktop::CountryRows`): the marked row on its highlight, the name
// inset, in the country step's dark look or the settings page's palette.
enum class CountryRowLook { setupStep, settings };
class CountryRowDelegate : public QStyledItemDelegate {
public:
    CountryRowDelegate(CountryRowLook look, QObject* parent) : QStyledItemDelegate(parent), look_(look) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CountryRowLook look_;
};

// `Screen::country`: the countries of the wizard's rule under a search field; NEXT stores the
// chosen one (not awaited) and pushes the keyboard step.
class CountryStepPage : public SetupStepPage {
public:
    explicit CountryStepPage(services::ProviderContainer& container);
    const desktop::FirstLaunchCountryModel& model() const { return model_; }

protected:
    void layOutBody(const Units& units, const QRect& body) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    desktop::FirstLaunchCountryModel model_;
    desktop::CountryRows* rows_;
    QLineEdit* search_;
    QListView* list_;
    QRect promptBand_;
    QRect searchBox_;
};

// `Screen::categories` and `Screen::regions`: the vocabulary's chips in two columns. The selection
// is the page's own, empty at first and never loaded: every tap toggles a text in it and stores
// the whole list. I'LL CHOOSE LATER clears the page's list only.
class InterestsStepPage : public SetupStepPage {
public:
    InterestsStepPage(services::ProviderContainer& container, desktop::InterestsKind kind);
    const services::StringList& selection() const { return selection_; }

protected:
    void layOutBody(const Units& units, const QRect& body) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showVocabulary(const std::optional<services::StringList>& vocabulary);
    void showSelection();
    void layOutChips(const Units& units);
    Screen nextScreen() const;

    desktop::InterestsKind kind_;
    services::StringList selection_;
    QWidget* area_;
    QWidget* state_ = nullptr;  // the spinner, the empty text or the scroll area
    QWidget* chipsBox_ = nullptr;
    std::vector<desktop::InterestChip*> chips_;
    QAbstractButton* chooseLater_;
    QRect promptBand_;
    QRect descriptionBox_;
};

// `Screen::setupCompleted`: what the wizard stored, read again whenever the page is laid out for
// a new size or language: the keyboard's picture (none when nothing decodes), the categories and
// the regions. GO TO HOME makes the shell the root stack's only page.
class SetupCompletedPage : public SetupStepPage {
public:
    explicit SetupCompletedPage(services::ProviderContainer& container);

protected:
    void layOutBody(const Units& units, const QRect& body) override;
    void changeEvent(QEvent* event) override;

private:
    void read();
    void show(const std::optional<model::SelectedInstrument>& keyboard);

    QWidget* body_ = nullptr;
    int reads_ = 0;
    int builtWidth_ = 0;
};

}  // namespace app::compact
