// The sweep over every page a user reaches, in both layouts, every language and the window sizes a
// user meets: each visible widget's painted texts whole, elided only without room, nothing beyond
// the window nor a scroll bar without need, no spinner over a text, the compact back targets at
// the window's edge. One table of pages per layout; the findings of a case come as one table.
//
// The CI run sweeps a slice of the languages (CRATELOOM_SWEEP_LANGUAGES, by default de and id,
// the longest texts); scripts/sweep-pages sweeps all eight.

#include "crateloom/host/tests/app_start_fixture.h"

#include <QElapsedTimer>

#include "app/compact/async_grid_view.h"
#include "app/compact/icon_tabs.h"
#include "app/desktop/wizard.h"
#include "app/widgets/sort_popup.h"

namespace crateloom {
namespace {

using app::services::testing::PaintedItems;
using app::services::testing::PaintedText;

enum class SweepWindow { desktopDefault, desktopMinimum, compact };
struct SweepCase {
    SweepWindow window;
    const char* language;
};

const char* sweepWindowName(SweepWindow window) {
    switch (window) {
        case SweepWindow::desktopDefault: return "desktop";
        case SweepWindow::desktopMinimum: return "desktop600";
        case SweepWindow::compact: return "compact";
    }
    return "";
}

// One page of a table: its name and what opens it from the page before (nothing: as it is).
struct SweepPage {
    QString name;
    std::function<void()> open;
};

// The part of `widget` its ancestors leave, in the window's coordinates: each ancestor up to the
// window or the nearest scroll area's viewport clips it (scrolled content comes into view).
QRectF visibleBox(const QWidget* widget) {
    QRectF box(widget->mapTo(widget->window(), QPoint()), widget->size());
    for (const QWidget* inner = widget; !inner->isWindow(); inner = inner->parentWidget()) {
        const QWidget* outer = inner->parentWidget();
        const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
        if (area && area->viewport() == outer) break;
        box &= QRectF(outer->mapTo(outer->window(), QPoint()), outer->size());
    }
    return box;
}

bool inScrolledContent(const QWidget* widget) {
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
        if (area && area->viewport() == outer) return true;
    }
    return false;
}

QString describe(const QWidget* widget) {
    QString name = widget->objectName();
    for (const QWidget* outer = widget->parentWidget(); name.isEmpty() && outer; outer = outer->parentWidget()) {
        if (!outer->objectName().isEmpty()) name = outer->objectName() + ">" + widget->metaObject()->className();
    }
    return name.isEmpty() ? QString(widget->metaObject()->className()) : name;
}

QString rectText(const QRectF& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(qRound(rect.x()))
        .arg(qRound(rect.y()))
        .arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

// The ink of a painted text item, in the rendered widget's coordinates.
QRectF inkOf(const PaintedText& item) {
    const QRectF tight = QFontMetricsF(item.font).tightBoundingRect(item.text);
    if (tight.isEmpty()) return {};
    // The box's own transform is a translation for every text the App draws.
    const QPointF origin(item.box.left(), item.baseline.y());
    return tight.translated(origin);
}

class AppStartSweepTest : public AppStartOnLocalCatalogueTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    bool compact() const { return GetParam().window == SweepWindow::compact; }

    // The texts an elided item may stand for: the language's texts and the items' own.
    QStringList candidates(QWidget* widget) const {
        QStringList texts = languageTexts_;
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* text = dynamic_cast<app::widgets::PaletteText*>(widget)) texts << text->text();
        if (auto* text = dynamic_cast<app::widgets::ParagraphText*>(widget)) texts << text->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        QWidget* viewOwner = widget->parentWidget();
        if (auto* view = qobject_cast<QAbstractItemView*>(viewOwner); view && view->viewport() == widget && view->model()) {
            auto* model = view->model();
            for (int row = 0; row < std::min(model->rowCount(), 200); ++row) {
                for (int role : {int(Qt::DisplayRole), int(app::widgets::ListCellDelegate::SubtitleRole)}) {
                    const QVariant value = model->index(row, 0).data(role);
                    if (value.canConvert<QString>()) texts << value.toString();
                }
            }
        }
        return texts;
    }

    void note(const QString& page, const char* check, const QString& detail) {
        const QString line = QStringLiteral("%1 | %2 | %3").arg(page, check, detail);
        if (!noted_.contains(line)) {
            noted_ << line;
            pageFlagged_ = true;
        }
    }

    // Every check over the window as it shows now.
    void sweep(const QString& page) {
        drainEvents();
        // Slides and fades end, loads come.
        QTest::qWait(350);
        waitUntil([&] { return spinners().empty(); }, std::chrono::seconds(3));
        drainEvents();
        pageFlagged_ = false;
        const QRectF windowBox(QPointF(), QSizeF(window->size()));
        std::vector<std::pair<QRectF, QString>> allTexts;  // window coordinates
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->size().isEmpty()) continue;
            const QPoint at = widget->mapTo(window.get(), QPoint());
            const QRectF own = visibleBox(widget).translated(-QPointF(at));
            // Wholly out of view (a pager's other slides): not shown.
            if (own.isEmpty()) continue;
            const PaintedItems painted = app::services::testing::paintedItems(widget, false);
            const auto* view = qobject_cast<const QAbstractItemView*>(widget->parentWidget());
            const bool viewRows = view && view->viewport() == widget;
            for (const PaintedText& item : painted.texts) {
                const QString shown = item.text.trimmed();
                if (shown.isEmpty()) continue;
                const QRectF ink = inkOf(item);
                if (ink.isEmpty()) continue;
                QRectF room = own;
                if (!item.clip.isNull()) room &= item.clip;
                // A list's rows go on under its edges as it scrolls.
                if (viewRows && view->verticalScrollBar()->maximum() > 0) {
                    room.setTop(-1e6);
                    room.setBottom(1e6);
                }
                if (!room.adjusted(-1, -1, 1, 1).contains(ink)) {
                    note(page, "text cut", QStringLiteral("%1 \"%2\" ink %3 in %4")
                                               .arg(describe(widget), shown, rectText(ink.translated(at)),
                                                    rectText(room.translated(at))));
                }
                if (!inScrolledContent(widget) && !windowBox.adjusted(-1, -1, 1, 1).contains(ink.translated(at))) {
                    note(page, "text beyond the window",
                         QStringLiteral("%1 \"%2\" ink %3").arg(describe(widget), shown, rectText(ink.translated(at))));
                }
                allTexts.emplace_back(ink.translated(at) & windowBox, shown);
                if (shown.contains(QChar(0x2026))) checkElision(page, widget, painted, item, own);
            }
            checkPlacement(page, widget, windowBox);
        }
        for (const auto* spinner : spinners()) {
            const QRectF box(spinner->mapTo(window.get(), QPoint()), spinner->size());
            for (const auto& [text, shown] : allTexts) {
                if (box.intersects(text)) {
                    note(page, "spinner over text", QStringLiteral("spinner %1 over \"%2\" %3")
                                                        .arg(rectText(box), shown, rectText(text)));
                }
            }
        }
        // Every page's picture when asked (CRATELOOM_SWEEP_PICTURES=all), else the flagged ones'.
        if (pageFlagged_ || qEnvironmentVariable("CRATELOOM_SWEEP_PICTURES") == "all") {
            app::services::testing::saveScreenshot(
                window.get(), QStringLiteral("app_start_sweep_%1_%2_%3")
                                  .arg(sweepWindowName(GetParam().window), GetParam().language, page));
        }
    }

    // An elided item stands for a text that would fit the room its row leaves at three quarters
    // of its size: the room to the next thing painted on its line, or the widget's edge.
    void checkElision(const QString& page, QWidget* widget, const PaintedItems& painted, const PaintedText& item,
                      const QRectF& own) {
        const QString stem = item.text.trimmed().section(QChar(0x2026), 0, 0).trimmed();
        QString full;
        for (const QString& candidate : candidates(widget)) {
            const QString text = candidate.simplified();
            if (text.startsWith(stem) && text.size() > stem.size() && (full.isEmpty() || text.size() < full.size())) {
                full = text;
            }
        }
        if (full.isEmpty()) return;
        // drawFittedLine elides only what does not fit at three quarters of its size, and notes it.
        if (const QVariant drawn = widget->property("drawnLines").toMap().value(full); drawn.isValid() && !drawn.toBool()) return;
        const QRectF line = item.box;
        double right = own.right() - 16;
        for (const PaintedText& other : painted.texts) {
            if (&other != &item && other.box.left() >= line.right() - 0.5 && other.box.top() < line.bottom() &&
                other.box.bottom() > line.top()) {
                right = std::min(right, other.box.left() - 8);
            }
        }
        for (const QRectF& picture : painted.pictures) {
            if (picture.left() >= line.right() - 0.5 && picture.top() < line.bottom() && picture.bottom() > line.top()) {
                right = std::min(right, picture.left() - 8);
            }
        }
        QFont smaller = item.font;
        smaller.setPixelSize(std::max(1, static_cast<int>(std::floor(item.pixelSize * 0.75))));
        const double needed = QFontMetricsF(smaller).horizontalAdvance(full);
        if (needed <= right - line.left()) {
            note(page, "elided with room",
                 QStringLiteral("%1 \"%2\" for \"%3\": %4 px at 3/4 size, %5 px free")
                     .arg(describe(widget), item.text.trimmed(), full)
                     .arg(qRound(needed))
                     .arg(qRound(right - line.left())));
        }
    }

    // Nothing beyond the window, no scroll bar without need, the compact back targets at the
    // window's left edge.
    void checkPlacement(const QString& page, QWidget* widget, const QRectF& windowBox) {
        const QRectF box(widget->mapTo(window.get(), QPoint()), widget->size());
        if (!inScrolledContent(widget) && !windowBox.contains(box) && windowBox.contains(
                QRectF(widget->parentWidget()->mapTo(window.get(), QPoint()), widget->parentWidget()->size()))) {
            note(page, "beyond the window", QStringLiteral("%1 at %2").arg(describe(widget), rectText(box)));
        }
        if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
            auto* area = qobject_cast<QAbstractScrollArea*>(bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr);
            const QString owner = area ? describe(area) : describe(bar);
            if (bar->maximum() <= bar->minimum()) {
                note(page, "scroll bar without need", owner);
            } else if (bar->orientation() == Qt::Horizontal) {
                note(page, "page wider than its area",
                     QStringLiteral("%1 scrolls %2 px sideways%3")
                         .arg(owner)
                         .arg(bar->maximum() - bar->minimum())
                         .arg(area ? widestPart(area) : QString()));
            }
        }
        // A row of tabs that a swipe scrolls sideways (its cut tab fades) and the chip grid, whose
        // rows run sideways, are no pages.
        if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->height() > 64 &&
                                                               !dynamic_cast<app::compact::IconTabRow*>(area) &&
                                                               !dynamic_cast<app::compact::AsyncGridView*>(area->parentWidget()) &&
                                                               area->widget() &&
                                                               area->widget()->isVisible() &&
                                                               area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                                                               area->widget()->width() > area->viewport()->width()) {
            note(page, "page wider than its area",
                 QStringLiteral("%1 %2 wide in %3").arg(describe(area)).arg(area->widget()->width()).arg(area->viewport()->width()));
        }
        if (compact() && qobject_cast<QAbstractButton*>(widget) && widget->objectName().endsWith("back") &&
            box.top() < 120 && box.left() > 0 && visibleBox(widget).left() > 0) {
            note(page, "back target off the edge", QStringLiteral("%1 at %2").arg(describe(widget), rectText(box)));
        }
    }

    // The innermost part of a scroll area's content that reaches past its viewport: what makes it
    // wide.
    static QString widestPart(QAbstractScrollArea* area) {
        auto* scroll = qobject_cast<QScrollArea*>(area);
        if (!scroll || !scroll->widget()) return {};
        const int limit = area->viewport()->width();
        QWidget* widest = nullptr;
        for (QWidget* part : scroll->widget()->findChildren<QWidget*>()) {
            if (!part->isVisible() || part->mapTo(scroll->widget(), QPoint(part->width(), 0)).x() <= limit) continue;
            if (!widest || widest->isAncestorOf(part)) widest = part;
        }
        return widest ? QStringLiteral(" (%1, %2 wide)").arg(describe(widest)).arg(widest->width()) : QString();
    }

    std::vector<QWidget*> spinners() const {
        std::vector<QWidget*> found;
        for (auto* widget : window->findChildren<QWidget*>()) {
            if (dynamic_cast<app::widgets::Spinner*>(widget) && widget->isVisible()) found.push_back(widget);
        }
        return found;
    }

    // Notes a spinner over a text whenever one shows while `done` is not yet true.
    bool watchSpinners(const QString& page, const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return waitUntil([&] {
            for (auto* spinner : spinners()) {
                const QRectF box(spinner->mapTo(window.get(), QPoint()), spinner->size());
                for (QWidget* widget : window->findChildren<QWidget*>()) {
                    if (!widget->isVisible() || widget == spinner || widget->size().isEmpty()) continue;
                    const QRectF widgetBox(widget->mapTo(window.get(), QPoint()), widget->size());
                    if (!widgetBox.intersects(box)) continue;
                    for (const PaintedText& item : app::services::testing::paintedTextItems(widget, false)) {
                        const QRectF ink = inkOf(item).translated(widgetBox.topLeft());
                        if (!ink.isEmpty() && ink.intersects(box) && !item.text.trimmed().isEmpty()) {
                            note(page, "spinner over text", QStringLiteral("spinner %1 over \"%2\" %3")
                                                                .arg(rectText(box), item.text.trimmed(), rectText(ink)));
                        }
                    }
                }
            }
            return done();
        }, limit);
    }

    void walk(const std::vector<SweepPage>& pages) {
        for (const SweepPage& page : pages) {
            SCOPED_TRACE(page.name.toStdString());
            QElapsedTimer timer;
            timer.start();
            if (page.open) page.open();
            if (HasFatalFailure()) return;
            sweep(page.name);
            if (qEnvironmentVariableIsSet("CRATELOOM_SWEEP_TIMES")) {
                std::cout << "  " << page.name.toStdString() << " " << timer.elapsed() << " ms\n";
            }
        }
    }

    void sized() {
        if (GetParam().window == SweepWindow::desktopMinimum) {
            window->resize(600, 600);
            drainEvents();
            ASSERT_EQ(window->size(), QSize(600, 600));
        }
    }

    // The popup or dialog on top closes, by its close button where it has one.
    void closeTop() {
        for (const char* close : {"connection.close", "compact.connection.close", "popup.close"}) {
            if (QWidget* button = shown(close)) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                drainEvents();
                return;
            }
        }
        QWidget* focus = QApplication::activePopupWidget();
        QTest::keyClick(focus ? focus : window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Escape);
        drainEvents();
    }
    // Every dialog named `name` closed, as far as a few tries close it.
    void closeAll(const char* name) {
        for (int tries = 0; tries < 4 && shown(name); ++tries) closeTop();
    }

    void tapRow(const QString& list, int row) {
        QListView* view = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (view = shown<QListView>(list)) && view->model()->rowCount() > row; }))
            << list.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        drainEvents();
    }

    void desktopFirstLaunch();
    void desktopPages();
    void compactFirstLaunch();
    void compactPages();

    QStringList languageTexts_;
    QStringList noted_;
    bool pageFlagged_ = false;
};

void AppStartSweepTest::desktopFirstLaunch() {
    storePreferences(GetParam().language, true);
    open("desktopFirstLaunchIntroduction");
    if (HasFatalFailure()) return;
    sized();
    auto* navigator = shown("wizardNavigator");
    ASSERT_NE(navigator, nullptr);
    app::desktop::FirstLaunchWizard* wizard = nullptr;
    for (auto* child : navigator->findChildren<QObject*>()) {
        if (auto* found = dynamic_cast<app::desktop::FirstLaunchWizard*>(child)) wizard = found;
    }
    ASSERT_NE(wizard, nullptr);
    const auto step = [&](void (app::desktop::FirstLaunchWizard::*to)(), const char* name) {
        return [=, this] {
            (wizard->*to)();
            drainEvents();
            ASSERT_TRUE(waitUntil([&] { return shown(name) != nullptr; })) << name;
        };
    };
    walk({
        {"firstLaunch.introduction", {}},
        {"firstLaunch.country", step(&app::desktop::FirstLaunchWizard::toCountry, "firstLaunchCountry")},
        {"firstLaunch.keyboard", step(&app::desktop::FirstLaunchWizard::toKeyboard, "firstLaunchKeyboard")},
        {"firstLaunch.keyboard.connection", [&] {
             if (!shown("dialog.connection")) click("firstLaunchKeyboard.tile");
         }},
        {"firstLaunch.categories", [&] {
             closeAll("dialog.connection");
             step(&app::desktop::FirstLaunchWizard::toCategories, "desktopFirstLaunchInterestsCategories")();
         }},
        {"firstLaunch.areas", step(&app::desktop::FirstLaunchWizard::toRegions, "desktopFirstLaunchInterestsRegions")},
        {"firstLaunch.setupCompleted",
         step(&app::desktop::FirstLaunchWizard::toSetupCompleted, "desktopFirstLaunchSetupCompleted")},
    });
}

void AppStartSweepTest::desktopPages() {
    startWithCatalogue(false, GetParam().language);
    if (HasFatalFailure()) return;
    sized();
    auto& container = root->container();
    const auto select = [&](DrovikAppMenu page) {
        return [&container, page] {
            container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(page);
            drainEvents();
        };
    };
    const auto menuPane = [&](const char* row) {
        return [this, row] {
            if (!shown(QStringLiteral("menuRow.") + row)) click("topBar.menu.menu");
            click(QStringLiteral("menuRow.") + row);
        };
    };
    // Marked items fill the favourites and the queue; a recommendation fills the result page.
    auto styles = container.notifier(services::allStyleListProvider);
    styles->setFavorite("S101", true);
    styles->setInstallQueue("S101", true);
    container.notifier(services::harmletedListProvider)->update(container.read(services::allStyleListProvider));
    drainEvents();
    walk({
        {"home.interests", {}},
        {"home.detail", [&] { openFirstStyleDetail(); }},
        {"home.advanced", [&] { click("home.advanced"); }},
        {"home.sort", [&] {
             click("home.advanced");
             click("home.sort");
         }},
        {"notifications", [&] {
             if (auto* sort = dynamic_cast<app::widgets::SortPopup*>(shown("home.sort"))) sort->hideOverlay();
             click("topBar.bell");
             waitUntil([&] { return shown("articles.list") != nullptr; });
         }},
        {"notifications.article", [&] { tapRow("articles.list", 0); }},
        {"favorites", [&] {
             closeTop();
             select(DrovikAppMenu::favorite)();
         }},
        {"installQueue", select(DrovikAppMenu::installQueue)},
        {"history", select(DrovikAppMenu::history)},
        {"menu", select(DrovikAppMenu::menu)},
        {"menu.introduction", menuPane("introduction")},
        {"menu.categories", menuPane("categoriesOfInterest")},
        {"menu.areas", menuPane("areaOfInterest")},
        {"menu.country", menuPane("country")},
        {"menu.language", menuPane("language")},
        {"menu.colorMode", menuPane("colorMode")},
        {"menu.privacy", menuPane("privacy")},
        {"menu.openSourceLicense", menuPane("openSourceLicense")},
        {"myKeyboards", select(DrovikAppMenu::myKeyboard)},
        {"myKeyboards.edit", [&] { click("myKeyboards.edit"); }},
        {"connection", [&] {
             // Out of edit mode, where the header shows ADD KEYBOARD again.
             if (!shown("myKeyboards.addKeyboard")) click("myKeyboards.back");
             if (!shown("myKeyboards.addKeyboard")) select(DrovikAppMenu::myKeyboard)();
             click("myKeyboards.addKeyboard");
         }},
        {"connection.byUsb", [&] {
             click("connection.byUsb");
             click("connection.next");
             waitUntil([&] { return shown("connection.row.0") != nullptr; }, std::chrono::seconds(20));
         }},
        {"recommendedStyle", [&] {
             click("connection.close");
             waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20));
             select(DrovikAppMenu::recommendedStyle)();
         }},
        {"recommendedStyleLocalMusic", select(DrovikAppMenu::recommendedStyleLocalMusic)},
        {"recommendedStyleResult", [&] {
             select(DrovikAppMenu::recommendedStyleResult)();
             tapRow("recommendedStyleResult.list", 1);
         }},
        {"expansionDrive", select(DrovikAppMenu::expansionDrive)},
    });
}

void AppStartSweepTest::compactFirstLaunch() {
    namespace compact = app::compact;
    using compact::Screen;
    storePreferences(GetParam().language, true);
    openCompact("compact.consent");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    auto* stack = window->findChild<compact::PageStack*>("compact.rootStack");
    ASSERT_NE(stack, nullptr);
    const auto push = [&](Screen screen) {
        return [&, screen] {
            closeAll("dialog.connection");
            stack->push(compact::makeScreen(screen, container), compact::RouteKind::slideIn);
            drainEvents();
        };
    };
    walk({
        {"firstLaunch.consent", {}},
        {"firstLaunch.introduction", push(Screen::introduction)},
        {"firstLaunch.country", push(Screen::country)},
        {"firstLaunch.keyboardStep", [&] {
             push(Screen::keyboardStep)();
             waitUntil([&] { return shown("compact.connection.skipSetup") != nullptr; });
         }},
        {"firstLaunch.keyboardStep.byUsb", [&] {
             click("compact.connection.byUsb");
             click("compact.connection.next");
             waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20));
         }},
        {"firstLaunch.categories", push(Screen::categories)},
        {"firstLaunch.areas", push(Screen::regions)},
        {"firstLaunch.setupCompleted", push(Screen::setupCompleted)},
    });
}

void AppStartSweepTest::compactPages() {
    namespace compact = app::compact;
    using compact::Screen;
    storePreferences(GetParam().language, false);
    openCompact("compact.mobileScreen");
    if (HasFatalFailure()) return;
    // The start's reconnection: its veil's spinner must turn over no text.
    auto& container = root->container();
    watchSpinners("start", [&] {
        return container.read(services::connectedInstrumentProvider).has_value() &&
               !container.read(services::allStyleListProvider).empty() && shown("dialog.connecting") == nullptr;
    }, std::chrono::seconds(20));
    ASSERT_TRUE(container.read(services::connectedInstrumentProvider).has_value());
    auto styles = container.notifier(services::allStyleListProvider);
    styles->setInstallQueue("S101", true);
    drainEvents();
    const auto tab = [this](const char* name) {
        return [this, name] { click(QStringLiteral("compact.shell.tab.") + name); };
    };
    // The home tab with nothing over it.
    const auto toHome = [this]() -> compact::PageStack* {
        for (int tries = 0; tries < 4 && (shown("compact.detail") || QApplication::activePopupWidget()); ++tries) {
            closeTop();
        }
        click("compact.shell.tab.home");
        auto* home = shown<compact::PageStack>("compact.shell.tabStack.home");
        EXPECT_NE(home, nullptr);
        while (home && home->depth() > 1) {
            home->pop();
            drainEvents();
        }
        return home;
    };
    std::vector<SweepPage> pages = {
        {"home", {}},
        {"notifications", [&] { click("compact.home.bell"); }},
        {"notifications.article", [&] { tapRow("articles.list", 0); }},
        {"favorites", tab("favorites")},
        {"installQueue", tab("installQueue")},
        {"history", tab("history")},
        {"menu", tab("menu")},
        {"myKeyboards", [&] {
             toHome();
             click("compact.home.keyboardList");
         }},
        {"connection", [&] { click("compact.myKeyboards.addKeyboard"); }},
        {"connection.byUsb", [&] {
             click("compact.connection.byUsb");
             click("compact.connection.next");
             waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20));
         }},
        {"detail", [&] {
             closeAll("dialog.connection");
             waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20));
             click("compact.myKeyboards.back");
             openCompactFavouriteDetail();
         }},
    };
    // The pages their openers push, each over the home tab.
    struct Pushed {
        Screen screen;
        QVariantMap args;
        QString tap;
    };
    const Pushed pushed[] = {
        {Screen::userDrive, {}, {}},
        {Screen::recommendationStart, {}, {}},
        {Screen::localMusicPage, {}, {}},
        {Screen::localMusicNavigator, {}, {}},
        {Screen::recommendationResult, {{"title", "tune"}, {"displayName", "tune"}}, {}},
        {Screen::advancedSearch, {}, {}},
        {Screen::advancedSearch, {}, "compact.filterPanel.style.settings"},
        {Screen::advancedSearch, {{"initialTabIndex", 1}}, "compact.filterPanel.voice.settings"},
        {Screen::advancedSearch, {{"initialTabIndex", 2}}, "compact.filterPanel.multipad.settings"},
        {Screen::advancedSearch, {{"initialTabIndex", 3}}, "compact.filterPanel.song.settings"},
        {Screen::searchResult, {{"keyword", "a"}}, {}},
        {Screen::menuIntroduction, {}, {}},
        {Screen::language, {}, {}},
        {Screen::countrySetting, {}, {}},
        {Screen::colourMode, {}, {}},
        {Screen::categoriesSetting, {}, {}},
        {Screen::regionsSetting, {}, {}},
        {Screen::privacy, {}, {}},
        {Screen::licences, {}, {}},
    };
    for (const Pushed& page : pushed) {
        const QString name = QString::fromUtf8(compact::screenName(page.screen).data()) +
                             (page.tap.isEmpty() ? QString() : "." + page.tap.section('.', 2, 2));
        pages.push_back({name, [this, &container, page, toHome] {
                             auto* home = toHome();
                             if (!home) return;
                             home->push(compact::makeScreen(page.screen, container, page.args), compact::RouteKind::slideIn);
                             drainEvents();
                             if (!page.tap.isEmpty()) click(page.tap);
                         }});
    }
    walk(pages);
}

TEST_P(AppStartSweepTest, EveryPageShowsWholeInTheWindow) {
    const SweepCase& c = GetParam();
    app::l10n::Language language = app::l10n::Language::en;
    for (const app::l10n::Language candidate : app::l10n::allLanguages) {
        if (app::l10n::languageCode(candidate) == c.language) language = candidate;
    }
    const app::l10n::L10n texts = app::l10n::tableFor(language);
    for (const app::l10n::Key key : app::l10n::allKeys()) {
        languageTexts_ << texts.text(key).simplified() << texts.text(key).simplified().toUpper();
    }
    if (compact()) {
        compactFirstLaunch();
        if (HasFatalFailure()) return;
        TearDown();
        compactPages();
    } else {
        desktopFirstLaunch();
        if (HasFatalFailure()) return;
        TearDown();
        desktopPages();
    }
    std::cout << "sweep " << sweepWindowName(c.window) << " " << c.language << ": " << noted_.size()
              << " findings\n";
    for (const QString& line : noted_) std::cout << "  " << sweepWindowName(c.window) << " | " << c.language << " | " << line.toStdString() << "\n";
    EXPECT_TRUE(noted_.isEmpty()) << noted_.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AppStartSweepTest,
    // The languages of CRATELOOM_SWEEP_LANGUAGES ("all", or codes such as "fr,pt"); by default the
    // two of the longest texts.
    ::testing::ValuesIn([] {
        const QString chosen = qEnvironmentVariable("CRATELOOM_SWEEP_LANGUAGES", "de,id");
        std::vector<SweepCase> cases;
        for (const SweepWindow size : {SweepWindow::desktopDefault, SweepWindow::desktopMinimum, SweepWindow::compact}) {
            for (const char* code : {"en", "de", "fr", "es", "zh", "id", "pt", "vi"}) {
                if (chosen == "all" || chosen.split(',').contains(code)) cases.push_back({size, code});
            }
        }
        return cases;
    }()),
    [](const ::testing::TestParamInfo<SweepCase>& info) {
        return std::string(sweepWindowName(info.param.window)) + "_" + info.param.language;
    });

}  // namespace
}  // namespace crateloom
