/*
 * Builds the dialog shown after an installation: a sentence naming the keyboard, four tabs of
 * steps, a tick box and a close button. The constructor lays out empty widgets; build() then reads
 * the connected keyboard, picks the step table of its family and fills the sentence and all four
 * pages. The first showing, a change of tab and a change of language each lead to build(), so the
 * texts match the keyboard and language of that moment. Tabs, pages and step lists are tied
 * together by index alone, which makes their common order essential. The tick box goes its own
 * way, through a provider and a stored preference.
 */
#include "app/widgets/instruction_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/services/keyboard_selection.h"
#include "app/services/preferences.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::widgets {

using l10n::Key;
using model::ContentType;

InstructionFamily instructionFamily(std::optional<model::Instruments> connected) {
    // An empty optional compares unequal to a value, so no keyboard falls through to the ZRD
    // family without a check of its own.
    return connected == model::Instruments::corvane2 ? InstructionFamily::corvane : InstructionFamily::zrd;
}

QString instructionModelName(std::optional<model::Instruments> connected) {
    if (!connected) return {};
    const auto name = model::info(*connected).modelName;
    // The length is passed explicitly, so the conversion does not rely on a terminating NUL behind
    // the name.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

namespace {

// The steps of each tab, in the order of kInstructionTabs.
using StepTable = std::array<std::vector<Key>, 4>;

// Both tables are built once, on the first call, and live until the process ends. That is what
// lets instructionStepKeys() hand out a reference into them.
const StepTable& stepTable(InstructionFamily family) {
    static const StepTable corvane = {{
        {Key::instructionCorvaneStyleContents1, Key::instructionCorvaneStyleContents2},
        {Key::instructionCorvaneVoiceContents1, Key::instructionCorvaneVoiceContents2,
         Key::instructionCorvaneVoiceContents3},
        {Key::instructionCorvaneMultipadContents1, Key::instructionCorvaneMultipadContents2},
        {Key::instructionCorvaneSongContents1, Key::instructionCorvaneSongContents2},
    }};
    // The rows carry no tag of their own: row 1 is the voice tab only because voice is entry 1 of
    // kInstructionTabs. Rows may differ in length, as the three voice steps of the other family
    // show.
    static const StepTable zrd = {{
        {Key::instructionZrdStyleContents1, Key::instructionZrdStyleContents2},
        {Key::instructionZrdVoiceContents1, Key::instructionZrdVoiceContents2},
        {Key::instructionZrdMultipadContents1, Key::instructionZrdMultipadContents2},
        {Key::instructionZrdSongContents1, Key::instructionZrdSongContents2},
    }};
    return family == InstructionFamily::corvane ? corvane : zrd;
}

std::size_t tabIndex(ContentType tab) {
    for (std::size_t i = 0; i < kInstructionTabs.size(); ++i) {
        if (kInstructionTabs[i] == tab) return i;
    }
    // Reached for a content type that is not in kInstructionTabs. Throwing keeps such a type from
    // indexing past the four rows of a table.
    throw std::invalid_argument("the instruction dialog has no tab for packs");
}

}  // namespace

const std::vector<Key>& instructionStepKeys(InstructionFamily family, ContentType tab) {
    return stepTable(family)[tabIndex(tab)];
}

std::array<QStringList, 4> instructionSteps(InstructionFamily family, const l10n::L10n& texts) {
    std::array<QStringList, 4> steps;
    for (std::size_t i = 0; i < kInstructionTabs.size(); ++i) {
        // Upper case is applied after the lookup, so the translations can keep their normal
        // spelling. The order of the keys is the order of the steps on the page.
        for (const Key key : stepTable(family)[i]) steps[i] << texts.text(key).toUpper();
    }
    return steps;
}

const services::Provider<AutoDisposeNotifier> autoDisposeNotifierProvider{
    [](services::Ref) { return std::make_shared<AutoDisposeNotifier>(); }};

// --- check box -------------------------------------------------------------------------------

InstructionCheckBox::InstructionCheckBox(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("instruction.neverShowAgain");
    setCheckable(true);
    // The fixed size is the 40 x 40 of this class's own size hint, and the whole of it takes
    // clicks, although the drawn box measures only 18 x 18.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void InstructionCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = drovikColors().tabLabelColor();
    // An 18-wide box starting at 11 leaves 11 on the other side too (11 + 18 + 11 = 40), which
    // centres it in the button.
    const QRectF box(11, 11, 18, 18);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(box, 2, 2);
        // The tick is drawn in the card's ground colour, so it looks cut out of the filled box.
        QPen tick(drovikColors().contentsModal(), 2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter.setPen(tick);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({{15, 20}, {18.5, 23.5}, {25, 16.5}}));
    } else {
        painter.setPen(QPen(ink, 2));
        painter.setBrush(Qt::NoBrush);
        // A 2-wide pen paints 1 to each side of its path. Moving the path in by 1 (12 to 28) puts
        // the outer edge at 11 to 29, the same outline as the filled box, so ticking does not make
        // it jump.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 1, 1);
    }
}

// --- dialog ----------------------------------------------------------------------------------

namespace {

constexpr int kColumnWidth = 252;
constexpr int kPageInset = 24;
// 252 - 2 * 24 - 4 = 200: the column less the page's side margins and the 4 taken by the scroll
// bar. A step of this width fits the viewport exactly, which matters because the horizontal scroll
// bar is switched off.
constexpr int kStepWidth = kColumnWidth - 2 * kPageInset - 4;

// One label of the tab bar: its text at full strength and underlined when it is the selected
// tab, at 70 % otherwise.
class TabLabel : public QAbstractButton {
public:
    TabLabel(Key key, int width, QWidget* parent = nullptr) : QAbstractButton(parent), key_(key) {
        setFixedSize(width, 48);
        setFont(appFont(FontFace::regular, 14, 1.0));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setSelected(bool selected) {
        selected_ = selected;
        update();
    }
    bool selected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor ink = drovikColors().tabLabelColor();
        // The colour's own alpha is scaled rather than replaced, so a palette colour that is
        // already translucent stays in proportion.
        if (!selected_) ink.setAlphaF(ink.alphaF() * 0.7);
        painter.setFont(font());
        painter.setPen(ink);
        // The text is looked up at each paint instead of being stored, so a repaint after a change
        // of language shows the new word.
        painter.drawText(rect(), Qt::AlignCenter, textsOf(this).text(key_));
        if (selected_) painter.fillRect(QRect(0, height() - 2, width(), 2), drovikColors().appBarBackgroundColor());
    }

private:
    Key key_;
    bool selected_ = false;
};

// The tab bar's ground.
class TabBar : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), drovikColors().listBorderColor());
    }
};

// A scroll bar that always shows: a 4-wide thumb rounded at its ends in tabLabelColor.
class ThumbScrollBar : public QScrollBar {
public:
    ThumbScrollBar() : QScrollBar(Qt::Vertical) { setFixedWidth(4); }
    // The scroll area gives the bar the width of its size hint.
    QSize sizeHint() const override { return {4, QScrollBar::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // Nothing to scroll: no thumb.
        if (maximum() <= minimum()) return;
        // The range counts only the positions of the top edge; adding one page gives the full
        // length of the content. With a page of 400 and a range of 0 to 400 the span is 800.
        const int span = maximum() - minimum() + pageStep();
        // The thumb takes the share of the bar that the page takes of the content: 400 * 400 / 800
        // = 200 on a bar 400 high. The floor of 16 keeps it visible for very long content.
        const double length = qMax(16.0, double(height()) * pageStep() / span);
        const double travel = height() - length;
        // The position is scaled to the travel left over by the thumb, not to the full height, so
        // the last value puts the thumb's end on the bar's end. In the same example, value 200
        // gives 200 * 200 / 400 = 100. The early return above has already ruled out a division by
        // zero.
        const double at = travel * (value() - minimum()) / (maximum() - minimum());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().tabLabelColor());
        painter.drawRoundedRect(QRectF(0, at, width(), length), 2, 2);
    }
};

// Returns a function rather than a colour, so whoever paints with it asks the palette again at
// each call.
ColorSource ink() {
    return [] { return drovikColors().tabLabelColor(); };
}

struct TabSpec {
    Key label;
    int width;
    const char* name;
};
// The order must be that of kInstructionTabs, because build() fills page i with step list i. The
// widths add up to 56 + 56 + 80 + 56 = 248, exactly the bar's 252 less its two margins of 2; a
// wider label would no longer fit.
constexpr std::array<TabSpec, 4> kTabSpecs = {{{Key::style, 56, "style"},
                                               {Key::voice, 56, "voice"},
                                               {Key::multipad, 80, "multipad"},
                                               {Key::song, 56, "song"}}};

}  // namespace

InstructionDialog::InstructionDialog(services::ProviderContainer& container, QWidget* parent)
    : ModalCard(300, 620, false, parent), container_(container) {
    setObjectName("instruction.dialog");
    column()->addWidget(picture("assets/images/installed_complete.svg"), 0, Qt::AlignHCenter);
    auto* title = new ParagraphText([](const l10n::L10n& texts) { return texts.installationComplete().toUpper(); },
                                    appFont(FontFace::regular, 21, 2.52), ink(), kColumnWidth, 2);
    title->setObjectName("instruction.title");
    column()->addWidget(title, 0, Qt::AlignHCenter);
    column()->addSpacing(24);
    // Starts empty: the sentence needs the keyboard's model name and the language, which build()
    // looks up.
    sentence_ = new ParagraphText(fixedText({}), appFont(FontFace::regular, 16, 1.92), ink(), kColumnWidth);
    sentence_->setObjectName("instruction.sentence");
    column()->addWidget(sentence_, 0, Qt::AlignHCenter);

    auto* bar = new TabBar;
    bar->setObjectName("instruction.tabs");
    bar->setFixedSize(kColumnWidth, 48);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 0, 2, 0);
    barLayout->setSpacing(0);
    stack_ = new QStackedWidget;
    for (std::size_t i = 0; i < kTabSpecs.size(); ++i) {
        if (i > 0) barLayout->addStretch();
        auto* label = new TabLabel(kTabSpecs[i].label, kTabSpecs[i].width);
        label->setObjectName(QStringLiteral("instruction.tab.") + kTabSpecs[i].name);
        // The index is captured by value; the loop variable is gone by the time a click arrives.
        connect(label, &QAbstractButton::clicked, this, [this, i] { setCurrentTab(static_cast<int>(i)); });
        barLayout->addWidget(label);
        tabLabels_[i] = label;

        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("instruction.page.") + kTabSpecs[i].name);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(kPageInset, 8, kPageInset, 0);
        auto* scroll = new QScrollArea;
        scroll->setObjectName("instruction.scroll");
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBar(new ThumbScrollBar);
        // Keeping the bar permanently in place gives the viewport a constant width, so steps do
        // not shift between short and long pages. ThumbScrollBar leaves out its thumb when there
        // is nothing to scroll.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto* steps = new QWidget;
        steps->setObjectName("instruction.steps");
        auto* stepsLayout = new QVBoxLayout(steps);
        stepsLayout->setContentsMargins(0, 0, 0, 0);
        stepsLayout->setSpacing(16);
        stepsLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        scroll->setWidget(steps);
        steps->setAutoFillBackground(false);  // setWidget fills it; the card shows through
        pageLayout->addWidget(scroll);
        stack_->addWidget(page);
        // This is the inner widget that holds the steps, not the page in the stack. build() and
        // shownSteps() work on its layout.
        pages_[i] = steps;
    }
    column()->addWidget(bar, 0, Qt::AlignHCenter);
    column()->addWidget(stack_, 1);

    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    rowLayout->addStretch();
    box_ = new InstructionCheckBox;
    rowLayout->addWidget(box_);
    rowLayout->addSpacing(5);
    auto* never = new ParagraphText(keyText(Key::neverShowAgain), appFont(FontFace::regular, 14, 1.68), ink(), 0);
    never->setObjectName("instruction.neverShowAgainText");
    rowLayout->addWidget(never);
    rowLayout->addStretch();
    column()->addWidget(row, 0, Qt::AlignHCenter);

    close_ = new CardButton(keyText(Key::close),
                            {QSize(kColumnWidth, 48), [] { return drovikColors().listBorderColor(); },
                             [] { return drovikColors().dividerColor(); }, ink(),
                             appFont(FontFace::regular, 14, 1.68)});
    close_->setObjectName("instruction.close");
    column()->addWidget(close_, 0, Qt::AlignHCenter);

    // The box shows the run's state; a change by the user sets it and stores the opposite as
    // "showInstruction" (a ticked box: the dialog is not offered again).
    boxWatch_ = container_.watch(autoDisposeNotifierProvider, [this](const bool& ticked) { box_->setChecked(ticked); });
    // clicked comes from the user's action and is not emitted by setChecked(), so the watch above
    // can update the box without causing another save.
    connect(box_, &QAbstractButton::clicked, this, [this](bool ticked) {
        container_.notifier(autoDisposeNotifierProvider)->set(ticked);
        // The handler does not wait for the save; the box and the run's state have already changed
        // by then.
        services::detach(services::saveShowInstruction(!ticked));
    });
}

// A widget can be shown more than once, for instance when its window is restored. The flag limits
// this path to the first time, so the pages are not rebuilt on each showing.
void InstructionDialog::showEvent(QShowEvent* event) {
    // The first build waits for the opening, when the dialog is in its window's language scope.
    if (!built_) build();
    ModalCard::showEvent(event);
}

void InstructionDialog::setCurrentTab(int tab) {
    // An index outside 0 to 3 is ignored and the current tab stays.
    if (tab < 0 || tab >= static_cast<int>(kInstructionTabs.size())) return;
    currentTab_ = tab;
    build();
}

// Refills everything that depends on the keyboard, the language or the selected tab. It can run
// repeatedly on the same widgets: old steps are removed before new ones are added, and the
// surrounding pages, labels and stack are kept.
void InstructionDialog::build() {
    built_ = true;
    // The keyboard is read as it is now, without following its changes.
    const auto& connected = container_.read(services::connectedInstrumentProvider);
    const std::optional<model::Instruments> instrument =
        connected ? std::optional(connected->instrument) : std::nullopt;
    const auto texts = textsOf(this);
    // Without a keyboard the model name is empty, and the sentence is built with that empty name.
    sentence_->setText(fixedText(texts.instruction(instructionModelName(instrument)).toUpper()));
    const auto steps = instructionSteps(instructionFamily(instrument), texts);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        auto* layout = pages_[i]->layout();
        // takeAt() hands the item over to the caller, and a layout item does not own its widget.
        // Both need deleting: dropping just the item would leave the old step on the page as a
        // child, underneath the new ones.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& step : steps[i]) {
            auto* text = new ParagraphText(fixedText(step), appFont(FontFace::regular, 14, 1.68), ink(), kStepWidth);
            text->setObjectName("instruction.step");
            layout->addWidget(text);
        }
        // The labels are held as plain QWidget pointers because TabLabel is local to this source
        // file. The cast holds as long as the constructor stores nothing but TabLabel objects in
        // this array.
        static_cast<TabLabel*>(tabLabels_[i])->setSelected(static_cast<int>(i) == currentTab_);
    }
    stack_->setCurrentIndex(currentTab_);
}

// Reads the texts back from the widgets, so before the first build the list is empty. at() throws
// std::out_of_range for a bad index, including a negative one, which becomes a huge value in the
// cast.
QStringList InstructionDialog::shownSteps(int tab) const {
    QStringList shown;
    const auto* layout = pages_.at(static_cast<std::size_t>(tab))->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* step = dynamic_cast<ParagraphText*>(layout->itemAt(i)->widget())) shown << step->text();
    }
    return shown;
}

QString InstructionDialog::sentence() const {
    return sentence_->text();
}

void InstructionDialog::changeEvent(QEvent* event) {
    // The sentence and the steps are set as fixed texts and would keep the old language, hence the
    // rebuild. Before the first build there is nothing to translate, and the opening will use the
    // language of that time.
    if (event->type() == QEvent::LanguageChange && built_) build();
    ModalCard::changeEvent(event);
}

DialogHandle showInstructionDialog(QWidget* context, services::ProviderContainer& container) {
    auto* dialog = new InstructionDialog(container);
    DialogOptions options;
    options.objectName = "dialog.instruction";
    const DialogHandle handle = showDialog(context, dialog, options);
    if (!handle.isOpen()) return handle;  // no window: the dialog is gone already
    // This must come after the check above, since the dialog may no longer exist when the handle
    // is not open. The lambda keeps its own copy of the handle, because the local one ends with
    // this function.
    QObject::connect(dialog->closeButton(), &QAbstractButton::clicked, [handle] { handle.close(); });
    return handle;
}

}  // namespace app::widgets
