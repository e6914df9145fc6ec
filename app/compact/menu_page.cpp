/*
 * Builds and runs a scrolling menu whose sections, labels and tap results come from the desktop
 * menu. Work goes in two stages: the constructor makes the bar, headlines and empty section boxes,
 * then a paint queues a fill that takes the labels and creates the rows. Provider changes and
 * finished store reads meet in one refresh, which pushes the present state into the rows for them
 * to paint. A tap runs the other way, from row to shared choice to a pushed screen or web page.
 * Labels and rows are walked in step, so their order must agree.
 */
#include "app/compact/menu_page.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "app/compact/app_bar.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/compact/units.h"
#include "app/desktop/menu_page.h"
#include "app/services/interests.h"
#include "app/services/keyboard_selection.h"
#include "app/services/locale.h"
#include "app/services/native_presenters.h"
#include "app/services/search_lists.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using l10n::Key;
using widgets::drovikColors;

namespace {

constexpr char32_t kMenuChevronGlyph = 0xE80E;       // DrovikAppIcons2
constexpr char32_t kMenuExternalLinkGlyph = 0xE804;  // DrovikAppIcons2
// These lengths are in layout units and become pixels through Units::px at the moment of painting
// or placing, so nothing converted is kept that a change of scale would leave stale.
constexpr double kMenuRowLeft = 26;
constexpr double kMenuRowRight = 20;
constexpr double kMenuRowPadding = 4;
constexpr double kMenuHeadlineBottom = 8;

// The length is handed over with the pointer, so the name does not have to end in a null
// character.
QString menuKeyName(Key key) {
    const auto name = l10n::keyName(key);
    return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
}

QColor halfOf(QColor colour) {
    colour.setAlphaF(colour.alphaF() * 0.5);
    return colour;
}

// The screen a row's pane is on this layout.
std::optional<Screen> menuScreenOf(desktop::MenuPane pane) {
    // There is no default case, so a compiler that checks enum switches can point out a pane added
    // later without a screen. An empty result means that the row opens no screen, and choose()
    // stops there.
    switch (pane) {
        case desktop::MenuPane::introduction:
            return Screen::menuIntroduction;
        case desktop::MenuPane::interestsCategories:
            return Screen::categoriesSetting;
        case desktop::MenuPane::interestsRegions:
            return Screen::regionsSetting;
        case desktop::MenuPane::language:
            return Screen::language;
        case desktop::MenuPane::country:
            return Screen::countrySetting;
        case desktop::MenuPane::appearance:
            return Screen::colourMode;
        case desktop::MenuPane::privacy:
            return Screen::privacy;
        case desktop::MenuPane::openSourceLicences:
            return Screen::licences;
        case desktop::MenuPane::none:
            break;
    }
    return std::nullopt;
}

// A section's headline band: the text at its lower left, at half opacity.
class MenuHeadline : public QWidget {
public:
    MenuHeadline(Key key, QWidget* parent) : QWidget(parent), key_(key) {
        setObjectName("compact.menu.headline." + menuKeyName(key));
    }

protected:
    // The text is looked up at paint time, not taken from items_, which is why headlines can show
    // in the first frame while the lists under them are still empty.
    void paintEvent(QPaintEvent*) override {
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), drovikColors().listInformationLineColor());
        painter.setPen(halfOf(drovikColors().textColor()));
        painter.setFont(widgets::appFont(widgets::FontFace::light, units.font(20), units.length(2.4)));
        painter.drawText(rect().adjusted(units.px(kMenuRowLeft), 0, -units.px(kMenuRowRight),
                                         -units.px(kMenuHeadlineBottom)),
                         Qt::AlignLeft | Qt::AlignBottom, widgets::textsOf(this).text(key_));
    }

private:
    Key key_;
};

// A section's list box: its rows one under another, a line between them that takes no height.
class MenuSectionBox : public QWidget {
public:
    MenuSectionBox(int index, QWidget* parent) : QWidget(parent) {
        setObjectName("compact.menu.section." + QString::number(index));
    }
};

}  // namespace

// One row: the label (and its subtitle) at the left and the trailing text or glyph at the right,
// or, in the switch section, the label and the demo switch. A tap outside the switch chooses it.
class MenuPage::Row : public QWidget {
public:
    Row(Key key, bool switchRow, std::function<void(const QString&)> onTap, QWidget* parent)
        : QWidget(parent), key_(key), switchRow_(switchRow), onTap_(std::move(onTap)) {
        setObjectName("compact.menu.row." + menuKeyName(key));
        setCursor(Qt::PointingHandCursor);
    }

    Key key() const { return key_; }
    const QString& label() const { return label_; }
    const QString& subtitle() const { return subtitle_; }
    const QString& trailing() const { return trailing_; }
    bool highlighted() const { return highlighted_; }

    // Takes everything the row shows in one go and asks for a repaint. No layout follows, because
    // a row's height does not depend on its content. A subtitle that is present but empty differs
    // from none: hasSubtitle_ then stays true and the label keeps its place in the upper of two
    // lines.
    void set(QString label, std::optional<QString> subtitle, QString trailing, char32_t glyph,
             double glyphSize, bool highlighted, bool first) {
        label_ = std::move(label);
        hasSubtitle_ = subtitle.has_value();
        subtitle_ = subtitle.value_or(QString());
        trailing_ = std::move(trailing);
        glyph_ = glyph;
        glyphSize_ = glyphSize;
        highlighted_ = highlighted;
        first_ = first;
        update();
    }

    // The row's content box, inside its spacing.
    QRect inner() const {
        const Units units = Units::of(this);
        // The switch row has no top padding, so its content sits a little higher. In a row 48
        // units tall, other rows use 4 to 44, centred on 24, while the switch row uses 0 to 44,
        // centred on 22. layOut() places the switch by this same box.
        return rect().adjusted(units.px(kMenuRowLeft), switchRow_ ? 0 : units.px(kMenuRowPadding),
                               -units.px(kMenuRowRight), -units.px(kMenuRowPadding));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that took the press, even when the pointer has left
        // it, so the position test lets a user cancel a tap by dragging off the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            onTap_(label_);
        }
    }

    void paintEvent(QPaintEvent*) override {
        const auto& colors = drovikColors();
        const Units units = Units::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (highlighted_) painter.fillRect(rect(), colors.listSelectedColor());
        // The separator is painted inside the row's own top pixel, so it adds no height. The first
        // row of a section goes without, as nothing in its list lies above it.
        if (!first_) painter.fillRect(QRect(0, 0, width(), 1), colors.listBorderColor());
        const QRect box = inner();
        const QColor text = colors.textColor();
        // The trailing part first: what it takes is not the label's.
        int textRight = box.right();
        if (!trailing_.isEmpty()) {
            const QFont font = widgets::appFont(widgets::FontFace::regular, units.font(14), units.length(0.5));
            painter.setFont(font);
            painter.setPen(colors.tabLabelColor());
            const int width = QFontMetrics(font).horizontalAdvance(trailing_);
            // QRect::right() is the last pixel inside the box, hence the + 1. With a box from 26
            // to 339 and text 40 wide, the text starts at 339 + 1 - 40 = 300 and ends on 339. At a
            // scale of 1 the label's limit then moves to 339 - 40 - 12 = 287.
            painter.drawText(QRect(box.right() + 1 - width, box.top(), width, box.height()),
                             Qt::AlignRight | Qt::AlignVCenter, trailing_);
            textRight -= width + units.px(12);
        } else if (glyph_) {
            const double side = units.length(glyphSize_);
            // The half added to the centre turns a pixel index into a coordinate: a box 41 high
            // starting at 4 has its centre pixel at 24 and its true middle at 24.5.
            widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, glyph_,
                                QRectF(box.right() + 1 - side, box.center().y() + 0.5 - side / 2, side, side),
                                halfOf(text));
            textRight -= static_cast<int>(side) + units.px(12);
        }
        // A long trailing text in a narrow row can push textRight past the left edge; the lower
        // bound of 0 keeps the label's box from getting a negative width.
        const QRect textBox(box.left(), box.top(), std::max(0, textRight - box.left()), box.height());
        const QFont labelFont = widgets::appFont(widgets::FontFace::regular, units.font(16), units.length(1.92));
        painter.setFont(labelFont);
        painter.setPen(text);
        if (!hasSubtitle_) {
            widgets::drawFittedLine(painter, textBox, Qt::AlignLeft | Qt::AlignVCenter, label_, labelFont);
            return;
        }
        const QFont subtitleFont = widgets::appFont(widgets::FontFace::regular, units.font(12), units.length(0.96));
        const int labelHeight = QFontMetrics(labelFont).height();
        const int subtitleHeight = QFontMetrics(subtitleFont).height();
        // The two lines are centred as one block: in a box 40 high with lines of 20 and 14, the
        // block starts (40 - 34) / 2 = 3 below the top, and the subtitle follows directly at 23.
        const int top = textBox.top() + (textBox.height() - labelHeight - subtitleHeight) / 2;
        widgets::drawFittedLine(painter, QRect(textBox.left(), top, textBox.width(), labelHeight),
                                Qt::AlignLeft | Qt::AlignVCenter, label_, labelFont);
        painter.setFont(subtitleFont);
        painter.setPen(halfOf(text));
        const QRect lower(textBox.left(), top + labelHeight, textBox.width(), subtitleHeight);
        painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(subtitleFont).elidedText(subtitle_, Qt::ElideRight, lower.width()));
    }

private:
    Key key_;
    bool switchRow_;
    std::function<void(const QString&)> onTap_;
    QString label_, subtitle_, trailing_;
    bool hasSubtitle_ = false;
    char32_t glyph_ = 0;
    double glyphSize_ = 0;
    bool highlighted_ = false;
    bool first_ = true;
};

// Leaves the page without rows or labels; those wait for the first paint. Everything a listener
// touches, such as bar_ and the section boxes, is made before the subscriptions, since a watch can
// report its current value straight away.
MenuPage::MenuPage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("compact.menu");
    makeBar();
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("compact.menu.scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget() below hands it to the scroll area, which owns it
    // from then on. The headlines and boxes added before that become visible together with it and
    // need no show() of their own.
    content_ = new QWidget;
    content_->setObjectName("compact.menu.content");
    const auto& sections = desktop::menuSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // A section without a headline leaves its slot null, and layOut() gives it no band. Both
        // arrays have five slots and are indexed unchecked, so desktop::menuSections() must not
        // grow past five without them.
        if (sections[i].headline) headlines_[i] = new MenuHeadline(*sections[i].headline, content_);
        sections_[i] = new MenuSectionBox(static_cast<int>(i), content_);
    }
    scroll_->setWidget(content_);
    // Has to come after setWidget(), which switches the background fill on for the widget it
    // takes; otherwise the content would cover the colour painted by the page.
    content_->setAutoFillBackground(false);

    appVersion_ = desktop::appVersionText();
    // The announced value is ignored, since refreshRows() reads the providers itself. That lets
    // one generic callback serve providers of different value types.
    const auto refresh = [this](const auto&) { refreshRows(); };
    watches_.push_back(container_.listen(services::menuProvider, refresh));
    watches_.push_back(container_.listen(services::deviceModelVersionProvider, refresh));
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, [this](const auto&) {
        bar_->setDemoMode(services::isDemoMode(container_));
        if (demoSwitch_) demoSwitch_->setChecked(services::isDemoMode(container_));
        // The bar's height depends on demo mode, so a change of instrument can move the whole
        // scroll area, not just alter the bar's look.
        layOut();
    }));
    // Read once now and once more as each notifier tells its current pick; every announcement
    // reads the store again, which the pages write right after announcing.
    for (const Stored which : {Stored::country, Stored::regions, Stored::categories}) readStored(which);
    watches_.push_back(container_.watch(services::savedRegionsProvider,
                                        [this](const auto&) { readStored(Stored::regions); }));
    watches_.push_back(container_.watch(services::savedCategoriesProvider,
                                        [this](const auto&) { readStored(Stored::categories); }));
    watches_.push_back(container_.watch(services::savedSelectedCountryProvider,
                                        [this](const auto&) { readStored(Stored::country); }));
}

// Ends the subscriptions first, while the members and child widgets their callbacks use still
// exist, and without leaning on the order in which members are declared.
MenuPage::~MenuPage() { watches_.clear(); }

// Replaces the bar, as its title is fixed when it is made. On the first call bar_ is null and the
// delete does nothing. setParent() hides a widget, hence the show(). The new bar has no geometry
// yet: a caller on a page already in use must run layOut() afterwards.
void MenuPage::makeBar() {
    delete bar_;
    AppBarOptions options;
    options.title = widgets::textsOf(this).menu();
    options.demoMode = services::isDemoMode(container_);
    bar_ = CommonMobileWidgets::commonAppBar(container_, std::move(options));
    bar_->setParent(this);
    bar_->show();
}

void MenuPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
    // The labels come in the turn after the frame that asked for them.
    if (!fillPending_) return;
    // Cleared before the fill is queued, so that further paints in the same turn do not queue a
    // second one. The timer is tied to this page and is dropped if the page is destroyed first.
    fillPending_ = false;
    QTimer::singleShot(0, this, [this] { fillItems(); });
}

void MenuPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void MenuPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    makeBar();
    layOut();
    // The bar changes at once, but the rows keep their old labels until the next paint has queued
    // a fill. A hidden page gets no paint, so its rows are renewed when it is next shown.
    fillPending_ = true;
    update();
}

// Takes the labels in the language now in use and rebuilds the rows from them. items_[i][j]
// belongs to sections[i].rows[j], and makeRows() finds each row's key by that pairing.
void MenuPage::fillItems() {
    // The locale is heard from the first rows on: a page never shown leaves the App's locale
    // unmade.
    if (!localeWatched_) {
        localeWatched_ = true;
        watches_.push_back(container_.listen(services::localeProvider, [this](const auto&) { refreshRows(); }));
    }
    const l10n::L10n texts = widgets::textsOf(this);
    const auto& sections = desktop::menuSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        QStringList labels;
        for (const Key key : sections[i].rows) labels << texts.text(key);
        items_[i] = std::move(labels);
    }
    makeRows();
}

void MenuPage::makeRows() {
    // Deletes at once instead of later, which relies on fillItems() running in a timer turn of its
    // own and not inside a row's tap handler. The demo switch is a child of its row and goes with
    // it, so its pointer must be cleared too.
    for (Row* row : rows_) delete row;
    rows_.clear();
    demoSwitch_ = nullptr;
    const auto& sections = desktop::menuSections();
    const auto onTap = [this](const QString& label) { choose(label); };
    for (std::size_t i = 0; i < sections.size(); ++i) {
        for (qsizetype j = 0; j < items_[i].size(); ++j) {
            const Key key = sections[i].rows[static_cast<std::size_t>(j)];
            auto* row = new Row(key, key == Key::enterDemoMode, onTap, sections_[i]);
            if (key == Key::enterDemoMode) {
                auto* demoSwitch = new desktop::MenuSwitch(row);
                demoSwitch->setObjectName("compact.menu.demoSwitch");
                demoSwitch->setChecked(services::isDemoMode(container_));
                // Uses clicked and not toggled, because setChecked() emits only the latter. The
                // code can thus bring the switch in line with the selection without starting
                // another change of demo mode.
                connect(demoSwitch, &QAbstractButton::clicked, this, [this](bool on) { turnDemoSwitch(on); });
                demoSwitch_ = demoSwitch;
            }
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            row->show();
            // The rows of all sections share one flat list in section order: after a section of 3
            // rows, the next section starts at rows_[3]. layOut() and refreshRows() count through
            // it in the same order with a running index.
            rows_.push_back(row);
        }
    }
    refreshRows();
    layOut();
}

// Places everything from top to bottom and can run before the rows exist. The sections then have
// no height and their headlines stand directly under one another.
void MenuPage::layOut() {
    const Units units = Units::of(this);
    const int barHeight = statusBarInset() + units.px(CompactAppBar::heightOf(
                                                 AppBarRows::none, AppBarLook::standard,
                                                 services::isDemoMode(container_)));
    bar_->setGeometry(0, 0, width(), barHeight);
    scroll_->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
    const auto& sections = desktop::menuSections();
    int y = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (headlines_[i]) {
            headlines_[i]->setGeometry(0, y, width(), units.px(kHeadlineHeight));
            y += units.px(kHeadlineHeight);
        }
        const auto count = items_[i].size();
        sections_[i]->setGeometry(0, y, width(), units.px(static_cast<double>(count) * kRowHeight));
        y += sections_[i]->height();
        for (qsizetype j = 0; j < count && next < rows_.size(); ++j, ++next) {
            Row* row = rows_[next];
            const int top = units.px(static_cast<double>(j) * kRowHeight);
            // The height is the distance between two converted edges, not a converted height. Row
            // 2 runs from the pixel for 96 units to the pixel for 144, where row 3 begins, so
            // rounding can neither open a gap between rows nor add up down the list.
            row->setGeometry(0, top, width(), units.px(static_cast<double>(j + 1) * kRowHeight) - top);
        }
    }
    content_->setFixedSize(width(), y + kEndSpace);
    if (demoSwitch_) {
        // The cast holds because makeRows() always parents the switch to a Row. inner() uses the
        // row's current size, so this step must follow the loop that sets the row geometry.
        const QRect box = static_cast<Row*>(demoSwitch_->parentWidget())->inner();
        const QSize size = demoSwitch_->sizeHint();
        demoSwitch_->setGeometry(box.right() + 1 - size.width(), box.top() + (box.height() - size.height()) / 2,
                                 size.width(), size.height());
    }
}

// Must name the same keys as the cases of subtitleOf(). A key listed here alone would get a blank
// second line; one listed there alone would never have its subtitle asked for.
bool MenuPage::hasSubtitle(Key key) const {
    return key == Key::categoriesOfInterest || key == Key::areaOfInterest || key == Key::country ||
           key == Key::language;
}

QString MenuPage::subtitleOf(Key key) const {
    switch (key) {
        case Key::categoriesOfInterest:
            return desktop::joinedSubtitle(categories_);
        case Key::areaOfInterest:
            return desktop::joinedSubtitle(regions_);
        case Key::country:
            return desktop::countrySubtitle(country_);
        case Key::language:
            return desktop::languageName(container_.read(services::localeProvider));
        default:
            return {};
    }
}

// Brings all rows up to date from the providers and the stored fields. Without rows it changes
// nothing, so listeners may call it at any time; makeRows() calls it again once there is something
// to fill.
void MenuPage::refreshRows() {
    const QString chosen = QString::fromStdString(container_.read(services::menuProvider));
    const auto& sections = desktop::menuSections();
    std::size_t next = 0;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        for (qsizetype j = 0; j < items_[i].size() && next < rows_.size(); ++j, ++next) {
            Row* row = rows_[next];
            const Key key = row->key();
            QString trailing;
            if (key == Key::appVersion) trailing = appVersion_;
            if (key == Key::firmVersion) {
                trailing = QString::fromStdString(container_.read(services::deviceModelVersionProvider));
            }
            char32_t glyph = kMenuChevronGlyph;
            double glyphSize = 12;
            if (key == Key::manual || key == Key::userLicense) {
                glyph = kMenuExternalLinkGlyph;
                glyphSize = 18;
            }
            // The version rows show their text, empty or not; the switch row its switch.
            if (key == Key::appVersion || key == Key::firmVersion || key == Key::enterDemoMode) glyph = 0;
            const QString& label = items_[i][j];
            // The choice is stored as label text, not as a key, so a row lights up only when the
            // stored text equals its label in the language last filled in. The test for an empty
            // choice keeps an empty label from counting as chosen.
            row->set(label, hasSubtitle(key) ? std::optional(subtitleOf(key)) : std::nullopt, trailing, glyph,
                     glyphSize, !chosen.isEmpty() && label == chosen, j == 0);
        }
    }
}

void MenuPage::readStored(Stored which) {
    // Queued: a notifier announces a pick before the page that made it writes it.
    QTimer::singleShot(0, this, [this, which] {
        // The read may finish after the page is gone, so the coroutine holds a QPointer, which
        // turns null on destruction, and tests it after each wait before touching a field. A value
        // that arrives before the rows exist stays in its field until makeRows() refreshes them.
        services::detach(services::launch([self = QPointer<MenuPage>(this), which]() -> services::Task<> {
            try {
                switch (which) {
                    case Stored::country: {
                        auto reading = services::getSelectedCountry();
                        std::string country = co_await reading;
                        if (self) self->country_ = std::move(country);
                        break;
                    }
                    case Stored::regions: {
                        auto reading = services::getSelectedRegions();
                        services::StringList regions = co_await reading;
                        if (self) self->regions_ = std::move(regions);
                        break;
                    }
                    case Stored::categories: {
                        auto reading = services::getSelectedCategories();
                        services::StringList categories = co_await reading;
                        if (self) self->categories_ = std::move(categories);
                        break;
                    }
                }
            } catch (const std::exception&) {
                // A store that cannot be read leaves the subtitle as it was.
                co_return;
            }
            if (self) self->refreshRows();
        }));
    });
}

// The choice is recorded first, so it also holds for a row that opens nothing. After that a web
// page takes precedence over a screen.
void MenuPage::choose(const QString& label) {
    container_.notifier(services::menuProvider)->set(label.toStdString());
    const l10n::L10n texts = widgets::textsOf(this);
    const desktop::MenuChoice choice = desktop::menuChoice(label, texts);
    if (choice.webPage) {
        desktop::launchWebPage(*choice.webPage, this);
        return;
    }
    // The desktop shows its language pane for a label of no row; here such a row opens nothing.
    if (choice.pane == desktop::MenuPane::language && label != texts.language()) return;
    const auto screen = menuScreenOf(choice.pane);
    if (!screen) return;
    // Outside a page stack nothing is opened, and the screen is not even built, but the choice
    // made above stands.
    if (PageStack* stack = PageStack::nearest(this)) {
        stack->push(makeScreen(*screen, container_), RouteKind::slideIn);
    }
}

void MenuPage::turnDemoSwitch(bool on) {
    if (on) {
        desktop::turnDemoModeOn(container_);
    } else {
        desktop::turnDemoModeOff(container_, this);
    }
    // The switch shows the selection, which stays empty until a keyboard is connected.
    if (demoSwitch_) demoSwitch_->setChecked(services::isDemoMode(container_));
}

MenuPage::Row* MenuPage::rowOf(Key key) const {
    for (Row* row : rows_) {
        if (row->key() == key) return row;
    }
    return nullptr;
}

// The pointer lasts only until the next refill, which deletes all rows, so callers should ask
// again after a change of language.
QWidget* MenuPage::row(Key key) const { return rowOf(key); }

// This and the getters below report what the row was last given, not the stores behind it. An
// empty result can mean either a missing row or an empty text; row() tells the two apart.
QString MenuPage::label(Key key) const {
    const Row* row = rowOf(key);
    return row ? row->label() : QString();
}

QString MenuPage::subtitle(Key key) const {
    const Row* row = rowOf(key);
    return row ? row->subtitle() : QString();
}

QString MenuPage::trailingText(Key key) const {
    const Row* row = rowOf(key);
    return row ? row->trailing() : QString();
}

bool MenuPage::isHighlighted(Key key) const {
    const Row* row = rowOf(key);
    return row && row->highlighted();
}

}  // namespace app::compact
