#pragma once

// The compact language page (Screen::language, "compact.language"), opened from the menu's
// LANGUAGE row: the eight languages under their own names (desktop::kLanguageNames, the same in
// every language) in a rounded list, and SWITCH LANGUAGE. A row tap marks it (the app-wide
// services::selectedLanguageProvider, which outlives the page) and makes it this opening's
// choice; SWITCH LANGUAGE applies the choice (LocaleNotifier::setLocale, which shows, stores and
// logs it) and closes the page. Until a row is tapped on this opening it does nothing, also while
// a row is marked from an earlier one. The back chevron closes the page and applies nothing.
//
// Object names: ".list" (rows by index), ".switch"; the titled bar "compact.appBar".

#include <QListView>
#include <QWidget>
#include <string>
#include <vector>

#include "app/services/state.h"

class QAbstractButton;
class QStandardItemModel;

namespace app::compact {

class CompactAppBar;

class MenuLanguagePage : public QWidget {
public:
    static constexpr double kRowHeight = 48;
    static constexpr double kListMaxHeight = 440;
    static constexpr double kMargin = 24;
    static constexpr double kGap = 32;
    static constexpr double kButtonWidth = 342;
    static constexpr double kButtonHeight = 56;

    explicit MenuLanguagePage(services::ProviderContainer& container, QWidget* parent = nullptr);
    ~MenuLanguagePage() override;

    QListView* list() const { return list_; }
    QAbstractButton* switchButton() const { return switch_; }
    // The code of the row tapped last on this opening; empty before the first tap.
    const std::string& selectedLanguageCode() const { return selectedCode_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void makeBar();
    void layOut();
    void choose(int row);
    void switchLanguage();

    services::ProviderContainer& container_;
    CompactAppBar* bar_ = nullptr;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QAbstractButton* switch_ = nullptr;
    std::string selectedCode_;
    std::vector<services::Subscription> watches_;
};

}  // namespace app::compact
