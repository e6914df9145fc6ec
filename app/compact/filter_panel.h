#pragma once

// The filter panels of the compact advanced search page, one class for the four content types:
// the sections of the desktop's section table for the type, over the app-wide filter state (each
// chip group's vocabulary and selection, the type's two include switches), with CLEAR per chip
// group, the advanced-settings button that shows the include switches, and SEARCH. The panel
// keeps only whether its advanced settings are open (closed at each new panel); the keyword is
// the page's one field, read when SEARCH is pressed.

#include <QPointer>
#include <QScrollArea>
#include <vector>

#include "app/model/content_type.h"
#include "app/model/search_contents_keys.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QLineEdit;

namespace app::compact {

class AsyncGridView;

class FilterPanel : public QScrollArea {
public:
    // Design units; kEndSpace is fixed pixels.
    static constexpr double kGridHeight = 152;
    static constexpr int kGridRows = 3;
    static constexpr double kSettingsBand = 72;
    static constexpr double kSettingsWidth = 340;
    static constexpr double kSettingsHeight = 40;
    static constexpr double kSwitchRowHeight = 63;
    static constexpr double kSearchBand = 88;
    static constexpr double kSearchHeight = 56;
    static constexpr double kSideInset = 24;
    static constexpr int kEndSpace = 60;

    // Object name "compact.filterPanel.<type>"; its parts ".<group>" (".areas", ".types", ...)
    // with ".<group>.clear" and the chips ".<group>.chip.<index>", ".settings", ".included" with
    // ".included.favorites" and ".included.installed", and ".search". `searchController` is the
    // page's keyword field. When a search has run and the panel is still shown, it closes the
    // advanced search page holding it with the keys. A tempo section is not part of it yet.
    FilterPanel(services::ProviderContainer& container, model::ContentType type,
                QLineEdit* searchController, QWidget* parent = nullptr);
    ~FilterPanel() override;

    model::ContentType type() const { return type_; }
    bool advancedSettingsOpen() const { return settingsOpen_; }
    void toggleAdvancedSettings();
    AsyncGridView* chipGrid(services::FilterGroup group) const;

    // SEARCH: the advanced search of all four types from this panel's type with the page's
    // keyword as typed, under the progress spinner. A failure leaves the page open, silently.
    services::Task<> search();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* chipSection(const services::ChipGroup& chips);
    QWidget* includedSection();
    void relabelSettings();
    QString name(const QString& part) const;

    services::ProviderContainer& container_;
    model::ContentType type_;
    QPointer<QLineEdit> searchController_;
    bool settingsOpen_ = false;
    QWidget* column_ = nullptr;
    QAbstractButton* settings_ = nullptr;
    QWidget* included_ = nullptr;
    std::vector<std::pair<services::FilterGroup, AsyncGridView*>> grids_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::compact
