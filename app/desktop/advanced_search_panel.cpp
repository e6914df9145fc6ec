/*
 * Builds the desktop panel for advanced search: a title strip, a scrolled column of filter
 * sections for the content type of the current tab, and a search button below it. A change to a
 * tab of another content type replaces the whole column. Edits go straight to providers in the
 * container, so the search callback takes no arguments. Chips take their state back from those
 * providers, while tempo text passes through shared objects that outlive the fields showing it.
 * Callbacks hold the container by reference, so it must outlive the panel.
 */
#include "app/desktop/advanced_search_panel.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/desktop/home_parts.h"
#include "app/desktop/home_state.h"
#include "app/services/search_lists.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::desktop {

using model::ContentType;
using services::FilterGroup;
using widgets::drovikColors;
using Section = AdvancedSection;

namespace {

constexpr QRgb kClearRed = 0xFFFC4A4A;
constexpr int kPanelWidth = 390;
// The width the alert's words wrap at where the server gave no chips.
constexpr int kUnansweredChipsWidth = 300;

struct GroupText {
    FilterGroup group;
    const char* name;
    l10n::Key title;
};
// Each group used in a section needs a row here, because groupText throws when it finds none. The
// name becomes part of widget object names, while the title is the key for the translated heading.
constexpr GroupText kGroupTexts[] = {
    {FilterGroup::areas, "areas", l10n::Key::areas},
    {FilterGroup::categories, "categories", l10n::Key::categories},
    {FilterGroup::tags, "tags", l10n::Key::tags},
    {FilterGroup::types, "types", l10n::Key::types},
    {FilterGroup::subcategories, "subcategories", l10n::Key::subCategory},
    {FilterGroup::beats, "beats", l10n::Key::beats},
};

const GroupText& groupText(FilterGroup group) {
    for (const auto& text : kGroupTexts) {
        if (text.group == group) return text;
    }
    throw std::invalid_argument("unknown filter group");
}

QColor textColour() { return drovikColors().textColor(); }

// A text from the table, relabelled at each change of language.
widgets::PaletteText* keyText(l10n::Key key, QFont font, widgets::PaletteColor colour,
                              double opacity = 1.0) {
    auto* text = new widgets::PaletteText(QString(), std::move(font), colour, opacity);
    // The text is created empty, so this follower is what gives it its words.
    followTexts(text, [text, key](const l10n::L10n& texts) { text->setText(texts.text(key)); });
    return text;
}

// A section's title bar with the title of `key`, and CLEAR at its right when given.
QWidget* sectionHeadline(l10n::Key key, QWidget* clear) {
    auto* bar = widgets::CommonDesktopWidgets::headline(QString(), clear);
    // The title is looked up by object name, so the heading widget must keep a PaletteText under
    // this name for the follower to write to.
    auto* title = dynamic_cast<widgets::PaletteText*>(bar->findChild<QWidget*>("headline.title"));
    followTexts(bar, [title, key](const l10n::L10n& texts) { title->setText(texts.text(key)); });
    return bar;
}

// CLEAR, in red at 12.
QAbstractButton* clearButton(const QString& name, std::function<void()> onClear) {
    // The paint callback and the language follower share this string. The button has to be built
    // before it can be followed, so the painter gets a place to read from, not the word itself.
    auto label = std::make_shared<QString>();
    auto* button = new widgets::PaintedButton([label](QPainter& painter, const QRect& box, bool) {
        painter.setPen(QColor::fromRgba(kClearRed));
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 12, 1));
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, *label);
    });
    button->setObjectName(name);
    button->setFixedSize(72, 40);
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(onClear));
    followTexts(button, [button, label](const l10n::L10n& texts) {
        *label = texts.clear();
        button->update();
    });
    return button;
}

}  // namespace

// Returns a reference into the shared table, not a copy; chipSection's callbacks hold on to it
// long after the call. A pair of type and group that has no entry throws, so advancedSections may
// list only chip groups that the table holds.
const services::ChipGroup& chipGroupOf(ContentType type, FilterGroup group) {
    for (const auto& chips : services::chipGroups) {
        if (chips.type == type && chips.group == group) return chips;
    }
    throw std::invalid_argument("no such chip group");
}

const char* filterGroupName(FilterGroup group) { return groupText(group).name; }
l10n::Key filterGroupTitle(FilterGroup group) { return groupText(group).title; }

// ---- tempo text

QString tempoFieldText(const QString& text) {
    // Keeps ASCII digits in their order and stops at the third: "1a2b34" becomes "123", and "090"
    // stays "090". Text without digits gives an empty string, which tempoBound then turns into the
    // fallback.
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') digits.append(c);
        if (digits.size() == 3) break;
    }
    return digits;
}

// Empty text does not convert, so a cleared field counts as its fallback instead of zero. "085"
// gives 85.
std::int64_t tempoBound(const QString& text, std::int64_t fallback) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? value : fallback;
}

void TempoText::setText(QString text) {
    // This test ends the loop between field and text: the field writes here, the listener may
    // write to the field, and the field reports back with the same words. The new text is stored
    // before the listener runs so that such a nested call finds it equal and stops.
    if (text == text_) return;
    text_ = std::move(text);
    if (listener_) listener_(text_);
}

// Style and multipad each have their own pair of texts, so what is typed for one does not show up
// in the other.
const services::Provider<TempoTextsNotifier> styleTempoTextsProvider([](services::Ref) {
    return std::make_shared<TempoTextsNotifier>(std::make_shared<TempoTexts>());
});
const services::Provider<TempoTextsNotifier> multipadTempoTextsProvider([](services::Ref) {
    return std::make_shared<TempoTextsNotifier>(std::make_shared<TempoTexts>());
});

// Every type but style gets the multipad provider, voice and song included. Call this and
// tempoTextsProviderOf only for types whose section list holds a tempo entry.
const services::Provider<services::TempoNotifier>& tempoProviderOf(ContentType type) {
    return type == ContentType::style ? services::styleTempoProvider : services::multipadTempoProvider;
}
const services::Provider<TempoTextsNotifier>& tempoTextsProviderOf(ContentType type) {
    return type == ContentType::style ? styleTempoTextsProvider : multipadTempoTextsProvider;
}

// The order in each list is the order of the sections from top to bottom. The lists are static, so
// the returned reference stays valid; a type without a list throws, and no panel can be built for
// it.
const std::vector<AdvancedSection>& advancedSections(ContentType type) {
    using K = Section::Kind;
    static const std::vector<Section> style = {
        {K::chips, FilterGroup::areas}, {K::chips, FilterGroup::categories},
        {K::chips, FilterGroup::tags},  {K::tempo},
        {K::chips, FilterGroup::beats}, {K::included}};
    static const std::vector<Section> voice = {
        {K::chips, FilterGroup::areas}, {K::chips, FilterGroup::types},
        {K::chips, FilterGroup::categories}, {K::chips, FilterGroup::subcategories},
        {K::included}};
    static const std::vector<Section> multipad = {
        {K::chips, FilterGroup::areas}, {K::chips, FilterGroup::categories},
        {K::chips, FilterGroup::types}, {K::tempo},
        {K::chips, FilterGroup::beats}, {K::included}};
    static const std::vector<Section> song = {{K::chips, FilterGroup::areas}, {K::included}};
    switch (type) {
        case ContentType::style: return style;
        case ContentType::voice: return voice;
        case ContentType::multipad: return multipad;
        case ContentType::song: return song;
        default: break;
    }
    throw std::invalid_argument("invalid type");
}

// ---- chip

DesktopAdvancedButton::DesktopAdvancedButton(QString label, bool isSelected,
                                             std::function<void(bool)> onSelected, QWidget* parent)
    : QAbstractButton(parent), selected_(isSelected) {
    setText(std::move(label));
    setCursor(Qt::PointingHandCursor);
    // A tap reports the opposite of the current state but leaves the chip as it is. The look
    // changes only through setSelected, which keeps the stored selection in charge of what is
    // shown.
    connect(this, &QAbstractButton::clicked, this,
            [this, onSelected = std::move(onSelected)] { onSelected(!selected_); });
}

void DesktopAdvancedButton::setSelected(bool selected) {
    // A selection change calls this on every chip of the group, so the chips that keep their state
    // skip the repaint.
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

QSize DesktopAdvancedButton::sizeHint() const {
    // Must be the font paintEvent draws with, or the measured width no longer fits the label. The
    // sum is rounded up so the text is not cut: a label 50.3 wide needs 74.3 and gets 75.
    const QFontMetricsF metrics(widgets::appFont(widgets::FontFace::regular, 12, 1.32));
    // 4 at the left, the 4-wide bar, 8 to the text, the text, 8 at the right; 4 above and below
    // the 21-high bar.
    return {static_cast<int>(std::ceil(4 + 4 + 8 + metrics.horizontalAdvance(text()) + 8)), 29};
}

void DesktopAdvancedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colours = drovikColors();
    // The inset is half the pen's width of 0.5, which keeps the whole outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(selected_ ? colours.desktopAdvancedButtonSelectedBorderColor()
                                  : colours.desktopAdvancedButtonBorderColor(),
                        0.5));
    painter.setBrush(selected_ ? colours.desktopAdvancedButtonSelectedColor()
                               : colours.desktopAdvancedButtonBackgroundColor());
    painter.drawRoundedRect(box, 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? QColor::fromRgba(kBlue) : colours.appBarPageInvisibleColor());
    // Centres the bar: at the hinted height of 29 it starts at (29 - 21) / 2 = 4. The label
    // further down starts at 16, the sum of the first three widths in sizeHint, so the two methods
    // must change together.
    painter.drawRoundedRect(QRectF(4, (height() - 21) / 2.0, 4, 21), 1, 1);
    QColor label = colours.tabLabelColor();
    // Scales the alpha the palette colour already has instead of replacing it, so a translucent
    // colour stays translucent when selected.
    label.setAlphaF(label.alphaF() * (selected_ ? 1.0 : 0.7));
    painter.setPen(label);
    painter.setFont(widgets::appFont(widgets::FontFace::regular, 12, 1.32));
    painter.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- type panel

DesktopAdvancedTypePanel::DesktopAdvancedTypePanel(services::ProviderContainer& container,
                                                   ContentType type, QWidget* parent)
    : QWidget(parent), container_(container), type_(type) {
    setObjectName("advanced.typePanel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    // Chips the server did not give are no empty vocabulary: the alert's own words, once.
    auto* unanswered = widgets::unansweredWords("advanced.unanswered", kUnansweredChipsWidth);
    unanswered->setContentsMargins(0, 24, 0, 24);
    column->addWidget(unanswered, 0, Qt::AlignHCenter);
    // Asks about the type as a whole, not about the one vocabulary that changed, which is why a
    // single callback serves every group.
    const auto followAnswer = [this, unanswered] {
        unanswered->setVisible(services::vocabularyUnanswered(container_, type_));
    };
    for (const auto& chips : services::chipGroups) {
        if (chips.type != type) continue;
        // The subscriptions are kept in the panel because the callback uses the panel and its
        // notice; they must not outlive either.
        watches_.push_back(container_.listen(chips.vocabulary, [followAnswer](const auto&) { followAnswer(); }));
    }
    // Sets the notice for the state at build time, without waiting for a vocabulary to change.
    followAnswer();
    for (const Section& section : advancedSections(type)) {
        switch (section.kind) {
            case Section::Kind::chips:
                column->addWidget(chipSection(section.group));
                break;
            case Section::Kind::tempo:
                column->addWidget(tempoSection());
                break;
            case Section::Kind::included:
                column->addWidget(includedSection());
                break;
        }
    }
    // Takes up the spare height, so a short list such as the one for song stays at the top instead
    // of spreading out.
    column->addStretch();
}

DesktopAdvancedTypePanel::~DesktopAdvancedTypePanel() {
    // The fields go with the panel; the typed texts stay for the next one.
    if (tempoTexts_) {
        // The listeners hold pointers to this panel's fields, while the texts live on, so a later
        // change would reach deleted fields if they stayed. The turns name this panel's own
        // listeners: another panel may already follow the same texts by the time this one is
        // deleted. Types without a tempo section have no texts and skip this.
        tempoTexts_->low->unfollow(lowTurn_);
        tempoTexts_->high->unfollow(highTurn_);
    }
}

QWidget* DesktopAdvancedTypePanel::chipSection(FilterGroup group) {
    const auto& chips = chipGroupOf(type_, group);
    // The base for the object names in this section, for example "advanced.areas",
    // "advanced.areas.clear" and "advanced.areas.chip.3". The last form is also read back to find
    // a chip's index.
    const QString name = QString("advanced.%1").arg(groupText(group).name);
    auto* section = new QWidget;
    section->setObjectName(name);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(16);
    auto& container = container_;
    // CLEAR resets only the stored selection; the chips follow through the selection watch at the
    // end of this method.
    column->addWidget(sectionHeadline(groupText(group).title, clearButton(name + ".clear", [&container, &chips] {
                                          container.notifier(chips.selection)->multipadAreaResetSelection();
                                      })));
    // The holder keeps the section's place in the column while the chips inside it are replaced.
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);

    // The chips are made anew when the vocabulary changes state, and follow the selection in
    // place (a chip is never deleted inside its own tap).
    auto chipsOf = [holder] {
        // Searches again on each call because the chips are replaced with the vocabulary, and a
        // stored list would point to deleted ones. The search also goes below direct children,
        // since the chips sit inside the view that is added to the holder.
        std::vector<DesktopAdvancedButton*> found;
        for (auto* child : holder->findChildren<QAbstractButton*>()) {
            if (auto* chip = dynamic_cast<DesktopAdvancedButton*>(child)) found.push_back(chip);
        }
        return found;
    };
    watches_.push_back(container_.watch(chips.vocabulary, [=, &container, &chips](
                                                              const services::AsyncValue<services::StringList>& value) {
        // Carries the vocabulary's state over to a list of QString, which the view is built from.
        // Loading is tested first, so a value that is loading shows as such whatever else it
        // holds; an error is passed on unchanged.
        std::optional<services::AsyncValue<std::vector<QString>>> texts;
        if (value.isLoading()) {
            texts = services::AsyncValue<std::vector<QString>>::loading();
        } else if (const auto* list = value.valueOrNull()) {
            std::vector<QString> labels;
            for (const auto& entry : *list) labels.push_back(QString::fromStdString(entry));
            texts = services::AsyncValue<std::vector<QString>>::data(std::move(labels));
        } else {
            texts = services::AsyncValue<std::vector<QString>>::error(value.error());
        }
        // Detaching takes effect at once, so chipsOf no longer finds the old chips even though
        // their deletion waits for the event loop. Deleting them here could destroy a widget whose
        // own signal is still being handled.
        for (QWidget* old : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // The builder below borrows this selection by reference, so it has to run before the
        // callback returns.
        const auto& selection = container.read(chips.selection);
        auto* area = widgets::CommonDesktopWidgets::asyncWrapView(
            *texts, [&, name](int index, const std::vector<QString>& labels) -> QWidget* {
                // The selection may be shorter than the vocabulary, and the entries beyond its end
                // count as unselected. With 3 flags and 5 labels, the chips at 3 and 4 start off.
                const bool selected = index < static_cast<int>(selection.size()) && selection[index];
                // The chip's proposed state is ignored: the notifier flips its own entry at this
                // index, so a chip's look cannot override the stored value.
                auto* chip = new DesktopAdvancedButton(labels[index], selected, [&container, &chips, index](bool) {
                    container.notifier(chips.selection)->multipadAreaToggleSelection(index);
                });
                chip->setObjectName(QString("%1.chip.%2").arg(name).arg(index));
                return chip;
            });
        holder->layout()->addWidget(area);
    }));
    watches_.push_back(container_.watch(chips.selection, [chipsOf](const std::vector<bool>& selection) {
        for (auto* chip : chipsOf()) {
            // The index comes from the last part of the object name, so "advanced.areas.chip.3"
            // gives 3. Changing that name format would make chips show the wrong entry's state.
            const int index = chip->objectName().section('.', -1).toInt();
            chip->setSelected(index < static_cast<int>(selection.size()) && selection[index]);
        }
    }));
    return section;
}

QWidget* DesktopAdvancedTypePanel::tempoSection() {
    auto tempo = container_.notifier(tempoProviderOf(type_));
    tempoTexts_ = container_.read(tempoTextsProviderOf(type_));
    // The notifier gets the same two text objects that the fields follow, so both sides work on
    // one copy of what was typed.
    tempo->setTextController(tempoTexts_->low, tempoTexts_->high);

    auto* section = new QWidget;
    section->setObjectName("advanced.tempo");
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(0);
    // CLEAR is made before the fields exist, so it holds the shared texts. The followers
    // registered below bring an emptied text to its field and put the bound back to 90 or 120.
    auto texts = tempoTexts_;
    column->addWidget(sectionHeadline(l10n::Key::tempo, clearButton("advanced.tempo.clear", [texts] {
                                          texts->low->clear();
                                          texts->high->clear();
                                      })));
    auto* row = new QWidget;
    row->setFixedHeight(80);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(16);

    const auto field = [&, this](const std::shared_ptr<TempoText>& text, const char* name,
                           const char* hint, std::int64_t fallback, bool low) {
        // Starts from the stored text, so whatever was typed in an earlier panel comes back. The
        // hint is only a placeholder, and the fallback passed along with it is the same number.
        auto* edit = new QLineEdit(text->text());
        edit->setObjectName(name);
        edit->setPlaceholderText(hint);
        edit->setAlignment(Qt::AlignCenter);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setFont(widgets::appFont(widgets::FontFace::regular, 20, 1));
        edit->setFixedHeight(48);
        auto* half = new QGraphicsOpacityEffect(edit);
        half->setOpacity(0.5);
        edit->setGraphicsEffect(half);
        followColours(container_, edit, true);
        // Typed or pasted text keeps its digits, at most three, and sets the bound.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, text](const QString& typed) {
            const QString kept = tempoFieldText(typed);
            // Writing the filtered text back emits textChanged again, and that second pass stores
            // it. Typing "12a" sets the field to "12", the nested call stores "12", and the return
            // keeps the outer call from storing it again.
            if (kept != typed) {
                edit->setText(kept);
                return;
            }
            text->setText(kept);
        });
        (low ? lowTurn_ : highTurn_) = text->follow([edit, tempo, fallback, low](const QString& now) {
            // Writes only when the change came from elsewhere, such as CLEAR. Setting the field to
            // the text it already has would move the cursor while the user is typing.
            if (edit->text() != now) edit->setText(now);
            if (low) {
                // The notifier gets a number even when the field is empty: 90 for the low bound
                // here, 120 for the high one below.
                tempo->setLowValue(tempoBound(now, fallback));
            } else {
                tempo->setHighValue(tempoBound(now, fallback));
            }
        });
        return edit;
    };
    rowLayout->addWidget(field(tempoTexts_->low, "advanced.tempo.low", "90", 90, true), 1);
    auto* wave = new widgets::PaletteText(QString::fromUtf8("\u301C"),
                                          widgets::appFont(widgets::FontFace::regular, 20, 0), &textColour);
    rowLayout->addWidget(wave);
    rowLayout->addWidget(field(tempoTexts_->high, "advanced.tempo.high", "120", 120, false), 1);
    rowLayout->addWidget(new widgets::PaletteText("BPM", widgets::appFont(widgets::FontFace::regular, 16, 1),
                                                  &textColour));
    // The stored state is read before the connection is made, so building the switch does not
    // write to the provider. After that, each toggle writes it.
    auto* onOff = new ToggleSwitch(container_.read(tempoProviderOf(type_)).enabled);
    onOff->setObjectName("advanced.tempo.switch");
    QObject::connect(onOff, &QAbstractButton::toggled, onOff, [tempo](bool on) { tempo->setValue(on); });
    rowLayout->addWidget(onOff);
    column->addWidget(row);
    return section;
}

QWidget* DesktopAdvancedTypePanel::includedSection() {
    auto* section = new QWidget;
    section->setObjectName("advanced.included");
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(0);
    column->addWidget(sectionHeadline(l10n::Key::included, nullptr));
    const auto switches = services::includeSwitchesOf(type_);
    struct Row {
        l10n::Key label;
        const services::Provider<services::IncludeNotifier>& provider;
        const char* name;
    };
    // Both rows are built alike; only the label, the provider and the object name differ.
    for (const Row& entry : {Row{l10n::Key::favorites, switches.favorite, "advanced.included.favorites"},
                             Row{l10n::Key::installed, switches.installed, "advanced.included.installed"}}) {
        auto* row = new QWidget;
        row->setFixedHeight(63);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(keyText(entry.label, widgets::appFont(widgets::FontFace::regular, 16, 1.6),
                                     &textColour),
                             1);
        auto* onOff = new ToggleSwitch(container_.read(entry.provider));
        onOff->setObjectName(entry.name);
        // The handler holds the notifier itself, since the Row it came from is gone once the loop
        // ends.
        auto include = container_.notifier(entry.provider);
        QObject::connect(onOff, &QAbstractButton::toggled, onOff, [include](bool on) { include->set(on); });
        rowLayout->addWidget(onOff);
        column->addWidget(row);
    }
    return section;
}

// ---- frame

namespace {

// The title strip: the app bar's gradient between two divider lines, the glyph and ADVANCED
// SEARCH at half opacity at its bottom centre.
class AdvancedTitle : public QWidget {
public:
    AdvancedTitle() {
        setObjectName("advanced.title");
        setFixedHeight(100);
        // The title is kept as a string and painted, so a change of language needs a repaint but
        // no new layout.
        followTexts(this, [this](const l10n::L10n& texts) {
            title_ = texts.advancedSearch();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto& colours = drovikColors();
        widgets::paintAppBarBackground(painter, rect(), true);
        // Set after the background is painted, so only the glyph and the words are faded.
        painter.setOpacity(0.5);
        const QFont font = widgets::appFont(widgets::FontFace::regular, 20, 2);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(title_);
        // Glyph, gap and words are centred as one block. At a width of 390 with words 180 wide,
        // the total is 212, the glyph starts at 89 and the words start at 121.
        const double total = 24 + 8 + textWidth;
        const double x = (width() - total) / 2;
        // In the strip of 100 the glyph runs from 60 to 84, leaving 16 below it. The text box runs
        // from 56 to 88 and so shares its centre line at 72.
        const QRectF glyph(x, height() - 16 - 24, 24, 24);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons, kAdvancedGlyph, glyph,
                            colours.textColor());
        painter.setPen(colours.textColor());
        painter.setFont(font);
        painter.drawText(QRectF(x + 32, glyph.top() - 4, textWidth + 2, 32), Qt::AlignLeft | Qt::AlignVCenter,
                         title_);
    }

private:
    QString title_;
};

}  // namespace

DesktopAdvancedWidget::DesktopAdvancedWidget(services::ProviderContainer& container,
                                             std::function<void()> onSearch, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("advanced");
    setFixedWidth(kPanelWidth);
    // Each opening asks again for what the server could not give before.
    services::askAgainForFailedVocabularies(container);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AdvancedTitle);

    scroll_ = new QScrollArea;
    scroll_->setObjectName("advanced.scroll");
    // Lets the type panel take the viewport's width, which fits with the horizontal scroll bar
    // being off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport must not fill itself, or it would cover what this widget paints behind it when
    // overlaid.
    scroll_->viewport()->setAutoFillBackground(false);
    thinScrollBars(scroll_);
    column->addWidget(scroll_, 1);

    auto* bar = new FilledBox([] { return drovikColors().advancedSearchAreaBackgroundColor(); });
    bar->setObjectName("advanced.searchBar");
    bar->setFixedHeight(90);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(24, 16, 24, 16);
    // Shared between painter and language follower in the same way as the word in clearButton.
    auto label = std::make_shared<QString>();
    auto* search = new widgets::PaintedButton([label](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = drovikColors();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.okButtonColor());
        painter.drawRoundedRect(QRectF(box), 8, 8);
        const QFont font = widgets::appFont(widgets::FontFace::bold, 16, 1.6);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(*label);
        // Centres icon, gap and word as one block, measured anew at each paint because the word's
        // width changes with the language. A word 60 wide makes a block of 92, starting 46 left of
        // the centre.
        const double x = box.center().x() - (24 + 8 + textWidth) / 2;
        widgets::paintAsset(painter, "assets/images/search.svg", QRectF(x, box.center().y() - 12, 24, 24),
                            colours.okButtonTextColor());
        painter.setPen(colours.okButtonTextColor());
        painter.setFont(font);
        painter.drawText(QRectF(x + 32, box.top(), textWidth + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         *label);
    });
    search->setObjectName("advanced.search");
    search->setFixedHeight(56);
    followTexts(search, [search, label](const l10n::L10n& texts) {
        *label = texts.search();
        search->update();
    });
    QObject::connect(search, &QAbstractButton::clicked, search, std::move(onSearch));
    barLayout->addWidget(search);
    column->addWidget(homeDivider(Qt::Horizontal));
    column->addWidget(bar);

    // Comes last because showType needs the scroll area. Nothing else here builds the first type
    // panel, so the watch has to deliver the current tab as well as later changes.
    tabWatch_ = container_.watch(services::desktopTabProvider, [this](int tab) { showType(tab); });
}

void DesktopAdvancedWidget::showType(int tab) {
    // Compares content types, not tab numbers, so moving between tabs of the same type keeps the
    // panel and its scroll position.
    if (typePanel_ && typePanel_->type() == tabContentType(tab)) return;
    auto* panel = new DesktopAdvancedTypePanel(container_, tabContentType(tab));
    // setWidget deletes the widget it replaces on the spot. Taking the old panel out first hands
    // it back to this code, which can then put off its deletion until control returns to the event
    // loop. The scroll area owns the new panel.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(panel);
    panel->setAutoFillBackground(false);  // setWidget turned it on; the page paints
    typePanel_ = panel;
}

void DesktopAdvancedWidget::paintEvent(QPaintEvent*) {
    // Paints only while overlaid; otherwise whatever lies behind the widget shows through.
    if (overlaid_) QPainter(this).fillRect(rect(), drovikColors().contentsModal());
}

}  // namespace app::desktop
