#pragma once

// The country pages: the wizard's country step and the menu's country page. Both list the
// countries of countryList, filter them by a prefix typed into the search field and store the
// chosen one under "selectedCountry". They differ in their search rule and in when they store:
// the wizard's step trims the text, clears the choice at every change and stores on NEXT; the
// menu page tests the text as typed (outer blanks included), keeps the choice and stores at
// every tap.
//
// Object names: "<prefix>.search", "<prefix>.list", and on the wizard's step
// "firstLaunchCountry.back" and "firstLaunchCountry.next"; the prefix is "firstLaunchCountry" or
// "menuCountry".

#include <QAbstractListModel>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/wizard.h"
#include "app/services/state.h"

class QLineEdit;
class QListView;

namespace app::desktop {

using CountryNames = std::vector<std::string_view>;

// The wizard's rule: the text without its outer blanks; empty shows every country, otherwise the
// countries whose lower-case name begins with the lower-case text, in list order.
CountryNames firstLaunchCountrySearch(const QString& text);
// The menu's rule: a text of blanks only matches nothing; otherwise the countries whose
// lower-case name begins with the lower-case text as typed, in list order.
CountryNames menuCountryMatches(const QString& text);

// The wizard step's state: the rows shown and the chosen row.
class FirstLaunchCountryModel {
public:
    void search(const QString& text);
    void tap(int row) { selectedIndex_ = row; }
    bool isValidIndex() const;
    // The chosen country's name, when NEXT may store it.
    std::optional<std::string> chosen() const;
    const CountryNames& shown() const { return shown_; }
    int selectedIndex() const { return selectedIndex_; }

private:
    CountryNames shown_ = firstLaunchCountrySearch({});
    int selectedIndex_ = -1;
};

// The menu page's state: the search text, its matches and the chosen country.
class MenuCountryModel {
public:
    // The saved country becomes the choice unless it is empty.
    void start(const std::string& saved);
    void search(const QString& text);
    // The tapped row's country becomes the choice; returns its name.
    std::string tap(int row);
    // The matches while there are any or the text is not empty; every country otherwise.
    const CountryNames& shown() const;
    // The row of the chosen country among those shown.
    std::optional<int> highlightedRow() const;
    const std::string& chosen() const { return chosen_; }

private:
    QString searchText_;
    CountryNames matches_;
    std::string chosen_;
};

// The rows of a country list: the names in upper case and the highlighted row.
class CountryRows : public QAbstractListModel {
public:
    static constexpr int HighlightedRole = Qt::UserRole + 1;
    using QAbstractListModel::QAbstractListModel;
    void set(const CountryNames& names, std::optional<int> highlighted);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    CountryNames names_;
    std::optional<int> highlighted_;
};

class DesktopFirstLaunchSelectCountry : public WizardPage {
public:
    DesktopFirstLaunchSelectCountry(std::function<void()> back, std::function<void()> next,
                                    QWidget* parent = nullptr);
    const FirstLaunchCountryModel& model() const { return model_; }

private:
    void refresh();

    FirstLaunchCountryModel model_;
    CountryRows* rows_;
    QLineEdit* search_;
    QListView* list_;
    QWidget* next_;
};

class DesktopMenuCountry : public QWidget {
public:
    explicit DesktopMenuCountry(services::ProviderContainer& container, QWidget* parent = nullptr);
    const MenuCountryModel& model() const { return model_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void restyle();

    services::ProviderContainer& container_;
    MenuCountryModel model_;
    CountryRows* rows_;
    QLineEdit* search_;
    QListView* list_;
    services::Subscription colourMode_;
};

}  // namespace app::desktop
