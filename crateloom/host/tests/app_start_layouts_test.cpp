// The App-start tests of the start and the two layouts: what the program shows as it starts, its pages
// and settings, and the first launch.

#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

TEST_F(AppStartTest, TheStoredLanguageShowsAtStartAndAnotherFromTheMenuAtOnce) {
    storePreferences("de");
    start();
    EXPECT_EQ(window->size(), QSize(1060, 780));
    const app::l10n::L10nDe german;
    const app::l10n::L10nEn english;
    EXPECT_EQ(topBarTitles(), titlesIn(german));
    EXPECT_NE(titlesIn(german), titlesIn(english));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_german_home"));

    click("topBar.menu.menu");
    click("menuRow.colorMode");
    EXPECT_EQ(paletteText("appearance.dark.label"), german.dark());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_german_menu"));

    click("menuRow.language");
    auto* languages = shown<QListView>("languageList");
    ASSERT_NE(languages, nullptr);
    QTest::mouseClick(languages->viewport(), Qt::LeftButton, {},
                      languages->visualRect(languages->model()->index(0, 0)).center());
    drainEvents();
    EXPECT_EQ(topBarTitles(), titlesIn(english));
    click("menuRow.colorMode");
    EXPECT_EQ(paletteText("appearance.dark.label"), english.dark());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_english_menu"));
}

TEST_F(AppStartTest, AStoredLanguageNoTableServesShowsEnglish) {
    storePreferences("ja");
    start();
    EXPECT_EQ(topBarTitles(), titlesIn(app::l10n::L10nEn()));
}

TEST_F(AppStartTest, ThePreviewStopsWhenTheApplicationBecomesInactive) {
    storePreferences("en");
    start();
    QTemporaryDir folder;
    const QString wav = folder.filePath("preview.wav");
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(services::testing::wavOf(20000)));
    file.close();

    auto player = root->container().notifier(services::justAudioStateProvider);
    player->play("style-1", QUrl::fromLocalFile(wav).toString().toStdString());
    ASSERT_TRUE(waitUntil([&] { return player->state() == services::AudioState::playing; }));
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Hidden alone leaves it playing; inactive stops it.
    emit application->applicationStateChanged(Qt::ApplicationHidden);
    drainEvents();
    EXPECT_EQ(player->state(), services::AudioState::playing);
    emit application->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(waitUntil([&] { return player->state() != services::AudioState::playing; }));
}

TEST_F(AppStartOnLocalCatalogueTest, TheHomePageListsTheCatalogueWithoutANetworkAlert) {
    storePreferences("en");
    start();
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    // The check runs a while after the start; its alert would follow its answer at once.
    ASSERT_TRUE(startsCheckAnswered());
    EXPECT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(3)));
    EXPECT_EQ(container.read(services::allStyleListProvider).size(), 5u);

    // The first style opens its detail, as a person would look at it.
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; },
                          std::chrono::seconds(20)));
    openFirstStyleDetail();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_local_catalogue_home"));
}

// The home page's first display opens the interests panel. Where the window has room (the
// default one) it stands beside the result list, which shows the catalogue. In a narrower window
// (half of a 1920-pixel screen, the minimum), at the first display from the stored bounds or after
// a resize, it lies over the page on a scrim beneath which the list shows; a press on the scrim and
// Escape close it, and its toggle opens it again. Back at the default size it stands beside again.
TEST_F(AppStartOnLocalCatalogueTest, TheInterestsPanelStandsBesideTheResultsWhereTheWindowHasRoomElseOverThePage) {
    struct Case {
        QSize stored;  // the window's stored bounds (none: the default, 1060 x 780)
        std::vector<QSize> resizes;
    };
    const Case cases[] = {
        {{}, {{960, 1040}, {600, 600}, {1060, 780}}},
        {{960, 1040}, {}},
        {{600, 600}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.isEmpty() ? std::string("default") : std::to_string(c.stored.width()));
        if (window) closeApp();  // the last case's program, ended as a user ends it
        storePreferences("en");
        if (!c.stored.isEmpty()) {
            editPreferences(R"({"first_launch": )",
                            QStringLiteral(R"({"previous_window_rect": "{\"left\": 100.0, \"top\": 0.0, )"
                                           R"(\"width\": %1.0, \"height\": %2.0}", "first_launch": )")
                                .arg(c.stored.width())
                                .arg(c.stored.height())
                                .toUtf8());
        }
        start();
        if (HasFatalFailure()) return;
        auto& container = root->container();
        ASSERT_TRUE(waitUntil([&] { return container.read(services::allStyleListProvider).size() == 5u; },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(container.read(services::myKeyboardInterestsProvider));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
        const auto leftOf = [&](QWidget* widget) { return widget->mapTo(window.get(), QPoint(0, 0)).x(); };
        const auto listShown = [&] {
            auto* list = shown<QListView>("home.tab.0.list");
            return list && list->model()->rowCount() == 5 ? list : nullptr;
        };
        const auto besideTheList = [&] {
            auto* panel = shown("interests");
            auto* list = listShown();
            return panel && list && !shown("home.scrim") && leftOf(panel) + panel->width() <= leftOf(list) &&
                   list->visibleRegion().boundingRect().width() > 200;
        };
        const auto overThePage = [&] {
            auto* panel = shown("interests");
            auto* scrim = shown("home.scrim");
            return panel && scrim && scrim->isAncestorOf(panel) && listShown() && shown("home.detail");
        };
        const auto closed = [&] {
            return !container.read(services::myKeyboardInterestsProvider) && !shown("interests") && !shown("home.scrim");
        };
        // Over the page: a press on the scrim beside the panel, then Escape, each close it.
        const auto closesOverThePage = [&](const QString& name) {
            ASSERT_TRUE(waitUntil(overThePage)) << name.toStdString();
            EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_home_interests_over_" + name));
            QWidget* scrim = shown("home.scrim");
            QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(scrim->width() - 8, scrim->height() / 2));
            EXPECT_TRUE(waitUntil(closed)) << name.toStdString();
            click("home.interests");
            ASSERT_TRUE(waitUntil(overThePage)) << name.toStdString();
            QWidget* focus = window->focusWidget();
            QTest::keyClick(focus ? focus : window.get(), Qt::Key_Escape);
            EXPECT_TRUE(waitUntil(closed)) << name.toStdString();
            click("home.interests");
        };
        if (c.stored.isEmpty()) {
            ASSERT_EQ(window->size(), QSize(1060, 780));
            EXPECT_TRUE(waitUntil(besideTheList)) << "the result list is hidden beside the interests panel";
            EXPECT_TRUE(waitUntil([&] { return shown("home.detail") && shown("home.detail")->width() == 391; }));
            EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_home_interests_beside"));
        } else {
            ASSERT_EQ(window->size(), c.stored);
            closesOverThePage(QStringLiteral("%1_at_start").arg(c.stored.width()));
        }
        for (const QSize& size : c.resizes) {
            window->resize(size);
            drainEvents();
            if (size == QSize(1060, 780)) {
                EXPECT_TRUE(waitUntil(besideTheList)) << "the panel stays over the page at the default size";
            } else {
                closesOverThePage(QString::number(size.width()));
            }
            if (HasFatalFailure()) return;
        }
    }
}

// A preview pressed in a list under the program's own start (its own media back end, on a
// machine without a sound device), in either layout: one that plays goes to its end, or is
// stopped by a second press, and either way the player lets go of its media (and so of its sound
// stream); one the server refuses ends at once, stopped. Only a preview that played from a result
// list enters the PREVIEWED history (the favourites' lists write none).
struct PreviewCase {
    const char* name;
    bool compact;
    bool refused;
    bool stopped;  // a second press while it plays
};
void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class AppStartPreviewTest : public AppStartOnLocalCatalogueTest,
                            public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(AppStartPreviewTest, APreviewFromItsListEndsOrStopsLettingGoOfItsMedia) {
    const PreviewCase& c = GetParam();
    startWithCatalogue(c.compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), "ffmpeg");
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::songSearchListProvider).empty(); },
                          std::chrono::seconds(20)));
    const auto song = container.read(services::songSearchListProvider).front();
    if (c.refused) {
        const QString path = QUrl(QString::fromStdString(song->metadata.previewDownloadfile)).path();
        EXPECT_EQ(peers.serverCommand("script " + path.toStdString() + " status=404 every").rfind("OK", 0), 0u);
    }
    app::desktop::ContentListView* list = nullptr;
    if (c.compact) {
        container.notifier(services::allSongListProvider)->setFavorite(song->id(), true);
        drainEvents();
        click("compact.shell.tab.favorites");
        click("compact.favorites.tab.song");
        list = shown<app::desktop::ContentListView>("compact.favorites.list.song");
    } else {
        if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
        auto* tabs = shown("home.tabs");
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 7 / 8, tabs->height() / 2));
        drainEvents();
        list = shown<app::desktop::ContentListView>("home.tab.3.list");
    }
    ASSERT_NE(list, nullptr);
    auto player = container.notifier(services::justAudioStateProvider);
    std::vector<services::AudioState> seen;
    const auto subscription = container.listen(services::justAudioStateProvider, [&](services::AudioState state) {
        if (seen.empty() || seen.back() != state) seen.push_back(state);
    });

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0).center());
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    if (c.stopped) {
        ASSERT_TRUE(waitUntil([&] { return player->state() == services::AudioState::playing; }, std::chrono::seconds(20)));
        EXPECT_TRUE(player->holdsMedia());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonRect(0).center());
    }
    EXPECT_TRUE(waitUntil([&] { return seen.size() > 1 && seen.back() == services::AudioState::paused; },
                          std::chrono::seconds(20)))
        << services::toString(seen.back());
    EXPECT_TRUE(waitUntil([&] { return !player->holdsMedia(); }, std::chrono::seconds(5)))
        << "the preview keeps its media, and so its sound stream";
    const bool played = std::find(seen.begin(), seen.end(), services::AudioState::playing) != seen.end();
    EXPECT_EQ(played, !c.refused);
    drainEvents();
    const auto& history = container.read(services::songPreviewHistoryListProvider);
    if (c.refused || c.compact) {
        EXPECT_TRUE(history.empty());
    } else {
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history.front().productId, song->id());
    }
    if (c.compact) container.notifier(services::allSongListProvider)->setFavorite(song->id(), false);
}

INSTANTIATE_TEST_SUITE_P(Previews, AppStartPreviewTest,
                         ::testing::Values(PreviewCase{"desktop_played", false, false, false},
                                           PreviewCase{"desktop_stopped", false, false, true},
                                           PreviewCase{"desktop_refused", false, true, false},
                                           PreviewCase{"compact_played", true, false, false},
                                           PreviewCase{"compact_stopped", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the settings scripts/run gives, MANUAL and END USER LICENSE AGREEMENT open the local
// server's pages in the browser (a recorder here).
TEST_F(AppStartTest, TheMenusManualAndLicenceOpenTheServersPages) {
    std::vector<QUrl> opened;
    app::desktop::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    storePreferences("en");
    start();
    click("topBar.menu.menu");
    click("menuRow.manual");
    click("menuRow.userLicense");
    app::desktop::setUrlOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(peers.origin + "/media/manual.html"),
                                         QUrl(peers.origin + "/media/licence.html")}));
    EXPECT_EQ(shown("popup.alert"), nullptr);
}

// The layout override (test equipment), as `CRATELOOM_LAYOUT=compact scripts/run` starts the
// program: empty, the desktop program with nothing of the compact layout; "compact", the compact
// root in a window of its frame.
struct LayoutCase {
    const char* name;
    const char* layout;
    const char* size;
    bool firstLaunch;
    const char* firstPage;
    QSize window;  // empty: the desktop's own bounds
};

class AppStartLayoutTest : public AppStartTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override {
        AppStartTest::SetUp();
        qputenv("CRATELOOM_LAYOUT", GetParam().layout);
        qputenv("CRATELOOM_LAYOUT_SIZE", GetParam().size);
    }
    void TearDown() override {
        AppStartTest::TearDown();
        qunsetenv("CRATELOOM_LAYOUT");
        qunsetenv("CRATELOOM_LAYOUT_SIZE");
    }
};

TEST_P(AppStartLayoutTest, TheOverrideChoosesTheRootAndTheWindowsSize) {
    const LayoutCase& c = GetParam();
    storePreferences("en", c.firstLaunch);
    open(c.firstPage);
    if (HasFatalFailure()) return;
    drainEvents();
    QStringList compactObjects;
    for (const QObject* object : window->findChildren<QObject*>()) {
        if (object->objectName().startsWith("compact.")) compactObjects << object->objectName();
    }
    if (QString(c.layout).isEmpty()) {
        EXPECT_TRUE(compactObjects.isEmpty()) << compactObjects.join(", ").toStdString();
        return;
    }
    EXPECT_EQ(window->size(), c.window);
    EXPECT_EQ(shown("desktopMainPage"), nullptr);
    EXPECT_EQ(shown("wizardNavigator"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_") + c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, AppStartLayoutTest,
    ::testing::Values(LayoutCase{"desktop", "", "", false, "desktopMainPage", {}},
                      LayoutCase{"desktop_first_launch", "", "", true, "wizardNavigator", {}},
                      LayoutCase{"compact", "compact", "", false, "compact.mobileScreen", {390, 844}},
                      LayoutCase{"compact_first_launch", "compact", "", true, "compact.consent",
                                 {390, 844}},
                      LayoutCase{"compact_780x1688", "compact", "780x1688", false, "compact.mobileScreen",
                                 {780, 1688}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The compact shell's favourites and install queue tabs as the program starts them under the
// override: the catalogue the start loads, a favourite and a queued style marked as the bars
// mark them, each listed on its page; a row tap brings the style's contents bar.
TEST_F(AppStartTest, TheCompactFavouritesAndQueuePagesListTheMarkedStyles) {
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::allStyleListProvider).empty(); },
                          std::chrono::seconds(20)));
    // The home page's search field shows the bar through it under the window's style sheet.
    QWidget* field = shown("compact.home.search");
    ASSERT_NE(field, nullptr);
    const QImage bar = field->parentWidget()->grab().toImage();
    const QPoint inField = field->geometry().topRight() + QPoint(-4, field->height() / 2);
    const QPoint aboveField = field->geometry().topRight() + QPoint(-4, -2);
    EXPECT_LT(std::abs(qGray(bar.pixel(inField * bar.devicePixelRatio())) -
                       qGray(bar.pixel(aboveField * bar.devicePixelRatio()))),
              40);
    auto styles = container.notifier(services::allStyleListProvider);
    styles->setFavorite("S101", true);
    styles->setInstallQueue("S103", true);
    drainEvents();
    struct Case {
        const char* tab;
        const char* page;
        const char* listed;
    };
    for (const Case& c : {Case{"compact.shell.tab.favorites", "compact.favorites", "Big Band Swing"},
                          Case{"compact.shell.tab.installQueue", "compact.installQueue", "Samba Street"}}) {
        SCOPED_TRACE(c.page);
        click(c.tab);
        ASSERT_NE(shown(c.page), nullptr);
        auto* list = shown<QListView>(QString(c.page) + ".list.style");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 1);
        EXPECT_EQ(list->model()->index(0, 0).data().toString(), c.listed);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 40, row.center().y()));
        drainEvents();
        QWidget* bar = shown(QString(c.page) + ".bar.style");
        ASSERT_NE(bar, nullptr);
        EXPECT_NE(bar->findChild<QWidget*>("compact.contentsBar"), nullptr);
        expectSortInset(window.get(), c.page);
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(),
                                                           QString("app_start_") + c.page));
    }
    // And on the search result page.
    click("compact.shell.tab.home");
    auto* search = shown<QLineEdit>("compact.home.search");
    ASSERT_NE(search, nullptr);
    search->setText("samba");
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shown("compact.searchResult") != nullptr; }, std::chrono::seconds(20)));
    drainEvents();
    expectSortInset(window.get(), "compact.searchResult");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact.searchResult"));
}

// The window where the user left it, frame and content alike, start after start.
TEST_F(AppStartTest, AfterEachRestartTheWindowComesBackWhereItWasLeft) {
    storePreferences("en");
    const QRect left(160, 90, 900, 700);  // the frame's corner, the content's size
    QRect frame, content;
    for (int run = 1; run <= 3; ++run) {
        // The program ends: what it stored reaches the file as the window goes.
        if (run > 1) TearDown();
        open("desktopMainPage");
        if (HasFatalFailure()) return;
        drainEvents();
        if (run == 1) {
            window->move(left.topLeft());
            window->resize(left.size());
            drainEvents();
        } else {
            EXPECT_EQ(window->frameGeometry(), frame) << run;
            EXPECT_EQ(window->geometry(), content) << run;
        }
        EXPECT_EQ(QRect(window->pos(), window->size()), left) << run;
        frame = window->frameGeometry();
        content = window->geometry();
    }
}

// Settings that cannot be kept are said at the start, and the stored keyboard's reconnection
// that follows puts its connecting veil beneath that alert: it can still be read and closed.
TEST_F(AppStartTest, TheSettingsAlertStaysAboveTheConnectingVeil) {
    storePreferences("en");
    const QString path = preferencesPath();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    struct Writable {
        QString path;
        ~Writable() { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }
    } writableAgain{path};
    open("desktopMainPage");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") != nullptr; }, std::chrono::seconds(20)));
    const auto layers = app::widgets::openDialogLayers(window.get());
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers.front()->objectName(), "dialog.connecting");
    EXPECT_EQ(layers.back()->objectName(), "dialog.alert");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_settings_alert_over_veil"));
    click("popup.close");
    EXPECT_EQ(shown("dialog.alert"), nullptr);
    EXPECT_NE(shown("dialog.connecting"), nullptr) << "the veil holds the page until the keyboard is connected";
    EXPECT_TRUE(waitUntil(
        [&] { return root->container().read(services::connectedInstrumentProvider) && !shown("dialog.connecting"); },
        std::chrono::seconds(20)));
}

// Compact menu tab: the menu page, its demo switch, the language and licences pages.
TEST_F(AppStartTest, TheCompactMenuTabShowsTheMenuPageWhoseDemoSwitchDisablesTheKeyboardTabs) {
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    click("compact.shell.tab.menu");
    ASSERT_NE(shown("compact.menu"), nullptr);
    for (const char* row : {"compact.menu.row.introduction", "compact.menu.row.language",
                            "compact.menu.row.openSourceLicense", "compact.menu.row.appVersion"}) {
        EXPECT_NE(shown(row), nullptr) << row;
    }
    // The licences' lines keep the page's margin from both edges of the window.
    click("compact.menu.row.openSourceLicense");
    QListView* licences = nullptr;
    std::vector<app::services::testing::PaintedText> lines;
    ASSERT_TRUE(waitUntil([&] {
        licences = shown<QListView>("compact.licences.list");
        if (licences) lines = app::services::testing::paintedTextItems(licences);
        return !lines.empty();
    }, std::chrono::seconds(10)));
    double left = window->width(), right = 0;
    for (const auto& text : lines) {
        const QRectF box = text.box.translated(licences->mapTo(window.get(), QPoint()));
        left = std::min(left, box.left());
        right = std::max(right, box.right());
    }
    EXPECT_NEAR(left, 16, 1);
    EXPECT_LE(right, window->width() - 16);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_licences"));
    click("compact.appBar.back");

    auto* demoSwitch = shown<QAbstractButton>("compact.menu.demoSwitch");
    ASSERT_NE(demoSwitch, nullptr);
    EXPECT_FALSE(demoSwitch->isChecked());

    click("compact.menu.demoSwitch");
    EXPECT_TRUE(demoSwitch->isChecked());
    EXPECT_FALSE(container.read(services::selectedInstrumentProvider).has_value());
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider).has_value(); },
                          std::chrono::seconds(20)));
    // The keyboard's tabs do nothing in demo mode: the menu stays.
    for (const char* tab : {"compact.shell.tab.favorites", "compact.shell.tab.installQueue",
                            "compact.shell.tab.history"}) {
        click(tab);
        EXPECT_NE(shown("compact.menu"), nullptr) << tab;
    }
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_menu_demo"));

    click("compact.menu.demoSwitch");
    EXPECT_FALSE(demoSwitch->isChecked());
    EXPECT_TRUE(container.read(services::selectedInstrumentProvider).has_value());
    click("compact.shell.tab.favorites");
    EXPECT_NE(shown("compact.favorites"), nullptr);
}

// PRIVACY POLICY, in both layouts and on the compact consent page: under the settings
// scripts/run gives it opens the local server's stand-in page; with no address set it says so,
// as MANUAL does, and logs no "Could not launch ".
struct PrivacyCase {
    const char* name;
    bool compact;
    bool firstLaunch;  // the consent page, else the shell's menu
    std::vector<QString> taps;
    bool addressSet;
};
void PrintTo(const PrivacyCase& c, std::ostream* out) { *out << c.name; }

class AppStartPrivacyTest : public AppStartTest, public ::testing::WithParamInterface<PrivacyCase> {};

TEST_P(AppStartPrivacyTest, ThePrivacyLinkOpensTheServersPageOrSaysThatNoAddressIsSet) {
    const PrivacyCase& c = GetParam();
    if (!c.addressSet) qunsetenv("CRATELOOM_PRIVACY_POLICY_URL");
    std::vector<QUrl> opened;
    app::desktop::setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const auto restore = qScopeGuard([] { app::desktop::setUrlOpener(nullptr); });
    if (c.firstLaunch) {
        storePreferences("en", true);
        openCompact("compact.consent");
    } else if (c.compact) {
        openCompactShell();
    } else {
        storePreferences("en");
        start();
    }
    if (HasFatalFailure()) return;
    QStringList logged;
    const LoggedMessages logging(logged);
    for (const QString& tap : c.taps) click(tap);
    if (c.addressSet) {
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl(peers.origin + "/media/privacy.html")});
        EXPECT_FALSE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(1)));
    } else {
        EXPECT_TRUE(opened.empty());
        ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }));
        EXPECT_EQ(dynamic_cast<const app::widgets::ParagraphText*>(shown("popup.message"))->text(),
                  "NO WEB ADDRESS IS SET FOR THIS PAGE.");
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QStringLiteral("app_start_privacy_not_set_") + c.name));
    }
    EXPECT_TRUE(logged.filter("Could not launch").isEmpty()) << logged.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, AppStartPrivacyTest,
    ::testing::ValuesIn(std::vector<PrivacyCase>{
        {"DesktopMenu", false, false, {"topBar.menu.menu", "menuRow.privacy", "privacyPolicyButton"}, true},
        {"DesktopMenuNoAddress", false, false, {"topBar.menu.menu", "menuRow.privacy", "privacyPolicyButton"}, false},
        {"CompactMenu", true, false, {"compact.shell.tab.menu", "compact.menu.row.privacy", "compact.privacy.link"}, true},
        {"CompactMenuNoAddress", true, false, {"compact.shell.tab.menu", "compact.menu.row.privacy", "compact.privacy.link"}, false},
        {"ConsentPage", true, true, {"compact.consent.privacyLink"}, true},
        {"ConsentPageNoAddress", true, true, {"compact.consent.privacyLink"}, false},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A highlighted row and the detail card beside it show the same item. The style picked on HOME
// is lit beside its card; after each of these roads its card has gone and so has the highlight,
// and a tap on a row lights it and shows its card again.
enum class HighlightRoad { tabChange, failedSearch, installQueue, recommendation };
struct HighlightCase {
    const char* name;
    HighlightRoad road;
};
void PrintTo(const HighlightCase& c, std::ostream* out) { *out << c.name; }

class AppStartHighlightTest : public AppStartServerAwayTest, public ::testing::WithParamInterface<HighlightCase> {
protected:
    // The product ids of the highlighted rows of the lists shown.
    std::vector<std::string> litRows() const {
        std::vector<std::string> ids;
        for (auto* list : shownOf<app::desktop::ContentListView>()) {
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (index.data(app::widgets::ListCellDelegate::SelectedRole).toBool()) {
                    ids.push_back(index.data(app::desktop::ContentListModel::ContentIdRole).toString().toStdString());
                }
            }
        }
        return ids;
    }
    bool cardShown() const { return !shownOf<app::widgets::ContentCard>().empty(); }
    app::desktop::ContentListView* shownList() const {
        for (auto* list : shownOf<app::desktop::ContentListView>()) {
            if (list->model()->rowCount() > 0) return list;
        }
        return nullptr;
    }
    void clickTab(int tab) {
        auto* tabs = shown("home.tabs");
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * (2 * tab + 1) / 8, tabs->height() / 2));
        drainEvents();
    }
    // The style's preview, which the server's recommendation ranks first for it, as a picked file.
    std::string previewFile(const std::string& styleId) {
        const auto style = root->container().notifier(services::allStyleListProvider)->getData(styleId);
        EXPECT_NE(style, nullptr);
        if (!style) return {};
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QString::fromStdString(style->metadata.previewC))));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const QString path = songs.filePath("preview.wav");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reply->readAll());
        reply->deleteLater();
        return path.toStdString();
    }
    QTemporaryDir songs;
};

TEST_P(AppStartHighlightTest, AHighlightedRowStandsBesideItsOwnCardOrNoneIsLit) {
    startWithCatalogue(false, "en");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return !container.read(services::styleSearchListProvider).empty(); }));
    openFirstStyleDetail();
    const std::string picked = container.read(services::selectedStyleProvider)->id();
    ASSERT_EQ(litRows(), std::vector<std::string>{picked});
    ASSERT_TRUE(cardShown());

    switch (GetParam().road) {
        case HighlightRoad::tabChange:
            clickTab(1);
            clickTab(0);
            break;
        case HighlightRoad::failedSearch:
            peers.stopServer();
            search("waltz");
            EXPECT_EQ(alertMessage(), english.notConnectInternet());
            closeAlert();
            break;
        case HighlightRoad::installQueue:
            click("contentCard.queue");
            ASSERT_TRUE(container.notifier(services::allStyleListProvider)->getData(picked)->inInstallQueue);
            click("topBar.menu.installQueue");
            break;
        case HighlightRoad::recommendation: {
            const std::string song = previewFile(picked);
            app::desktop::setAudioFilePicker(
                [song](QWidget*) -> services::Task<std::optional<std::string>> { co_return song; });
            click("home.recommendedStyle");
            click("recommendedStyle.audioFiles");
            app::desktop::setAudioFilePicker(nullptr);
            ASSERT_TRUE(waitUntil([&] { return shown("recommendedStyleResult.list") != nullptr; },
                                  std::chrono::seconds(60)));
            ASSERT_TRUE(waitUntil([&] { return shown("dialog.recommendedStyleAnalyze") == nullptr; }));
            ASSERT_FALSE(container.read(services::harmletedListProvider).empty());
            EXPECT_EQ(container.read(services::harmletedListProvider).front()->id(), picked);
            break;
        }
    }
    drainEvents();
    auto* list = shownList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(litRows().empty()) << litRows().front();
    EXPECT_FALSE(cardShown());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QStringLiteral("app_start_highlight_") + GetParam().name));

    // A tap on the first row lights it beside its card.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    drainEvents();
    const std::string tapped =
        list->model()->index(0, 0).data(app::desktop::ContentListModel::ContentIdRole).toString().toStdString();
    EXPECT_EQ(litRows(), std::vector<std::string>{tapped});
    EXPECT_TRUE(waitUntil([&] { return cardShown(); }));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QStringLiteral("app_start_highlight_") + GetParam().name + "_tapped"));
}

INSTANTIATE_TEST_SUITE_P(Roads, AppStartHighlightTest,
                         ::testing::Values(HighlightCase{"TabChange", HighlightRoad::tabChange},
                                           HighlightCase{"FailedSearch", HighlightRoad::failedSearch},
                                           HighlightCase{"InstallQueue", HighlightRoad::installQueue},
                                           HighlightCase{"Recommendation", HighlightRoad::recommendation}),
                         [](const auto& info) { return std::string(info.param.name); });

// The four-tab rows at the frame's width: a tab the row's edge cuts fades out towards it, so the
// row shows that it scrolls on.
TEST_F(AppStartTest, TheCompactFourTabRowsFadeTheTabTheirEdgeCuts) {
    openCompactShell();
    if (HasFatalFailure()) return;
    struct Case {
        const char* name;
        std::function<void()> open;
        const char* row;
        const char* lastTab;
    };
    const Case cases[] = {
        {"favorites", [&] { click("compact.shell.tab.favorites"); }, "compact.favorites.tabs", "compact.favorites.tab.song"},
        {"localMusic",
         [&] {
             click("compact.shell.tab.home");
             click("compact.home.recommendedStyle");
             click("compact.recommendationStart.music");
         },
         "compact.localMusicPage.tabs", "compact.localMusicPage.tab.genre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        auto* row = shown<QScrollArea>(c.row);
        ASSERT_NE(row, nullptr);
        QWidget* last = shown(c.lastTab);
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_compact_tabs_") + c.name));
        const QRect inView(last->mapTo(row->viewport(), QPoint()), last->size());
        ASSERT_GT(inView.right(), row->viewport()->width()) << "the row cuts its last tab";
        ASSERT_LT(inView.left(), row->viewport()->width() - 24);
        // On the bar as it shows: the tab's ink fades into the bar at the edge and shows before it.
        const QImage image = window->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        const QPoint origin = row->viewport()->mapTo(window.get(), QPoint());
        const QRgb bar = image.pixel(qRound(origin.x() * ratio), qRound((origin.y() + 1) * ratio));
        const auto strongestInk = [&](int fromX, int toX) {
            int strongest = 0;
            for (int x = qRound((origin.x() + fromX) * ratio); x < qRound((origin.x() + toX) * ratio); ++x) {
                for (int y = qRound(origin.y() * ratio); y < qRound((origin.y() + row->height()) * ratio); ++y) {
                    const QRgb at = image.pixel(x, y);
                    strongest = std::max({strongest, std::abs(qRed(at) - qRed(bar)), std::abs(qGreen(at) - qGreen(bar)),
                                          std::abs(qBlue(at) - qBlue(bar))});
                }
            }
            return strongest;
        };
        const int edge = row->viewport()->width();
        EXPECT_LT(strongestInk(edge - 3, edge), 12);
        EXPECT_GT(strongestInk(inView.left(), edge - 32), 60);
    }
}

// Every compact page with a back control in its top bar takes a tap at the window's left edge
// on it: the page pops (only a drag from the edge is the back swipe). Each page is opened by its
// taps from the shell's home tab, then the first row of `list`, when one is named.
TEST_F(AppStartTest, ATapAtTheWindowsLeftEdgeReachesEachTopBarsBackControl) {
    ASSERT_FALSE(app::services::testing::writeTaggedSong(
                     QStandardPaths::writableLocation(QStandardPaths::MusicLocation), "tune.wav",
                     {"Tune", "The Band", "First", "Jazz", std::nullopt})
                     .isEmpty());
    openCompactShell();
    if (HasFatalFailure()) return;
    struct Case {
        const char* name;
        std::vector<QString> taps;
        QString page;
        QString back;
        QString list = {};
    };
    const QString menu = "compact.shell.tab.menu";
    const QString chevron = "compact.appBar.back";
    const QString music = "compact.recommendationStart.music";
    const Case cases[] = {
        {"privacy", {menu, "compact.menu.row.privacy"}, "compact.privacy", chevron},
        {"colour_mode", {menu, "compact.menu.row.colorMode"}, "compact.colourMode", chevron},
        {"introduction", {menu, "compact.menu.row.introduction"}, "compact.menuIntroduction", chevron},
        {"categories", {menu, "compact.menu.row.categoriesOfInterest"}, "compact.categoriesSetting", chevron},
        {"areas", {menu, "compact.menu.row.areaOfInterest"}, "compact.regionsSetting", chevron},
        {"country", {menu, "compact.menu.row.country"}, "compact.countrySetting", chevron},
        {"language", {menu, "compact.menu.row.language"}, "compact.language", chevron},
        {"licences", {menu, "compact.menu.row.openSourceLicense"}, "compact.licences", chevron},
        {"recommended_style", {"compact.home.recommendedStyle"}, "compact.recommendationStart", chevron},
        {"music", {"compact.home.recommendedStyle", music}, "compact.localMusicPage", chevron},
        {"artist_songs", {"compact.home.recommendedStyle", music, "compact.localMusicPage.tab.artist"},
         "compact.localMusic.artistSongs", "compact.localMusic.artistSongs.bar.back", "compact.localMusic.artistList.list"},
        {"notifications", {"compact.home.bell"}, "compact.notifications", chevron},
        {"article", {"compact.home.bell"}, "compact.article", chevron, "articles.list"},
        {"keyboard_list", {"compact.home.keyboardList"}, "compact.myKeyboards", "compact.myKeyboards.back"},
        {"user_drive", {"compact.keyboardButton", "compact.driveInfo.userDrive"}, "compact.userDrive",
         "compact.userDrive.back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tabs back at their first page, the home tab on view.
        for (const char* tab : {"compact.shell.tab.menu", "compact.shell.tab.home"}) {
            click(tab);
            click(tab);
        }
        for (const QString& tap : c.taps) click(tap);
        if (!c.list.isEmpty()) {
            QListView* list = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                list = shown<QListView>(c.list);
                return list && list->model()->rowCount() > 0;
            }, std::chrono::seconds(10)));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(0, 0)).center());
            drainEvents();
        }
        QWidget* page = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (page = shown(c.page)) != nullptr; }, std::chrono::seconds(10)));
        // What the page loads has come: no dialog holds the window.
        ASSERT_TRUE(waitUntil([&] { return !shown("dialog.progress") && !shown("dialog.connecting"); },
                              std::chrono::seconds(20)));
        QWidget* back = nullptr;
        for (auto* candidate : page->findChildren<QWidget*>(c.back)) {
            if (candidate->isVisible()) back = candidate;
        }
        ASSERT_NE(back, nullptr);
        drainEvents();
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_compact_back_edge_") + c.name));
        // Tapped on the window, where the press meets whatever lies at that point.
        const QPoint at(0, back->mapTo(window.get(), back->rect().center()).y());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(waitUntil([&] { return shown(c.page) == nullptr; })) << c.page.toStdString();
        // The user drive's pop-up shows again over the shell.
        if (QWidget* popup = shown("compact.driveInfo")) {
            QTest::keyClick(popup, Qt::Key_Escape);
            drainEvents();
        }
    }
}

// The compact settings pages: the colour mode page on the menu tab's stack of the shell.
TEST_F(AppStartTest, TheCompactColourModePageStoresTheModeAndRepaintsTheShell) {
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    click("compact.shell.tab.menu");
    auto* stack = shown<app::compact::PageStack>("compact.shell.tabStack.menu");
    ASSERT_NE(stack, nullptr);
    stack->push(app::compact::makeScreen(app::compact::Screen::colourMode, container),
                app::compact::RouteKind::slideIn);
    // Nothing stored: dark, once read.
    ASSERT_TRUE(waitUntil([&] {
        auto* dark = shown<app::widgets::CustomRadioButton>("radioButton.1");
        return dark && dark->groupValue() == 1;
    }));
    QWidget* page = shown("compact.colourMode");
    ASSERT_NE(page, nullptr);
    const auto pageColour = [&] { return page->grab().toImage().pixelColor(5, page->height() - 5); };
    const QColor dark = pageColour();
    EXPECT_EQ(dark, app::widgets::drovikColors().mainBackgroundColor());

    click("radioButton.2");
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::int64_t>(
                  services::preference_keys::selectedAppearance),
              1);
    EXPECT_EQ(app::widgets::drovikColors().brightness(), services::Brightness::light);
    EXPECT_NE(pageColour(), dark);
    EXPECT_EQ(pageColour(), app::widgets::drovikColors().mainBackgroundColor());
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_colour_mode_light"));

    click("radioButton.1");
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::int64_t>(
                  services::preference_keys::selectedAppearance),
              0);
    EXPECT_EQ(pageColour(), dark);
    // The chevron closes the page; the menu tab shows its first page again.
    QTest::mouseClick(page->findChild<QWidget*>("compact.appBar.back"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(shown("compact.colourMode"), nullptr);
    EXPECT_EQ(stack->depth(), 1u);
}

// The two name fields, the install name of INSTALL ALL and a keyboard's name in EDIT, in both
// layouts and colour modes: a typed name shows on the field's box.
struct NameFieldCase {
    const char* name;
    bool compact;
    int appearance;
};

class AppStartNameFieldTest : public AppStartTest, public ::testing::WithParamInterface<NameFieldCase> {};

TEST_P(AppStartNameFieldTest, ATypedNameShowsOnTheFieldsBox) {
    const NameFieldCase& c = GetParam();
    startWithCatalogue(c.compact, "en", c.appearance);
    if (HasFatalFailure()) return;
    auto& container = root->container();
    EXPECT_EQ(app::widgets::drovikColors().brightness(),
              c.appearance ? services::Brightness::light : services::Brightness::dark);
    container.notifier(services::allStyleListProvider)->setInstallQueue("S103", true);
    drainEvents();
    const auto checkField = [&](const QString& name, const QString& picture) {
        auto* field = shown<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        field->selectAll();
        QTest::keyClicks(field, "Gig");
        drainEvents();
        EXPECT_EQ(field->text(), "Gig");
        const QColor box = shownColour(field, QPoint(8, field->height() / 2));
        EXPECT_GT(inkPixels(field, box), 20) << name.toStdString();
        // The box itself stands out from the page around it no more than the mode's box does.
        EXPECT_LT(std::abs(qGray(box.rgb()) -
                           qGray(shownColour(field->parentWidget(), field->geometry().topLeft() +
                                                                          QPoint(-2, field->height() / 2))
                                     .rgb())),
                  40);
        EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_" + picture + "_" + c.name));
    };
    if (c.compact) {
        click("compact.shell.tab.installQueue");
        click("compact.queue.installAll");
    } else {
        click("topBar.menu.installQueue");
        click("installArea.installAll");
    }
    ASSERT_TRUE(waitUntil([&] { return shown("installName.field") != nullptr; }));
    checkField("installName.field", "install_name");
    click("popup.cancel");
    if (c.compact) {
        click("compact.shell.tab.home");
        click("compact.home.keyboardList");
        click("compact.myKeyboards.edit");
    } else {
        click("topBar.menu.home");
        if (!container.read(services::myKeyboardInterestsProvider)) click("home.interests");
        click("interests.keyboardList");
        click("myKeyboards.edit");
    }
    ASSERT_TRUE(waitUntil([&] { return shown("keyboardView.nameField") != nullptr; }));
    checkField("keyboardView.nameField", "keyboard_name");
    // The name is kept with Enter, which ends the edit mode.
    QTest::keyClick(shown("keyboardView.nameField"), Qt::Key_Return);
    drainEvents();
    EXPECT_EQ(shown("keyboardView.nameField"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Looks, AppStartNameFieldTest,
                         ::testing::Values(NameFieldCase{"desktop_dark", false, 0},
                                           NameFieldCase{"desktop_light", false, 1},
                                           NameFieldCase{"compact_dark", true, 0},
                                           NameFieldCase{"compact_light", true, 1}),
                         [](const ::testing::TestParamInfo<NameFieldCase>& info) {
                             return std::string(info.param.name);
                         });

// Light mode chosen on the menu: the top bar's keyboard name, model and memory figures show on
// the bar at once, in both modes.
TEST_F(AppStartTest, TheTopBarsDriveFiguresShowOnTheBarAfterAColourModeSwitch) {
    startWithCatalogue(false, "en");
    if (HasFatalFailure()) return;
    click("topBar.menu.menu");
    click("menuRow.colorMode");
    for (const int radio : {2, 1}) {
        click(QStringLiteral("radioButton.%1").arg(radio));
        SCOPED_TRACE(radio);
        const QColor band = app::widgets::drovikColors().appBarBackgroundColor();
        for (const char* name : {"topBar.drive.name", "topBar.drive.model", "topBar.drive.size"}) {
            QWidget* label = shown(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_GT(inkPixels(label, band), 20) << name;
        }
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QStringLiteral("app_start_top_bar_mode_%1").arg(radio)));
    }
}

// A search's answer under its words in the field, then MENU > COLOR MODE > LIGHT and HOME again:
// the program builds itself anew and loads the catalogue again, and the field and the list under
// it still agree.
TEST_F(AppStartOnLocalCatalogueTest, TheSearchFieldAndTheListUnderItAgreeAfterAColourModeChange) {
    startWithCatalogue(false, "en");
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    if (container.read(services::myKeyboardInterestsProvider)) click("home.interests");
    auto* field = shown<QLineEdit>("home.search");
    ASSERT_NE(field, nullptr);
    field->setText("Swing");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return container.read(services::styleSearchListProvider).size() == 1u; },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));

    click("topBar.menu.menu");
    click("menuRow.colorMode");
    click("radioButton.2");
    click("topBar.menu.home");
    // The rebuild's catalogue load shows the whole catalogue again, or nothing changes.
    waitUntil([&] { return container.read(services::styleSearchListProvider).size() == 5u || field->text().isEmpty(); },
              std::chrono::seconds(20));
    drainEvents();
    const auto rows = container.read(services::styleSearchListProvider).size();
    if (field->text().isEmpty()) {
        EXPECT_EQ(rows, 5u) << "an empty field over a search's answer";
    } else {
        EXPECT_EQ(field->text(), "Swing");
        EXPECT_EQ(rows, 1u) << "the whole catalogue under \"Swing\"";
    }
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_search_field_after_colour_mode"));
}

// The compact app bars' keyboard button, with the keyboard connected, shows on the bar in both
// colour modes.
class AppStartKeyboardButtonTest : public AppStartTest, public ::testing::WithParamInterface<int> {};

TEST_P(AppStartKeyboardButtonTest, TheConnectedKeyboardButtonShowsOnTheCompactAppBar) {
    openCompactShell("en", GetParam());
    if (HasFatalFailure()) return;
    click("compact.shell.tab.menu");
    auto* button = shown("compact.keyboardButton");
    ASSERT_NE(button, nullptr);
    const QColor bar = shownColour(button, QPoint(-8, button->height() / 2));
    EXPECT_GT(inkPixels(button, bar), 40);
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QStringLiteral("app_start_compact_keyboard_button_%1").arg(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Looks, AppStartKeyboardButtonTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "light" : "dark");
                         });

// The compact consent page, country step, interest steps and setup completed, as a first launch
// under the override starts them: the consent page first, NEXT only with both boxes ticked; the
// steps the introduction and the keyboard step lead to, taken as they push them, through to GO TO
// HOME and the shell alone.
TEST_F(AppStartTest, AFirstCompactLaunchShowsTheConsentPageAndItsStepsLeadToTheShell) {
    namespace compact = app::compact;
    storePreferences("en", true);
    openCompact("compact.consent");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    auto* stack = window->findChild<compact::PageStack*>("compact.rootStack");
    ASSERT_NE(stack, nullptr);
    const auto nameOf = [&](compact::Screen screen) {
        std::unique_ptr<QWidget> made(compact::makeScreen(screen, container));
        return made->objectName();
    };
    const auto onTop = [&](compact::Screen screen) {
        return waitUntil([&] { return stack->top() && stack->top()->objectName() == nameOf(screen); });
    };
    click("compact.consent.licenceBox");
    click("compact.consent.next");
    EXPECT_EQ(stack->depth(), 1u);
    click("compact.consent.privacyBox");
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_consent"));
    click("compact.consent.next");
    ASSERT_TRUE(onTop(compact::Screen::introduction));

    // The introduction's button pushes the country step.
    stack->push(compact::makeScreen(compact::Screen::country, container), compact::RouteKind::slideIn);
    drainEvents();
    auto* search = shown<QLineEdit>("compact.country.search");
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, "ger");
    auto* list = shown<QListView>("compact.country.list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    drainEvents();
    click("compact.country.next");
    ASSERT_TRUE(onTop(compact::Screen::keyboardStep));
    EXPECT_TRUE(waitUntil([] {
        return services::PreferenceStore::instance()->get<std::string>("selectedCountry") == "GERMANY";
    }));

    // The keyboard step's NEXT pushes the categories step.
    stack->push(compact::makeScreen(compact::Screen::categories, container), compact::RouteKind::slideIn);
    click("compact.categories.chip.Jazz");
    click("compact.categories.chip.Latin");
    EXPECT_EQ(services::PreferenceStore::instance()->get<services::StringList>("selectedCategories"),
              (services::StringList{"Jazz", "Latin"}));
    click("compact.categories.next");
    ASSERT_TRUE(onTop(compact::Screen::regions));
    click("compact.regions.chip.Brazil");
    click("compact.regions.chooseLater");
    ASSERT_TRUE(onTop(compact::Screen::setupCompleted));
    ASSERT_TRUE(waitUntil([&] {
        auto* areas = shown<QLabel>("compact.setupCompleted.areas");
        return areas && areas->text() == "BRAZIL";
    }));
    EXPECT_EQ(shown<QLabel>("compact.setupCompleted.categories")->text(), "JAZZ, LATIN");
    // The stored keyboard of the earlier run decodes: its picture shows.
    EXPECT_NE(shown("compact.setupCompleted.picture"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_setup_completed"));
    click("compact.setupCompleted.goToHome");
    ASSERT_TRUE(waitUntil([&] { return shown("compact.mobileScreen") != nullptr; }));
    EXPECT_EQ(stack->depth(), 1u);
    EXPECT_EQ(stack->top()->objectName(), "compact.mobileScreen");
}

// The compact first launch, part 1: the tutorial, the keyboard step, its first-launch connection
// sheet and the demo-mode notice, walked on the root stack from the step before them.
TEST_F(AppStartTest, TheCompactFirstLaunchLeadsThroughTheTutorialAndTheKeyboardStepIntoDemoMode) {
    using app::compact::makeScreen;
    using app::compact::Screen;
    storePreferences("en", true);
    openCompact("compact.rootStack");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    const auto nameOf = [&](Screen screen) {
        std::unique_ptr<QWidget> made(makeScreen(screen, container));
        return made->objectName();
    };
    auto* stack = dynamic_cast<app::compact::PageStack*>(shown("compact.rootStack"));
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->top()->objectName(), nameOf(Screen::consent));
    // The consent step's NEXT leads to the tutorial, whose SKIP leads to the country step.
    stack->push(makeScreen(Screen::introduction, container), app::compact::RouteKind::slideIn);
    drainEvents();
    click("compact.introduction.skip");
    EXPECT_EQ(stack->top()->objectName(), nameOf(Screen::country));
    // The country step leads to the keyboard step, which opens the first-launch sheet.
    stack->push(makeScreen(Screen::keyboardStep, container), app::compact::RouteKind::slideIn);
    ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.skipSetup") != nullptr; }));
    EXPECT_NE(shown("compact.keyboardStep.tile"), nullptr);
    click("compact.connection.skipSetup");
    click("compact.connection.ok");
    EXPECT_EQ(stack->top()->objectName(), nameOf(Screen::categories));
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_first_launch"));
}

// The whole compact wizard as a new user meets it under the override, from the consent page to
// the shell, on its two roads: the simulated USB keyboard connected through the keyboard step's
// sheet, or SKIP SETUP into demo mode. Only the shell ends the first launch; the keyboard's tabs
// follow the road.
class AppStartCompactWizardTest : public AppStartTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppStartCompactWizardTest, TheWizardLeadsFromTheConsentPageIntoTheShell) {
    const bool byUsb = GetParam();
    namespace compact = app::compact;
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                             .filePath("preferences.json");
    services::PreferenceStore::closeInstance();
    QDir().mkpath(QFileInfo(path).path());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"first_launch": true, "languageCode": "en"})");
    }
    openCompact("compact.consent");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    click("compact.consent.licenceBox");
    click("compact.consent.privacyBox");
    click("compact.consent.next");
    click("compact.introduction.skip");
    QLineEdit* search = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (search = shown<QLineEdit>("compact.country.search")) != nullptr; }));
    QTest::keyClicks(search, "japan");
    auto* list = shown<QListView>("compact.country.list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    drainEvents();
    click("compact.country.next");

    // The keyboard step opens its sheet by itself.
    if (byUsb) {
        click("compact.connection.byUsb");
        click("compact.connection.next");
        // The probe asks each keyboard in real time.
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.row.0") != nullptr; },
                              std::chrono::seconds(20)));
        click("compact.connection.row.0");
        click("compact.connection.connect");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.done") != nullptr; },
                              std::chrono::seconds(20)));
        click("compact.connection.done");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.keyboardStep.tile") != nullptr; },
                              std::chrono::seconds(20)));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
        click("compact.keyboardStep.next");
    } else {
        click("compact.connection.skipSetup");
        click("compact.connection.ok");
    }
    click("compact.categories.chip.Jazz");
    click("compact.categories.next");
    click("compact.regions.next");
    ASSERT_TRUE(waitUntil([&] { return shown("compact.setupCompleted.goToHome") != nullptr; }));
    EXPECT_EQ(shown("compact.setupCompleted.picture") != nullptr, byUsb);
    click("compact.setupCompleted.goToHome");

    auto* shell = dynamic_cast<compact::MobileScreen*>(shown("compact.mobileScreen"));
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(window->findChild<compact::PageStack*>("compact.rootStack")->depth(), 1u);
    EXPECT_EQ(shown("dialog.connection"), nullptr);
    for (int tab = 1; tab <= 3; ++tab) EXPECT_EQ(shell->isTabEnabled(tab), byUsb) << tab;
    EXPECT_EQ(container.read(services::selectedInstrumentProvider).has_value(), byUsb);
    EXPECT_TRUE(waitUntil([] { return services::PreferenceStore::instance()->get<bool>("first_launch") == false; }));
    EXPECT_EQ(services::PreferenceStore::instance()->get<std::string>("selectedCountry"), "JAPAN");
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QString("app_start_compact_wizard_") + (byUsb ? "usb" : "demo")));
}

INSTANTIATE_TEST_SUITE_P(Roads, AppStartCompactWizardTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "byUsb" : "demoMode");
                         });

}  // namespace
}  // namespace crateloom
