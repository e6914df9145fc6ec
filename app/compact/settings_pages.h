#pragma once

// The menu tab's settings pages: country, colour mode, the two interests pages and privacy. Each
// is a titled page (the chevron pops it off its stack, the keyboard button, the DEMO strip while
// no keyboard is selected) over a body of its own, drawn in the design units of its window. Each
// opening starts afresh: what a page shows comes from the store, read when it is made, and a
// read that ends after the page has gone is dropped.

#include <QWidget>
#include <optional>
#include <vector>

#include "app/desktop/country_page.h"
#include "app/desktop/interests_page.h"
#include "app/l10n/l10n.h"
#include "app/services/state.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QVBoxLayout;

namespace app::desktop {
class MenuSwitch;
}
namespace app::widgets {
class CustomRadioButton;
class PaletteText;
}  // namespace app::widgets

namespace app::compact {

class CompactAppBar;
class Units;

// The frame the settings pages share: "<name>.appBar" over the body, on the page background.
class SettingsPage : public QWidget {
protected:
    SettingsPage(services::ProviderContainer& container, const QString& name, l10n::Key title);

    QVBoxLayout* body() const { return body_; }
    // Relabels the bar and the page now and at every change of language; the end of each page's
    // constructor calls it.
    void followLanguage();
    // Sizes the body's parts in the units of the page's window (again when its size changes).
    virtual void place(const Units& units) = 0;
    // The texts of the scope, when the page is first polished and at every change of language.
    virtual void relabel(const l10n::L10n& texts) = 0;

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    services::ProviderContainer& container_;

private:
    void placeBar(const QString& title);

    l10n::Key title_;
    QString barTitle_;
    QVBoxLayout* column_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    CompactAppBar* bar_ = nullptr;
    services::Subscription selection_;
};

// "compact.countrySetting": the wizard's country rule (the trimmed prefix of the whole name, the
// mark cleared at every search, none on opening). SWITCH COUNTRY (".switch") stores the marked
// country, pops the page and then tells `savedSelectedCountryProvider`; with no row marked it
// does nothing. Parts ".prompt", ".search", ".list".
class CountrySettingPage : public SettingsPage {
public:
    explicit CountrySettingPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    const desktop::FirstLaunchCountryModel& model() const { return model_; }

protected:
    void place(const Units& units) override;
    void relabel(const l10n::L10n& texts) override;

private:
    void refresh();
    void restyle();
    void switchCountry();

    desktop::FirstLaunchCountryModel model_;
    desktop::CountryRows* rows_ = nullptr;
    QWidget* prompt_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    QAbstractButton* switch_ = nullptr;
    services::Subscription colourMode_;
};

// "compact.colourMode": DARK and LIGHT, each a picture (".dark.picture"), a label (".dark.label")
// and a `widgets::CustomRadioButton` ("radioButton.1" dark, "radioButton.2" light). No radio is
// on until the stored mode has been read; a tap on either, also the one on, stores the mode and
// switches the palette.
class ColourModePage : public SettingsPage {
public:
    explicit ColourModePage(services::ProviderContainer& container, QWidget* parent = nullptr);
    // 0 until the stored mode has been read, then 1 dark or 2 light.
    int radioValue() const { return radioValue_; }

protected:
    void place(const Units& units) override;
    void relabel(const l10n::L10n& texts) override;

private:
    void choose(int value);

    int radioValue_ = 0;
    std::vector<QWidget*> pictures_;
    std::vector<widgets::PaletteText*> labels_;
    std::vector<widgets::CustomRadioButton*> radios_;
    QWidget* row_ = nullptr;
};

// "compact.categoriesSetting" / "compact.regionsSetting": the prompt (".prompt") over the
// vocabulary of the kind, fetched once when the page is made (".spinner" meanwhile, ".empty"
// when it fails), as two columns of `desktop::InterestChip`s (".chip.<text>") in a scrolling grid
// (".grid"; only the regions page shows its scroll bar). The chips show the stored list, read
// afresh when the vocabulary comes and after each tap; a tap is `desktop::toggleStoredInterest`.
class InterestsSettingPage : public SettingsPage {
public:
    InterestsSettingPage(services::ProviderContainer& container, desktop::InterestsKind kind,
                         QWidget* parent = nullptr);
    bool isLoading() const { return loading_; }

protected:
    void place(const Units& units) override;
    void relabel(const l10n::L10n& texts) override;

private:
    void showVocabulary(const std::optional<services::StringList>& vocabulary);
    void reload();
    void tapped(const std::string& text);
    void placeChips();

    desktop::InterestsKind kind_;
    QString name_;
    QWidget* prompt_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* spinner_ = nullptr;
    QScrollArea* grid_ = nullptr;
    std::vector<desktop::InterestChip*> chips_;
    bool loading_ = true;
    int reads_ = 0;
};

// "compact.privacy": ALLOW DATA TO BE SENT with its switch (".switch": on until "dataSend" has
// been read, absent is on; each change stored with `saveDataSend`), the message (".message") and
// PRIVACY POLICY, whose link icon (".link") alone opens the policy's page.
class PrivacyPage : public SettingsPage {
public:
    explicit PrivacyPage(services::ProviderContainer& container, QWidget* parent = nullptr);
    bool dataSend() const { return dataSend_; }

protected:
    void place(const Units& units) override;
    void relabel(const l10n::L10n& texts) override;

private:
    void turn(bool on);

    bool dataSend_ = true;
    QWidget* title_ = nullptr;
    desktop::MenuSwitch* switch_ = nullptr;
    QWidget* message_ = nullptr;
    widgets::PaletteText* policy_ = nullptr;
    QAbstractButton* link_ = nullptr;
    QWidget* column_ = nullptr;
};

}  // namespace app::compact
