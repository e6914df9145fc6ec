/*
 * Builds the appearance, language and privacy settings panes, along with the list box and row
 * delegate that draw the language list. A pane is first built without the stored choice;
 * readStoredChoice later hands that over, and the callback moves the control to it without saving
 * it again. A tap takes the opposite path: the pane takes the new value and passes it to a service
 * through services::detach, dropping a std::exception thrown on the way. The language list has no
 * selection of its own: the highlighted row is the number held by selectedLanguageProvider, which
 * the delegate reads while painting.
 */
#include "app/desktop/menu_settings_pages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/desktop/menu_page.h"
#include "app/services/locale.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"

namespace app::desktop {

using services::Brightness;
using widgets::drovikColors;

namespace {

constexpr char32_t kExternalLinkGlyph = 59396;  // DrovikAppIcons2
constexpr int kLanguageRowHeight = 48;
constexpr int kLanguageListMaxHeight = 400;

// Labels are given this function rather than a colour, so the palette is looked up when the
// function is called, not when the page is built.
QColor textColour() { return drovikColors().textColor(); }

// Falls back to the English table when no texts are found for `context`, so callers can set labels
// without a check of their own.
l10n::L10n textsOf(const QObject* context) {
    if (auto texts = l10n::L10n::of(context)) return *texts;
    return l10n::tableFor(l10n::Language::en);
}

// A picture of the asset table in the text colour, at a fixed size.
class Picture : public QWidget {
public:
    // `asset` is kept as a view, not copied: its characters must outlive the widget. The
    // appearance page passes string literals, which do.
    Picture(std::string_view asset, QSize size, QWidget* parent = nullptr) : QWidget(parent), asset_(asset) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(drovikColors().dividerColor(), 1));
        // The half-pixel inset keeps the 1-wide outline wholly inside the widget; drawn on the
        // bare rectangle, half of it would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // The image is a centred square of half the width: at 156 by 301 it is 78 wide and starts
        // at x 39, y 111.5.
        const double side = width() * 0.5;
        widgets::paintAsset(painter, asset_, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                            drovikColors().textColor());
    }

private:
    std::string_view asset_;
};

// Text that wraps at the widget's width, in the text colour read when it paints.
class WrappedText : public QWidget {
public:
    WrappedText(QFont font, QWidget* parent = nullptr) : QWidget(parent) {
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setText(QString text) {
        text_ = std::move(text);
        // New text may wrap to another number of lines, so the layout has to ask for the height
        // again; update() alone would repaint in the old space.
        updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The height of 100000 only leaves room to wrap in. Font and wrap flag must match those of
        // paintEvent, or the measured height would not fit the drawn text.
        return fontMetrics().boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text_).height();
    }
    // 490 is also the maximum width of the privacy column. The expanding stretch beside that
    // column takes the spare room, so this hint is what makes the column ask for its full width.
    QSize sizeHint() const override { return {490, heightForWidth(490)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(textColour());
        painter.drawText(rect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
    }

private:
    QString text_;
};


}  // namespace

int appearanceRadioValue(Brightness brightness) { return brightness == Brightness::light ? 2 : 1; }

// The reverse of appearanceRadioValue for 1 and 2. Any value other than 2 gives dark, so there is
// no failing input.
Brightness brightnessOfRadio(int value) { return value == 2 ? Brightness::light : Brightness::dark; }

// The match is exact, so case and region suffixes count. The result is the position in
// languageCodes, which is also the row in the language list; -1 means no match.
int languageRow(std::string_view code) {
    const auto& codes = services::LocaleNotifier::languageCodes;
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

// ---------------------------------------------------------------------------------------------

DesktopMenuAppearance::DesktopMenuAppearance(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("desktopMenuAppearance");
    auto* row = new QHBoxLayout(this);
    // The pictures keep 60 apart where the pane has room, and come nearer in a narrow one.
    row->setContentsMargins(16, 40, 16, 40);
    row->setSpacing(0);
    row->addStretch();
    struct Choice {
        int value;
        const char* picture;
        const char* name;
    };
    // The order matters: refresh() writes the dark text to the first label and the light text to
    // the second.
    for (const Choice& choice : {Choice{1, "assets/images/dark_mode.svg", "dark"},
                                 Choice{2, "assets/images/light_mode.svg", "light"}}) {
        auto* column = new QVBoxLayout;
        column->setSpacing(12);
        auto* picture = new Picture(choice.picture, {156, 301}, this);
        picture->setObjectName(QStringLiteral("appearance.%1.picture").arg(choice.name));
        column->addWidget(picture, 0, Qt::AlignHCenter);
        auto* label = new widgets::PaletteText({}, widgets::appFont(widgets::FontFace::regular, 16, 1),
                                               &textColour, 1.0, this);
        label->setObjectName(QStringLiteral("appearance.%1.label").arg(choice.name));
        label->setAlignment(Qt::AlignCenter);
        labels_.push_back(label);
        column->addWidget(label, 0, Qt::AlignHCenter);
        auto* radio = new widgets::CustomRadioButton(choice.value, radioValue_, [this](int value) { choose(value); }, this);
        radios_.push_back(radio);
        column->addWidget(radio, 0, Qt::AlignHCenter);
        column->addStretch();
        // Only the second column gets a gap before it. The Preferred policy lets the gap shrink to
        // nothing: two 156-wide columns, the margins of 16 and the full gap need 404, and 344 is
        // enough without it.
        if (choice.value == 2) row->addSpacerItem(new QSpacerItem(60, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
        row->addLayout(column);
    }
    row->addStretch();
    // The labels were created empty; this call gives them their first texts.
    refresh();
    // The stored mode arrives at the next turn; until then no radio button is on.
    readStoredChoice<Brightness>(this, services::getSelectedAppearance, Brightness::dark,
                                 [this](Brightness stored) {
                                     radioValue_ = appearanceRadioValue(stored);
                                     refresh();
                                 });
}

DesktopMenuAppearance::~DesktopMenuAppearance() = default;

void DesktopMenuAppearance::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
}

// The casts rely on the constructor putting only PaletteText in labels_ and only CustomRadioButton
// in radios_. Both buttons get the group value, since a change turns one on and the other off.
void DesktopMenuAppearance::refresh() {
    const auto texts = textsOf(this);
    static_cast<widgets::PaletteText*>(labels_[0])->setText(texts.dark());
    static_cast<widgets::PaletteText*>(labels_[1])->setText(texts.light());
    for (QWidget* radio : radios_) static_cast<widgets::CustomRadioButton*>(radio)->setGroupValue(radioValue_);
    update();
}

// Also a tap on the button already on stores and logs again.
void DesktopMenuAppearance::choose(int value) {
    radioValue_ = value;
    const Brightness brightness = brightnessOfRadio(value);
    try {
        // Starting the save comes first, but a std::exception from it does not stop the steps
        // below: the mode is still applied and the buttons still follow the tap.
        services::detach(services::saveSelectedAppearance(brightness));
    } catch (const std::exception&) {
    }
    widgets::AppearanceService().setMode(brightness);
    refresh();
}

// ---------------------------------------------------------------------------------------------

DesktopMenuLanguage::DesktopMenuLanguage(services::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName("desktopMenuLanguage");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    model_ = new QStandardItemModel(this);
    // Row n here must be the language of languageCodes[n]: choose() and languageRow() turn rows
    // into codes and back by position alone.
    for (const auto name : kLanguageNames) {
        model_->appendRow(new QStandardItem(QString::fromUtf8(name.data(), static_cast<int>(name.size()))));
    }
    list_ = new LanguageListBox([] { return 8.0; }, this);
    list_->setObjectName("languageList");
    list_->setModel(model_);
    list_->setItemDelegate(new LanguageRowDelegate(container_, list_, [] {
        return LanguageRowMetrics{widgets::appFont(widgets::FontFace::regular, 16, 1), 20, kLanguageRowHeight, true};
    }));
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use that size for the others, which holds because the
    // delegate gives the same height for every index.
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off because the delegate paints the highlight from the provider;
    // clicked is still emitted without it.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet("QListView { background: transparent; }");
    // Eight rows give 48 * 8 + 2 = 386 and fit without scrolling; nine would give 434, so the list
    // would stop at 400 and scroll.
    list_->setFixedHeight(std::min(kLanguageListMaxHeight, kLanguageRowHeight * model_->rowCount() + 2));
    list_->setMaximumWidth(490);
    QObject::connect(list_, &QAbstractItemView::clicked, this,
                     [this](const QModelIndex& index) { choose(index.row()); });
    column->addWidget(list_);
    column->addStretch();
    // A new selection changes nothing in the model, so the view would not repaint by itself and
    // the highlight would stay on the old row.
    watches_.push_back(container_.listen(services::selectedLanguageProvider,
                                         [this](const int&) { list_->viewport()->update(); }));
    readStoredChoice<std::string>(
        this, [] { return services::getSharedStringData(std::string(services::preference_keys::languageCode)); },
        {}, [this](std::string code) {
            // Nothing stored counts as English. A stored code that is not in the list sets row -1,
            // which equals no index, so no row is highlighted.
            if (code.empty()) code = "en";
            selectedCode_ = code;
            container_.notifier(services::selectedLanguageProvider)->set(languageRow(code));
        });
}

DesktopMenuLanguage::~DesktopMenuLanguage() = default;

void DesktopMenuLanguage::choose(int row) {
    // Keeps the index into languageCodes below in range; with n codes, rows 0 to n - 1 pass and
    // others are ignored.
    if (row < 0 || row >= static_cast<int>(services::LocaleNotifier::languageCodes.size())) return;
    // Set before the locale, so the highlight moves even if setLocale throws.
    container_.notifier(services::selectedLanguageProvider)->set(row);
    selectedCode_ = std::string(services::LocaleNotifier::languageCodes[static_cast<std::size_t>(row)]);
    try {
        services::detach(container_.notifier(services::localeProvider)->setLocale(selectedCode_));
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------------

DesktopMenuPrivacy::DesktopMenuPrivacy(QWidget* parent) : QWidget(parent) {
    setObjectName("desktopMenuPrivacy");
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);
    auto* columnHolder = new QWidget(this);
    columnHolder->setMaximumWidth(490);
    auto* column = new QVBoxLayout(columnHolder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    auto* switchRow = new QHBoxLayout;
    auto* title = new widgets::PaletteText({}, widgets::appFont(widgets::FontFace::regular, 16, 1), &textColour, 1.0,
                                           columnHolder);
    title->setObjectName("privacy.title");
    title_ = title;
    switchRow->addWidget(title, 1);
    switch_ = new MenuSwitch(columnHolder);
    switch_->setObjectName("privacySwitch");
    switch_->setChecked(dataSend_);
    // clicked comes from a tap, not from setChecked, so showing the stored value below does not
    // save it again.
    QObject::connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { turn(on); });
    switchRow->addWidget(switch_);
    column->addLayout(switchRow);

    auto* message = new WrappedText(widgets::appFont(widgets::FontFace::light, 13, 0.5), columnHolder);
    message->setObjectName("privacy.message");
    message_ = message;
    column->addWidget(message);

    auto* policyRow = new QHBoxLayout;
    auto* policy = new widgets::PaletteText({}, widgets::appFont(widgets::FontFace::regular, 16, 1), &textColour, 1.0,
                                            columnHolder);
    policy->setObjectName("privacy.policy");
    policy_ = policy;
    policyRow->addWidget(policy, 1);
    auto* link = new widgets::PaintedButton(
        [](QPainter& painter, const QRect& box, bool) {
            // The 24-wide glyph is placed around the box's integer centre: in a 48-wide box
            // starting at 0 the centre is 23, so it spans 11 to 35.
            widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kExternalLinkGlyph,
                                QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24),
                                drovikColors().textColor());
        },
        columnHolder);
    link->setObjectName("privacyPolicyButton");
    link->setFixedSize(48, 48);
    // Passing the page as `over` lets an unset address be reported in an alert above it.
    QObject::connect(link, &QAbstractButton::clicked, this, [this] { launchWebPage(WebPage::privacyPolicy, this); });
    policyRow->addWidget(link);
    column->addLayout(policyRow);
    column->addStretch();
    outer->addWidget(columnHolder);
    outer->addStretch();
    relabel();

    readStoredChoice<bool>(this, services::getDataSend, true, [this](bool send) {
        dataSend_ = send;
        switch_->setChecked(send);
    });
}

DesktopMenuPrivacy::~DesktopMenuPrivacy() = default;

void DesktopMenuPrivacy::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) relabel();
}

// Runs from the constructor and again on a language change. The casts rely on the constructor
// having stored two PaletteText labels and a WrappedText in these fields.
void DesktopMenuPrivacy::relabel() {
    const auto texts = textsOf(this);
    static_cast<widgets::PaletteText*>(title_)->setText(texts.dataSettingTitle());
    static_cast<widgets::PaletteText*>(policy_)->setText(texts.privacyPolicy());
    static_cast<WrappedText*>(message_)->setText(privacyMessageLines(texts));
}

// The view becomes the Qt parent and so deletes the delegate; setItemDelegate does not take
// ownership. `metrics` is called for each paint and size request, so its result may change over
// time.
LanguageRowDelegate::LanguageRowDelegate(services::ProviderContainer& container, QListView* view,
                                         std::function<LanguageRowMetrics()> metrics)
    : QStyledItemDelegate(view), container_(container), view_(view), metrics_(std::move(metrics)) {}

void LanguageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const LanguageRowMetrics metrics = metrics_();
    // The view uses one painter for all rows, so the pen and font set here must be undone before
    // the next.
    painter->save();
    if (index.row() == container_.read(services::selectedLanguageProvider)) {
        painter->fillRect(option.rect, drovikColors().listSelectedColor());
    }
    // Drawn after the highlight so that the line stays visible on a selected row. The first row
    // has none, as the box's border already runs along its top.
    if (index.row() > 0) {
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          drovikColors().listBorderColor());
    }
    painter->setPen(drovikColors().textColor());
    const QString name = index.data().toString();
    // A narrow pane (the minimum window) shrinks a long name, and elides it only past that.
    const widgets::FittedLines fitted = widgets::fitLines(metrics.upperCase ? name.toUpper() : name, metrics.font,
                                                          option.rect.width() - 2 * metrics.inset);
    painter->setFont(fitted.font);
    painter->drawText(option.rect.adjusted(metrics.inset, 0, -metrics.inset, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      fitted.lines.value(0));
    painter->restore();
}

QSize LanguageRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {view_->viewport()->width(), metrics_().height};
}

LanguageListBox::LanguageListBox(std::function<double()> radius, QWidget* parent)
    : QListView(parent), radius_(std::move(radius)) {}

// Draws the rounded box first and the rows over it; the page's transparent list background lets
// the box show through.
void LanguageListBox::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport, as Qt allows only one active painter per device.
        const double radius = radius_();
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(drovikColors().listBorderColor(), 1));
        painter.setBrush(drovikColors().listInformationLineColor());
        painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    QListView::paintEvent(event);
}

QString privacyMessageLines(const l10n::L10n& texts) {
    // The text breaks its lines with LINE SEPARATOR; each line starts at the margin.
    QStringList lines = texts.privacyMessage().toUpper().split(QChar(0x2028));
    for (QString& line : lines) line = line.trimmed();
    return lines.join('\n');
}

// Shows the new value at once, then stores it; switching off also stops recording at once.
void DesktopMenuPrivacy::turn(bool on) {
    dataSend_ = on;
    // After a tap the switch already has this state and nothing happens; for any other caller this
    // moves it, without emitting clicked and so without coming back here.
    switch_->setChecked(on);
    try {
        services::detach(services::saveDataSend(on));
    } catch (const std::exception&) {
    }
}

}  // namespace app::desktop
