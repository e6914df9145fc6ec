/*
 * Builds the interest pages and the read, toggle and store steps beneath them. Each page owns one
 * InterestsGrid, which fetches its vocabulary by itself and hands taps back through the callback
 * given to setTapped. The wizard page answers a tap from a selection held in memory and then
 * stores it; the menu page sends the tap through toggleStoredInterest and reads the stored list
 * again. Vocabulary and selection arrive independently, so the grid remembers the selection until
 * it has chips to mark.
 */
#include "app/desktop/interests_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/desktop/pages.h"
#include "app/services/analytics.h"
#include "app/services/async_lock.h"
#include "app/services/interests.h"
#include "app/services/keywords_client.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using services::StringList;
using widgets::appFont;
using widgets::drovikColors;
using widgets::FontFace;
using widgets::withOpacity;

// Works on its own copy and keeps the order of adding: from [a, b], toggling a gives [b], and
// toggling it again gives [b, a]. Only the first match is erased, so a text held twice needs two
// toggles to vanish.
StringList toggledInterest(StringList list, const std::string& text) {
    const auto at = std::find(list.begin(), list.end(), text);
    if (at != list.end()) {
        list.erase(at);
    } else {
        list.push_back(text);
    }
    return list;
}

// Returns a reference into keywords, so the argument must outlive the use of the result.
const StringList& interestsVocabulary(const model::Keywords& keywords, InterestsKind kind) {
    return kind == InterestsKind::categories ? keywords.category : keywords.regions;
}

services::Task<std::optional<StringList>> fetchInterestsVocabulary(InterestsKind kind) {
    std::optional<StringList> vocabulary;
    // A std::exception from the request ends as an empty optional, which the grid treats as a
    // failure. A list without entries is still a value and leads to a grid without chips.
    try {
        const services::KeywordsClient client = services::KeywordsClient::forContentApi();
        auto fetching = client.getCurrentKeywords();
        const model::Keywords keywords = co_await fetching;
        // Assigning copies the list out of keywords, which is destroyed at the end of this block.
        vocabulary = interestsVocabulary(keywords, kind);
    } catch (const std::exception&) {
    }
    co_return vocabulary;
}

services::Task<StringList> readStoredInterests(InterestsKind kind) {
    return kind == InterestsKind::categories ? services::getSelectedCategories() : services::getSelectedRegions();
}

services::Task<> storeInterests(InterestsKind kind, StringList list) {
    return kind == InterestsKind::categories ? services::saveSelectedCategories(std::move(list))
                                             : services::saveSelectedRegions(std::move(list));
}

namespace {

// One queue of toggles per stored list, for the whole process.
services::AsyncLock& toggleLock(InterestsKind kind) {
    // Created on first use and shared by all callers of a kind. Categories and regions have
    // separate locks, so they do not wait for each other.
    static services::AsyncLock categories;
    static services::AsyncLock regions;
    return kind == InterestsKind::categories ? categories : regions;
}

// Must run with the kind's lock held, since it reads, changes and writes back in separate steps.
// The container is used after the first wait and has to live until then.
services::Task<StringList> toggleOnce(services::ProviderContainer* container, InterestsKind kind, std::string text) {
    auto reading = readStoredInterests(kind);
    StringList stored = co_await reading;
    StringList next = toggledInterest(std::move(stored), text);
    if (kind == InterestsKind::categories) {
        container->notifier(services::savedCategoriesProvider)->saveCategories(next);
    } else {
        container->notifier(services::savedRegionsProvider)->saveRegions(next);
    }
    auto storing = storeInterests(kind, next);
    co_await storing;
    co_return next;
}

}  // namespace

services::Task<StringList> toggleStoredInterest(services::ProviderContainer& container, InterestsKind kind,
                                                std::string text) {
    services::ProviderContainer* where = &container;
    // The guard stays in scope until this coroutine ends, so the next toggle of the kind reads
    // only what this one stored. Quick taps on a and b give [a], then [a, b]; without the lock
    // both could read the empty list and the later store would drop the other text.
    auto guard = co_await toggleLock(kind).acquire();
    auto toggling = toggleOnce(where, kind, std::move(text));
    StringList stored = co_await toggling;
    co_return stored;
}

// --- the chip ---------------------------------------------------------------------------------

InterestChip::InterestChip(const QString& text, Look look, QWidget* parent) : QAbstractButton(parent), look_(look) {
    setText(text);
    setFont(appFont(FontFace::regular, 12, 1.68));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InterestChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize InterestChip::sizeHint() const { return {168, 40}; }

void InterestChip::paintEvent(QPaintEvent*) {
    const bool wizard = look_ == Look::firstLaunch;
    QColor bar = selected_ ? QColor::fromRgba(widgets::DrovikColors::accentBlue)
                           : (wizard ? QColor::fromRgba(withOpacity(0xFF000000, 0.5))
                                     : drovikColors().appBarPageInvisibleColor());
    QColor box, border, ink;
    if (wizard) {
        box = QColor::fromRgba(withOpacity(0xFFFFFFFF, selected_ ? 0.24 : 0.08));
        border = QColor::fromRgba(withOpacity(0xFFFFFFFF, selected_ ? 0.24 : 0.16));
        ink = QColor::fromRgba(withOpacity(0xFFFFFFFF, selected_ ? 1.0 : 0.7));
    } else {
        box = selected_ ? drovikColors().advancedButtonSelectedColor() : drovikColors().advancedButtonBackgroundColor();
        border = selected_ ? drovikColors().dividerColor() : drovikColors().cancelButtonBorderColor();
        ink = drovikColors().tabLabelColor();
        // Scales the theme's own alpha instead of replacing it: a label colour at 0.8 becomes
        // 0.56.
        if (!selected_) ink.setAlphaF(ink.alphaF() * 0.7);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(box);
    painter.setPen(QPen(border, 0.5));
    // Half of the 0.5 pen lies outside the path, so the box is drawn in by 0.25 to keep its border
    // from being cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    // The chip is drawn at 168 x 40 and its bar keeps that proportion to its height; a narrower
    // cell (a narrow window) shrinks its label or breaks it onto a second line.
    const double scale = height() / 40.0;
    // In the grid a chip is 45 high: scale is 1.125 and the bar runs from x 7.875 to 12.375 and
    // from y 9 to 36, clear of the label's box, which begins at 18.
    painter.drawRect(QRectF(7 * scale, 8 * scale, 4 * scale, 24 * scale));
    painter.setPen(ink);
    widgets::drawFittedLine(painter, QRectF(rect().adjusted(18, 0, -8, 0)), Qt::AlignCenter, text(), font(), 2);
}

// --- the grid ---------------------------------------------------------------------------------

namespace {

constexpr int kGridWidth = 600;
// The prompt's and the hint's lines: narrower than the least window with its margins.
constexpr int kTextWidth = 552;
constexpr int kColumns = 3;
constexpr int kColumnGap = 12;
constexpr int kRowGap = 6;
// Each cell is 4.2 times as wide as it is high.
constexpr int kCellWidth = (kGridWidth - (kColumns - 1) * kColumnGap) / kColumns;
// A cell is (600 - 2 * 12) / 3 = 192 wide, and 192 / 4.2 = 45.7 is cut down to 45.
constexpr int kCellHeight = static_cast<int>(kCellWidth / 4.2);

QString prefixOf(InterestsKind kind, bool wizard) {
    const QString what = kind == InterestsKind::categories ? "Categories" : "Regions";
    return (wizard ? "firstLaunch" : "menu") + what;
}

}  // namespace

// Selection and callback may be set before the vocabulary is there. Without the spinner, body_
// stays null and the area blank until then.
InterestsGrid::InterestsGrid(InterestsKind kind, InterestChip::Look look, const QString& prefix, bool spinner)
    : kind_(kind), look_(look), prefix_(prefix) {
    setObjectName(prefix + ".grid");
    setMaximumWidth(kGridWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spinner) {
        auto* loading = new widgets::Spinner(24, 3);
        loading->setObjectName(prefix + ".spinner");
        layout->addWidget(loading, 0, Qt::AlignCenter);
        body_ = loading;
    }
    // Each page fetches the vocabulary once, when it is made.
    services::detach(services::launch([grid = QPointer<InterestsGrid>(this)]() -> services::Task<> {
        // No vocabulary: the area shows an empty text, and the page stays usable.
        auto fetching = fetchInterestsVocabulary(grid->kind_);
        const auto vocabulary = co_await fetching;
        // The page can be closed while the server is still answering; the QPointer is then null
        // and the result is dropped.
        if (grid) grid->showVocabulary(vocabulary);
    }));
}

void InterestsGrid::showVocabulary(const std::optional<StringList>& vocabulary) {
    loading_ = false;
    delete body_;
    body_ = nullptr;
    // The chips were descendants of the old body and died with it, so these pointers must go
    // before showSelection walks them again.
    chips_.clear();
    // unreadable_ is not reset: if the stored list has already failed to read, a vocabulary
    // arriving later still ends in the empty text.
    if (!vocabulary || unreadable_) {
        auto* empty = new QLabel;
        empty->setObjectName(prefix_ + ".empty");
        body_ = empty;
        layout()->addWidget(empty);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(prefix_ + ".scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kColumnGap);
    grid->setVerticalSpacing(kRowGap);
    int index = 0;
    for (const std::string& text : *vocabulary) {
        auto* chip = new InterestChip(QString::fromStdString(text), look_);
        chip->setObjectName(prefix_ + ".chip." + QString::fromStdString(text));
        chip->setFixedHeight(kCellHeight);
        // Cells may narrow to 96, so three columns and two gaps fit down to 3 * 96 + 24 = 312.
        chip->setMinimumWidth(kCellWidth / 2);
        chip->setMaximumWidth(kCellWidth);
        grid->addWidget(chip, index / kColumns, index % kColumns);
        // text is copied because the vocabulary may be gone by the time of a click. tapped_ is
        // looked up at the click, which lets the page call setTapped after the grid is built.
        QObject::connect(chip, &QAbstractButton::clicked, this, [this, text] {
            if (tapped_) tapped_(text);
        });
        chips_.push_back(chip);
        ++index;
    }
    // A row past the last chip takes the spare height, which keeps the chip rows together at the
    // top. Seven chips fill rows 0 to 2, and row 3 stretches.
    grid->setRowStretch(index / kColumns + 1, 1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on: the page shows through
    body_ = scroll;
    layout()->addWidget(scroll);
    showSelection(selection_);
}

void InterestsGrid::showUnreadable() {
    unreadable_ = true;
    showVocabulary(std::nullopt);
}

// Texts without a chip mark nothing but stay in selection_. The copy is kept because the list can
// arrive before the chips do; showVocabulary then passes selection_ itself back in.
void InterestsGrid::showSelection(const StringList& selection) {
    selection_ = selection;
    for (InterestChip* chip : chips_) {
        const std::string text = chip->text().toStdString();
        chip->setSelected(std::find(selection.begin(), selection.end(), text) != selection.end());
    }
}

// --- the pages ---------------------------------------------------------------------------------

namespace {

l10n::Key promptOf(InterestsKind kind) {
    return kind == InterestsKind::categories ? l10n::Key::interestsCategoriesSettingMessage
                                             : l10n::Key::interestsAreaSettingMessage;
}

// The prompt in a band 100 high.
QWidget* promptBand(InterestsKind kind, widgets::ColorSource ink) {
    auto* band = new QWidget;
    band->setFixedHeight(100);
    auto* layout = new QVBoxLayout(band);
    auto* prompt = new widgets::ParagraphText(widgets::keyText(promptOf(kind)), appFont(FontFace::regular, 18),
                                              std::move(ink), kTextWidth);
    prompt->setObjectName("prompt");
    // The menu's pane is narrower than the wizard's page in a narrow window: its lines follow.
    prompt->setMinimumWidth(0);
    prompt->setMaximumWidth(kTextWidth);
    prompt->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Over the middle of the chip grid it heads.
    layout->addWidget(prompt, 0, Qt::AlignCenter);
    return band;
}

}  // namespace

// selection_ starts empty and the stored list is not read here. Only the grid is added with a
// stretch, so it takes the height that the title, the prompt, the lower block and the bottom bar
// leave.
DesktopFirstLaunchInterests::DesktopFirstLaunchInterests(InterestsKind kind, std::function<void()> back,
                                                         std::function<void()> next, QWidget* parent)
    : WizardPage(parent), kind_(kind) {
    const QString prefix = prefixOf(kind, true);
    setObjectName(kind == InterestsKind::categories ? "desktopFirstLaunchInterestsCategories"
                                                    : "desktopFirstLaunchInterestsRegions");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(wizardTitleBar(kind == InterestsKind::categories ? l10n::Key::categories : l10n::Key::areas,
                                     prefix + ".title"));
    column->addSpacing(20);
    column->addWidget(promptBand(kind, [] { return QColor(Qt::white); }));
    grid_ = new InterestsGrid(kind, InterestChip::Look::firstLaunch, prefix, true);
    column->addWidget(grid_, 1, Qt::AlignHCenter);

    auto* later = new QWidget;
    later->setFixedHeight(135);
    auto* laterColumn = new QVBoxLayout(later);
    laterColumn->setSpacing(16);
    laterColumn->addStretch(1);
    auto* hint = new widgets::ParagraphText(widgets::keyText(l10n::Key::chooseLaterDescription),
                                            appFont(FontFace::regular, 12), [] { return QColor(Qt::white); },
                                            kTextWidth);
    hint->setObjectName(prefix + ".chooseLaterDescription");
    auto* chooseLater = wizardButton(l10n::Key::chooseLater, WizardButtonKind::outlined, {200, 40},
                                     prefix + ".chooseLater");
    chooseLater->setFont(appFont(FontFace::regular, 14));
    laterColumn->addWidget(hint, 0, Qt::AlignHCenter);
    laterColumn->addWidget(chooseLater, 0, Qt::AlignHCenter);
    column->addWidget(later);

    auto* backButton = wizardButton(l10n::Key::back, WizardButtonKind::outlined, {103, 48}, prefix + ".back");
    auto* nextButton = wizardButton(l10n::Key::next, WizardButtonKind::filled, {164, 48}, prefix + ".next");
    column->addWidget(wizardBottomBar({backButton, nextButton}));

    grid_->setTapped([this](const std::string& text) {
        // Each store carries this page's whole selection, not a change to the stored one: with [a,
        // b] stored earlier, a first tap on c stores [c]. The chips are marked without waiting for
        // the store.
        selection_ = toggledInterest(std::move(selection_), text);
        grid_->showSelection(selection_);
        services::detach(storeInterests(kind_, selection_));
    });
    QObject::connect(backButton, &QAbstractButton::clicked, this, [back] {
        // Calling an empty std::function throws, so a page made without this callback ignores the
        // click instead.
        if (back) back();
    });
    QObject::connect(nextButton, &QAbstractButton::clicked, this, [next] {
        if (next) next();
    });
    QObject::connect(chooseLater, &QAbstractButton::clicked, this, [this, next] {
        services::analytics().log(kind_ == InterestsKind::categories ? "choseLaterCategoryPC_noParam"
                                                                      : "choseLaterRegionPC_noParam");
        // What the taps stored stays; coming back shows no chip selected.
        selection_.clear();
        grid_->showSelection(selection_);
        if (next) next();
    });
}

// The container is kept by reference and must outlive the page and the toggles it has started.
DesktopMenuInterests::DesktopMenuInterests(services::ProviderContainer& container, InterestsKind kind,
                                           QWidget* parent)
    : QWidget(parent), container_(container), kind_(kind) {
    const QString prefix = prefixOf(kind, false);
    setObjectName(kind == InterestsKind::categories ? "desktopMenuInterestsCategories"
                                                    : "desktopMenuInterestsRegions");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMenuPaneMargin, 20, kMenuPaneMargin, 0);
    column->setSpacing(0);
    column->addWidget(promptBand(kind, [] { return drovikColors().tabLabelColor(); }));
    grid_ = new InterestsGrid(kind, InterestChip::Look::menu, prefix, false);
    column->addWidget(grid_, 1, Qt::AlignHCenter);
    grid_->setTapped([this](const std::string& text) {
        services::detach(services::launch([page = QPointer<DesktopMenuInterests>(this), text]() -> services::Task<> {
            // Container and kind are taken from the page before the wait, so a toggle still queued
            // when the page closes can finish without it.
            services::ProviderContainer& where = page->container_;
            const InterestsKind kind = page->kind_;
            try {
                auto toggling = toggleStoredInterest(where, kind, text);
                co_await toggling;
            } catch (const services::PreferenceError&) {
            }
            // Also reached after a PreferenceError, so the chips show what is stored, whatever
            // became of the tap.
            if (page) page->reload();
        }));
    });
    reload();
}

void DesktopMenuInterests::reload() {
    // The stored list, read afresh; until it arrives the previous one stays on screen.
    const int read = ++reads_;
    services::detach(services::launch([page = QPointer<DesktopMenuInterests>(this), read]() -> services::Task<> {
        std::optional<StringList> stored;
        const InterestsKind kind = page->kind_;
        try {
            auto reading = readStoredInterests(kind);
            stored = co_await reading;
        } catch (const services::PreferenceError&) {
        }
        if (!page || page->reads_ != read) co_return;
        // No value means that the read failed; a stored but empty list has a value and just leaves
        // the chips unmarked.
        if (stored) {
            page->grid_->showSelection(*stored);
        } else {
            page->grid_->showUnreadable();
        }
    }));
}

void DesktopMenuInterests::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::desktop
