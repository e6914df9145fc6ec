#pragma once

// The interests pages: the style vocabulary's categories or regions as a grid of chips, three to
// a row. A tap toggles the chip's text and stores the whole selection at once under
// "selectedCategories" or "selectedRegions". The wizard's steps keep their own selection (empty
// at first) and lead on with NEXT or I'LL CHOOSE LATER; the menu's pages show the stored list and
// also publish it through their notifier.
//
// The vocabulary comes from the content server, which sets no time-out: a wizard step shows its
// spinner while it runs and stays usable when it fails.
//
// Object names: "<prefix>.grid", "<prefix>.spinner", "<prefix>.empty" (the empty text of a failed
// fetch), chips "<prefix>.chip.<text>", and on the wizard's steps "<prefix>.back",
// "<prefix>.next", "<prefix>.chooseLater"; the prefix is "firstLaunchCategories",
// "firstLaunchRegions", "menuCategories" or "menuRegions".

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/desktop/wizard.h"
#include "app/model/keywords.h"
#include "app/services/preferences.h"
#include "app/services/state.h"
#include "app/services/task.h"

class QGridLayout;

namespace app::desktop {

enum class InterestsKind { categories, regions };

// The list with the text removed where it stands, or appended when it was not there.
services::StringList toggledInterest(services::StringList list, const std::string& text);
// The vocabulary list the pages of a kind offer.
const services::StringList& interestsVocabulary(const model::Keywords& keywords, InterestsKind kind);
// The kind's vocabulary from the content server, none when it cannot be had. The client sets no
// time-out.
services::Task<std::optional<services::StringList>> fetchInterestsVocabulary(InterestsKind kind);

// The stored selection of the kind, and storing it (which logs its analytics event).
services::Task<services::StringList> readStoredInterests(InterestsKind kind);
services::Task<> storeInterests(InterestsKind kind, services::StringList list);

// Toggles the text in the list as it is stored at this tap, publishes the new list through the
// kind's notifier and stores it. Toggles run one after another in the order of the taps, so taps
// faster than a store all land. Completes with the list stored.
services::Task<services::StringList> toggleStoredInterest(services::ProviderContainer& container,
                                                          InterestsKind kind, std::string text);

// One chip: a box with a bar at its left and the text centred.
class InterestChip : public QAbstractButton {
public:
    enum class Look { firstLaunch, menu };
    InterestChip(const QString& text, Look look, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    bool selected_ = false;
};

// The grid area: a spinner (or nothing) while the vocabulary loads, an empty text when it failed,
// else the chips in a scrolling grid without a scroll bar.
class InterestsGrid : public QWidget {
public:
    InterestsGrid(InterestsKind kind, InterestChip::Look look, const QString& prefix, bool spinner);
    // Called with a chip's text on a tap.
    void setTapped(std::function<void(const std::string&)> tapped) { tapped_ = std::move(tapped); }
    // Marks the chips whose text is in the list.
    void showSelection(const services::StringList& selection);
    // The selection cannot be read: the chips give way to an empty text.
    void showUnreadable();
    bool isLoading() const { return loading_; }

private:
    void showVocabulary(const std::optional<services::StringList>& vocabulary);

    InterestsKind kind_;
    InterestChip::Look look_;
    QString prefix_;
    QWidget* body_ = nullptr;
    std::vector<InterestChip*> chips_;
    services::StringList selection_;
    bool loading_ = true;
    bool unreadable_ = false;
    std::function<void(const std::string&)> tapped_;
};

class DesktopFirstLaunchInterests : public WizardPage {
public:
    DesktopFirstLaunchInterests(InterestsKind kind, std::function<void()> back, std::function<void()> next,
                                QWidget* parent = nullptr);
    const services::StringList& selection() const { return selection_; }

private:
    InterestsKind kind_;
    services::StringList selection_;
    InterestsGrid* grid_;
};

class DesktopMenuInterests : public QWidget {
public:
    DesktopMenuInterests(services::ProviderContainer& container, InterestsKind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();

    services::ProviderContainer& container_;
    InterestsKind kind_;
    InterestsGrid* grid_;
    int reads_ = 0;
};

}  // namespace app::desktop
