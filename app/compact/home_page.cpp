/*
 * Builds the home page as one scrolling column under a fixed app bar: the keyboard area, then the
 * interest grids for categories and areas. Most provider changes rebuild just the area they
 * concern, while a new selected keyboard lays out the bar, rebuilds all three and checks for
 * unread articles again. The search field, the interest tiles and the advanced page end in
 * openSearchResult(). Those paths and the filling of the grids are coroutines that can outlive the
 * page, so they hold it by QPointer and test it before they touch it again after a wait.
 */
#include "app/compact/home_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/compact/advanced_search_page.h"
#include "app/compact/app_bar.h"
#include "app/compact/backdrop_blur.h"
#include "app/compact/contents_bar.h"
#include "app/compact/notifications_page.h"
#include "app/compact/page_stack.h"
#include "app/compact/screens.h"
#include "app/compact/search_result_page.h"
#include "app/compact/units.h"
#include "app/desktop/home_parts.h"
#include "app/desktop/home_state.h"
#include "app/desktop/interests_panel.h"
#include "app/services/advanced_search_filters.h"
#include "app/services/interests.h"
#include "app/services/keyboard_selection.h"
#include "app/widgets/app_bar_background.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"
#include "app/widgets/icons.h"
#include "app/widgets/popups.h"

namespace app::compact {

using desktop::followTexts;
using services::ProviderContainer;
using widgets::drovikColors;

namespace {

constexpr char32_t kBellGlyph = 59405;  // DrovikAppIcons2
// Colours the unread dot and also the keyboard list link; the leading FF makes it opaque.
constexpr QRgb kDotColour = 0xFF00A3FF;

bool isDark() {
    return drovikColors().brightness() == widgets::Brightness::dark;
}

// A button of the third row: its picture (by the palette's brightness) over its label.
widgets::PaintedButton* pictureButton(const QString& name, const char* dark, const char* light,
                                      std::function<QString(const l10n::L10n&)> label) {
    // The paint function is made before the button and its text exist, so both sides share this
    // string: followTexts() writes it, painting reads it.
    auto text = std::make_shared<QString>();
    auto* button = new widgets::PaintedButton([text, dark, light](QPainter& painter,
                                                                  const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = drovikColors();
        // The drawing is laid out for a height of 56, so a box 84 high has a unit of 1.5 and a
        // picture of 36 by 36. The frame's insets of 4 and 6 stay in pixels.
        const double unit = box.height() / 56.0;
        painter.setPen(colours.listBorderColor());
        painter.setBrush(colours.cancelButtonBorderColor());
        painter.drawRoundedRect(QRectF(box).adjusted(4, 6, -4, -6), 6 * unit, 6 * unit);
        const QRectF picture(box.left() + 12 * unit, box.center().y() - 12 * unit, 24 * unit,
                             24 * unit);
        widgets::paintAsset(painter, isDark() ? dark : light, picture);
        painter.setPen(colours.textColor());
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 13 * unit, 1.3));
        // Leaves 8 units between picture and text and 8 at the right edge, 16 in all; a longer
        // label is cut with an ellipsis.
        const QRect textBox(static_cast<int>(picture.right() + 8 * unit), box.top(),
                            static_cast<int>(box.right() - picture.right() - 16 * unit),
                            box.height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(*text, Qt::ElideRight, textBox.width()));
    });
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    followTexts(button, [button, text, label = std::move(label)](const l10n::L10n& texts) {
        *text = label(texts);
        // The label is only painted, so assistive tools could not read it; the accessible name
        // follows it here.
        button->setAccessibleName(*text);
        button->update();
    });
    return button;
}

QWidget* keyedHeadline(std::function<QString(const l10n::L10n&)> title, QWidget* link = nullptr) {
    // Created with an empty title, which followTexts() then fills. The label is found by its
    // object name, so a bar without headline.title stays without text.
    QWidget* bar = CommonMobileWidgets::headline(QString(), link);
    bar->layout()->setContentsMargins(16, 0, 0, 8);
    followTexts(bar, [bar, title = std::move(title)](const l10n::L10n& texts) {
        if (auto* text = bar->findChild<widgets::PaletteText*>("headline.title")) {
            text->setText(title(texts));
        }
    });
    return bar;
}

void clearLayout(QLayout* layout) {
    // takeAt() hands over the item, which must be deleted here. Its widget is hidden at once,
    // because deleteLater() waits for the event loop and old and new widgets would otherwise show
    // together; the delay also lets a widget be cleared from within its own signal.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
}

}  // namespace

model::SearchContentsKeys homeSearchKeys(const std::string& keyword,
                                         const std::vector<std::string>& areas,
                                         const std::vector<std::string>& categories) {
    // One set of filters goes to the four kinds, so they share the same choice. A tap on an area
    // tile gives one entry in areas, none in categories and an empty text.
    model::SearchFilters filters;
    filters.areas = areas;
    filters.categories = categories;
    model::SearchContentsKeys keys;
    keys.contentType = model::ContentType::style;
    keys.text = keyword;
    keys.styleFilters = filters;
    keys.voiceFilters = filters;
    keys.multipadFilters = filters;
    keys.songFilters = filters;
    return keys;
}

HomeViewModel::HomeViewModel(desktop::UnreadArticles::Listener onUnread)
    : unread_(desktop::makeUnreadArticles(std::move(onUnread))) {}

// --- app bar ---------------------------------------------------------------------------------

// Three rows over the blurred backdrop and the bar's gradient: the bell with the keyboard
// button (or the DEMO strip under the bell), the search field, ADVANCED and RECOMMENDED STYLE.
class HomePage::AppBar : public QWidget {
public:
    AppBar(ProviderContainer& container, HomePage* page) : QWidget(page), container_(container) {
        setObjectName("compact.home.appBar");
        demo_ = mobileDemoArea(this);
        // The paint function reads page->unreadDot() anew on each paint, so a change of the flag
        // needs an update() of the bell, which the page's unread listener makes.
        bell_ = new widgets::PaintedButton(
            [page](QPainter& painter, const QRect& box, bool) {
                painter.setRenderHint(QPainter::Antialiasing);
                // A box of 48 by 72 gives a glyph of 28.8, and a dot with a radius of about 4.6
                // near its upper right corner.
                const double side = std::min(box.width(), box.height()) * 0.6;
                const QRectF glyph(box.center().x() - side / 2, box.center().y() - side / 2, side,
                                   side);
                widgets::paintGlyph(painter, widgets::IconFont::drovikAppIcons2, kBellGlyph, glyph,
                                    drovikColors().textColor());
                if (page->unreadDot()) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(QColor::fromRgba(kDotColour));
                    painter.drawEllipse(
                        QPointF(glyph.right() - side * 0.1, glyph.top() + side * 0.15), side * 0.16,
                        side * 0.16);
                }
            },
            this);
        bell_->setObjectName("compact.home.bell");
        bell_->setCursor(Qt::PointingHandCursor);
        QObject::connect(bell_, &QAbstractButton::clicked, page, [page] { page->bell(); });
        keyboard_ = CommonMobileWidgets::keyboardIconButton(container, 1.0);
        keyboard_->setParent(this);
        field_ = new QLineEdit(this);
        field_->setObjectName("compact.home.search");
        field_->setFrame(false);
        field_->setAttribute(Qt::WA_MacShowFocusRect, false);
        followTexts(field_, [this](const l10n::L10n& texts) {
            field_->setPlaceholderText(texts.search());
        });
        // The model gets each change of the text, including the clearing after a search that
        // succeeded.
        QObject::connect(field_, &QLineEdit::textChanged, page,
                         [page](const QString& text) { page->model_.setSearchText(text); });
        // Return searches by text alone, with empty areas and categories; detach() lets the
        // coroutine run on while the handler returns.
        QObject::connect(field_, &QLineEdit::returnPressed, page, [this, page] {
            services::detach(page->search(field_->text().toStdString(), {}, {}));
        });
        advanced_ = pictureButton("compact.home.advanced", "assets/images/detailed.svg",
                                  "assets/images/detailed_light.svg",
                                  [](const l10n::L10n& texts) { return texts.advanced(); });
        advanced_->setParent(this);
        QObject::connect(advanced_, &QAbstractButton::clicked, page,
                         [page] { services::detach(page->openAdvanced()); });
        recommended_ =
            pictureButton("compact.home.recommendedStyle", "assets/images/recommended_style.svg",
                          "assets/images/recommended_style_light.svg",
                          [](const l10n::L10n& texts) { return texts.recommendedStyle(); });
        recommended_->setParent(this);
        // The stack is looked up on the click, since the page can be built before it is put on
        // one.
        QObject::connect(recommended_, &QAbstractButton::clicked, page, [page, &container] {
            if (PageStack* stack = PageStack::nearest(page)) {
                stack->push(makeScreen(Screen::recommendationStart, container));
            }
        });
        // A style sheet of its own: the window's sheet would otherwise paint the field's base.
        desktop::followColours(container, field_, false);
        // The parts take their colours while painting, so a new colour mode needs just a repaint.
        colourWatch_ =
            container.watch(widgets::colorModeNotifierProvider, [this](const auto&) { update(); });
    }

    QLineEdit* field() const { return field_; }
    QAbstractButton* bell() const { return bell_; }

    void layOut() {
        const Units units = Units::of(this);
        const bool demo = services::isDemoMode(container_);
        int top = units.px(kTopGap);
        const QRect status(0, top, width(), units.px(kStatusRowHeight));
        demo_->setVisible(demo);
        keyboard_->setVisible(!demo);
        if (demo) demo_->setGeometry(status);
        CommonMobileWidgets::placeTitleRowButton(keyboard_, status, units);
        bell_->setGeometry(units.px(8), status.top(), units.px(48), status.height());
        // The strip fills the whole row, so the bell is raised above it to stay visible and
        // clickable.
        bell_->raise();
        top = status.bottom() + 1;
        // At one pixel per unit and a width of 400, the field runs from 20 to 380. Below it the
        // first button covers 12 to 152 and the second the 236 up to 388, which leaves 12 free on
        // either side.
        field_->setGeometry(units.px(20), top, width() - units.px(40), units.px(kSearchRowHeight));
        field_->setFont(widgets::appFont(widgets::FontFace::regular, units.font(18), 1.8));
        top += units.px(kSearchRowHeight);
        const int row = units.px(kButtonRowHeight);
        const int advancedWidth = units.px(140);
        advanced_->setGeometry(units.px(12), top, advancedWidth, row);
        recommended_->setGeometry(advanced_->geometry().right() + 1, top,
                                  width() - advancedWidth - units.px(24), row);
        // A resize caused by this runs layOut() once more, which then asks for the same height and
        // stops there.
        setFixedHeight(units.px(kAppBarHeight));
        update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layOut();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), backdrop_.under(this));
        widgets::paintAppBarBackground(painter, rect(), false, false);
        const int line = std::max(1, Units::of(this).px(1));
        painter.fillRect(QRect(0, height() - line, width(), line), drovikColors().dividerColor());
    }

private:
    ProviderContainer& container_;
    QWidget* demo_;
    widgets::PaintedButton* bell_;
    QAbstractButton* keyboard_;
    QLineEdit* field_;
    widgets::PaintedButton* advanced_;
    widgets::PaintedButton* recommended_;
    BlurredBackdrop backdrop_{kBlurSigma};
    services::Subscription colourWatch_;
};

// --- page ------------------------------------------------------------------------------------

HomePage::HomePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), model_([this](bool unread) {
          // The guards cover an answer that comes before the bar is made and one that finds no
          // notifications page open. An open one gets the articles at once, which is how a page
          // opened too early fills later.
          unread_ = unread;
          if (appBar_) appBar_->bell()->update();
          if (notifications_) notifications_->list()->setArticles(model_.unread().answeredArticles());
      }) {
    setObjectName("compact.home");
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("compact.home.scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Touch scrolling: no bar beside the tiles.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll_->setWidget(content);
    content->setAutoFillBackground(false);
    // The list starts under the app bar and scrolls on behind it.
    underBar_ = new QWidget;
    // placeBody() gives this spacer the height of the app bar, so the first headline starts just
    // below it.
    column->addWidget(underBar_);

    auto linkText = std::make_shared<QString>();
    auto* link = new widgets::PaintedButton([linkText](QPainter& painter, const QRect& box, bool) {
        painter.setPen(QColor::fromRgba(kDotColour));
        painter.setFont(widgets::appFont(widgets::FontFace::regular, 14, 1.4));
        painter.drawText(box.adjusted(0, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, *linkText);
    });
    link->setObjectName("compact.home.keyboardList");
    link->setFixedSize(170, 40);
    link->setCursor(Qt::PointingHandCursor);
    followTexts(link, [link, linkText](const l10n::L10n& texts) {
        *linkText = texts.keyboardList();
        link->update();
    });
    const auto toKeyboards = [this] {
        if (PageStack* stack = PageStack::nearest(this)) {
            stack->push(makeScreen(Screen::myKeyboards, container_));
        }
    };
    connect(link, &QAbstractButton::clicked, this, toKeyboards);
    column->addWidget(keyedHeadline([](const l10n::L10n& t) { return t.myKeyboard(); }, link));
    auto* keyboard = new QWidget;
    keyboard->setObjectName("compact.home.keyboard");
    // The three layouts kept as members are the slots that later changes empty and fill; the
    // headlines around them stay.
    keyboardLayout_ = new QVBoxLayout(keyboard);
    keyboardLayout_->setContentsMargins(16, 8, 16, 8);
    column->addWidget(keyboard);
    column->addWidget(keyedHeadline([](const l10n::L10n& t) { return t.categoriesOfInterest(); }));
    auto* categories = new QWidget;
    categoriesLayout_ = new QVBoxLayout(categories);
    categoriesLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(categories);
    column->addWidget(keyedHeadline([](const l10n::L10n& t) { return t.areaOfInterest(); }));
    auto* areas = new QWidget;
    areasLayout_ = new QVBoxLayout(areas);
    areasLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(areas);
    column->addSpacing(120);
    // Takes up spare height, so a short column stays at the top of a tall window.
    column->addStretch();

    appBar_ = new AppBar(container, this);

    // This assignment replaces the whole list, so it has to come before the push_back() calls
    // below.
    watches_ = desktop::checkAgainWhenCataloguesLoad(container_, model_.unread());
    const auto keyboardChanged = [this](const auto&) { rebuildKeyboardArea(); };
    watches_.push_back(container_.listen(services::myKeyboardsListProvider, keyboardChanged));
    watches_.push_back(container_.listen(services::connectedInstrumentProvider, keyboardChanged));
    // Demo mode decides what the bar's first row shows, so the bar is laid out again and not just
    // the areas rebuilt.
    watches_.push_back(container_.listen(services::selectedInstrumentProvider, [this](const auto&) {
        appBar_->layOut();
        rebuild();
    }));
    // Replaces this grid alone, so the other one doesn't go back to its spinner.
    watches_.push_back(container_.listen(services::savedCategoriesProvider, [this](const auto&) {
        clearLayout(categoriesLayout_);
        categoriesLayout_->addWidget(interestGrid(true, "compact.home.categories"));
    }));
    watches_.push_back(container_.listen(services::savedRegionsProvider, [this](const auto&) {
        clearLayout(areasLayout_);
        areasLayout_->addWidget(interestGrid(false, "compact.home.areas"));
    }));
    rebuild();
}

HomePage::~HomePage() {
    *alive_ = false;
}

void HomePage::rebuild() {
    rebuildKeyboardArea();
    clearLayout(categoriesLayout_);
    categoriesLayout_->addWidget(interestGrid(true, "compact.home.categories"));
    clearLayout(areasLayout_);
    areasLayout_->addWidget(interestGrid(false, "compact.home.areas"));
    const auto& selected = container_.read(services::selectedInstrumentProvider);
    // With no keyboard selected, the check runs without an instrument instead of being left out.
    model_.unread().check(selected ? std::optional(selected->instrument) : std::nullopt);
}

void HomePage::rebuildKeyboardArea() {
    clearLayout(keyboardLayout_);
    const auto toKeyboards = [this] {
        if (PageStack* stack = PageStack::nearest(this)) {
            stack->push(makeScreen(Screen::myKeyboards, container_));
        }
    };
    // Combines the selection with the saved keyboards. A result gives the tile and returns early;
    // no result leads on to the connect button.
    const auto saved =
        desktop::selectedSavedKeyboard(container_.read(services::selectedInstrumentProvider),
                                       container_.read(services::myKeyboardsListProvider));
    if (saved) {
        // Framed only for the keyboard itself: another of the same model does not count.
        const auto& connected = container_.read(services::connectedInstrumentProvider);
        std::optional<model::ConnectType> connectType;
        if (connected && connected->instrument == saved->instrument &&
            connected->serialNumber == saved->serialNumber) {
            connectType = connected->connectType;
        }
        auto* tile = widgets::CommonDesktopWidgets::keyboardView(
            connectType, QString::fromStdString(saved->userDefinedName), *saved, toKeyboards, true);
        tile->setObjectName("compact.home.keyboardTile");
        keyboardLayout_->addWidget(tile, 0, Qt::AlignCenter);
        return;
    }
    auto label = std::make_shared<QString>();
    auto* connect = new widgets::PaintedButton([label](QPainter& painter, const QRect& box, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        const auto& colours = drovikColors();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.connectYourKeyboardBackgroundColor());
        painter.drawRoundedRect(QRectF(box), 8, 8);
        // Positions are in pixels from the top left and fit the fixed size set below: in the
        // height of 185, the icon takes 40 to 104 and the label 120 to 152.
        widgets::paintAsset(painter, "assets/images/demo_mode_icon.svg",
                            QRectF(box.center().x() - 40, box.top() + 40, 80, 64),
                            colours.okButtonTextColor());
        painter.setPen(colours.okButtonTextColor());
        painter.setFont(widgets::appFont(widgets::FontFace::bold, 16, 1.6));
        painter.drawText(QRect(box.left(), box.top() + 120, box.width(), 32), Qt::AlignCenter,
                         *label);
    });
    connect->setObjectName("compact.home.connectKeyboard");
    connect->setFixedSize(300, 185);
    connect->setCursor(Qt::PointingHandCursor);
    followTexts(connect, [connect, label](const l10n::L10n& texts) {
        *label = texts.connectYourKeyboard();
        connect->setAccessibleName(*label);
        connect->update();
    });
    // Written with its class, because the local variable connect hides the member function of that
    // name.
    QObject::connect(connect, &QAbstractButton::clicked, this,
                     [this] { showConnectionSheet(this, container_, kConnectionSheetHeight); });
    keyboardLayout_->addWidget(connect, 0, Qt::AlignCenter);
}

// Returns the grid at once with a spinner in it; the coroutine started below swaps that for tiles
// once the stored interests are read. The name also becomes the prefix of the object names of what
// is inside.
QWidget* HomePage::interestGrid(bool categories, const QString& name) {
    auto* grid = new QWidget;
    grid->setObjectName(name);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto* spinner = new widgets::Spinner(24, 3);
    spinner->setObjectName(name + ".loading");
    layout->addWidget(spinner, 0, 0, 1, 2, Qt::AlignCenter);
    auto reading = categories ? services::getSelectedCategories() : services::getSelectedRegions();
    // What the coroutine needs comes in as parameters, not captures. Parameters are kept in the
    // coroutine's frame, while captures live in the lambda object, a temporary that is gone once
    // the coroutine has been suspended and the full expression has ended.
    services::detach([](services::Task<services::StringList> reading, QPointer<QWidget> grid,
                        QPointer<HomePage> page, bool categories) -> services::Task<> {
        std::optional<services::StringList> stored;
        try {
            stored = co_await reading;
        } catch (const std::exception&) {
            // Shown as an empty text below.
        }
        // During the wait a rebuild may have dropped this grid for a newer one, or the page may be
        // gone; a QPointer to a destroyed widget reads null.
        if (!grid || !page) co_return;
        auto* layout = static_cast<QGridLayout*>(grid->layout());
        clearLayout(layout);
        // A failed read leaves one empty label, whereas a read with no entries leaves a grid
        // without tiles.
        if (!stored) {
            auto* empty = new QLabel(QString());
            empty->setObjectName(grid->objectName() + ".empty");
            layout->addWidget(empty, 0, 0);
            co_return;
        }
        for (int i = 0; i < static_cast<int>(stored->size()); ++i) {
            // Copied, because the click handler needs the text long after stored is gone.
            const std::string value = (*stored)[static_cast<std::size_t>(i)];
            const QString text = QString::fromStdString(value);
            auto* tile =
                new widgets::PaintedButton([text](QPainter& painter, const QRect& box, bool) {
                    painter.setRenderHint(QPainter::Antialiasing);
                    const auto& colours = drovikColors();
                    painter.setPen(colours.listBorderColor());
                    painter.setBrush(colours.cancelButtonBorderColor());
                    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
                    painter.setPen(colours.textColor());
                    painter.setFont(widgets::appFont(widgets::FontFace::regular, 14, 1.4));
                    painter.drawText(
                        box.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                        painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width() - 12));
                });
            tile->setObjectName(QStringLiteral("%1.%2").arg(grid->objectName()).arg(i));
            tile->setAccessibleName(text);
            tile->setFixedHeight(48);
            tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            tile->setCursor(Qt::PointingHandCursor);
            // The page is the receiver, so the connection ends with it. The value goes into the
            // third argument for a category and the second for an area.
            QObject::connect(tile, &QAbstractButton::clicked, page, [page, value, categories] {
                if (categories) {
                    services::detach(page->search({}, {}, {value}));
                } else {
                    services::detach(page->search({}, {value}, {}));
                }
            });
            // Two columns, filled row by row: index 3 goes to row 1, column 1.
            layout->addWidget(tile, i / 2, i % 2);
        }
    }(std::move(reading), grid, this, categories));
    return grid;
}

void HomePage::bell() {
    // Without article titles from the model the tap does nothing.
    if (!model_.articleTitles()) return;
    if (PageStack* stack = PageStack::nearest(this)) {
        // Kept so that the unread listener can pass later answers to this page while it is open;
        // the stack gets the same pointer to show.
        notifications_ = new NotificationsPage(container_, model_.unread().answeredArticles());
        stack->push(notifications_, RouteKind::slideIn);
    }
    // Opened before the server answered: it asks again, and the page fills with the answer.
    model_.unread().checkAgainIfUnanswered();
}

services::Task<> HomePage::search(std::string keyword, std::vector<std::string> areas,
                                  std::vector<std::string> categories) {
    services::resetAllSearchFilters(container_);
    const auto models =
        desktop::searchModels(container_.read(services::selectedInstrumentProvider));
    services::SearchFilters filters;
    filters.areas = areas;
    filters.categories = categories;
    // Taken before the first wait: afterwards the page may be destroyed, so the code goes on with
    // these locals and the parameters and reaches members only through self.
    QPointer<HomePage> self(this);
    ProviderContainer& container = container_;
    // A search the server did not answer has its alert; the field keeps its text and nothing
    // opens, so the alert stays on top and no earlier answer passes for this one's.
    try {
        auto running = widgets::showProgress(this, [&container, models, keyword, filters] {
            return desktop::searchAllKinds(container, models, keyword, filters);
        });
        // False and an exception both end the search here, before the field is cleared.
        if (!co_await running) co_return;
    } catch (const std::exception&) {
        co_return;
    }
    // Gone, or taken off its stack: nothing opens. Another tab shown meanwhile still counts.
    if (!self || !PageStack::nearest(self)) co_return;
    // Also runs the textChanged handler, so the model's search text becomes empty too. The keyword
    // for the result page is the coroutine's own copy and stays.
    self->appBar_->field()->clear();
    auto opening = openSearchResult(self, container, homeSearchKeys(keyword, areas, categories));
    co_await opening;
}

services::Task<> HomePage::openAdvanced() {
    services::resetAllSearchFilters(container_);
    QPointer<HomePage> self(this);
    ProviderContainer& container = container_;
    auto advanced = openAdvancedSearch(this, container, AdvancedSearchOpening{});
    const auto keys = co_await advanced;
    // No keys means there is nothing to show a result for; the page is tested as well, because it
    // may have gone during the wait.
    if (!keys || !self) co_return;
    auto opening = openSearchResult(self, container, *keys);
    co_await opening;
}

void HomePage::placeBody() {
    // The scroll area takes the whole page, also behind the bar, where its content shows through
    // the blurred backdrop.
    scroll_->setGeometry(rect());
    appBar_->setGeometry(0, 0, width(), appBar_->height());
    appBar_->layOut();
    // Must follow layOut(), which fixes the bar's height; earlier the spacer would get the old
    // one.
    underBar_->setFixedHeight(appBar_->height());
    appBar_->raise();
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBody();
}

void HomePage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), drovikColors().mainBackgroundColor());
}

}  // namespace app::compact
