#pragma once

// The filter panels of the compact advanced search page, one class for the four content types:
// the sections of the desktop's section table for the type, over the app-wide filter state (each
// chip group's vocabulary and selection, the style and multi-pad tempo, the type's two include
// switches), with CLEAR per group, the advanced-settings button that shows the advanced
// sections (tempo, beats, included), and SEARCH. The panel keeps only whether its advanced
// settings are open (closed at each new panel); the keyword is the page's one field, read when
// SEARCH is pressed. The typed tempo texts are the desktop's, kept for the run: the panel made
// last follows them and sets the bounds from them.

#include <QPointer>
#include <QScrollArea>
#include <memory>
#include <vector>

#include "app/model/content_type.h"
#include "app/model/search_contents_keys.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QAbstractButton;
class QLineEdit;

namespace app::desktop {
struct TempoTexts;
class TempoText;
}  // namespace app::desktop

namespace app::compact {

class AsyncGridView;

class FilterPanel : public QScrollArea {
public:
    // Design units; kEndSpace is fixed pixels.
    static constexpr double kGridHeight = 152;
    static constexpr int kGridRows = 3;
    // The chip groups of the advanced sections (beats).
    static constexpr double kAdvancedGridHeight = 110;
    static constexpr int kAdvancedGridRows = 2;
    static constexpr double kTempoRowHeight = 80;
    static constexpr double kSettingsBand = 72;
    static constexpr double kSettingsWidth = 340;
    static constexpr double kSettingsHeight = 40;
    static constexpr double kSwitchRowHeight = 63;
    static constexpr double kSearchBand = 88;
    static constexpr double kSearchHeight = 56;
    static constexpr double kSideInset = 24;
    static constexpr int kEndSpace = 60;

    // Object name "compact.filterPanel.<type>"; its parts ".<group>" (".areas", ".types", ...)
    // with ".<group>.clear" and the chips ".<group>.chip.<index>", ".settings", ".advanced" (the
    // sections it opens), ".tempo" (style and multi pad) with ".tempo.clear", the fields
    // ".tempo.low" and ".tempo.high" and ".tempo.switch", ".included" with ".included.favorites"
    // and ".included.installed", and ".search". `searchController` is the page's keyword field.
    // When a search has run and the panel is still shown, it closes the advanced search page
    // holding it with the keys.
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
    QWidget* chipSection(const services::ChipGroup& chips, int rows, double height);
    QWidget* settingsBand();
    QWidget* tempoSection();
    QLineEdit* tempoField(const std::shared_ptr<desktop::TempoText>& text, const char* part,
                          const char* hint, std::int64_t fallback, bool low);
    QWidget* includedSection();
    void relabelSettings();
    QString name(const QString& part) const;

    services::ProviderContainer& container_;
    model::ContentType type_;
    QPointer<QLineEdit> searchController_;
    bool settingsOpen_ = false;
    QWidget* column_ = nullptr;
    QAbstractButton* settings_ = nullptr;
    QWidget* advanced_ = nullptr;
    QWidget* tempoRow_ = nullptr;
    // The type's typed tempo while this panel follows it, and the turns unfollow takes.
    std::shared_ptr<desktop::TempoTexts> tempoTexts_;
    int lowTurn_ = 0;
    int highTurn_ = 0;
    std::vector<std::pair<services::FilterGroup, AsyncGridView*>> grids_;
    std::vector<services::Subscription> subscriptions_;
};

}  // namespace app::compact
