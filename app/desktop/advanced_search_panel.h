#pragma once

// The home page's advanced search panel: a title strip, the filters of the current tab's content
// type (chip sections, the tempo range, the include switches) and the SEARCH button. The panel
// holds no filter state: every chip, tempo bound and switch lives in the app-wide filter state
// (advanced_search_filters.h), and the typed tempo texts in the container, so all of it survives
// hiding the panel and switching tabs for the whole run.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/content_type.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/state.h"

class QLineEdit;
class QScrollArea;

namespace app::desktop {

// What a tempo field keeps of typed or pasted text: its digits, at most the first three.
QString tempoFieldText(const QString& text);
// The bound a field's text sets: its whole number, or `fallback` (empty or not a number).
std::int64_t tempoBound(const QString& text, std::int64_t fallback);

// The sections of a type panel, top to bottom.
struct AdvancedSection {
    enum class Kind { chips, tempo, included };
    Kind kind;
    services::FilterGroup group = services::FilterGroup::areas;  // of a chip section
    bool operator==(const AdvancedSection&) const = default;
};
// std::invalid_argument for a pack.
const std::vector<AdvancedSection>& advancedSections(model::ContentType type);

// The chip group of a type's section (std::invalid_argument when the type has none), the
// group's name in object names ("areas", "subcategories", ...) and its section title.
const services::ChipGroup& chipGroupOf(model::ContentType type, services::FilterGroup group);
const char* filterGroupName(services::FilterGroup group);
l10n::Key filterGroupTitle(services::FilterGroup group);

// One typed tempo bound, kept for the run: the field of the panel shown at the time follows it
// and sets the bound from it. Emptying it (CLEAR, a reset of the tempo) empties that field.
class TempoText : public services::TempoTextField {
public:
    const QString& text() const { return text_; }
    void setText(QString text);
    void clear() override { setText(QString()); }
    // The one field that follows the text (the panel shown last). Returns its turn, which
    // unfollow takes: a panel that goes after a newer one was made leaves the newer one alone.
    int follow(std::function<void(const QString&)> listener) {
        listener_ = std::move(listener);
        return ++turn_;
    }
    void unfollow(int turn) {
        if (turn == turn_) listener_ = nullptr;
    }

private:
    QString text_;
    std::function<void(const QString&)> listener_;
    int turn_ = 0;
};

// The two typed bounds of the style or the multi-pad tempo.
struct TempoTexts {
    std::shared_ptr<TempoText> low = std::make_shared<TempoText>();
    std::shared_ptr<TempoText> high = std::make_shared<TempoText>();
};
using TempoTextsNotifier = services::StateController<std::shared_ptr<TempoTexts>>;
extern const services::Provider<TempoTextsNotifier> styleTempoTextsProvider;
extern const services::Provider<TempoTextsNotifier> multipadTempoTextsProvider;
// The tempo filter and the typed bounds of style or multi pad (the multi pad's for any other).
const services::Provider<services::TempoNotifier>& tempoProviderOf(model::ContentType type);
const services::Provider<TempoTextsNotifier>& tempoTextsProviderOf(model::ContentType type);

// One filter chip: a marker bar and the value; a tap reports the opposite of its selection,
// and its owner sets the new look.
class DesktopAdvancedButton : public QAbstractButton {
public:
    DesktopAdvancedButton(QString label, bool isSelected, std::function<void(bool)> onSelected,
                          QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};

// The filters of one content type, one scrolling column.
class DesktopAdvancedTypePanel : public QWidget {
public:
    DesktopAdvancedTypePanel(services::ProviderContainer& container, model::ContentType type,
                             QWidget* parent = nullptr);
    ~DesktopAdvancedTypePanel() override;
    model::ContentType type() const { return type_; }

private:
    QWidget* chipSection(services::FilterGroup group);
    QWidget* tempoSection();
    QWidget* includedSection();

    services::ProviderContainer& container_;
    model::ContentType type_;
    std::vector<services::Subscription> watches_;
    std::shared_ptr<TempoTexts> tempoTexts_;
    int lowTurn_ = 0;
    int highTurn_ = 0;
};

// The panel: 390 wide, the title strip, the current tab's type panel (replaced at each change
// of tab) and the SEARCH bar, whose button calls `onSearch`.
class DesktopAdvancedWidget : public QWidget {
public:
    DesktopAdvancedWidget(services::ProviderContainer& container, std::function<void()> onSearch,
                          QWidget* parent = nullptr);
    DesktopAdvancedTypePanel* typePanel() const { return typePanel_; }
    // Lying over the results (a narrow window), the panel paints its own ground, as the
    // interests panel does; beside them the page's shows through.
    void setOverlaid(bool overlaid) {
        overlaid_ = overlaid;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showType(int tab);

    bool overlaid_ = false;
    services::ProviderContainer& container_;
    QScrollArea* scroll_ = nullptr;
    QPointer<DesktopAdvancedTypePanel> typePanel_;
    services::Subscription tabWatch_;
};

}  // namespace app::desktop
