#pragma once

// The compact menu page (Screen::menu, "compact.menu"), the first page of the shell's menu tab:
// the desktop side menu's five sections (desktop::menuSections) in one scrolling column under the
// titled app bar. A row tap chooses its label (services::menuProvider, shared with the desktop
// menu) and then opens what that label leads to in the language in use: a settings page pushed on
// the tab's stack, a web page in the browser, or nothing. The ENTER DEMO MODE row holds the demo
// switch, the desktop's (desktop::turnDemoModeOn / turnDemoModeOff).
//
// The row labels are taken after the page's first paint and again after a change of language;
// until then the sections show their headlines over empty lists. The saved country, regions and
// categories are read at start and whenever their notifier announces a new pick.
//
// Object names: ".appBar" (the titled bar "compact.appBar"), ".scroll", ".content",
// ".headline.<key>", ".section.<n>" (n = 0..4), ".row.<key>", ".demoSwitch".

#include <QAbstractButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/services/preferences.h"
#include "app/services/state.h"

class QScrollArea;

namespace app::compact {

class CompactAppBar;

class MenuPage : public QWidget {
public:
    static constexpr double kRowHeight = 48;
    static constexpr double kHeadlineHeight = 64;
    // Logical pixels after the last section.
    static constexpr int kEndSpace = 30;

    explicit MenuPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~MenuPage() override;

    // The labels of the five sections, in row order; empty until after the first paint.
    const std::array<QStringList, 5>& items() const { return items_; }
    // What a row shows now; nullptr / empty while its section has no labels yet.
    QWidget* row(l10n::Key key) const;
    QString label(l10n::Key key) const;
    QString subtitle(l10n::Key key) const;
    QString trailingText(l10n::Key key) const;
    bool isHighlighted(l10n::Key key) const;
    QAbstractButton* demoSwitch() const { return demoSwitch_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Row;
    enum class Stored { country, regions, categories };

    void makeBar();
    void fillItems();
    void makeRows();
    void layOut();
    void refreshRows();
    void readStored(Stored which);
    void choose(const QString& label);
    void turnDemoSwitch(bool on);
    QString subtitleOf(l10n::Key key) const;
    bool hasSubtitle(l10n::Key key) const;
    Row* rowOf(l10n::Key key) const;

    services::ProviderContainer& container_;
    CompactAppBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::array<QWidget*, 5> headlines_{};
    std::array<QWidget*, 5> sections_{};
    std::vector<Row*> rows_;
    QAbstractButton* demoSwitch_ = nullptr;
    std::array<QStringList, 5> items_;
    QString appVersion_;
    std::string country_;
    services::StringList regions_, categories_;
    bool fillPending_ = true;
    bool localeWatched_ = false;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::compact
