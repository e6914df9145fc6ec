/*
 * Builds the settings pages for country, colour mode, interests and privacy on a shared frame: an
 * app bar above a body layout that each page fills. A page's constructor creates its widgets,
 * calls place() for sizes and fonts and, last, followLanguage(), through which relabel() supplies
 * the texts. A change of the page's width runs place() again. Choices are saved by detached tasks,
 * so the interface does not wait for storage. The interests page also loads its words and marks by
 * detached tasks, which check that the page still exists before touching it.
 */
#include "app/compact/settings_pages.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/compact/app_bar.h"
#include "app/compact/page_stack.h"
#include "app/compact/setup_steps.h"
#include "app/compact/units.h"
#include "app/desktop/home_parts.h"
#include "app/desktop/menu_page.h"
#include "app/desktop/menu_settings_pages.h"
#include "app/services/interests.h"
#include "app/services/keyboard_selection.h"
#include "app/services/keywords_client.h"
#include "app/services/preferences.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using services::ProviderContainer;
using services::StringList;
using widgets::appFont;
using widgets::drovikColors;
using widgets::FontFace;

namespace {

// Handed to the text widgets as a function, not as a colour fixed at construction, and called
// again at each paint of a paragraph and each restyle of the country page.
QColor settingsInk() { return drovikColors().tabLabelColor(); }

// A rounded button in the OK button's colours, its text centred.
class SettingsOkButton : public QAbstractButton {
public:
    // Size and font are left to the page that owns the button, which sets both in its place(); the
    // label comes from relabel().
    explicit SettingsOkButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(drovikColors().okButtonColor());
        const double radius = Units::of(this).radius(8);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        painter.setFont(font());
        painter.setPen(drovikColors().okButtonTextColor());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A picture of the asset table in a rounded frame, the drawing in the text colour.
class SettingsModePicture : public QWidget {
public:
    // Keeps the pointer and not a copy, so the path must outlive the widget. The string literals
    // passed by the colour mode page do.
    SettingsModePicture(const char* asset, QWidget* parent = nullptr) : QWidget(parent), asset_(asset) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = Units::of(this).radius(12);
        painter.setPen(QPen(drovikColors().dividerColor(), 1));
        // The half-pixel inset centres the 1-pixel pen inside the widget's edge; on the bare
        // rectangle half of the line would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        // The drawing is a square of half the width, centred both ways. In a frame of 156 by 301
        // pixels it is 78 pixels wide and starts at 39, 111.5.
        const double side = width() * 0.5;
        widgets::paintAsset(painter, asset_,
                            QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                            drovikColors().textColor());
    }

private:
    const char* asset_;
};

// Children are named after their page, as in "compact.privacy.switch". The frame's constructor
// must have set the object name first, which holds for calls from the body of a page's
// constructor.
QString settingsPrefix(const QWidget* page) { return page->objectName(); }

// Text that wraps at the widget's width, in the text colour at an opacity, read when it paints.
class SettingsParagraph : public QWidget {
public:
    explicit SettingsParagraph(double opacity) : opacity_(opacity) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The new text may need another height, so the layout is told to ask again; the repaint covers
    // the case where the size stays the same.
    void setText(QString text) {
        text_ = std::move(text);
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    // Keeps the text clear of the right edge without narrowing the widget. The measuring and the
    // painting both subtract this inset, and they must agree or the last lines would be cut off.
    void setRightInset(int inset) {
        rightInset_ = inset;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Measures the wrapped text in a box so tall that it sets no limit in practice. With an inset
    // of 32, a width of 326 is measured at 294. The lower bound of 1 keeps the box valid when the
    // widget is narrower than its inset.
    int heightForWidth(int width) const override {
        return fontMetrics()
            .boundingRect(QRect(0, 0, std::max(1, width - rightInset_), 100000), Qt::TextWordWrap,
                          text_)
            .height();
    }
    QSize sizeHint() const override { return {326, heightForWidth(326)}; }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // The height follows from the font, so a font set later by place() has to make the layout
        // measure again.
        if (event->type() == QEvent::FontChange) updateGeometry();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor ink = settingsInk();
        // Multiplies the ink's own alpha instead of replacing it, so an ink that is already
        // translucent stays in proportion.
        ink.setAlphaF(ink.alphaF() * opacity_);
        painter.setPen(ink);
        painter.drawText(rect().adjusted(0, 0, -rightInset_, 0),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
    }

private:
    double opacity_;
    QString text_;
    int rightInset_ = 0;
};

}  // namespace

// --- the frame ---------------------------------------------------------------------------------

SettingsPage::SettingsPage(ProviderContainer& container, const QString& name, l10n::Key title)
    : container_(container), title_(title) {
    // Set before placeBar(), which derives the bar's object name from it.
    setObjectName(name);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    // The stretch gives the body all the height the bar leaves. The bar is not in the layout yet;
    // placeBar() inserts it at index 0, above the body.
    column_->addLayout(body_, 1);
    placeBar(widgets::textsOf(this).text(title_));
    // Only the demo mode of the present bar is switched here, so a change of instrument does not
    // rebuild the bar.
    selection_ = container_.listen(services::selectedInstrumentProvider, [this](const auto&) {
        if (bar_) bar_->setDemoMode(services::isDemoMode(container_));
    });
}

// To be called last in a page's constructor: relabel() is the page's own override and writes to
// its child widgets. During the frame's constructor the override could not be reached and those
// widgets would not exist.
void SettingsPage::followLanguage() {
    desktop::followTexts(this, [this](const l10n::L10n& texts) {
        placeBar(texts.text(title_));
        relabel(texts);
    });
}

// A new title replaces the whole bar. The same title returns early, so the bar made by the
// constructor survives a first language callback that brings the same text.
void SettingsPage::placeBar(const QString& title) {
    if (bar_ && title == barTitle_) return;
    barTitle_ = title;
    if (bar_) {
        // deleteLater() leaves the old bar in the column until control is back in the event loop.
        // Hiding it makes the layout give it no room beside its successor.
        bar_->hide();
        bar_->deleteLater();
    }
    AppBarOptions options;
    options.title = title;
    options.back = AppBarBack::chevron;
    options.demoMode = services::isDemoMode(container_);
    bar_ = CommonMobileWidgets::commonAppBar(container_, std::move(options));
    bar_->setObjectName(objectName() + ".appBar");
    column_->insertWidget(0, bar_);
}

void SettingsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Sizes and fonts are worked out again only for a new width; a change of height alone is left
    // to the layouts.
    if (event->oldSize().width() != event->size().width()) place(Units::of(this));
}

void SettingsPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

// --- country -----------------------------------------------------------------------------------

CountrySettingPage::CountrySettingPage(ProviderContainer& container, QWidget* parent)
    : SettingsPage(container, "compact.countrySetting", l10n::Key::country) {
    setParent(parent);
    const QString name = settingsPrefix(this);
    auto* prompt = new widgets::PaletteText({}, QFont(), &settingsInk);
    prompt->setObjectName(name + ".prompt");
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setFixedHeight(80);
    prompt_ = prompt;
    search_ = new QLineEdit;
    search_->setObjectName(name + ".search");
    rows_ = new desktop::CountryRows(this);
    list_ = new QListView;
    list_->setObjectName(name + ".list");
    list_->setModel(rows_);
    // A view does not take ownership of its delegate, so the list is also made its parent and
    // deletes it.
    list_->setItemDelegate(new CountryRowDelegate(CountryRowLook::settings, list_));
    // Lets the view measure one row and use that size for the rest, which requires rows of equal
    // height.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view keeps no selection of its own: the chosen row is part of what refresh() hands to
    // the row model. Clicks are still reported in this mode.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    auto* button = new SettingsOkButton;
    button->setObjectName(name + ".switch");
    switch_ = button;

    body()->setContentsMargins(24, 0, 24, 24);
    body()->addWidget(prompt_);
    body()->addWidget(search_, 0, Qt::AlignHCenter);
    body()->addSpacing(24);
    body()->addWidget(list_, 1);
    body()->addSpacing(32 + 16);
    body()->addWidget(switch_, 0, Qt::AlignHCenter);
    body()->addSpacing(16);

    // The style sheets hold colours as written text, which a repaint alone would not renew, so a
    // change of colour mode has to write them again.
    colourMode_ = container_.watch(widgets::colorModeNotifierProvider,
                                   [this](services::Brightness) { restyle(); });
    QObject::connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.search(text);
        refresh();
    });
    // The row counts within the list as shown, so after a search it is a position among the
    // matches. The page's model turns it into a choice.
    QObject::connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        model_.tap(index.row());
        refresh();
    });
    QObject::connect(switch_, &QAbstractButton::clicked, this, [this] { switchCountry(); });
    refresh();
    place(Units::of(this));
    followLanguage();
}

// Ends with restyle() because the corner radius and the field's padding are pixel values inside
// the style sheets and depend on the units too.
void CountrySettingPage::place(const Units& units) {
    search_->setFixedSize(units.px(342), units.px(64));
    search_->setFont(appFont(FontFace::regular, units.font(16)));
    prompt_->setFont(appFont(FontFace::regular, units.font(18), units.length(1.08)));
    switch_->setFixedSize(units.px(342), units.px(56));
    switch_->setFont(appFont(FontFace::regular, units.font(16), units.length(0.96)));
    restyle();
}

void CountrySettingPage::relabel(const l10n::L10n& texts) {
    static_cast<widgets::PaletteText*>(prompt_)->setText(texts.selectYourCountry());
    search_->setPlaceholderText(texts.search());
    switch_->setText(texts.switchCountry());
}

// Passes the rows and the mark together, so the mark belongs to the list on show. An index that is
// not valid is passed as no selection.
void CountrySettingPage::refresh() {
    rows_->set(model_.shown(), model_.isValidIndex()
                                   ? std::optional<int>(model_.selectedIndex())
                                   : std::nullopt);
}

void CountrySettingPage::restyle() {
    const Units units = Units::of(this);
    const QColor ink = settingsInk();
    QColor faded = ink;
    faded.setAlphaF(faded.alphaF() * 0.5);
    // The two-argument arg() fills %1 and %2 in one go; the next arg() takes the lowest marker
    // left, %3. Reordering the calls would put the radius where a colour belongs.
    const QString box = QStringLiteral("background: %1; border: 0.5px solid %2; border-radius: %3px;")
                            .arg(drovikColors().advancedButtonBackgroundColor().name(QColor::HexArgb),
                                 drovikColors().cancelButtonBorderColor().name(QColor::HexArgb))
                            .arg(units.px(8));
    // The field's text is shown at half opacity.
    search_->setStyleSheet(QStringLiteral("QLineEdit { %1 color: %2; padding: 0 %3px; }")
                               .arg(box, faded.name(QColor::HexArgb))
                               .arg(units.px(16)));
    // The placeholder has a palette role of its own, set here to the same faded ink as the typed
    // text.
    QPalette palette = search_->palette();
    palette.setColor(QPalette::PlaceholderText, faded);
    search_->setPalette(palette);
    list_->setStyleSheet(QStringLiteral("QListView { %1 }").arg(box));
}

// Without a chosen country the tap does nothing and the page stays open. Otherwise the save
// starts, the page closes, and then the listeners hear the new name, in that order.
void CountrySettingPage::switchCountry() {
    const std::optional<std::string> chosen = model_.chosen();
    if (!chosen) return;
    // The store's copy changes as the save starts, so whoever hears the notifier reads the new
    // name back at once.
    services::detach(services::saveSelectedCountry(*chosen));
    // Taken before the pop, which may destroy the page and container_ with it. From there on only
    // this reference and the local copy of the choice are used.
    ProviderContainer& container = container_;
    if (PageStack* stack = PageStack::nearest(this)) stack->pop();
    container.notifier(services::savedSelectedCountryProvider)->set(*chosen);
}

// --- colour mode -------------------------------------------------------------------------------

ColourModePage::ColourModePage(ProviderContainer& container, QWidget* parent)
    : SettingsPage(container, "compact.colourMode", l10n::Key::colorMode) {
    setParent(parent);
    const QString name = settingsPrefix(this);
    row_ = new QWidget;
    row_->setObjectName(name + ".choices");
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    struct Choice {
        int value;
        const char* picture;
        const char* name;
    };
    // The order matters: relabel() takes labels_[0] as dark and labels_[1] as light. The numbers
    // are the radio values that choose() converts into a brightness.
    for (const Choice& choice : {Choice{1, "assets/images/dark_mode.svg", "dark"},
                                 Choice{2, "assets/images/light_mode.svg", "light"}}) {
        auto* column = new QVBoxLayout;
        column->setSpacing(12);
        auto* picture = new SettingsModePicture(choice.picture, row_);
        picture->setObjectName(QStringLiteral("%1.%2.picture").arg(name, choice.name));
        pictures_.push_back(picture);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        auto* label = new widgets::PaletteText({}, QFont(), &settingsInk, 1.0, row_);
        label->setObjectName(QStringLiteral("%1.%2.label").arg(name, choice.name));
        label->setAlignment(Qt::AlignCenter);
        labels_.push_back(label);
        column->addWidget(label, 0, Qt::AlignHCenter);
        auto* radio = new widgets::CustomRadioButton(choice.value, radioValue_,
                                                     [this](int value) { choose(value); }, row_);
        radios_.push_back(radio);
        column->addWidget(radio, 0, Qt::AlignHCenter);
        row->addLayout(column);
    }
    body()->addStretch(1);
    body()->addWidget(row_, 0, Qt::AlignHCenter);
    body()->addStretch(1);
    // The stored mode arrives at the next turn at the soonest; until then no radio button is on.
    desktop::readStoredChoice<services::Brightness>(
        this, services::getSelectedAppearance, services::Brightness::dark, [this](services::Brightness stored) {
            // The stored brightness is converted to a radio number, and each button gets that
            // number as its group value, so the one whose own value matches is on.
            radioValue_ = desktop::appearanceRadioValue(stored);
            for (auto* radio : radios_) radio->setGroupValue(radioValue_);
        });
    place(Units::of(this));
    followLanguage();
}

void ColourModePage::place(const Units& units) {
    static_cast<QHBoxLayout*>(row_->layout())->setSpacing(units.px(32));
    for (QWidget* picture : pictures_) picture->setFixedSize(units.px(156), units.px(301));
    for (auto* label : labels_)
        label->setFont(appFont(FontFace::regular, units.font(16), units.length(0.96)));
}

void ColourModePage::relabel(const l10n::L10n& texts) {
    labels_[0]->setText(texts.dark());
    labels_[1]->setText(texts.light());
}

// Also a tap on the button already on stores and logs again.
void ColourModePage::choose(int value) {
    radioValue_ = value;
    const services::Brightness brightness = desktop::brightnessOfRadio(value);
    services::detach(services::saveSelectedAppearance(brightness));
    widgets::AppearanceService().setMode(brightness);
    for (auto* radio : radios_) radio->setGroupValue(radioValue_);
    update();
}

// --- interests ---------------------------------------------------------------------------------

namespace {

// Fixed pixels, unlike the gaps.
constexpr int kSettingsGridMargin = 20;
constexpr double kSettingsGridGap = 12;

}  // namespace

// One class serves both lists; the kind picks the object name, the title, the prompt and later the
// vocabulary and the stored list. name_ can be read from objectName() because the frame's
// constructor has already set it.
InterestsSettingPage::InterestsSettingPage(ProviderContainer& container,
                                           desktop::InterestsKind kind, QWidget* parent)
    : SettingsPage(container,
                   kind == desktop::InterestsKind::categories ? "compact.categoriesSetting"
                                                              : "compact.regionsSetting",
                   kind == desktop::InterestsKind::categories ? l10n::Key::categories
                                                              : l10n::Key::areas),
      kind_(kind),
      name_(objectName()) {
    setParent(parent);
    auto* prompt = new widgets::ParagraphText(
        widgets::keyText(kind == desktop::InterestsKind::categories
                             ? l10n::Key::interestsCategoriesSettingMessage
                             : l10n::Key::interestsAreaSettingMessage),
        appFont(FontFace::regular, 18), &settingsInk, 253);
    prompt->setObjectName(name_ + ".prompt");
    // The band has the fixed size set by place() and centres the prompt within it, so the area
    // below starts at the same height for a short or a long prompt.
    auto* band = new QWidget;
    band->setObjectName(name_ + ".promptBand");
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(0, 0, 0, 0);
    bandLayout->addWidget(prompt, 0, Qt::AlignCenter);
    prompt_ = band;
    area_ = new QWidget;
    area_->setObjectName(name_ + ".area");
    auto* areaLayout = new QVBoxLayout(area_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new widgets::Spinner(24, 3);
    spinner->setObjectName(name_ + ".spinner");
    areaLayout->addWidget(spinner, 0, Qt::AlignCenter);
    spinner_ = spinner;
    body()->addWidget(prompt_);
    body()->addWidget(area_, 1);

    // The vocabulary is fetched once per opening; the server sets no time-out.
    services::detach(services::launch(
        [page = QPointer<InterestsSettingPage>(this), kind]() -> services::Task<> {
            // No vocabulary: the area stays empty.
            auto fetching = desktop::fetchInterestsVocabulary(kind);
            const auto vocabulary = co_await fetching;
            // The page may have been closed during the fetch. The guarded pointer is then null and
            // the answer is dropped.
            if (page) page->showVocabulary(vocabulary);
        }));
    place(Units::of(this));
    followLanguage();
}

void InterestsSettingPage::place(const Units& units) {
    body()->setContentsMargins(0, units.px(20), 0, 0);
    prompt_->setFixedSize(units.px(253), units.px(100));
    body()->setAlignment(prompt_, Qt::AlignHCenter);
    area_->layout()->setContentsMargins(kSettingsGridMargin, kSettingsGridMargin, kSettingsGridMargin, kSettingsGridMargin);
    // Does nothing until the vocabulary has arrived; showVocabulary() calls it again once the
    // chips exist.
    placeChips();
}

void InterestsSettingPage::relabel(const l10n::L10n&) {
    // The prompt reads its text itself; the keywords are the server's, in every language.
    prompt_->update();
}

// Ends the loading state by replacing the spinner with the grid, or with a label without text when
// there is no vocabulary. In that case grid_ stays null, so placeChips() keeps returning early and
// no stored list is read.
void InterestsSettingPage::showVocabulary(const std::optional<StringList>& vocabulary) {
    loading_ = false;
    // Deleting the widget also takes it out of the area's layout, so it holds no room beside what
    // is added next.
    delete spinner_;
    spinner_ = nullptr;
    if (!vocabulary) {
        auto* empty = new QLabel;
        empty->setObjectName(name_ + ".empty");
        area_->layout()->addWidget(empty);
        return;
    }
    grid_ = new QScrollArea;
    grid_->setObjectName(name_ + ".grid");
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(kind_ == desktop::InterestsKind::regions
                                          ? Qt::ScrollBarAsNeeded
                                          : Qt::ScrollBarAlwaysOff);
    grid_->setWidgetResizable(true);
    grid_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (const std::string& text : *vocabulary) {
        auto* chip = new desktop::InterestChip(QString::fromStdString(text),
                                               desktop::InterestChip::Look::menu);
        chip->setObjectName(name_ + ".chip." + QString::fromStdString(text));
        // Fills row by row in two columns: index 3 goes to row 1, column 1.
        grid->addWidget(chip, index / 2, index % 2);
        // The keyword is captured by copy, since the click comes long after the vocabulary passed
        // in here is gone.
        QObject::connect(chip, &QAbstractButton::clicked, this, [this, text] { tapped(text); });
        chips_.push_back(chip);
        ++index;
    }
    // An empty row below the chips takes up the spare height, so they stay together at the top.
    // Five chips fill rows 0 to 2 and row 3 stretches; four fill rows 0 and 1 and again row 3
    // stretches.
    grid->setRowStretch(index / 2 + 1, 1);
    grid_->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on: the page shows through
    area_->layout()->addWidget(grid_);
    // The last place() ran before there were chips, so they are sized here. They carry no marks
    // until reload() has read the stored list.
    placeChips();
    reload();
}

void InterestsSettingPage::placeChips() {
    if (!grid_) return;
    const Units units = Units::of(this);
    auto* grid = static_cast<QGridLayout*>(grid_->widget()->layout());
    grid->setHorizontalSpacing(units.px(kSettingsGridGap));
    grid->setVerticalSpacing(units.px(kSettingsGridGap));
    // Two columns across the inset width, each cell 4.2 times as wide as high; the regions
    // page's scroll bar takes its room.
    int across = units.px(390) - 2 * kSettingsGridMargin;
    // The bar's preferred width is subtracted whether or not it is showing, so the chips keep
    // their width when it appears.
    if (kind_ == desktop::InterestsKind::regions)
        across -= grid_->verticalScrollBar()->sizeHint().width();
    // With one pixel to the unit, 390 less the margins leaves 350; less the gap of 12 and halved,
    // a chip is 169 wide and 169 / 4.2, cut to 40, high. A scroll bar of 14 pixels would make that
    // 162 by 38.
    const int width = (across - units.px(kSettingsGridGap)) / 2;
    for (auto* chip : chips_) {
        chip->setFixedSize(width, static_cast<int>(width / 4.2));
        chip->setFont(appFont(FontFace::regular, units.font(12), units.length(1.68)));
    }
}

void InterestsSettingPage::reload() {
    // The stored list, read afresh; a read overtaken by a newer one is dropped.
    const int read = ++reads_;
    services::detach(services::launch(
        [page = QPointer<InterestsSettingPage>(this), read, kind = kind_]() -> services::Task<> {
            std::optional<StringList> stored;
            try {
                auto reading = desktop::readStoredInterests(kind);
                // A PreferenceError is swallowed and leaves the list without a value, which the
                // loop below treats differently from an empty list: an empty list shows the chips
                // unselected.
                stored = co_await reading;
            } catch (const services::PreferenceError&) {
            }
            // Two quick taps may start reads 2 and 3. If read 2 finishes after read 3 has begun,
            // it finds reads_ at 3 and leaves the chips alone, so an older list cannot overwrite a
            // newer one.
            if (!page || page->reads_ != read) co_return;
            for (auto* chip : page->chips_) {
                // An unreadable list leaves the cells empty.
                chip->setVisible(stored.has_value());
                if (!stored) continue;
                // The chip's label doubles as its key: it is compared with the stored words
                // exactly, so it has to remain the server's keyword and must not be translated or
                // shortened.
                const std::string text = chip->text().toStdString();
                chip->setSelected(std::find(stored->begin(), stored->end(), text) != stored->end());
            }
        }));
}

// Does not change the chip itself: the toggle goes to storage and the page then reads the list
// back, so the chip shows what was stored, also when the toggle failed. The container is captured
// by reference and must outlive the task, while the page need not.
void InterestsSettingPage::tapped(const std::string& text) {
    services::detach(services::launch(
        [page = QPointer<InterestsSettingPage>(this), &container = container_, kind = kind_,
         text]() -> services::Task<> {
            try {
                auto toggling = desktop::toggleStoredInterest(container, kind, text);
                co_await toggling;
            } catch (const services::PreferenceError&) {
            }
            // Runs after the toggle has finished; a read started earlier could still return the
            // old list.
            if (page) page->reload();
        }));
}

// --- privacy -----------------------------------------------------------------------------------

namespace {

constexpr char32_t kSettingsLinkGlyph = 0xE804;  // DrovikAppIcons2

}  // namespace

PrivacyPage::PrivacyPage(ProviderContainer& container, QWidget* parent)
    : SettingsPage(container, "compact.privacy", l10n::Key::privacy) {
    setParent(parent);
    const QString name = settingsPrefix(this);
    // Here column_ is this class's own widget and title_ its own paragraph. The frame has members
    // of the same names, its outer layout and its title key, which this code does not touch.
    column_ = new QWidget;
    column_->setObjectName(name + ".column");
    auto* column = new QVBoxLayout(column_);
    column->setSpacing(0);

    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(0);
    // A long title wraps beside the switch.
    title_ = new SettingsParagraph(1.0);
    title_->setObjectName(name + ".title");
    switchRow->addWidget(title_, 1);
    switch_ = new desktop::MenuSwitch;
    switch_->setObjectName(name + ".switch");
    switch_->setChecked(dataSend_);
    // Listens to clicked and not toggled: setChecked() with the stored choice emits toggled but
    // not clicked, so loading the choice does not save it again.
    QObject::connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { turn(on); });
    switchRow->addSpacing(16);
    switchRow->addWidget(switch_, 0, Qt::AlignVCenter);
    switchRow->addSpacing(16);
    column->addLayout(switchRow);
    column->addSpacing(32);

    message_ = new SettingsParagraph(0.7);
    message_->setObjectName(name + ".message");
    column->addWidget(message_);
    column->addSpacing(32);

    auto* policyRow = new QHBoxLayout;
    policyRow->setSpacing(0);
    policy_ = new widgets::PaletteText({}, QFont(), &settingsInk);
    policy_->setObjectName(name + ".policy");
    policyRow->addWidget(policy_, 1);
    link_ = new widgets::PaintedButton([](QPainter& painter, const QRect& box, bool) {
        // The glyph is 18 units in a 44-unit box.
        const double side = box.height() * 18.0 / 44.0;
        QColor ink = drovikColors().textColor();
        ink.setAlphaF(ink.alphaF() * 0.5);
        widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kSettingsLinkGlyph,
                            QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side,
                                   side),
                            ink);
    });
    link_->setObjectName(name + ".link");
    link_->setCursor(Qt::PointingHandCursor);
    // The browser is asked without waiting; a refused page is logged and shows nothing.
    QObject::connect(link_, &QAbstractButton::clicked, this,
                     [this] { desktop::launchWebPage(desktop::WebPage::privacyPolicy, this); });
    policyRow->addWidget(link_);
    policyRow->addSpacing(16);
    column->addLayout(policyRow);
    column->addStretch(1);
    // A long message (German) scrolls rather than run under the tab bar.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name + ".scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Ties the column's width to the viewport, so the paragraphs wrap at the visible width and
    // only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(column_);
    // Has to follow setWidget(), which turns the background filling on; the page's own background
    // then shows through.
    column_->setAutoFillBackground(false);
    body()->addWidget(scroll, 1);

    // On until the stored choice has been read.
    desktop::readStoredChoice<bool>(this, services::getDataSend, true, [this](bool send) {
        dataSend_ = send;
        switch_->setChecked(send);
    });
    place(Units::of(this));
    followLanguage();
}

void PrivacyPage::place(const Units& units) {
    // The right margin is 0 because each part keeps its own distance from the edge: the two rows
    // end in a spacing of 16, and the message has a right inset of 32 units.
    column_->layout()->setContentsMargins(units.px(32), units.px(32), 0, units.px(32));
    title_->setFont(appFont(FontFace::regular, units.font(22), units.length(1.32)));
    policy_->setFont(appFont(FontFace::regular, units.font(22), units.length(1.32)));
    message_->setFont(appFont(FontFace::regular, units.font(16), units.length(0.96)));
    static_cast<SettingsParagraph*>(message_)->setRightInset(units.px(32));
    link_->setFixedSize(units.px(44), units.px(44));
}

void PrivacyPage::relabel(const l10n::L10n& texts) {
    static_cast<SettingsParagraph*>(title_)->setText(texts.dataSettingTitle());
    policy_->setText(texts.privacyPolicy());
    static_cast<SettingsParagraph*>(message_)->setText(desktop::privacyMessageLines(texts));
}

// Runs for a tap, with the switch already in its new state. The choice is kept in the page and its
// save is started without waiting for the result.
void PrivacyPage::turn(bool on) {
    dataSend_ = on;
    // Off also stops recording at once; on waits for the next start.
    services::detach(services::saveDataSend(on));
}

}  // namespace app::compact
