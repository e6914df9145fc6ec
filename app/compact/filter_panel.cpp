/*
 * Builds one scrolling column of filter sections for a content type and runs the search they
 * describe. The choices themselves live in the container's providers: a tap on a chip or switch
 * goes to a notifier, and the chips are repainted from a listener on the selection, so no widget
 * holds the truth about them. Typed tempo takes a longer way, from the line edit to a shared text
 * and from that text's follower to the tempo notifier. The constructor creates the parts once, in
 * the order of the section table, and resizeEvent gives those measured in design units their pixel
 * sizes. The search is a coroutine that may outlast the panel, so it checks that the panel still
 * exists before it closes the page.
 */
#include "app/compact/filter_panel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>
#include <stdexcept>

#include "app/compact/advanced_button.h"
#include "app/compact/advanced_search_page.h"
#include "app/compact/app_bar.h"
#include "app/compact/async_grid_view.h"
#include "app/compact/units.h"
#include "app/desktop/advanced_search_panel.h"
#include "app/desktop/home_parts.h"
#include "app/desktop/home_state.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/advanced_search_run.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using desktop::AdvancedSection;
using model::ContentType;
using services::FilterGroup;
using widgets::drovikColors;

namespace {

// QRgb is read as alpha, red, green, blue: FF is full opacity, then FC, 4A and 4A.
constexpr QRgb kPanelClearRed = 0xFFFC4A4A;
// Used three ways: CLEAR's distance from the end, the side margins of the chip grids, and the gaps
// in the tempo row. In the last two it goes straight to the layout as pixels, unscaled.
constexpr double kPanelGridInset = 16;
// This and the gap below are design units, turned into pixels each time the SEARCH button is
// painted.
constexpr double kSearchIcon = 32;
constexpr double kSearchIconGap = 8;
// The width the alert's words wrap at where the server gave no chips.
constexpr int kFilterUnansweredWidth = 300;

// Keeps what follows the first dot, so a text "a.b" gives "b"; a text with no dot would give an
// empty name.
QString panelTypeName(ContentType type) {
    return QString::fromStdString(model::toString(type)).section('.', 1);
}

// A headline whose title follows the language; its CLEAR keeps the grid's inset from the end.
QWidget* panelHeadline(l10n::Key title, QWidget* button) {
    // The title starts empty and is filled by the text follower below. The button may be null, as
    // for the included section, which has nothing to clear.
    QWidget* bar = CommonMobileWidgets::headline(QString(), button, kPanelGridInset);
    auto* text = bar->findChild<widgets::PaletteText*>("headline.title");
    desktop::followTexts(bar, [text, title](const l10n::L10n& texts) {
        if (text) text->setText(texts.text(title));
    });
    return bar;
}

// CLEAR, the red text link at the headline's right end: in a line as high as the title's, so
// that the two stand level, and as wide as its text needs.
class ClearLink : public QAbstractButton {
public:
    // The fixed policy makes sizeHint the real size, so the layout neither stretches the link nor
    // squeezes its text.
    ClearLink() {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override {
        const Units units = Units::of(this);
        // Measured with the same labelFont that paintEvent draws with; a different font in either
        // place would cut the text or misplace it. Rounding up and adding one pixel leaves room
        // for fractions: a text 80.3 wide asks for 82. A short text still gets the scaled minimum
        // of 72 units.
        const int text = qCeil(QFontMetricsF(labelFont(units)).horizontalAdvance(this->text()));
        return {std::max(units.px(kLeast), text + 1), units.px(CommonMobileWidgets::kHeadlineLineHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QColor::fromRgba(kPanelClearRed));
        painter.setFont(labelFont(Units::of(this)));
        // Drawn against the right edge, so the spare width of a short text lies to its left, where
        // it still takes taps.
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text());
    }

private:
    static constexpr double kLeast = 72;
    static QFont labelFont(const Units& units) {
        return widgets::appFont(widgets::FontFace::regular, units.font(14), 1);
    }
};

// The button is made without a parent and belongs to the headline it is then put in. It is also
// the context object of the connection, so onClear can't run once the button has gone.
QAbstractButton* clearLink(const QString& name, std::function<void()> onClear) {
    auto* button = new ClearLink;
    button->setObjectName(name);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(onClear));
    desktop::followTexts(button, [button](const l10n::L10n& texts) { button->setText(texts.clear()); });
    return button;
}

// Keeps the order and the count, since a chip's index in this list is also its index in the
// selection flags.
std::vector<QString> qTexts(const services::StringList& list) {
    std::vector<QString> texts;
    texts.reserve(list.size());
    for (const auto& entry : list) texts.push_back(QString::fromStdString(entry));
    return texts;
}

}  // namespace

FilterPanel::FilterPanel(services::ProviderContainer& container, ContentType type,
                         QLineEdit* searchController, QWidget* parent)
    : QScrollArea(parent), container_(container), type_(type), searchController_(searchController) {
    // Must come before any call of name(), which prefixes each part's name with the panel's own.
    setObjectName("compact.filterPanel." + panelTypeName(type));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desktop::thinScrollBars(this);
    // Lets the column's own fill show instead of a viewport background; the column takes its
    // colour from a function, not from a value fixed here.
    viewport()->setAutoFillBackground(false);
    column_ = new desktop::FilledBox([] { return drovikColors().contentsModal(); });
    column_->setObjectName(name("column"));
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The sections from the first tempo or included one on are the advanced ones, under the
    // divider and the advanced-settings button, shown only while the settings are open.
    // Each opening asks again for chips the server could not give before; while it cannot, the
    // panel says the alert's own words, no empty vocabulary.
    services::askAgainForFailedVocabularies(container);
    auto* unanswered = widgets::unansweredWords(name("unanswered"), kFilterUnansweredWidth);
    unanswered->setContentsMargins(0, 24, 0, 24);
    layout->addWidget(unanswered, 0, Qt::AlignHCenter);
    // Looks at the type's vocabularies afresh on each call instead of trusting the value a
    // listener was handed, because one list's answer does not tell how the type's other lists
    // stand.
    const auto followAnswer = [this, unanswered] {
        unanswered->setVisible(services::vocabularyUnanswered(container_, type_));
    };
    // One listener for each chip group of this type; groups of the other types have no say in this
    // panel's alert.
    for (const auto& chips : services::chipGroups) {
        if (chips.type != type) continue;
        subscriptions_.push_back(container.listen(chips.vocabulary, [followAnswer](const auto&) { followAnswer(); }));
    }
    // Sets the first state by hand, so the alert is right before any vocabulary changes.
    followAnswer();
    // The layout that the next section goes into: the column's own at first, the advanced box's
    // once openAdvanced has run. It is captured by reference below so that openAdvanced can
    // redirect it.
    QVBoxLayout* sections = layout;
    // Runs its body once per panel, at whichever of tempo or included comes first; later calls
    // return at once. A type with neither gets no divider, no settings button and no advanced box,
    // which is why settings_ and advanced_ are tested for null elsewhere.
    const auto openAdvanced = [&] {
        if (advanced_) return;
        auto* divider = new desktop::FilledBox([] { return drovikColors().switchTrackColor(); });
        divider->setFixedHeight(1);
        layout->addWidget(divider);
        layout->addWidget(settingsBand());
        advanced_ = new QWidget;
        advanced_->setObjectName(name("advanced"));
        sections = new QVBoxLayout(advanced_);
        sections->setContentsMargins(0, 0, 0, 0);
        sections->setSpacing(0);
        // Matches settingsOpen_, which starts false; the two must agree or the first press would
        // seem to do nothing.
        advanced_->setVisible(false);
        layout->addWidget(advanced_);
    };
    // The order of the table decides where a section lands. With chips, tempo, chips, included,
    // the first chips stand in the column at 3 rows and height 152; tempo then opens the advanced
    // box, and the second chips go into it at 2 rows and height 110.
    for (const AdvancedSection& section : desktop::advancedSections(type)) {
        switch (section.kind) {
            case AdvancedSection::Kind::chips: {
                const auto& chips = desktop::chipGroupOf(type, section.group);
                sections->addWidget(advanced_
                                        ? chipSection(chips, kAdvancedGridRows, kAdvancedGridHeight)
                                        : chipSection(chips, kGridRows, kGridHeight));
                break;
            }
            case AdvancedSection::Kind::tempo:
                openAdvanced();
                sections->addWidget(tempoSection());
                break;
            case AdvancedSection::Kind::included:
                openAdvanced();
                sections->addWidget(includedSection());
                break;
        }
    }
    auto* searchBand = new QWidget;
    // resizeEvent finds the band and its button by these names, so a change here has to be made
    // there too.
    searchBand->setObjectName(name("searchBand"));
    auto* searchLayout = new QHBoxLayout(searchBand);
    auto* searchButton =
        new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
            const Units units = Units::of(this);
            const auto& colors = drovikColors();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.okButtonColor());
            painter.drawRoundedRect(QRectF(box), 8, 8);
            const QString label = widgets::textsOf(this).search();
            const QFont font = widgets::appFont(widgets::FontFace::bold, units.font(16), 1);
            const double icon = units.length(kSearchIcon);
            const double gap = units.length(kSearchIconGap);
            const double text = QFontMetricsF(font).horizontalAdvance(label);
            // Centres icon, gap and text as one group. With a scale of 1 and a text 60 wide the
            // group is 32 + 8 + 60 = 100, so it starts 50 left of the middle and the text starts
            // 40 further on.
            const double left = box.center().x() - (icon + gap + text) / 2;
            widgets::paintAsset(painter, "assets/images/search.svg",
                                QRectF(left, box.center().y() - icon / 2, icon, icon),
                                colors.okButtonTextColor());
            painter.setPen(colors.okButtonTextColor());
            painter.setFont(font);
            // Two pixels more than measured, so that rounding does not clip the last letter.
            painter.drawText(QRectF(left + icon + gap, box.top(), text + 2, box.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, label);
        });
    searchButton->setObjectName(name("search"));
    // A click handler can't await, so the task is detached and search() itself deals with errors
    // and with a panel that goes meanwhile.
    connect(searchButton, &QAbstractButton::clicked, this, [this] { services::detach(search()); });
    searchLayout->addWidget(searchButton);
    layout->addWidget(searchBand);
    layout->addSpacing(kEndSpace);
    // Takes up any height left over, so that the sections stay together at the top of a tall
    // panel.
    layout->addStretch();
    // The scroll area owns the column from here on, and with it the widgets in its layouts.
    setWidget(column_);
    relabelSettings();
    desktop::followTexts(this, [this](const l10n::L10n&) { relabelSettings(); });
}

FilterPanel::~FilterPanel() {
    // The fields go with the panel; the typed texts stay for the next one, and a newer panel
    // that follows them already keeps them.
    if (tempoTexts_) {
        // tempoTexts_ is set only where a tempo section was built, so a type without one has
        // nothing to give back. The turns are the numbers follow() returned for this panel's two
        // fields.
        tempoTexts_->low->unfollow(lowTurn_);
        tempoTexts_->high->unfollow(highTurn_);
    }
}

// Joins the panel's name and the part with a dot. Renaming the panel after construction would
// break the lookups in resizeEvent, which rebuild the names from the current one.
QString FilterPanel::name(const QString& part) const {
    return objectName() + "." + part;
}

QWidget* FilterPanel::chipSection(const services::ChipGroup& chips, int rows, double height) {
    const QString section = name(desktop::filterGroupName(chips.group));
    auto* box = new QWidget;
    box->setObjectName(section);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Taken as local references so that the closures below hold the container and the group's
    // selection provider and not the panel. Both must outlive the section's widgets, and so must
    // the ChipGroup that was passed in.
    auto& container = container_;
    const auto& selection = chips.selection;
    layout->addWidget(panelHeadline(desktop::filterGroupTitle(chips.group),
                                    clearLink(section + ".clear", [&container, &selection] {
                                        // Despite its name, this notifier call serves every chip
                                        // group here, not only the multi-pad area; the same goes
                                        // for the toggle below.
                                        container.notifier(selection)->multipadAreaResetSelection();
                                    })));
    // The vocabulary as it stands, or its fetch while it loads: a late list shows its chips,
    // unchosen, a failed one an empty strip.
    auto vocabulary = container.notifier(chips.vocabulary)->task();
    auto labels = services::launch([vocabulary]() -> services::Task<std::vector<QString>> {
        co_return qTexts(co_await vocabulary);
    });
    auto* grid = new AsyncGridView(
        std::move(labels), rows, height,
        [&container, &selection, section](int index,
                                          const std::vector<QString>& items) -> QWidget* {
            const auto& chosen = container.read(selection);
            // The selection can be shorter than the vocabulary, so an index past its end counts as
            // not chosen: with 5 flags, chip 6 is drawn unselected.
            const bool selected = index < static_cast<int>(chosen.size()) && chosen[index];
            auto* chip =
                new AdvancedButton(items[index], selected, [&container, &selection, index] {
                    container.notifier(selection)->multipadAreaToggleSelection(index);
                });
            // The index must stay the last part of the name, because the selection listener reads
            // it back from there.
            chip->setObjectName(QString("%1.chip.%2").arg(section).arg(index));
            return chip;
        });
    grid->setObjectName(section + ".grid");
    auto* inset = new QWidget;
    auto* insetLayout = new QHBoxLayout(inset);
    insetLayout->setContentsMargins(kPanelGridInset, 0, kPanelGridInset, 0);
    insetLayout->addWidget(grid);
    layout->addWidget(inset);
    // Kept so that chipGrid can find the grid by its group; the pointer does not own it.
    grids_.emplace_back(chips.group, grid);
    // The chips follow the selection in place; a chip is never deleted inside its own tap.
    subscriptions_.push_back(
        container.listen(selection, [grid, section](const std::vector<bool>& flags) {
            // Only chips that exist now are updated; those the grid makes later read the selection
            // as they are built. A name ending in ".chip.12" gives index 12, and flags that are
            // too short leave the chip unselected.
            for (auto* chip : grid->findChildren<AdvancedButton*>()) {
                const int index = chip->objectName().section('.', -1).toInt();
                chip->setSelected(index < static_cast<int>(flags.size()) && flags[index]);
            }
        }));
    return box;
}

QWidget* FilterPanel::settingsBand() {
    auto* band = new QWidget;
    band->setObjectName(name("settingsBand"));
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    settings_ = new widgets::PaintedButton([this](QPainter& painter, const QRect& box, bool) {
        const Units units = Units::of(this);
        const auto& colors = drovikColors();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.cancelButtonBorderColor(), 0.5));
        painter.setBrush(colors.listBorderColor());
        // Inset by 0.25, half the pen's width of 0.5, so that the whole border line falls inside
        // the button.
        painter.drawRoundedRect(QRectF(box).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
        painter.setPen(colors.tabLabelColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, units.font(14), 1));
        // Paints whatever text relabelSettings stored last, so the painter needs no knowledge of
        // whether the settings are open.
        painter.drawText(box, Qt::AlignCenter, settings_->text());
    });
    settings_->setObjectName(name("settings"));
    connect(settings_, &QAbstractButton::clicked, this, [this] { toggleAdvancedSettings(); });
    bandLayout->addWidget(settings_, 0, Qt::AlignCenter);
    return band;
}

QWidget* FilterPanel::tempoSection() {
    auto tempo = container_.notifier(desktop::tempoProviderOf(type_));
    // Has to be set before the tempoField calls below, which are passed its two texts, and it is
    // what tells the destructor to unfollow. The texts are shared, so a new panel starts with what
    // was typed in an earlier one.
    tempoTexts_ = container_.read(desktop::tempoTextsProviderOf(type_));
    // A reset of the filters empties the fields of the panel made last.
    tempo->setTextController(tempoTexts_->low, tempoTexts_->high);

    auto* box = new QWidget;
    box->setObjectName(name("tempo"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the fields: the switch keeps its state.
    layout->addWidget(panelHeadline(l10n::Key::tempo,
                                    clearLink(name("tempo.clear"), [texts = tempoTexts_] {
                                        // Clears the shared texts and not the line edits; the
                                        // closure holds its own share of them, so it does not
                                        // depend on the panel.
                                        texts->low->clear();
                                        texts->high->clear();
                                    })));
    tempoRow_ = new QWidget;
    tempoRow_->setObjectName(name("tempo.row"));
    auto* row = new QHBoxLayout(tempoRow_);
    row->setContentsMargins(kSideInset, 0, kSideInset, 0);
    row->setSpacing(kPanelGridInset);
    const auto rowText = [](const QString& text) {
        return new widgets::PaletteText(text, widgets::appFont(widgets::FontFace::regular, 20, 0),
                                        [] { return drovikColors().textColor(); });
    };
    // Each field's placeholder is also its fallback number: 90 for the low bound, 120 for the high
    // one.
    row->addWidget(tempoField(tempoTexts_->low, "tempo.low", "90", 90, true), 1);
    row->addWidget(rowText(QString::fromUtf8("\u301C")));
    row->addWidget(tempoField(tempoTexts_->high, "tempo.high", "120", 120, false), 1);
    row->addWidget(rowText("BPM"));
    // Read as the panel is drawn: while it is shown only this switch moves it.
    auto* onOff = new desktop::ToggleSwitch(container_.read(desktop::tempoProviderOf(type_)).enabled);
    onOff->setObjectName(name("tempo.switch"));
    connect(onOff, &QAbstractButton::toggled, onOff, [tempo](bool on) { tempo->setValue(on); });
    row->addWidget(onOff);
    layout->addWidget(tempoRow_);
    return box;
}

// Ties a line edit to its shared text in both directions: typing writes the text, and the text's
// follower writes the field and the tempo bound. The bound is set only in the follower, so typing,
// CLEAR and a reset need no code of their own for it.
QLineEdit* FilterPanel::tempoField(const std::shared_ptr<desktop::TempoText>& text,
                                   const char* part, const char* hint, std::int64_t fallback,
                                   bool low) {
    auto* edit = new QLineEdit(text->text());
    edit->setObjectName(name(part));
    edit->setPlaceholderText(hint);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    desktop::followColours(container_, edit, false);
    // Typed or pasted text keeps its digits, at most three.
    connect(edit, &QLineEdit::textChanged, edit, [edit, text](const QString& typed) {
        // Typing "12a" gives "12", which differs, so the field is corrected; that raises
        // textChanged again with "12", and this second, nested call stores it. The outer call
        // returns without storing, or the text would be written twice.
        const QString kept = desktop::tempoFieldText(typed);
        if (kept != typed) {
            edit->setText(kept);
            return;
        }
        text->setText(kept);
    });
    auto tempo = container_.notifier(desktop::tempoProviderOf(type_));
    // Unfollowed when the panel goes, so the text never reaches a field that has gone.
    const int turn = text->follow([edit, tempo, fallback, low](const QString& now) {
        // The comparison ends the circle: a text that came from this field is not written back,
        // which would raise textChanged again and move the cursor.
        if (edit->text() != now) edit->setText(now);
        if (low) {
            // tempoBound turns the text into a number, with the field's fallback at hand for a
            // text that gives none.
            tempo->setLowValue(desktop::tempoBound(now, fallback));
        } else {
            tempo->setHighValue(desktop::tempoBound(now, fallback));
        }
    });
    (low ? lowTurn_ : highTurn_) = turn;
    return edit;
}

QWidget* FilterPanel::includedSection() {
    auto* box = new QWidget;
    box->setObjectName(name("included"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelHeadline(l10n::Key::included, nullptr));
    const auto switches = services::includeSwitchesOf(type_);
    // Holds the provider by reference, so `switches` must stay in scope while the rows are built.
    struct Row {
        l10n::Key label;
        const services::Provider<services::IncludeNotifier>& provider;
        const char* part;
    };
    for (const Row& entry : {Row{l10n::Key::favorites, switches.favorite, "included.favorites"},
                             Row{l10n::Key::installed, switches.installed, "included.installed"}}) {
        auto* row = new QWidget;
        row->setFixedHeight(static_cast<int>(kSwitchRowHeight));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(kSideInset, 0, kSideInset, 0);
        auto* label = new widgets::PaletteText(
            QString(), widgets::appFont(widgets::FontFace::regular, 16, 1.6),
            [] { return drovikColors().tabLabelColor(); }, 0.7);
        // The key is copied into the closure because `entry` lasts only as long as this loop,
        // while the label goes on following the language.
        desktop::followTexts(label, [label, key = entry.label](const l10n::L10n& texts) {
            label->setText(texts.text(key));
        });
        rowLayout->addWidget(label, 1);
        // Read as the panel is drawn: while it is open only this switch moves it.
        auto* onOff = new desktop::ToggleSwitch(container_.read(entry.provider));
        onOff->setObjectName(name(entry.part));
        auto include = container_.notifier(entry.provider);
        // The closure holds the notifier and not the loop's entry, for the same reason as the
        // label above.
        connect(onOff, &QAbstractButton::toggled, onOff, [include](bool on) { include->set(on); });
        rowLayout->addWidget(onOff);
        layout->addWidget(row);
    }
    return box;
}

AsyncGridView* FilterPanel::chipGrid(FilterGroup group) const {
    for (const auto& [each, grid] : grids_) {
        if (each == group) return grid;
    }
    // The type has no section for that group, so callers must be ready for null.
    return nullptr;
}

void FilterPanel::toggleAdvancedSettings() {
    // Flipped first, since both the visibility and the new label are taken from it. The hidden
    // sections keep their widgets and choices; closing the settings resets nothing.
    settingsOpen_ = !settingsOpen_;
    if (advanced_) advanced_->setVisible(settingsOpen_);
    relabelSettings();
}

void FilterPanel::relabelSettings() {
    // Without advanced sections there is no button to label.
    if (!settings_) return;
    const auto texts = widgets::textsOf(this);
    settings_->setText(settingsOpen_ ? texts.closeAdvanced() : texts.openAdvanced());
    settings_->update();
}

services::Task<> FilterPanel::search() {
    // Turns null if the panel is deleted during the wait, which a plain `this` would not show.
    // After the await only self may be used to reach the panel.
    QPointer<FilterPanel> self(this);
    auto& container = container_;
    const ContentType type = type_;
    // The instruments and the keyword are read before the first suspension, so the search uses
    // them as they stood at the press, whatever is changed while it runs.
    auto models = desktop::searchModels(container.read(services::selectedInstrumentProvider));
    // The field belongs to the page and is held weakly; if it has gone, the keyword is empty.
    std::string text = searchController_ ? searchController_->text().toStdString() : std::string();
    std::optional<model::SearchContentsKeys> keys;
    try {
        // The closure refers to locals of this coroutine, which stay alive in its frame during the
        // await. It moves models and text out, so it can be called only once.
        keys = co_await widgets::showProgress(this, [&] {
            return widgets::advancedSearchAll(type, container, std::move(models), std::move(text));
        });
    } catch (const std::exception& error) {
        // The page stays open with every choice as it was; nothing is shown.
        qWarning("advanced search failed: %s", error.what());
        co_return;
    }
    // A search the server did not answer leaves the page as it was, under its alert. A panel
    // gone or hidden meanwhile closes nothing; the lists are refilled all the same.
    if (!keys || !self || !self->isVisible()) co_return;
    // Reached only with keys present and the panel alive and shown, so both can be used without
    // another test.
    finishAdvancedSearch(self, *keys);
}

void FilterPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    const Units units = Units::of(this);
    if (settings_) {
        settings_->setFixedSize(units.px(kSettingsWidth), units.px(kSettingsHeight));
        // The parent is the band made in settingsBand, which became so when its layout took the
        // button.
        settings_->parentWidget()->setFixedHeight(units.px(kSettingsBand));
    }
    if (tempoRow_) {
        tempoRow_->setFixedHeight(units.px(kTempoRowHeight));
        const QFont font = widgets::appFont(widgets::FontFace::regular, units.font(20), 1);
        // Reaches the two number fields only; the wave dash and BPM keep the font they were made
        // with.
        for (auto* field : tempoRow_->findChildren<QLineEdit*>()) field->setFont(font);
    }
    // No member holds the search band, so it is looked up below the column by name.
    if (auto* band = column_->findChild<QWidget*>(name("searchBand"))) {
        band->setFixedHeight(units.px(kSearchBand));
        band->layout()->setContentsMargins(units.px(kSideInset), 0, units.px(kSideInset), 0);
        if (auto* button = band->findChild<QWidget*>(name("search")))
            button->setFixedHeight(units.px(kSearchHeight));
    }
}

}  // namespace app::compact
