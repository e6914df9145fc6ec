// The App-start tests of texts and sizes: every language, the desktop's default and minimum sizes
// and the compact layout.

#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

// The heading bar's title stands level with the link beside it, in both layouts.
TEST_F(AppStartTest, TheHeadingBarsTitleStandsLevelWithItsLink) {
    struct Case {
        const char* name;
        bool compact;
        const char* link;
    };
    for (const Case& c : {Case{"desktop", false, "interests.keyboardList"}, Case{"compact", true, "compact.home.keyboardList"}}) {
        SCOPED_TRACE(c.name);
        if (window) TearDown();  // the first program ends
        if (c.compact) {
            openCompactShell();
        } else {
            storePreferences("en");
            open("desktopMainPage");
        }
        if (HasFatalFailure()) return;
        QWidget* link = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (link = shown(c.link)) != nullptr; }, std::chrono::seconds(10)));
        drainEvents();
        QWidget* bar = link->parentWidget();
        QWidget* title = bar->findChild<QWidget*>("headline.title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->mapTo(bar, title->rect().center()).y(), link->mapTo(bar, link->rect().center()).y());
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_headline_") + c.name));
    }
}

// The home page's panels: their section titles stand 16 in from their bar's left edge and in its
// middle, as the page's other headings; in edit mode each keyboard's round delete button shows
// whole; the recommendation result's card has the style's name over it, as the home page's has.
TEST_F(AppStartTest, PanelHeadingsDeleteButtonsAndTheResultCardsTitleShowWhole) {
    storePreferences("en");
    start();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    const auto titlesIn = [&](const QString& panelName) {
        QStringList titles;
        QWidget* panel = shown(panelName);
        if (!panel) return titles;
        for (auto* title : panel->findChildren<app::widgets::PaletteText*>("headline.title")) {
            if (!title->isVisible()) continue;
            QWidget* bar = title->parentWidget();
            while (bar && bar->objectName() != "headline") bar = bar->parentWidget();
            if (!bar) continue;
            titles << title->text();
            const QRect box(title->mapTo(bar, QPoint()), title->size());
            EXPECT_EQ(box.left(), 16) << title->text().toStdString();
            EXPECT_NEAR(QRectF(box).center().y(), bar->height() / 2.0, 1.0) << title->text().toStdString();
        }
        return titles;
    };
    ASSERT_TRUE(container.read(services::myKeyboardInterestsProvider));
    EXPECT_EQ(titlesIn("interests"), (QStringList{"MY KEYBOARD", "CATEGORIES OF INTEREST", "AREAS OF INTEREST"}));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_interests_headings"));
    click("home.advanced");
    const QStringList advanced = titlesIn("advanced.typePanel");
    for (const char* title : {"AREAS", "CATEGORIES", "TAGS"}) EXPECT_TRUE(advanced.contains(title)) << title;
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_advanced_headings"));

    // A recommended style tapped on the result page shows its card under its name.
    container.notifier(services::harmletedListProvider)->update(container.read(services::allStyleListProvider));
    container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::recommendedStyleResult);
    drainEvents();
    auto* results = shown<QListView>("recommendedStyleResult.list");
    ASSERT_NE(results, nullptr);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualRect(results->model()->index(1, 0)).center());
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return shown("recommendedStyleResult.card") != nullptr; }));
    const QString name = QString::fromStdString(container.read(services::selectedStyleProvider)->name());
    EXPECT_EQ(name, QString::fromStdString(container.read(services::allStyleListProvider).at(1)->name()));
    auto* info = shown<app::desktop::DesktopDetailWidget>("recommendedStyleResult.info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->panelTitle(), std::optional(name));
    EXPECT_TRUE(app::services::testing::paintedTexts(info).contains(name));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_recommend_result_card"));

    for (const QSize size : {QSize(1060, 780), QSize(600, 600)}) {
        window->resize(size);
        openMyKeyboards(false);
        if (shown("myKeyboards.edit")) click("myKeyboards.edit");
        QWidget* trash = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (trash = shown("trashButton")) != nullptr; }));
        drainEvents();
        EXPECT_EQ(trash->visibleRegion().boundingRect(), trash->rect()) << size.width() << "x" << size.height();
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QStringLiteral("app_start_keyboards_edit_%1").arg(size.width())));
    }
}

TEST_F(AppStartTest, AtTheMinimumWindowEveryControlOfEachPageCanBeReached) {
    storePreferences("en");
    start();
    window->resize(600, 600);
    drainEvents();
    ASSERT_EQ(window->size(), QSize(600, 600));
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    // The keyboard's check at start shows its dialog over the page for a while, and reads the
    // size of its waves.
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; },
                          std::chrono::seconds(20)));
    // A keyboard nearly full gives the longest memory texts.
    container.notifier(services::installedWaveSizeProvider)->set(std::int64_t{2000} * 1024 * 1024);

    const auto openDetail = [this] { openFirstStyleDetail(); };
    const auto menuPane = [this](QString row) { return [this, row] { click("menuRow." + row); }; };
    // Each page, or pane of the menu, with what it must show beyond its buttons and fields.
    struct Case {
        QString picture;
        DrovikAppMenu page;
        std::vector<QString> named;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"home", DrovikAppMenu::home, {"home.tabs", "home.sort", "home.tab.0.list", "detail"},
         openDetail},
        {"home_advanced", DrovikAppMenu::home, {"home.tabs", "detail"},
         [&] {
             openDetail();
             click("home.advanced");
         }},
        {"favorite", DrovikAppMenu::favorite, {}, {}},
        {"installQueue", DrovikAppMenu::installQueue, {}, {}},
        {"history", DrovikAppMenu::history, {}, {}},
        {"menu", DrovikAppMenu::menu,
         {"menuRow.introduction", "menuRow.manual", "menuRow.categoriesOfInterest",
          "menuRow.areaOfInterest", "menuRow.country", "menuRow.language", "menuRow.colorMode",
          "menuRow.enterDemoMode", "menuRow.userLicense", "menuRow.privacy",
          "menuRow.openSourceLicense", "menuRow.appVersion", "menuRow.firmVersion"},
         {}},
        {"menu_introduction", DrovikAppMenu::menu, {}, menuPane("introduction")},
        {"menu_categoriesOfInterest", DrovikAppMenu::menu, {}, menuPane("categoriesOfInterest")},
        {"menu_areaOfInterest", DrovikAppMenu::menu, {}, menuPane("areaOfInterest")},
        {"menu_country", DrovikAppMenu::menu, {}, menuPane("country")},
        {"menu_language", DrovikAppMenu::menu, {}, menuPane("language")},
        {"menu_colorMode", DrovikAppMenu::menu, {}, menuPane("colorMode")},
        {"menu_privacy", DrovikAppMenu::menu, {}, menuPane("privacy")},
        {"menu_openSourceLicense", DrovikAppMenu::menu, {}, menuPane("openSourceLicense")},
        {"myKeyboard", DrovikAppMenu::myKeyboard, {}, {}},
        {"recommendedStyle", DrovikAppMenu::recommendedStyle, {}, {}},
        {"recommendedStyleLocalMusic", DrovikAppMenu::recommendedStyleLocalMusic, {}, {}},
        {"recommendedStyleResult", DrovikAppMenu::recommendedStyleResult, {}, {}},
        {"expansionDrive", DrovikAppMenu::expansionDrive, {}, {}},
    };
    for (const Case& c : cases) {
        const QString pageName = app::desktop::pageObjectName(c.page);
        SCOPED_TRACE(c.picture.toStdString());
        container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(c.page);
        drainEvents();
        if (c.prepare) c.prepare();
        QWidget* page = shown(pageName);
        ASSERT_NE(page, nullptr);
        std::vector<QWidget*> controls;
        for (QWidget* bar : {shown("desktopTopBar"), page}) {
            for (QWidget* child : bar->findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(child) ||
                                     qobject_cast<QLineEdit*>(child);
                if (control && child->isVisible() && !inItemView(child)) controls.push_back(child);
            }
        }
        for (const QString& name : c.named) {
            QWidget* named = shown(name);
            EXPECT_NE(named, nullptr) << name.toStdString();
            if (named) controls.push_back(named);
        }
        for (QWidget* control : controls) {
            EXPECT_EQ(box(reachedPart(control)), box(control->rect()))
                << control->objectName().toStdString() << " " << control->metaObject()->className();
        }
        // The drive's texts are whole in their lines.
        for (const char* name : {"topBar.drive.name", "topBar.drive.model", "topBar.drive.size"}) {
            auto* label = shown<QLabel>(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << name << " " << label->text().toStdString();
            EXPECT_EQ(box(reachedPart(label)), box(label->rect())) << name;
        }
        // No area of the page is left in the widget palette's light grey, which is none of the
        // colour mode's colours (the program starts in the dark mode); a few edge pixels may
        // blend to it.
        // What the window shows of it: a page's own grab fills what it leaves to its parents.
        const QRect seen = page->visibleRegion().boundingRect();
        const QImage picture =
            window->grab(QRect(page->mapTo(window.get(), seen.topLeft()), seen.size())).toImage();
        EXPECT_LT(pixelsOf(picture, page->palette().color(QPalette::Window)),
                  picture.width() * picture.height() / 100);
        // The picture shows the page as it opens, once what it loads has come, each area back
        // at its start.
        waitUntil([&] {
            const auto widgets = window->findChildren<QWidget*>();
            return std::none_of(widgets.begin(), widgets.end(), [](const QWidget* widget) {
                return dynamic_cast<const app::widgets::Spinner*>(widget) && widget->isVisible();
            });
        }, std::chrono::seconds(3));
        for (auto* area : window->findChildren<QScrollArea*>()) {
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), "app_start_minimum_window_" + c.picture));
    }
}

// The notifications list, at its first opening from the home page's bell, as wide as the window.
TEST_F(AppStartTest, TheCompactNotificationsListFitsTheWindowAtItsFirstOpening) {
    openCompactShell();
    if (HasFatalFailure()) return;
    click("compact.home.bell");
    QListView* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = shown<QListView>("articles.list");
        return list && list->model()->rowCount() > 0;
    }, std::chrono::seconds(10)));
    drainEvents();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_notifications"));
    EXPECT_EQ(list->mapTo(window.get(), QPoint()).x(), 0);
    EXPECT_EQ(list->width(), window->width());
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)).width(), list->viewport()->width()) << row;
    }
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

// Long translations, in every language and both layouts: the menu rows, the compact tab bar and
// keyboards tools and the detail's queue button are drawn whole, the detail's labels break only
// between words, and the LANGUAGE row names the language in itself.
struct TextsCase {
    const char* language;
    bool compact;
    const char* languageName;
};

class AppStartTextsTest : public AppStartTest, public ::testing::WithParamInterface<TextsCase> {
protected:
    // `text` drawn whole on the shown widget `name`.
    void expectWhole(const QString& name, const QString& text) {
        QWidget* widget = shown(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        // Painted also where a scroll area holds it out of view.
        widget->grab();
        EXPECT_EQ(app::widgets::drawnWhole(widget, text), true) << name.toStdString() << " " << text.toStdString();
    }
    // The detail's labels, each line within the label and broken only between words.
    void expectWholeWords() {
        const auto labels = window->findChildren<app::widgets::ParagraphText*>("contentCard.label");
        EXPECT_FALSE(labels.isEmpty());
        for (auto* label : labels) {
            if (!label->isVisible()) continue;
            EXPECT_EQ(label->shownLines().join(' '), label->text());
            for (const QString& line : label->shownLines()) {
                EXPECT_LE(QFontMetricsF(label->shownFont()).horizontalAdvance(line), label->width())
                    << line.toStdString();
            }
        }
    }
};

TEST_P(AppStartTextsTest, EveryTextIsWholeInItsWidget) {
    const TextsCase& c = GetParam();
    using app::l10n::Key;
    startWithCatalogue(c.compact, c.language);
    if (HasFatalFailure()) return;
    const app::l10n::L10n texts = app::widgets::textsOf(root);
    const QString picture = QStringLiteral("app_start_texts_%1_%2").arg(c.compact ? "compact" : "desktop", c.language);
    if (c.compact) {
        const std::pair<const char*, DrovikAppMenu> tabs[] = {
            {"home", DrovikAppMenu::home}, {"favorites", DrovikAppMenu::favorite},
            {"installQueue", DrovikAppMenu::installQueue}, {"history", DrovikAppMenu::history},
            {"menu", DrovikAppMenu::menu}};
        for (const auto& [tab, page] : tabs) {
            expectWhole(QStringLiteral("compact.shell.tab.") + tab, app::widgets::getTitle(page, texts));
        }
        click("compact.shell.tab.menu");
        expectWhole("compact.menu.row.userLicense", texts.userLicense());
        auto* menu = dynamic_cast<app::compact::MenuPage*>(shown("compact.menu"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->subtitle(Key::language), QString::fromUtf8(c.languageName));
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_menu"));
        click("compact.shell.tab.home");
        click("compact.home.keyboardList");
        expectWhole("compact.myKeyboards.addKeyboard", texts.addKeyboard());
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_keyboards"));
        openCompactFavouriteDetail();
        if (HasFatalFailure()) return;
    } else {
        click("topBar.menu.menu");
        expectWhole("menuRow.userLicense", texts.userLicense());
        auto* side = dynamic_cast<app::desktop::DesktopMenuSideMenu*>(shown("menuSideMenu"));
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->subtitle(Key::language), QString::fromUtf8(c.languageName));
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_menu"));
        click("topBar.menu.home");
        openFirstStyleDetail();
        if (HasFatalFailure()) return;
    }
    expectWhole("contentCard.queue", texts.addInstallQueue());
    expectWholeWords();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_detail"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AppStartTextsTest,
    ::testing::ValuesIn([] {
        std::vector<TextsCase> cases;
        const std::pair<const char*, const char*> languages[] = {
            {"en", "ENGLISH"},  {"de", "DEUTSCH"},          {"fr", "FRANÇAIS"},  {"es", "ESPAÑOL"},
            {"zh", "简体中文"}, {"id", "BAHASA INDONESIA"}, {"pt", "PORTUGUÊS"}, {"vi", "TIẾNG VIỆT"}};
        for (const bool compact : {false, true}) {
            for (const auto& [code, name] : languages) cases.push_back({code, compact, name});
        }
        return cases;
    }()),
    [](const ::testing::TestParamInfo<TextsCase>& info) {
        return std::string(info.param.compact ? "compact_" : "desktop_") + info.param.language;
    });

// Fitted texts in every language at the window sizes a user meets: a text shrinks to no less
// than three quarters of its neighbours' size and is drawn whole (on a second line where it
// needs one), and a shrunk label of the detail card stays on its value's line.
enum class FittedWindow { desktopDefault, desktopMinimum, compact };
struct FittedTextsCase {
    const char* language;
    FittedWindow window;
};

class AppStartFittedTextsTest : public AppStartTest, public ::testing::WithParamInterface<FittedTextsCase> {
protected:
    using Painted = std::vector<app::services::testing::PaintedText>;

    static int largestSize(const Painted& items) {
        int size = 0;
        for (const auto& item : items) size = std::max(size, item.pixelSize);
        return size;
    }
    // `text` painted whole by `widget` (a line broken at a soft hyphen shows a hyphen), and no
    // item of it smaller than three quarters of `neighbourSize`.
    static void expectReadable(QWidget* widget, const QString& text, int neighbourSize) {
        ASSERT_NE(widget, nullptr) << text.toStdString();
        const Painted items = app::services::testing::paintedTextItems(widget);
        const auto bare = [](QString line) {
            return line.remove(QChar::SoftHyphen).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
        };
        QString shown;
        int smallest = neighbourSize;
        for (const auto& item : items) {
            shown += item.text;
            smallest = std::min(smallest, item.pixelSize);
        }
        EXPECT_EQ(bare(shown).toStdString(), bare(text).toStdString()) << widget->objectName().toStdString();
        EXPECT_GE(smallest * 4, neighbourSize * 3) << widget->objectName().toStdString() << " "
                                                   << text.toStdString() << ": " << smallest << " px beside "
                                                   << neighbourSize << " px";
    }
    // Every text item `widget` paints lies whole inside it: no line or letter cut at its edges.
    static void expectInside(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        const QRectF inside = QRectF(widget->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const auto& item : app::services::testing::paintedTextItems(widget)) {
            EXPECT_TRUE(inside.contains(item.box))
                << widget->objectName().toStdString() << " " << item.text.toStdString() << " at "
                << item.box.left() << "," << item.box.top() << " to " << item.box.right() << ","
                << item.box.bottom() << " in " << widget->width() << "x" << widget->height();
        }
    }
    // Each filter panel's CLEAR: whole, its bar's inset from the bar's right end, level with the
    // bar's title.
    void expectPanelClears(const QString& clear) {
        click("compact.home.advanced");
        for (const char* type : {"style", "voice", "multipad", "song"}) {
            SCOPED_TRACE(type);
            click(QStringLiteral("compact.advancedSearch.tab.") + type);
            const QString panel = QStringLiteral("compact.filterPanel.") + type;
            if (shown(panel + ".settings")) click(panel + ".settings");
            int clears = 0;
            for (auto* link : shown(panel)->findChildren<QAbstractButton*>()) {
                if (!link->isVisible() || !link->objectName().endsWith(".clear")) continue;
                ++clears;
                SCOPED_TRACE(link->objectName().toStdString());
                expectReadable(link, clear, 14);
                expectInside(link);
                QWidget* bar = link->parentWidget();
                EXPECT_EQ(link->mapTo(bar, QPoint(link->width(), 0)).x(), bar->width() - 16);
                auto* title = bar->findChild<QWidget*>("headline.title");
                ASSERT_NE(title, nullptr);
                const auto middle = [bar](QWidget* widget) {
                    const auto items = app::services::testing::paintedTextItems(widget);
                    return items.empty() ? -1.0 : widget->mapTo(bar, items.front().box.center().toPoint()).y();
                };
                EXPECT_NEAR(middle(link), middle(title), 1.5);
            }
            EXPECT_GT(clears, 0);
            EXPECT_TRUE(app::services::testing::saveScreenshot(
                window.get(), QString("app_start_fitted_compact_%1_panel_%2").arg(GetParam().language, type)));
        }
        click("compact.advancedSearch.cancel");
    }
    // The detail card's labels beside their values: readable, and a text row's label on its
    // value's baseline.
    void expectCardLabels() {
        const auto labels = window->findChildren<app::widgets::ParagraphText*>("contentCard.label");
        ASSERT_FALSE(labels.isEmpty());
        for (auto* label : labels) {
            if (!label->isVisible()) continue;
            expectReadable(label, label->text(), label->font().pixelSize());
            // One line, or two where a label needs them; more only in a narrow card.
            QWidget* table = label->parentWidget()->parentWidget();
            if (label->width() < table->width() / 2) {
                EXPECT_LE(label->shownLines().size(), 2) << label->shownLines().join(" / ").toStdString();
            }
            // The value's first text: a line of text, or the text of the first box.
            QWidget* row = label->parentWidget();
            QWidget* value = row->findChild<QWidget*>("contentCard.value", Qt::FindDirectChildrenOnly);
            ASSERT_NE(value, nullptr) << label->text().toStdString();
            if (QWidget* box = value->findChild<QWidget*>("contentCard.box")) value = box;
            const Painted labelItems = app::services::testing::paintedTextItems(label);
            const Painted valueItems = app::services::testing::paintedTextItems(value);
            if (labelItems.empty() || valueItems.empty()) continue;
            // Their middles level (a box's text may be larger than the label's).
            const auto middle = [row](QWidget* widget, const app::services::testing::PaintedText& item) {
                return widget->mapTo(row, item.baseline).y() - item.pixelSize * 0.35;  // unrounded: a pixel of rounding on each side is not a fault
            };
            EXPECT_NEAR(middle(label, labelItems.front()), middle(value, valueItems.front()), 1.5)
                << label->text().toStdString();
        }
    }
};

TEST_P(AppStartFittedTextsTest, FittedTextsStayNearTheirNeighboursSizeAndWhole) {
    const FittedTextsCase& c = GetParam();
    const bool compact = c.window == FittedWindow::compact;
    startWithCatalogue(compact, c.language);
    if (HasFatalFailure()) return;
    const app::l10n::L10n texts = app::widgets::textsOf(root);
    if (c.window == FittedWindow::desktopMinimum) {
        window->resize(600, 600);
        drainEvents();
        ASSERT_EQ(window->size(), QSize(600, 600));
    }
    const QString picture = QStringLiteral("app_start_fitted_%1_%2")
                                .arg(compact ? "compact" : c.window == FittedWindow::desktopMinimum ? "desktop600" : "desktop",
                                     c.language);
    if (compact) {
        expectPanelClears(texts.clear());
        click("compact.home.keyboardList");
        QWidget* edit = shown("compact.myKeyboards.edit");
        ASSERT_NE(edit, nullptr);
        expectReadable(shown("compact.myKeyboards.addKeyboard"), texts.addKeyboard(),
                       largestSize(app::services::testing::paintedTextItems(edit)));
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_keyboards"));
        // The USB list's prompt above the rows, whole, beside the rows' own size.
        click("compact.myKeyboards.addKeyboard");
        click("compact.connection.byUsb");
        click("compact.connection.next");
        QWidget* prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (prompt = shown("compact.connection.prompt")) != nullptr; }));
        expectReadable(prompt, texts.selectConnectKeyboard(), 16);
        expectInside(prompt);
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20)));
        EXPECT_LE(prompt->geometry().bottom(), shown<QScrollArea>("compact.connection.list")->geometry().top());
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_usb_list"));
        click("compact.connection.close");
        ASSERT_TRUE(waitUntil([&] {
            return root->container().read(services::connectedInstrumentProvider).has_value() &&
                   shown("dialog.connecting") == nullptr;
        }, std::chrono::seconds(20)));
        click("compact.myKeyboards.back");
        openCompactFavouriteDetail();
        if (HasFatalFailure()) return;
    } else {
        int neighbours = 0;
        for (const DrovikAppMenu page : app::desktop::kMenuButtons) {
            neighbours = std::max(neighbours, largestSize(app::services::testing::paintedTextItems(shown(
                                                  QStringLiteral("topBar.menu.") + app::widgets::entry(page).name.data()))));
        }
        for (const DrovikAppMenu page : app::desktop::kMenuButtons) {
            QWidget* button = shown(QStringLiteral("topBar.menu.") + app::widgets::entry(page).name.data());
            ASSERT_NE(button, nullptr);
            expectReadable(button, app::widgets::getTitle(page, texts), neighbours);
        }
        openFirstStyleDetail();
        if (HasFatalFailure()) return;
    }
    expectCardLabels();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_detail"));
    // The labels' rows in view.
    if (QWidget* row = shown("contentCard.row.fileSize")) {
        reachedPart(row);
        drainEvents();
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), picture + "_detail_labels"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AppStartFittedTextsTest,
    ::testing::ValuesIn([] {
        std::vector<FittedTextsCase> cases;
        for (const FittedWindow size : {FittedWindow::desktopDefault, FittedWindow::desktopMinimum, FittedWindow::compact}) {
            for (const char* code : {"en", "de", "fr", "es", "zh", "id", "pt", "vi"}) cases.push_back({code, size});
        }
        return cases;
    }()),
    [](const ::testing::TestParamInfo<FittedTextsCase>& info) {
        const char* window = info.param.window == FittedWindow::compact          ? "compact_"
                             : info.param.window == FittedWindow::desktopMinimum ? "desktop600_"
                                                                                 : "desktop_";
        return std::string(window) + info.param.language;
    });

// A change of language reaches every page: those open at the switch and those opened after it,
// in both layouts. Each page's painted texts are held against the English and the chosen
// language's texts: none may be the English text of a key the language has its own text for.
class AppStartLanguageTest : public AppStartTest, public ::testing::WithParamInterface<app::l10n::Language> {
protected:
    void expectNoEnglish(const std::string& where, QWidget* part = nullptr) {
        drainEvents();
        const QStringList left = app::services::testing::englishLeft(
            app::services::testing::paintedTexts(part ? part : window.get()), GetParam());
        EXPECT_TRUE(left.isEmpty()) << where << ": " << left.join(" | ").toStdString();
    }
    QString code() const { return QString::fromUtf8(app::l10n::languageCode(GetParam()).data()); }
    void tapRow(const QString& list, int row) {
        auto* view = shown<QListView>(list);
        ASSERT_NE(view, nullptr) << list.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        drainEvents();
    }
};

// A compact page as an opener pushes it; a tap on it first, and the part of it held against the
// texts (empty: the page as it opens, the whole page).
struct CompactPageCase {
    app::compact::Screen screen;
    QVariantMap args;
    QString tap;
    QString part;
};

const std::vector<CompactPageCase>& compactPageCases() {
    using app::compact::Screen;
    static const std::vector<CompactPageCase> cases = {
        {Screen::menuIntroduction, {}, {}, {}},
        {Screen::language, {}, {}, {}},
        {Screen::recommendationStart, {}, {}, {}},
        {Screen::localMusicPage, {}, {}, {}},
        {Screen::recommendationResult, {{"title", "tune"}, {"displayName", "tune"}}, {}, {}},
        {Screen::advancedSearch, {}, {}, {}},
        {Screen::advancedSearch, {}, "compact.filterPanel.style.settings",
         "compact.filterPanel.style.column"},
        {Screen::advancedSearch, {{"initialTabIndex", 1}}, "compact.filterPanel.voice.settings",
         "compact.filterPanel.voice.column"},
        {Screen::advancedSearch, {{"initialTabIndex", 2}}, "compact.filterPanel.multipad.settings",
         "compact.filterPanel.multipad.column"},
        {Screen::advancedSearch, {{"initialTabIndex", 3}}, "compact.filterPanel.song.settings",
         "compact.filterPanel.song.column"},
        {Screen::myKeyboards, {}, {}, {}},
        {Screen::countrySetting, {}, {}, {}},
        {Screen::colourMode, {}, {}, {}},
        {Screen::categoriesSetting, {}, {}, {}},
        {Screen::regionsSetting, {}, {}, {}},
        {Screen::privacy, {}, {}, {}},
        {Screen::licences, {}, {}, {}},
        {Screen::localMusicNavigator, {}, {}, {}},
    };
    return cases;
}

TEST_P(AppStartLanguageTest, CompactPagesOpenAtTheSwitchAndOpenedAfterItShowTheLanguage) {
    namespace compact = app::compact;
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    const auto name = [](const CompactPageCase& page) {
        return std::string(compact::screenName(page.screen)) + (page.tap.isEmpty() ? "" : " " + page.tap.toStdString());
    };
    // The whole page, scrolled parts included, after its tap.
    const auto check = [&](const CompactPageCase& page, QWidget* shownPage) {
        if (!page.tap.isEmpty()) click(page.tap);
        QWidget* part = page.part.isEmpty() ? shownPage : shownPage->findChild<QWidget*>(page.part);
        ASSERT_NE(part, nullptr) << name(page);
        expectNoEnglish(name(page), part);
    };
    // Opened before the switch: one over the other on the home tab's stack.
    auto* home = shown<compact::PageStack>("compact.shell.tabStack.home");
    ASSERT_NE(home, nullptr);
    std::vector<QPointer<QWidget>> before;
    for (const auto& page : compactPageCases()) {
        before.emplace_back(compact::makeScreen(page.screen, container, page.args));
        home->push(before.back(), compact::RouteKind::slideIn);
        drainEvents();
    }
    click("compact.shell.tab.menu");
    click("compact.menu.row.language");
    tapRow("compact.language.list", app::desktop::languageRow(app::l10n::languageCode(GetParam())));
    click("compact.language.switch");
    ASSERT_EQ(shown("compact.language"), nullptr);
    expectNoEnglish("menu");
    for (const char* tab : {"favorites", "installQueue", "history", "home"}) {
        click(QString("compact.shell.tab.") + tab);
        if (std::string(tab) != "home") expectNoEnglish(tab);
    }
    for (std::size_t i = compactPageCases().size(); i-- > 0;) {
        ASSERT_FALSE(before[i].isNull());
        ASSERT_EQ(home->top(), before[i].data());
        check(compactPageCases()[i], before[i]);
        if (i == 6) {
            EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_switched_" + code() + "_filters"));
        }
        home->pop();
        drainEvents();
    }
    expectNoEnglish("home");
    // Opened after the switch, each on the menu tab's stack.
    click("compact.shell.tab.menu");
    auto* menu = shown<compact::PageStack>("compact.shell.tabStack.menu");
    ASSERT_NE(menu, nullptr);
    for (const auto& page : compactPageCases()) {
        QWidget* made = compact::makeScreen(page.screen, container, page.args);
        menu->push(made, compact::RouteKind::slideIn);
        drainEvents();
        check(page, made);
        if (page.screen == compact::Screen::recommendationStart || page.screen == compact::Screen::menuIntroduction) {
            EXPECT_TRUE(app::services::testing::saveScreenshot(
                window.get(), QString("app_start_compact_opened_") + code() + "_" + made->objectName()));
        }
        menu->pop();
        drainEvents();
    }
}

// The desktop builds its pages at the start and its panels when they open.
TEST_P(AppStartLanguageTest, DesktopPagesAndPanelsOpenedAfterTheSwitchShowTheLanguage) {
    storePreferences("en");
    start();
    if (HasFatalFailure()) return;
    click("topBar.menu.menu");
    click("menuRow.language");
    tapRow("languageList", app::desktop::languageRow(app::l10n::languageCode(GetParam())));
    expectNoEnglish("menu");
    for (const DrovikAppMenu page : app::widgets::allAppMenus) {
        root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(page);
        expectNoEnglish(std::string(app::widgets::entry(page).name));
    }
    root->container().notifier(app::desktop::selectedMenuProvider)->selectedMenu(DrovikAppMenu::home);
    drainEvents();
    openFirstStyleDetail();
    if (HasFatalFailure()) return;
    expectNoEnglish("style detail");
    click("home.advanced");
    expectNoEnglish("advanced search");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_desktop_switched_" + code() + "_advanced"));
}

INSTANTIATE_TEST_SUITE_P(Languages, AppStartLanguageTest,
                         ::testing::Values(app::l10n::Language::de, app::l10n::Language::es,
                                           app::l10n::Language::fr, app::l10n::Language::id,
                                           app::l10n::Language::pt, app::l10n::Language::vi,
                                           app::l10n::Language::zh),
                         [](const ::testing::TestParamInfo<app::l10n::Language>& info) {
                             return std::string(app::l10n::languageCode(info.param));
                         });

}  // namespace
}  // namespace crateloom
