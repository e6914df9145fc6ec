/*
 * Builds two pages for picking a country, a wizard step and a menu page. In both, typing in the
 * search box or tapping a row changes a plain model object, and refresh() then copies the model's
 * rows and highlight into CountryRows, which CountryRowDelegate reads when it paints. Handlers
 * change the model first and refresh second, so the row number of a tap refers to the names the
 * model is showing. The names shown are views into services::countryList, while the menu's choice
 * is a string of its own.
 */
#include "app/desktop/country_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/desktop/home_parts.h"
#include "app/services/interests.h"
#include "app/services/preferences.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using widgets::appFont;
using widgets::drovikColors;
using widgets::FontFace;

namespace {

// Both search rules end here. Both sides are lower-cased, so "fR" would match a name such as
// "France", and an empty prefix matches every name. The result holds views, so the text behind
// countryList has to outlive it.
CountryNames countriesStartingWith(const QString& prefix) {
    CountryNames names;
    const QString lower = prefix.toLower();
    for (const std::string_view name : services::countryList) {
        if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower().startsWith(lower))
            names.push_back(name);
    }
    return names;
}

}  // namespace

CountryNames firstLaunchCountrySearch(const QString& text) {
    return countriesStartingWith(text.trimmed());
}

CountryNames menuCountryMatches(const QString& text) {
    // The blank test looks at the trimmed text, but the search takes the text as typed: " fr"
    // passes the test and then matches only names that begin with a blank. The empty result for an
    // empty text is what shown() relies on to fall back to the whole list.
    if (text.trimmed().isEmpty()) return {};
    return countriesStartingWith(text);
}

void FirstLaunchCountryModel::search(const QString& text) {
    // The index counts rows of shown_, so it is cleared with the old list; if kept, row 2 could
    // name another country after the filter changed.
    selectedIndex_ = -1;
    shown_ = firstLaunchCountrySearch(text);
}

bool FirstLaunchCountryModel::isValidIndex() const {
    // tap() stores its row unchecked, so the range is tested here. Both -1, meaning no choice, and
    // a row equal to the size are invalid, which lets chosen() index shown_ directly.
    return selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(shown_.size());
}

std::optional<std::string> FirstLaunchCountryModel::chosen() const {
    if (!isValidIndex()) return std::nullopt;
    return std::string(shown_[static_cast<std::size_t>(selectedIndex_)]);
}

void MenuCountryModel::start(const std::string& saved) {
    if (!saved.empty()) chosen_ = saved;
}

void MenuCountryModel::search(const QString& text) {
    searchText_ = text;
    matches_ = menuCountryMatches(text);
}

const CountryNames& MenuCountryModel::shown() const {
    static const CountryNames every(services::countryList.begin(), services::countryList.end());
    // The whole list is returned only when matches_ and searchText_ are both empty. A text that
    // matches nothing, or one of blanks, gives the empty matches_ instead, so the page shows no
    // rows. The whole list is built at the first call and kept, so a reference to it stays valid.
    return !matches_.empty() || !searchText_.isEmpty() ? matches_ : every;
}

std::string MenuCountryModel::tap(int row) {
    const CountryNames& names = shown();
    // A row outside the list changes nothing, and the earlier choice is returned, which is an
    // empty string if there was none.
    if (row >= 0 && row < static_cast<int>(names.size())) chosen_ = std::string(names[static_cast<std::size_t>(row)]);
    return chosen_;
}

std::optional<int> MenuCountryModel::highlightedRow() const {
    if (chosen_.empty()) return std::nullopt;
    const CountryNames& names = shown();
    // The choice is kept by name and looked up among the rows now shown, since its row moves with
    // the filter: row 40 of the full list may be row 0 of the matches. When the filter leaves it
    // out there is no highlight, but chosen_ stays and is found again once the filter lets it in.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == chosen_) return static_cast<int>(i);
    }
    return std::nullopt;
}

void CountryRows::set(const CountryNames& names, std::optional<int> highlighted) {
    // The reset makes attached views drop their old rows and read everything again. Both fields
    // change inside it, so no view pairs new names with an old highlight.
    beginResetModel();
    names_ = names;
    highlighted_ = highlighted;
    endResetModel();
}

int CountryRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant CountryRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(names_.size())) return {};
    const std::string_view name = names_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUpper();
    // An empty highlighted_ equals no row number, so without a highlight each row answers false.
    if (role == HighlightedRole) return highlighted_ == index.row();
    return {};
}

namespace {

constexpr int kRowHeight = 48;

// Paints a country row: its highlight, then the name inset from the left.
class CountryRowDelegate : public QStyledItemDelegate {
public:
    // The colours are functions called at every paint, so a repaint after a change of colour mode
    // uses the new ones with the same delegate.
    CountryRowDelegate(std::function<QColor()> highlight, std::function<QColor()> ink, QObject* parent)
        : QStyledItemDelegate(parent), highlight_(std::move(highlight)), ink_(std::move(ink)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        if (index.data(CountryRows::HighlightedRole).toBool()) painter->fillRect(option.rect, highlight_());
        painter->setFont(appFont(FontFace::regular, 16));
        painter->setPen(ink_());
        painter->drawText(option.rect.adjusted(24, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {504, kRowHeight};
    }

private:
    std::function<QColor()> highlight_;
    std::function<QColor()> ink_;
};

// The prompt, the search box (504 x 64) and the list box (504 x 524), stacked and centred.
struct CountryColumn {
    QWidget* widget;
    QLineEdit* search;
    QListView* list;
    widgets::ParagraphText* prompt;
};

// The column has no parent until the caller adds its widget to a layout. The list uses rows
// without owning it, so the caller keeps the model alive.
CountryColumn countryColumn(const QString& prefix, CountryRows* rows, std::function<QColor()> ink,
                            std::function<QColor()> highlight) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 20, 0, 20);
    column->setSpacing(16);
    auto* prompt = new widgets::ParagraphText(widgets::keyText(l10n::Key::selectYourCountry),
                                              appFont(FontFace::regular, 18), ink, 504);
    prompt->setObjectName(prefix + ".prompt");
    // Narrower in the menu's pane of a narrow window, its lines following.
    prompt->setMinimumWidth(1);
    prompt->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* search = new QLineEdit;
    search->setObjectName(prefix + ".search");
    search->setFixedHeight(64);
    search->setMaximumWidth(504);
    search->setFont(appFont(FontFace::regular, 16));
    // The hint follows the page's language once the page is in its window.
    followTexts(search, [search](const l10n::L10n& texts) { search->setPlaceholderText(texts.search()); });
    auto* list = new QListView;
    list->setObjectName(prefix + ".list");
    list->setMaximumWidth(504);
    list->setMaximumHeight(524);
    list->setModel(rows);
    // setItemDelegate() takes no ownership, so the list is made the delegate's parent and deletes
    // it.
    list->setItemDelegate(new CountryRowDelegate(highlight, ink, list));
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The highlight comes from the model's HighlightedRole, so the view's own selection is off;
    // clicked() is still emitted.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    column->addWidget(prompt, 0, Qt::AlignHCenter);
    column->addWidget(search, 0, Qt::AlignHCenter);
    column->addWidget(list, 1, Qt::AlignHCenter);
    return {widget, search, list, prompt};
}

// The search box and list box in the colours given: the box fill, its border and the ink.
void styleColumn(QLineEdit* search, QListView* list, QColor fill, QColor border, QColor ink) {
    // HexArgb keeps the alpha in the colour string. A plain name() would drop it and turn a
    // translucent fill solid.
    const QString boxStyle = QString("background: %1; border: 0.5px solid %2; border-radius: 4px; color: %3;")
                                 .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb), ink.name(QColor::HexArgb));
    search->setStyleSheet("QLineEdit { " + boxStyle + " padding: 0 16px; }");
    QPalette palette = search->palette();
    QColor hint = ink;
    hint.setAlphaF(0.5);
    palette.setColor(QPalette::PlaceholderText, hint);
    search->setPalette(palette);
    list->setStyleSheet("QListView { " + boxStyle + " }");
}

}  // namespace

// --- the wizard's step --------------------------------------------------------------------------

DesktopFirstLaunchSelectCountry::DesktopFirstLaunchSelectCountry(std::function<void()> back,
                                                                 std::function<void()> next, QWidget* parent)
    : WizardPage(parent) {
    setObjectName("firstLaunchCountry");
    const QString prefix = "firstLaunchCountry";
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(wizardTitleBar(l10n::Key::country, prefix + ".title"));
    rows_ = new CountryRows(this);
    const CountryColumn column = countryColumn(
        prefix, rows_, [] { return QColor(Qt::white); }, [] { return QColor::fromRgba(0x663D92F6); });
    search_ = column.search;
    list_ = column.list;
    styleColumn(search_, list_, QColor::fromRgba(widgets::withOpacity(0xFFFFFFFF, 0.08)),
                QColor::fromRgba(widgets::withOpacity(0xFFFFFFFF, 0.16)), Qt::white);
    layout->addWidget(column.widget, 1);
    auto* backButton = wizardButton(l10n::Key::back, WizardButtonKind::outlined, {103, 48}, prefix + ".back");
    auto* nextButton = wizardButton(l10n::Key::next, WizardButtonKind::filled, {164, 48}, prefix + ".next");
    next_ = nextButton;
    layout->addWidget(wizardBottomBar({backButton, nextButton}));

    QObject::connect(backButton, &QAbstractButton::clicked, this, [back] {
        if (back) back();
    });
    QObject::connect(nextButton, &QAbstractButton::clicked, this, [this, next] {
        const auto chosen = model_.chosen();
        if (!chosen) return;
        // next() runs right after the save is handed to detach(), without looking at how the save
        // ends.
        services::detach(services::saveSelectedCountry(*chosen));
        if (next) next();
    });
    QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.search(text);
        refresh();
    });
    QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        model_.tap(index.row());
        refresh();
    });
    // The new model has index -1, so the page opens with every country listed and NEXT disabled.
    // rows_ and next_ must be set by now.
    refresh();
}

void DesktopFirstLaunchSelectCountry::refresh() {
    const int selected = model_.selectedIndex();
    // An index outside the list becomes no highlight. The same test drives NEXT, so the button is
    // enabled just when a row is highlighted.
    rows_->set(model_.shown(), model_.isValidIndex() ? std::optional<int>(selected) : std::nullopt);
    next_->setEnabled(model_.isValidIndex());
}

// --- the menu's page ----------------------------------------------------------------------------

DesktopMenuCountry::DesktopMenuCountry(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("desktopMenuCountry");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rows_ = new CountryRows(this);
    const CountryColumn column = countryColumn(
        "menuCountry", rows_, [] { return drovikColors().tabLabelColor(); },
        [] { return drovikColors().listSelectedColor(); });
    // restyle() uses both pointers, so they are set before the colour watch below.
    search_ = column.search;
    list_ = column.list;
    layout->addWidget(column.widget, 1);
    // The boxes' style sheets take the colours of each colour mode.
    colourMode_ = container_.watch(widgets::colorModeNotifierProvider, [this](services::Brightness) { restyle(); });

    QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.search(text);
        refresh();
    });
    QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const std::string name = model_.tap(index.row());
        services::detach(services::saveSelectedCountry(name));
        container_.notifier(services::savedSelectedCountryProvider)->set(name);
        refresh();
    });
    refresh();
    // The refresh above shows the list at once; this reads the saved country and refreshes again
    // with its highlight. The page may be deleted while the read is suspended, so the coroutine
    // holds a QPointer and stops when it has become null.
    services::detach(services::launch([page = QPointer<DesktopMenuCountry>(this)]() -> services::Task<> {
        // A PreferenceError leaves this empty, and start() ignores an empty name, so the choice
        // stays as it was.
        std::string saved;
        try {
            auto reading = services::getSelectedCountry();
            saved = co_await reading;
        } catch (const services::PreferenceError&) {
            // Nothing chosen: the list shows without a highlight.
        }
        if (!page) co_return;
        page->model_.start(saved);
        page->refresh();
    }));
}

void DesktopMenuCountry::refresh() {
    rows_->set(model_.shown(), model_.highlightedRow());
}

void DesktopMenuCountry::restyle() {
    styleColumn(search_, list_, drovikColors().advancedButtonBackgroundColor(),
                drovikColors().cancelButtonBorderColor(), drovikColors().tabLabelColor());
}

void DesktopMenuCountry::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::desktop
