/*
 * Builds the menu page: a scrolling list of rows on the left and, on the right, the pane that
 * belongs to the chosen row. The two halves share services::menuProvider, which holds the
 * displayed label of the chosen row and not its key. A tap goes through choose, which stores the
 * label; the listeners then run refreshRows for the highlight and showPane for the pane, whose
 * kind menuChoice works out from the label. Web pages open from choose, outside that path. The
 * demo switch works on the selected instrument instead and is set again from the demo state
 * afterwards.
 */
#include "app/desktop/menu_page.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>

#include "app/desktop/country_page.h"
#include "app/desktop/interests_page.h"
#include "app/desktop/introduction_page.h"
#include "app/desktop/licences_page.h"
#include "app/desktop/menu_settings_pages.h"
#include "app/desktop/pages.h"
#include "app/services/analytics.h"
#include "app/services/connecting_service.h"
#include "app/services/interests.h"
#include "app/services/keyboard_selection.h"
#include "app/services/locale.h"
#include "app/services/native_presenters.h"
#include "app/services/search_lists.h"
#include "app/services/settings.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"
#include "app/widgets/icons.h"

namespace app::desktop {

using l10n::Key;
using widgets::drovikColors;

namespace {

constexpr char32_t kChevronGlyph = 59406;       // DrovikAppIcons2
constexpr char32_t kExternalLinkGlyph = 59396;  // DrovikAppIcons2
constexpr int kSideMenuWidth = 390;
// A narrower window (down to its minimum) narrows the side menu first, down to this, so that the
// pane keeps kPaneWidth.
constexpr int kSideMenuNarrowest = 240;
constexpr int kPaneWidth = 360;
constexpr int kRowHeight = 48;

// Holds the replaceable opener in a function static, returned by reference so that setUrlOpener
// can assign to it. While it is empty, launchWebPage falls back to QDesktopServices.
UrlOpener& urlOpener() {
    static UrlOpener opener;
    return opener;
}

// Same pattern as urlOpener. While it is empty, turnDemoModeOff has nothing to open when no
// instrument was kept.
FirstLaunchConnectionOpener& firstLaunchConnectionOpener() {
    static FirstLaunchConnectionOpener opener;
    return opener;
}

// Falls back to the English table when the context has no texts, so callers can compare and show
// labels without a null check.
l10n::L10n textsOf(const QObject* context) {
    if (auto texts = l10n::L10n::of(context)) return *texts;
    return l10n::tableFor(l10n::Language::en);
}

QString keyText(const l10n::L10n& texts, Key key) { return texts.text(key); }

// Passes the length along because a string_view need not end in a null character.
QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// The addresses come from the settings, so one can be empty; launchWebPage handles that case
// before it builds a URL.
std::string webPageAddress(WebPage page) {
    switch (page) {
    case WebPage::manual:
        return services::setting("manual_url");
    case WebPage::userLicense:
        return services::setting("user_license_url");
    case WebPage::privacyPolicy:
        return services::setting("privacy_policy_url");
    }
    // Reached only with a value outside the enum, and then gives an empty address.
    return {};
}

// Turns a displayed label back into what it opens. The label must be in the language of the given
// texts, since the comparison is with the text of each key and not with the key itself. An empty
// label means nothing is chosen and gives the default choice.
MenuChoice menuChoice(const QString& label, const l10n::L10n& texts) {
    if (label.isEmpty()) return {};
    struct Row {
        Key key;
        MenuChoice choice;
    };
    // The order in which a label is compared: the first row whose text matches wins.
    static const Row rows[] = {
        {Key::introduction, {MenuPane::introduction, std::nullopt}},
        {Key::manual, {MenuPane::none, WebPage::manual}},
        {Key::categoriesOfInterest, {MenuPane::interestsCategories, std::nullopt}},
        {Key::areaOfInterest, {MenuPane::interestsRegions, std::nullopt}},
        {Key::language, {MenuPane::language, std::nullopt}},
        {Key::country, {MenuPane::country, std::nullopt}},
        {Key::colorMode, {MenuPane::appearance, std::nullopt}},
        {Key::userLicense, {MenuPane::none, WebPage::userLicense}},
        {Key::privacy, {MenuPane::privacy, std::nullopt}},
        {Key::openSourceLicense, {MenuPane::openSourceLicences, std::nullopt}},
        {Key::appVersion, {MenuPane::none, std::nullopt}},
        {Key::firmVersion, {MenuPane::none, std::nullopt}},
    };
    // The static table holds keys, and their texts are looked up at each call, so the same table
    // serves every language.
    for (const auto& row : rows) {
        if (label == texts.text(row.key)) return row.choice;
    }
    // A label that matches no row leads to the language pane. That covers a label stored in
    // another language: after a switch of language from the language pane, the old label still
    // gives that pane, so it stays open. The label of the demo row, which the table does not list,
    // ends here too.
    return {MenuPane::language, std::nullopt};
}

// The upper-casing is done on the QString, after the UTF-8 is decoded, so that letters beyond
// ASCII change as well. A code without a row gives UNKNOWN instead of an index of -1 into the
// names.
QString languageName(std::string_view code) {
    const int row = languageRow(code);
    if (row < 0) return QStringLiteral("UNKNOWN");
    return QString::fromUtf8(kLanguageNames[static_cast<std::size_t>(row)].data()).toUpper();
}

// The order here is the order on screen, and a section without a headline starts directly with its
// rows. A row added here also needs an entry in menuChoice, or choosing it shows the language
// pane. Like that table, this one holds keys, so it does not go stale when the language changes.
const std::array<MenuSection, 5>& menuSections() {
    static const std::array<MenuSection, 5> sections = {{
        {std::nullopt, {Key::introduction, Key::manual}},
        {Key::settings,
         {Key::categoriesOfInterest, Key::areaOfInterest, Key::country, Key::language,
          Key::colorMode}},
        {Key::mode, {Key::enterDemoMode}},
        {Key::termsPrivacy, {Key::userLicense, Key::privacy}},
        {Key::about, {Key::openSourceLicense, Key::appVersion, Key::firmVersion}},
    }};
    return sections;
}

// The version set on the application wins; the one built in through the macro is used when none is
// reported.
QString appVersionText() {
    const QString reported = QCoreApplication::applicationVersion();
    return reported.isEmpty() ? QStringLiteral(CRATELOOM_APP_VERSION) : reported;
}

// Joins the stored strings as they are: "Jazz" and "Pop" give "Jazz, Pop". An empty list gives an
// empty text, and the row then draws its label alone, centred vertically.
QString joinedSubtitle(const services::StringList& items) {
    QStringList texts;
    for (const auto& item : items) texts << QString::fromStdString(item);
    return texts.join(", ");
}

QString countrySubtitle(const std::string& country) { return QString::fromStdString(country).toUpper(); }

void setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

// Returns nothing when the page was opened and the failure message otherwise. The widget may be
// null; the popup for an unset address is then left out, but the message is still returned.
std::optional<QString> launchWebPage(WebPage page, QWidget* over) {
    const QString address = QString::fromStdString(webPageAddress(page));
    const QString message = QStringLiteral("Could not launch ") + address;
    // An installation without the page's address says so in words rather than in the log.
    if (address.isEmpty()) {
        if (over) {
            // The popup runs detached, so this function returns while it is still on screen.
            services::detach(
                widgets::showAlertPopup(over, {widgets::textsOf(over).webPageNotSet(), std::nullopt}));
        }
        return message;
    }
    const QUrl url(address, QUrl::StrictMode);
    // The checks run in this order so that an invalid address never reaches an opener. A replaced
    // opener decides alone: if it returns false, QDesktopServices is not tried.
    const bool opened = url.isValid() && (urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url));
    if (opened) return std::nullopt;
    qWarning("%s", qPrintable(message));
    return message;
}

void setFirstLaunchConnectionOpener(FirstLaunchConnectionOpener opener) {
    firstLaunchConnectionOpener() = std::move(opener);
}

// Demo mode is entered by clearing the selected instrument, with the previous one put aside for
// turnDemoModeOff.
void turnDemoModeOn(services::ProviderContainer& container) {
    services::analytics().log("setDemoMode_noParam");
    // Must come before the selection is cleared in the next step, or there would be nothing left
    // to keep. With no instrument selected this stores none, and leaving demo mode then takes the
    // connection route.
    services::ConnectingService::demoKeptInstrument = container.read(services::selectedInstrumentProvider);
    container.notifier(services::selectedInstrumentProvider)->setValue(std::nullopt, false);
    // Not awaited: the disconnection may still be under way when this function returns.
    services::detach(services::connectingService().disconnectAsked());
}

// Restores the instrument kept by turnDemoModeOn. Without one, it only opens the connection page,
// if an opener is set, and leaves the selection untouched.
void turnDemoModeOff(services::ProviderContainer& container, QWidget* page) {
    auto& kept = services::ConnectingService::demoKeptInstrument;
    if (!kept) {
        if (firstLaunchConnectionOpener()) firstLaunchConnectionOpener()(page);
        return;
    }
    // The exchange empties the kept slot while the argument is evaluated, so the slot is already
    // empty when the listeners of the selection run, and the same instrument is not restored a
    // second time.
    container.notifier(services::selectedInstrumentProvider)->setValue(std::exchange(kept, std::nullopt));
}

// ---------------------------------------------------------------------------------------------

MenuSwitch::MenuSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void MenuSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = QColor::fromRgba(widgets::DrovikColors::accentBlue);
    const QRectF track = QRectF(rect()).adjusted(6, 9, -6, -9);
    QColor trackColour = isChecked() ? accent : drovikColors().switchTrackColor();
    // Half transparent, so that the knob, drawn in the full accent colour, stands out from its
    // track.
    if (isChecked()) trackColour.setAlphaF(0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double diameter = 20;
    // The knob keeps 2 pixels from either end: checked, its left edge is at the width minus 22.
    const double x = isChecked() ? width() - diameter - 2 : 2;
    // Built from a plain RGB number, a QColor ignores the missing alpha byte and is opaque;
    // fromRgba above takes the alpha from its value.
    painter.setBrush(isChecked() ? accent : QColor(0xFAFAFA));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, (height() - diameter) / 2, diameter, diameter));
}

void MenuScrollBar::paintEvent(QPaintEvent*) {
    // With nothing to scroll there is no handle to draw, and the division by the range further
    // down would be by zero.
    if (maximum() <= minimum()) return;
    const int span = maximum() - minimum() + pageStep();
    // The handle's share of the bar is the visible share of the content, but at least 16 pixels.
    // For a height and page step of 600 and a range of 0 to 400, the span is 1000 and the handle
    // 360 long; at value 200 it starts at (600 - 360) * 200 / 400 = 120.
    const double length = std::max(16.0, double(height()) * pageStep() / span);
    const double at = (height() - length) * (value() - minimum()) / (maximum() - minimum());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(drovikColors().textColor());
    painter.drawRoundedRect(QRectF(0, at, width(), length), 2, 2);
}

// ---------------------------------------------------------------------------------------------

// One row of the side menu, 48 high: the label with its subtitle on the left and its trailing
// text or glyph on the right, or the demo switch. A tap outside the switch chooses it.
class DesktopMenuSideMenu::Row : public QWidget {
public:
    Row(Key key, bool first, std::function<void(const QString&, Key)> onTap, QWidget* parent)
        : QWidget(parent), key_(key), first_(first), onTap_(std::move(onTap)) {
        // The name is made from the key, so it stays the same in every language.
        setObjectName(QStringLiteral("menuRow.") + fromStd(l10n::keyName(key)));
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
    }

    Key key() const { return key_; }
    const QString& label() const { return label_; }
    bool selected() const { return selected_; }
    const QString& subtitle() const { return subtitle_; }
    const QString& trailingText() const { return trailing_; }

    // Replaces everything the row shows in one step and asks for a repaint. Until build ends with
    // refreshRows, a new row has no texts.
    void set(QString label, QString subtitle, QString trailing, char32_t glyph, bool selected) {
        label_ = std::move(label);
        subtitle_ = std::move(subtitle);
        trailing_ = std::move(trailing);
        glyph_ = glyph;
        selected_ = selected;
        update();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release must still be inside the row, so a press that is dragged off it chooses
        // nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            onTap_(label_, key_);
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (selected_) painter.fillRect(rect(), drovikColors().listSelectedColor());
        // The line on top separates a row from the one above it; the first row of a section goes
        // without.
        if (!first_) painter.fillRect(QRect(0, 0, width(), 1), drovikColors().listBorderColor());
        const QColor text = drovikColors().textColor();
        // Keeps the label clear of what stands on the right. In a row 390 wide, a glyph or
        // trailing text ends the label at 334; a row with neither, such as the one with the demo
        // switch, ends it at 294.
        const int right = glyph_ || !trailing_.isEmpty() ? width() - 56 : width() - 96;
        const QRect textBox(20, 0, right - 20, height());
        painter.setPen(text);
        const QFont labelFont = widgets::appFont(widgets::FontFace::regular, 16, 1);
        if (subtitle_.isEmpty()) {
            // A row 48 high holds two lines of a long label.
            widgets::drawFittedLine(painter, textBox, Qt::AlignLeft | Qt::AlignVCenter, label_, labelFont, 2);
        } else {
            // The label takes the upper half and the subtitle the lower one. At a height of 48 the
            // boxes run from 4 to 26 and from 22 to 44, so they share 4 pixels; both texts are
            // centred in their boxes.
            widgets::drawFittedLine(painter, textBox.adjusted(0, 4, 0, -height() / 2 + 2),
                                    Qt::AlignLeft | Qt::AlignVCenter, label_, labelFont);
            const QFont subtitleFont = widgets::appFont(widgets::FontFace::light, 12, 0.5);
            painter.setFont(subtitleFont);
            QColor faint = text;
            // Multiplies the alpha instead of setting it, so a text colour that is already
            // translucent stays in proportion.
            faint.setAlphaF(faint.alphaF() * 0.6);
            painter.setPen(faint);
            const QRect lower = textBox.adjusted(0, height() / 2 - 2, 0, -4);
            painter.drawText(lower, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(subtitleFont).elidedText(subtitle_, Qt::ElideRight, lower.width()));
        }
        // Trailing text takes precedence: a row that had both would not show its glyph.
        if (!trailing_.isEmpty()) {
            painter.setPen(text);
            painter.setFont(widgets::appFont(widgets::FontFace::regular, 14, 0.5));
            painter.drawText(QRect(width() / 2, 0, width() / 2 - 20, height()),
                             Qt::AlignRight | Qt::AlignVCenter, trailing_);
        } else if (glyph_) {
            widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, glyph_,
                                QRectF(width() - 44, (height() - 24) / 2.0, 24, 24), text);
        }
    }

private:
    Key key_;
    bool first_;
    std::function<void(const QString&, Key)> onTap_;
    QString label_, subtitle_, trailing_;
    char32_t glyph_ = 0;
    bool selected_ = false;
};

DesktopMenuSideMenu::DesktopMenuSideMenu(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("menuSideMenu");
    setFixedWidth(kSideMenuWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("menuSideMenu.scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBar(new MenuScrollBar);
    // The page's background shows through: the rows and bands paint their own.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_);

    appVersion_ = appVersionText();
    // The callbacks capture this, so the subscriptions are kept in watches_, a member, and go away
    // together with the menu.
    watches_.push_back(container_.listen(services::menuProvider, [this](const std::string&) { refreshRows(); }));
    watches_.push_back(container_.listen(services::deviceModelVersionProvider,
                                         [this](const std::string&) { refreshRows(); }));
    watches_.push_back(container_.listen(services::localeProvider, [this](const std::string&) { refreshRows(); }));
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, [this](const auto&) {
        // The switch does not exist before the first build. setChecked does not emit clicked, so
        // following the provider here cannot turn demo mode on or off again.
        if (demoSwitch_) demoSwitch_->setChecked(services::isDemoMode(container_));
    }));
    // The pages store a pick after announcing it: the preference is read at the next turn.
    auto reread = [this](const auto&) { readStored(); };
    watches_.push_back(container_.listen(services::savedRegionsProvider, reread));
    watches_.push_back(container_.listen(services::savedCategoriesProvider, reread));
    watches_.push_back(container_.listen(services::savedSelectedCountryProvider, reread));
    readStored();
    // The first build is queued as well: until the event loop runs, there are no rows, row gives
    // null and the label and subtitle getters give empty texts.
    scheduleBuild();
}

DesktopMenuSideMenu::~DesktopMenuSideMenu() = default;

DesktopMenuSideMenu::Row* DesktopMenuSideMenu::rowOf(Key key) const {
    for (Row* r : rows_) {
        if (r->key() == key) return r;
    }
    return nullptr;
}

QWidget* DesktopMenuSideMenu::row(Key key) const { return rowOf(key); }

QString DesktopMenuSideMenu::label(Key key) const {
    const Row* r = rowOf(key);
    return r ? r->label() : QString();
}

QString DesktopMenuSideMenu::subtitle(Key key) const {
    const Row* r = rowOf(key);
    return r ? r->subtitle() : QString();
}

QString DesktopMenuSideMenu::trailingText(Key key) const {
    const Row* r = rowOf(key);
    return r ? r->trailingText() : QString();
}

bool DesktopMenuSideMenu::isHighlighted(Key key) const {
    const Row* r = rowOf(key);
    return r && r->selected();
}

void DesktopMenuSideMenu::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) scheduleBuild();
}

// The labels are taken once the change that asked for them is over, at the next turn.
void DesktopMenuSideMenu::scheduleBuild() {
    // Several requests within one turn lead to a single build. The flag is cleared before build
    // runs, so a request made during it is queued and not lost.
    if (buildScheduled_) return;
    buildScheduled_ = true;
    // Being queued also keeps build, which deletes the rows, out of the handler that asked for it.
    // With this as the context, the call is dropped if the menu is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        buildScheduled_ = false;
        build();
    }, Qt::QueuedConnection);
}

// Reads the three stored choices in a detached coroutine and refreshes the rows once at the end.
// The coroutine can outlast the menu, hence the QPointer, which is tested again after the last
// wait.
void DesktopMenuSideMenu::readStored() {
    QMetaObject::invokeMethod(this, [self = QPointer<DesktopMenuSideMenu>(this)] {
        if (!self) return;
        services::detach(services::launch([self]() -> services::Task<> {
            std::string country;
            services::StringList regions, categories;
            try {
                // The reads run one after the other, and an exception skips the remaining ones. If
                // the regions fail, the country already read is still shown, while regions and
                // categories are both empty.
                auto readCountry = services::getSelectedCountry();
                country = co_await readCountry;
                auto readRegions = services::getSelectedRegions();
                regions = co_await readRegions;
                auto readCategories = services::getSelectedCategories();
                categories = co_await readCategories;
            } catch (const std::exception&) {
                // A store that cannot be read leaves the subtitles empty.
            }
            if (!self) co_return;
            self->country_ = std::move(country);
            self->regions_ = std::move(regions);
            self->categories_ = std::move(categories);
            self->refreshRows();
        }));
    }, Qt::QueuedConnection);
}

void DesktopMenuSideMenu::build() {
    const l10n::L10n texts = textsOf(this);
    // Read before the old content goes, because setWidget puts the scroll bars back to 0; it is
    // set again after the new content is in place.
    const int scrollValue = scroll_->verticalScrollBar()->value();
    // Takes the old rows and the switch with it, as they are its children, so the pointers to them
    // have to be reset in the next two steps.
    delete content_;
    rows_.clear();
    demoSwitch_ = nullptr;
    content_ = new QWidget;
    content_->setObjectName("menuSideMenu.content");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    auto onTap = [this](const QString& label, Key key) { choose(label, key); };
    for (const MenuSection& section : menuSections()) {
        if (section.headline) {
            QWidget* headline = widgets::CommonDesktopWidgets::headline(keyText(texts, *section.headline));
            headline->setObjectName(QStringLiteral("menuHeadline.") + fromStd(l10n::keyName(*section.headline)));
            headline->layout()->setContentsMargins(20, 0, 20, 8);
            column->addWidget(headline);
        }
        bool first = true;
        for (const Key key : section.rows) {
            auto* row = new Row(key, first, onTap, content_);
            first = false;
            if (key == Key::enterDemoMode) {
                auto* rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 0, 20, 0);
                rowLayout->addStretch();
                demoSwitch_ = new MenuSwitch(row);
                demoSwitch_->setObjectName("demoSwitch");
                demoSwitch_->setChecked(services::isDemoMode(container_));
                // Connected to clicked, which only a user's click or a call of click() emits, and
                // not to toggled, which setChecked emits too.
                QObject::connect(demoSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
                    if (on) {
                        turnDemoModeOn(container_);
                    } else {
                        turnDemoModeOff(container_, window());
                    }
                    // The button has already flipped itself when clicked arrives, so it is set
                    // back to the real state. Turning demo mode off with no kept instrument, for
                    // example, leaves the selection as it was, and the switch shows on again if
                    // demo mode still holds.
                    if (demoSwitch_) demoSwitch_->setChecked(services::isDemoMode(container_));
                });
                rowLayout->addWidget(demoSwitch_);
            }
            rows_.push_back(row);
            column->addWidget(row);
        }
    }
    column->addStretch();
    scroll_->setWidget(content_);
    // setWidget fills the widget's background; the page's own shows through instead.
    content_->setAutoFillBackground(false);
    scroll_->verticalScrollBar()->setValue(scrollValue);
    refreshRows();
}

// Regions, categories and country come from the copies that readStored filled; the language is
// read from its provider each time, so a refresh is enough to update it.
QString DesktopMenuSideMenu::subtitleOf(Key key) const {
    switch (key) {
    case Key::categoriesOfInterest:
        return joinedSubtitle(categories_);
    case Key::areaOfInterest:
        return joinedSubtitle(regions_);
    case Key::country:
        return countrySubtitle(country_);
    case Key::language:
        return languageName(container_.read(services::localeProvider));
    default:
        return {};
    }
}

QString DesktopMenuSideMenu::trailingTextOf(Key key) const {
    if (key == Key::appVersion) return appVersion_;
    if (key == Key::firmVersion) return QString::fromStdString(container_.read(services::deviceModelVersionProvider));
    return {};
}

// Gives each row its texts, glyph and highlight again without creating widgets. It is cheap enough
// to run on every change of the providers it depends on, and does nothing while there are no rows.
void DesktopMenuSideMenu::refreshRows() {
    const l10n::L10n texts = textsOf(this);
    const QString chosen = QString::fromStdString(container_.read(services::menuProvider));
    for (Row* row : rows_) {
        const Key key = row->key();
        const QString label = texts.text(key);
        char32_t glyph = kChevronGlyph;
        if (key == Key::manual || key == Key::userLicense) glyph = kExternalLinkGlyph;
        // Overrides the chevron for rows that open nothing of their own: the two version rows
        // carry text instead, and the demo row has its switch.
        if (key == Key::appVersion || key == Key::firmVersion || key == Key::enterDemoMode) glyph = 0;
        // The highlight compares texts, so a label stored in another language highlights no row
        // unless both languages share the word. The test for an empty choice keeps a row with an
        // empty text from being highlighted.
        row->set(label, subtitleOf(key), trailingTextOf(key), glyph, !chosen.isEmpty() && label == chosen);
    }
}

void DesktopMenuSideMenu::choose(const QString& label, Key key) {
    // The label refers to the row's own string, which refreshRows assigns anew, so the steps after
    // this one go by the key.
    container_.notifier(services::menuProvider)->set(label.toStdString());
    // The maker's pages open on the tap itself, never when the pane is built again.
    if (key == Key::manual) launchWebPage(WebPage::manual, this);
    // The result is dropped: launchWebPage has already shown the popup or logged the failure.
    if (key == Key::userLicense) launchWebPage(WebPage::userLicense, this);
}

// ---------------------------------------------------------------------------------------------

namespace {

class Divider : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), drovikColors().dividerColor()); }
};

// Gives a new pane without a parent, or null for none. The caller owns it until a layout adopts
// it.
QWidget* makePane(MenuPane pane, services::ProviderContainer& container) {
    switch (pane) {
    case MenuPane::none:
        return nullptr;
    case MenuPane::introduction:
        return new DesktopMenuIntroduction;
    case MenuPane::interestsCategories:
        return new DesktopMenuInterests(container, InterestsKind::categories);
    case MenuPane::interestsRegions:
        return new DesktopMenuInterests(container, InterestsKind::regions);
    case MenuPane::country:
        return new DesktopMenuCountry(container);
    case MenuPane::language:
        return new DesktopMenuLanguage(container);
    case MenuPane::appearance:
        return new DesktopMenuAppearance(container);
    case MenuPane::privacy:
        return new DesktopMenuPrivacy;
    case MenuPane::openSourceLicences:
        return new DesktopMenuOSS;
    }
    return nullptr;
}

}  // namespace

DesktopMenuPage::DesktopMenuPage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(pageObjectName(widgets::DrovikAppMenu::menu));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    sideMenu_ = new DesktopMenuSideMenu(container_, this);
    layout->addWidget(sideMenu_);
    auto* divider = new Divider;
    divider->setObjectName("menuDivider");
    divider->setFixedWidth(1);
    layout->addWidget(divider);
    auto* paneHolder = new QWidget(this);
    paneHolder->setObjectName("menuPane");
    paneLayout_ = new QVBoxLayout(paneHolder);
    paneLayout_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paneHolder, 1);
    watches_.push_back(container_.listen(services::menuProvider, [this](const std::string&) { showPane(); }));
    // The colours are looked up while painting, so a repaint is enough here and the panes keep
    // their state.
    watches_.push_back(container_.listen(widgets::colorModeNotifierProvider, [this](const auto&) { update(); }));
    // Shows the pane for a label that was chosen before this page existed.
    showPane();
}

DesktopMenuPage::~DesktopMenuPage() = default;

void DesktopMenuPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The stored label may lead elsewhere under the new texts, so the pane is worked out again; if
    // the kind is unchanged, the existing pane stays.
    if (event->type() == QEvent::LanguageChange) showPane();
}

void DesktopMenuPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Takes what is left after the divider and the pane, within the limits. A page 1280 wide gives
    // 919, cut to 390; 700 gives 339; 500 gives 139, raised to 240, and only then does the pane
    // shrink, to 259.
    sideMenu_->setFixedWidth(std::clamp(width() - 1 - kPaneWidth, kSideMenuNarrowest, kSideMenuWidth));
}

void DesktopMenuPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

// The pane follows the chosen label; a page already shown stays (and keeps its state) while the
// label still leads to it. Web pages are never opened from here.
void DesktopMenuPage::showPane() {
    const QString label = QString::fromStdString(container_.read(services::menuProvider));
    const MenuPane kind = menuChoice(label, textsOf(this)).pane;
    // The kind alone is not enough: when it matches but no pane has been made yet, one still has
    // to be built. For none, the absence of a pane is the finished state, so moving between the
    // manual and the user licence changes nothing here.
    if (kind == paneKind_ && (pane_ || kind == MenuPane::none)) return;
    paneKind_ = kind;
    // Deleting the widget also takes it out of the layout. The next line assigns the pointer in
    // every case, null for none, so it never keeps the deleted pane.
    delete pane_;
    pane_ = makePane(kind, container_);
    if (pane_) paneLayout_->addWidget(pane_);
}

}  // namespace app::desktop
