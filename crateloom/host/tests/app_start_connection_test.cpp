// The App-start tests of the keyboard's connection roads: the start's own connection, the dialog,
// the probe, a keyboard lost and back, and switches between two keyboards.

#include <iostream>
#include <map>
#include <sstream>

#include "app/services/locale.h"
#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

// The compact shell as the program starts it under the override after an earlier run: its
// start-up binds the connecting service and reconnects the stored keyboard, the simulator, which
// the keyboard button then shows connected.
TEST_F(AppStartTest, UnderTheCompactLayoutTheStoredKeyboardConnects) {
    storePreferences("en");
    openCompact("compact.mobileScreen");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return container.read(services::connectedInstrumentProvider).has_value(); },
                          std::chrono::seconds(20)));
    const auto connected = *container.read(services::connectedInstrumentProvider);
    EXPECT_EQ(connected.instrument, app::model::Instruments::qt52);
    EXPECT_EQ(connected.serialNumber, "A100");
    // The connecting dialog shows over the shell while the lists load, then goes.
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(shown("popup.alert"), nullptr);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_connected"));
}

// The reconnection veil at the compact start, with the content server there and away (its
// alert comes over the page meanwhile): while it shows, its spinner turns over no painted text
// beneath it (a dialog stacked above the veil hides what it covers).
class AppStartVeilTest : public AppStartTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AppStartVeilTest, TheStartsVeilTurnsItsSpinnerOverNoText) {
    const bool offline = GetParam();
    if (offline) peers.stopServer();
    storePreferences("en");
    openCompact("compact.mobileScreen");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    bool veiled = false, alerted = false, veiledUnderAlert = false;
    QStringList covered;
    const auto check = [&] {
        alerted = alerted || shown("popup.alert") != nullptr;
        QWidget* spinner = shown("popup.connecting.spinner");
        if (!spinner) return;
        veiled = true;
        if (shown("popup.alert") && !veiledUnderAlert) {
            veiledUnderAlert = true;
            app::services::testing::saveScreenshot(window.get(), "app_start_compact_veil_and_alert");
        }
        const QRectF box(spinner->mapTo(window.get(), QPoint()), spinner->size());
        const auto layers = app::widgets::openDialogLayers(window.get());
        auto above = std::find(layers.begin(), layers.end(), app::widgets::dialogHolding(spinner).layer());
        std::vector<QRectF> hiding;
        if (above != layers.end()) {
            for (++above; above != layers.end(); ++above) {
                for (const auto& text : app::services::testing::paintedTextItems(*above))
                    hiding.push_back(text.box.translated((*above)->pos()));
            }
        }
        for (const auto& text : app::services::testing::paintedTextItems(window.get())) {
            if (!text.box.intersects(box) || covered.contains(text.text)) continue;
            if (std::any_of(hiding.begin(), hiding.end(), [&](const QRectF& over) {
                    return (over.topLeft() - text.box.topLeft()).manhattanLength() < 1;
                })) {
                continue;
            }
            if (covered.isEmpty()) {
                app::services::testing::saveScreenshot(window.get(), QString("app_start_compact_veil_over_text_") +
                                                                         (offline ? "offline" : "online"));
            }
            covered << text.text;
        }
    };
    ASSERT_TRUE(waitUntil([&] {
        check();
        return container.read(services::connectedInstrumentProvider).has_value() && veiled &&
               shown("dialog.connecting") == nullptr && (!offline || alerted);
    }, std::chrono::seconds(30)));
    EXPECT_TRUE(covered.isEmpty()) << covered.join(" | ").toStdString();
    EXPECT_EQ(veiledUnderAlert, offline);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_compact_after_veil_") +
                                                                         (offline ? "offline" : "online")));
}

INSTANTIATE_TEST_SUITE_P(Server, AppStartVeilTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "away" : "there");
                         });

// FIRMWARE VERSION of the compact menu shows what the keyboard reports after the automatic
// connection at start and again after a second connection from my keyboards, by each road: a
// tap on the keyboard's tile (switch, the automatic connection again) and ADD KEYBOARD's sheet.
class AppStartFirmwareTest : public AppStartTest, public ::testing::WithParamInterface<bool> {
protected:
    QStringList firmwareRow() {
        click("compact.shell.tab.menu");
        QWidget* row = shown("compact.menu.row.firmVersion");
        return row ? app::services::testing::paintedTexts(row) : QStringList{"no row"};
    }
};

TEST_P(AppStartFirmwareTest, TheCompactMenuShowsTheFirmwareAfterEachConnection) {
    const bool bySheet = GetParam();
    openCompactShell();
    if (HasFatalFailure()) return;
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return firmwareRow().contains("1.10"); })) << firmwareRow().join("|").toStdString();

    openMyKeyboards(true);
    ASSERT_FALSE(HasFatalFailure());
    auto* home = shown<app::compact::PageStack>("compact.shell.tabStack.home");
    ASSERT_NE(home, nullptr);
    // The tile's switch disconnects the keyboard first and connects it again; the sheet's probe
    // lists the connected keyboard from its connection and its CONNECT leaves it as it is.
    bool dropped = false;
    const auto drops = container.listen(services::connectedInstrumentProvider,
                                        [&](const auto& connected) { dropped = dropped || !connected; });
    if (bySheet) {
        click("compact.myKeyboards.addKeyboard");
        click("compact.connection.byUsb");
        click("compact.connection.next");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20)));
        click("compact.connection.row.0");
        click("compact.connection.connect");
        ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.done") != nullptr; }, std::chrono::seconds(20)));
        click("compact.connection.done");
    } else {
        QWidget* tile = shown("compact.myKeyboards.tile.0");
        QWidget* picture = tile ? tile->findChild<QWidget*>("keyboardView.picture") : nullptr;
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        drainEvents();
        click("switchKeyboard.ok");
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            return (bySheet || dropped) && container.read(services::connectedInstrumentProvider) &&
                   !shown("dialog.connecting");
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(dropped, !bySheet);
    home->popToFirst();
    EXPECT_TRUE(waitUntil([&] { return firmwareRow().contains("1.10"); })) << firmwareRow().join("|").toStdString();
    EXPECT_EQ(container.read(services::deviceModelVersionProvider), "1.10");
}

INSTANTIATE_TEST_SUITE_P(Roads, AppStartFirmwareTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "addKeyboardSheet" : "tileSwitch");
                         });

// KEYBOARD LIST > ADD KEYBOARD > BY USB > NEXT probes for keyboards, which lets go of the one
// connected; it is connected again when the probe ends, and stays so when the dialog closes.
TEST_F(AppStartKeyboardTest, ProbingForAnotherKeyboardLeavesTheConnectedOneConnected) {
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    openMyKeyboards(false);
    click("myKeyboards.addKeyboard");
    click("connection.byUsb");
    click("connection.next");
    ASSERT_TRUE(waitUntil([&] { return shown("connection.row.0") != nullptr; }, std::chrono::seconds(20)));
    EXPECT_TRUE(waitUntil([&] { return container.read(services::connectedInstrumentProvider).has_value(); },
                          std::chrono::seconds(10)));
    click("connection.close");
    EXPECT_EQ(shown("dialog.connection"), nullptr);
    EXPECT_FALSE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider).has_value(); },
                           std::chrono::seconds(2)));
    const auto connected = container.read(services::connectedInstrumentProvider);
    ASSERT_TRUE(connected.has_value());
    EXPECT_EQ(connected->serialNumber, "A100");
    EXPECT_EQ(connected->connectType, app::model::ConnectType::usb);
}

// The connecting veil holds the window while the probe and the connection run; the found rows,
// the check mark and DONE come once it has gone, never under its spinner.
TEST_F(AppStartKeyboardTest, TheConnectionDialogShowsItsRowsAndCheckMarkOnlyOnceTheVeilHasGone) {
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
    openMyKeyboards(false);
    click("myKeyboards.addKeyboard");
    click("connection.byUsb");
    click("connection.next");
    bool veilSeen = false, underVeil = false, bothSpinnersSeen = false;
    std::vector<QRect> spinnersApart;
    const auto shownAlone = [&](const QString& name) {
        const bool veiled = shown("dialog.connecting") != nullptr;
        const bool isShown = shown(name) != nullptr;
        veilSeen = veilSeen || veiled;
        underVeil = underVeil || (isShown && veiled);
        // The page's own spinner and the veil's stand as one.
        QWidget* own = shown("connection.waiting");
        QWidget* veils = shown("popup.connecting.spinner");
        if (own && veils) {
            if (!bothSpinnersSeen) app::services::testing::saveScreenshot(window.get(), "app_start_connection_one_spinner");
            bothSpinnersSeen = true;
            const QRect ownBox(own->mapTo(window.get(), QPoint()), own->size());
            const QRect veilBox(veils->mapTo(window.get(), QPoint()), veils->size());
            if (ownBox != veilBox) spinnersApart = {ownBox, veilBox};
        }
        return isShown;
    };
    ASSERT_TRUE(waitUntil([&] { return shownAlone("connection.row.0"); }, std::chrono::seconds(30)));
    EXPECT_TRUE(veilSeen);
    EXPECT_FALSE(underVeil) << "a row under the probe's veil";
    click("connection.row.0");
    click("connection.connect");
    veilSeen = false;
    ASSERT_TRUE(waitUntil([&] { return shownAlone("connection.complete"); }, std::chrono::seconds(30)));
    // The keyboard chosen is the one connected: nothing is opened or loaded, no veil comes.
    EXPECT_FALSE(veilSeen);
    EXPECT_FALSE(underVeil) << "the check mark under the connection's veil";
    EXPECT_FALSE(bothSpinnersSeen);
    EXPECT_TRUE(spinnersApart.empty()) << "the page's spinner at " << spinnersApart.front().x() << ","
                                       << spinnersApart.front().y() << ", the veil's at " << spinnersApart.back().x()
                                       << "," << spinnersApart.back().y();
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_connection_connected"));
    click("connection.done");
    EXPECT_EQ(shown("dialog.connection"), nullptr);
    EXPECT_TRUE(root->container().read(services::connectedInstrumentProvider).has_value());
}

// Compact KEYBOARD LIST > ADD KEYBOARD > BY USB > NEXT: the probe's veil turns its one spinner
// above the sheet, over nothing the user must read.
TEST_F(AppStartTest, OverTheCompactConnectionSheetTheVeilsSpinnerStandsAboveTheSheet) {
    openCompactShell();
    if (HasFatalFailure()) return;
    openMyKeyboards(true);
    ASSERT_FALSE(HasFatalFailure());
    click("compact.myKeyboards.addKeyboard");
    click("compact.connection.byUsb");
    click("compact.connection.next");
    QWidget* spinner = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (spinner = shown("popup.connecting.spinner")) != nullptr; },
                          std::chrono::seconds(20)));
    drainEvents();
    const auto sheet = app::widgets::newestDialogBox(window.get());
    ASSERT_TRUE(sheet.has_value());
    const QRect box(spinner->mapTo(window.get(), QPoint()), spinner->size());
    EXPECT_LT(box.bottom(), sheet->top());
    EXPECT_NEAR(box.center().x(), window->width() / 2, 1);
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), "app_start_compact_sheet_veil"));
    ASSERT_TRUE(waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20)));
}

// BY Wi-Fi on a computer whose discovery service is not running (as on the test machines, which
// run no Avahi daemon): the page says why no keyboard is listed.
TEST_F(AppStartKeyboardTest, WithoutTheDiscoveryServiceTheWiFiPageSaysWhyItListsNothing) {
    if (!services::netWorkService()->started() && !services::netWorkService()->unavailable()) {
        // Not decided yet: the start's discovery is still starting.
        waitUntil([] { return services::netWorkService()->started() || services::netWorkService()->unavailable(); });
    }
    if (services::netWorkService()->started()) GTEST_SKIP() << "a discovery service runs here";
    for (const bool compact : {false, true}) {
        if (compact) {
            closeApp();
            openCompactShell();
        } else {
            storePreferences("en");
            start();
        }
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(services::netWorkService()->unavailable());
        const QString text = app::l10n::L10nEn().networkDiscoveryUnavailable();
        if (!compact) {
            ASSERT_TRUE(waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20)));
            openMyKeyboards(false);
            click("myKeyboards.addKeyboard");
            click("connection.byWiFi");
            click("connection.next");
            // The probe's veil turns its spinner off the dialog, never over the message.
            bool covered = false, veiled = false;
            const auto noticeShown = [&] {
                QWidget* notice = shown("connection.discoveryUnavailable");
                QWidget* spinner = shown("popup.connecting.spinner");
                veiled = veiled || (notice && spinner);
                if (notice && spinner) {
                    const QRect spinnerBox(spinner->mapTo(window.get(), QPoint()), spinner->size());
                    const QRect noticeBox(notice->mapTo(window.get(), QPoint()), notice->size());
                    const QRect dialogBox = *app::widgets::newestDialogBox(window.get());
                    covered = covered || spinnerBox.intersects(noticeBox) || spinnerBox.intersects(dialogBox);
                    if (!covered) app::services::testing::saveScreenshot(window.get(), "app_start_wifi_probe_veil");
                }
                return notice != nullptr;
            };
            ASSERT_TRUE(waitUntil(noticeShown, std::chrono::seconds(20)));
            // The page builds its rows again when the probe ends: the notice is read once the veil has gone.
            ASSERT_TRUE(waitUntil([&] { return noticeShown() && shown("dialog.connecting") == nullptr; },
                                  std::chrono::seconds(20)));
            EXPECT_TRUE(veiled);
            EXPECT_FALSE(covered) << "the veil's spinner over the dialog";
            EXPECT_EQ(dynamic_cast<app::widgets::ParagraphText*>(shown("connection.discoveryUnavailable"))->text(), text);
            auto* list = shown<QScrollArea>("connection.list");
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "a scroll bar over a list that does not scroll";
        } else {
            auto* shell = dynamic_cast<app::compact::MobileScreen*>(shown("compact.mobileScreen"));
            ASSERT_NE(shell, nullptr);
            auto* page = new app::compact::ConnectionSelectPage(root->container(), app::compact::ConnectionLook::menu,
                                                           app::desktop::ConnectionRoad::wifi);
            page->setParent(shell);
            page->setGeometry(shell->rect());
            page->show();
            ASSERT_TRUE(waitUntil([&] { return !page->notice().isEmpty(); }, std::chrono::seconds(20)));
            EXPECT_EQ(page->notice(), text);
            auto* list = page->findChild<QScrollArea*>("compact.connection.list");
            ASSERT_NE(list, nullptr);
            EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "a scroll bar over a list that does not scroll";
        }
        EXPECT_TRUE(app::services::testing::saveScreenshot(
            window.get(), QString("app_start_wifi_without_discovery_") + (compact ? "compact" : "desktop")));
    }
}

// The keyboard is lost (its simulator killed, its socket files left behind) and comes back (the
// simulator started again on the same sockets and serial), after each way of connecting it: the
// start's own connection, then a reconnection, or the connection dialog, or the probe for
// another keyboard. Each time it is connected again by itself.
enum class ConnectedBy { start, dialog, probe };

struct LossCase {
    const char* name;
    ConnectedBy way;
};

class AppStartKeyboardLossTest : public AppStartKeyboardTest, public ::testing::WithParamInterface<LossCase> {
protected:
    bool connectedAndSettled() const {
        return root->container().read(services::connectedInstrumentProvider).has_value() &&
               shown("dialog.connecting") == nullptr;
    }
    void connectBy(ConnectedBy way) {
        if (way == ConnectedBy::start) return;
        openMyKeyboards(false);
        click("myKeyboards.addKeyboard");
        click("connection.byUsb");
        click("connection.next");
        ASSERT_TRUE(waitUntil([&] { return shown("connection.row.0") != nullptr; }, std::chrono::seconds(30)));
        if (way == ConnectedBy::probe) {
            click("connection.close");
        } else {
            click("connection.row.0");
            click("connection.connect");
            ASSERT_TRUE(waitUntil([&] { return shown("connection.complete") != nullptr; }, std::chrono::seconds(30)))
                << shownAlert().toStdString();
            click("connection.done");
        }
        ASSERT_TRUE(waitUntil([&] { return connectedAndSettled(); }, std::chrono::seconds(20)));
    }
};

TEST_P(AppStartKeyboardLossTest, AKeyboardThatComesBackIsConnectedAgain) {
    storePreferences("en");
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& container = root->container();
    ASSERT_TRUE(waitUntil([&] { return connectedAndSettled(); }, std::chrono::seconds(20)));
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        connectBy(GetParam().way);
        ASSERT_FALSE(HasFatalFailure());
        peers.killSimulator();
        ASSERT_TRUE(waitUntil([&] { return !container.read(services::connectedInstrumentProvider); },
                              std::chrono::seconds(3)));
        // Away for a while, as a keyboard switched off and on again.
        waitUntil([] { return false; }, std::chrono::milliseconds(1500));
        ASSERT_TRUE(peers.startSimulator());
        ASSERT_TRUE(waitUntil([&] { return connectedAndSettled(); }, std::chrono::seconds(20)));
        EXPECT_EQ(container.read(services::connectedInstrumentProvider)->serialNumber, "A100");
        EXPECT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
    }
    EXPECT_TRUE(app::services::testing::saveScreenshot(window.get(), QString("app_start_keyboard_back_") +
                                                                         GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Ways, AppStartKeyboardLossTest,
                         ::testing::Values(LossCase{"afterTheStart", ConnectedBy::start},
                                           LossCase{"afterTheDialog", ConnectedBy::dialog},
                                           LossCase{"afterTheProbe", ConnectedBy::probe}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two keyboards on one simulator whose USB ports have the same name, a ZRD-QT52 (A100, stored and
// connected at the start) and a ZRD-QT32 (B200); each road ends connected to the keyboard chosen,
// at the first try, turn by turn the other one.
class AppStartTwoKeyboardsTest : public AppStartTest, public ::testing::WithParamInterface<bool> {
protected:
    AppStartTwoKeyboardsTest() : AppStartTest({}, {"--keyboard", "model=ZRD-QT32,serial=B200"}) {}

    struct Keyboard {
        const char* model;
        const char* serial;
    };
    static constexpr Keyboard kKeyboards[] = {{"ZRD-QT32", "B200"}, {"ZRD-QT52", "A100"}};

    bool compact() const { return GetParam(); }
    QString named(const char* control) const {
        return (compact() ? QStringLiteral("compact.") : QString()) + QString::fromLatin1(control);
    }
    // The shell started with both keyboards in my keyboards, the QT52 selected and connected,
    // and the page of my keyboards open.
    void startOnMyKeyboards() {
        storeKeyboards(true);
        ASSERT_FALSE(HasFatalFailure());
        if (compact()) {
            openCompact("compact.mobileScreen");
        } else {
            start();
        }
        ASSERT_FALSE(HasFatalFailure());
        openMyKeyboards(compact());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(root->container().read(services::myKeyboardsListProvider).size(), 2u);
        ASSERT_TRUE(waitUntil([&] { return settledOn("A100"); }, std::chrono::seconds(20)));
    }
    bool settledOn(const std::string& serial) const {
        const auto connected = root->container().read(services::connectedInstrumentProvider);
        return connected && connected->serialNumber == serial && shown("dialog.connecting") == nullptr;
    }
    // The first shown widget named `prefix` + N that paints `text`.
    QWidget* shownWith(const QString& prefix, const QString& text) const {
        for (int index = 0; index < 8; ++index) {
            QWidget* widget = shown(prefix + QString::number(index));
            if (!widget) continue;
            // A tile's name is a text of its own, drawn through its dimming effect.
            QStringList texts = app::services::testing::paintedTexts(widget);
            for (auto* name : widget->findChildren<QWidget*>("keyboardView.name")) {
                if (const auto* line = dynamic_cast<app::widgets::PaletteText*>(name)) texts << line->text();
            }
            if (texts.join(" ").contains(text)) return widget;
        }
        return nullptr;
    }
    QString shownAlert() const {
        auto* text = shown<app::widgets::ParagraphText>("popup.message");
        return text ? text->text() : QString();
    }
    // ADD KEYBOARD > BY USB > NEXT lists both keyboards; `chosen` is picked and CONNECT connects
    // it at once, its check mark and DONE shown.
    void connectThroughTheDialog(const Keyboard& chosen) {
        click(named("myKeyboards.addKeyboard"));
        click(named("connection.byUsb"));
        click(named("connection.next"));
        ASSERT_TRUE(waitUntil([&] { return shown(named("connection.row.1")) != nullptr; }, std::chrono::seconds(30)))
            << "both keyboards listed";
        QWidget* row = shownWith(named("connection.row."), chosen.model);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        drainEvents();
        click(named("connection.connect"));
        const QString done = named(compact() ? "connection.done" : "connection.complete");
        ASSERT_TRUE(waitUntil([&] { return shown(done) != nullptr || shown("popup.alert") != nullptr; },
                              std::chrono::seconds(30)));
        ASSERT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
        EXPECT_TRUE(settledOn(chosen.serial));
        click(named("connection.done"));
        ASSERT_TRUE(waitUntil([&] { return settledOn(chosen.serial); }, std::chrono::seconds(20)));
    }
};

TEST_P(AppStartTwoKeyboardsTest, ConnectingTheOtherKeyboardAfterTheProbeConnectsItAtTheFirstTry) {
    startOnMyKeyboards();
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        connectThroughTheDialog(kKeyboards[round % 2]);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// As a user who connected the QT32 through the dialog, then switches by the tiles.
TEST_P(AppStartTwoKeyboardsTest, EachSwitchEndsConnectedToTheChosenKeyboard) {
    startOnMyKeyboards();
    ASSERT_FALSE(HasFatalFailure());
    connectThroughTheDialog(kKeyboards[0]);
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Keyboard& chosen = kKeyboards[(round + 1) % 2];
        QWidget* tile = shownWith(named("myKeyboards.tile."), chosen.model);
        QWidget* picture = tile ? tile->findChild<QWidget*>("keyboardView.picture") : nullptr;
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        drainEvents();
        click("switchKeyboard.ok");
        ASSERT_TRUE(waitUntil([&] { return settledOn(chosen.serial) || shown("popup.alert") != nullptr; },
                              std::chrono::seconds(30)));
        ASSERT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
    }
    EXPECT_TRUE(app::services::testing::saveScreenshot(
        window.get(), QString("app_start_switched_keyboards_") + (compact() ? "compact" : "desktop")));
}

// A switch whose keyboards are killed moments after OK (the simulator program): NOT CONNECTED in
// words and no keyboard named; the chosen keyboard, the selected one now, is connected by itself
// once the keyboards are back.
TEST_P(AppStartTwoKeyboardsTest, ASwitchWhoseKeyboardsAreKilledSaysNotConnectedAndConnectsOnTheirReturn) {
    startOnMyKeyboards();
    ASSERT_FALSE(HasFatalFailure());
    int right = 0;
    std::vector<double> alerts, back;
    std::map<std::string, int> asked;
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Keyboard& chosen = kKeyboards[round % 2];
        QWidget* tile = shownWith(named("myKeyboards.tile."), chosen.model);
        QWidget* picture = tile ? tile->findChild<QWidget*>("keyboardView.picture") : nullptr;
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
        drainEvents();
        click("switchKeyboard.ok");
        waitUntil([] { return false; }, std::chrono::milliseconds(100 + 100 * (round % 5)));
        for (const char* keyboard : {"1", "2"}) {
            std::istringstream words(peers.simulatorCommand(std::string("counts ") + keyboard));
            for (std::string word; words >> word;) {
                const auto equals = word.find('=');
                if (equals != std::string::npos) asked[word.substr(0, equals)] += std::stoi(word.substr(equals + 1));
            }
        }
        peers.killSimulator();
        const auto killed = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(30)));
        alerts.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count());
        const bool said = shownAlert() == "NOT CONNECTED";
        EXPECT_TRUE(said) << shownAlert().toStdString();
        const bool none = !root->container().read(services::connectedInstrumentProvider).has_value();
        EXPECT_TRUE(none);
        EXPECT_EQ(root->container().read(services::selectedInstrumentProvider)->serialNumber, chosen.serial);
        click("popup.close");
        ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") == nullptr; }));
        ASSERT_TRUE(peers.startSimulator());
        const auto restarted = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitUntil([&] { return settledOn(chosen.serial); }, std::chrono::seconds(20)));
        back.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count());
        right += said && none;
    }
    const auto range = [](const std::vector<double>& seconds) {
        const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
        return std::to_string(*low) + "-" + std::to_string(*high);
    };
    std::ostringstream requests;
    for (const auto& [operation, count] : asked) {
        if (count) requests << operation << "=" << count << " ";
    }
    std::cout << "ROAD switchKilled" << (compact() ? "Compact" : "Desktop") << " kill to alert: rounds "
              << roadRounds() << ", right " << right << ", seconds " << range(alerts) << ", back connected "
              << range(back) << ", requests before the kills " << requests.str() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Layouts, AppStartTwoKeyboardsTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "compact" : "desktop"); });

// The user's CONNECT against the simulator program, with the stored keyboard absent (another
// serial is selected): NEXT lists the keyboard on the cable and CONNECT connects it. Each round
// the keyboard is another one (a new serial on the same drives and sockets), as a user trying
// keyboard after keyboard, so none of them is connected by itself before the user's CONNECT.
enum class ConnectRoad {
    killed,       // the simulator killed moments after CONNECT: the alert, never DONE
    swapped,      // the chosen keyboard swapped for another at its port, asked by the automatic
                  // work while the list shows; CONNECT takes what it answered
    swappedEarly, // as swapped, CONNECT pressed while the automatic work asks it
    probeKilled,  // the simulator killed moments after NEXT: an empty list, never DONE
};

struct ConnectRoadCase {
    const char* name;
    ConnectRoad road;
    bool compact;
};
void PrintTo(const ConnectRoadCase& c, std::ostream* out) { *out << c.name; }

class AppStartConnectRoadTest : public AppStartKeyboardTest, public ::testing::WithParamInterface<ConnectRoadCase> {
protected:
    bool compact() const { return GetParam().compact; }
    QString named(const char* control) const {
        return (compact() ? QStringLiteral("compact.") : QString()) + QString::fromLatin1(control);
    }
    QString doneName() const { return named(compact() ? "connection.done" : "connection.complete"); }
    std::map<std::string, int> counts() {
        std::map<std::string, int> result;
        std::istringstream words(peers.simulatorCommand("counts 1"));
        std::string word;
        while (words >> word) {
            const auto equals = word.find('=');
            if (equals != std::string::npos) result[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
        }
        return result;
    }
    std::optional<app::model::ConnectedInstrument> connectedNow() const {
        return root->container().read(services::connectedInstrumentProvider);
    }
    // No connecting work under way (its flag is on from before it asks a keyboard until it has let
    // it go) and no connecting dialog.
    bool idle() const {
        return !services::connectingService().connecting() && shown("dialog.connecting") == nullptr;
    }
    // The automatic work a keyboard's arrival starts (the start's lead, 200 ms after an attach)
    // has asked it and let it go: the keyboard, a simulator started anew and so counting from
    // nought, has been asked who it is, and the work has ended.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return counts()["identity"] > 0 && idle(); }, std::chrono::seconds(20)));
    }
    // ADD KEYBOARD > BY USB > NEXT, and the one row chosen.
    void probeAndChoose() {
        click(named("myKeyboards.addKeyboard"));
        click(named("connection.byUsb"));
        click(named("connection.next"));
        ASSERT_TRUE(waitUntil([&] { return shown(named("connection.row.0")) != nullptr; }, std::chrono::seconds(30)));
        click(named("connection.row.0"));
    }
    // The page's answer to CONNECT: DONE (true) or the alert (false).
    std::optional<bool> answer() {
        if (!waitUntil([&] { return shown(doneName()) != nullptr || shown("popup.alert") != nullptr; },
                       std::chrono::seconds(30)))
            return std::nullopt;
        return shown("popup.alert") == nullptr;
    }
    void closeDialog() {
        if (shown("popup.alert")) click("popup.close");
        ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") == nullptr; }));
        click(named("connection.close"));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connection") == nullptr; }));
    }
    static double since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void report(const std::string& what, int rounds, int right, const std::vector<double>& seconds,
                const std::string& requests) {
        const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
        std::cout << "ROAD " << GetParam().name << " " << what << ": rounds " << rounds << ", right " << right
                  << ", seconds " << (seconds.empty() ? 0 : *low) << "-" << (seconds.empty() ? 0 : *high)
                  << ", requests " << requests << std::endl;
    }
};

TEST_P(AppStartConnectRoadTest, ConnectEndsInWhatTheKeyboardsStateSays) {
    storeKeyboards(false);
    editPreferences(R"(\"serialNumber\": \"A100\"}",)", R"(\"serialNumber\": \"Z900\"}",)");
    ASSERT_FALSE(HasFatalFailure());
    // The keyboard of the first round is another than the stored one.
    peers.killSimulator();
    ASSERT_TRUE(peers.startSimulatorAs("model=ZRD-QT52,serial=R0"));
    if (compact()) {
        openCompact("compact.mobileScreen");
    } else {
        open("desktopMainPage");
    }
    ASSERT_FALSE(HasFatalFailure());
    openMyKeyboards(compact());
    ASSERT_FALSE(HasFatalFailure());
    settle();
    ASSERT_FALSE(HasFatalFailure());
    int right = 0;
    std::vector<double> seconds;
    std::map<std::string, int> asked;
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (GetParam().road != ConnectRoad::probeKilled) {
            probeAndChoose();
            ASSERT_FALSE(HasFatalFailure());
        }
        if (GetParam().road == ConnectRoad::probeKilled) {
            click(named("myKeyboards.addKeyboard"));
            click(named("connection.byUsb"));
            click(named("connection.next"));
            waitUntil([] { return false; }, std::chrono::milliseconds(100 + 100 * (round % 5)));
            const auto before = counts();
            peers.killSimulator();
            const auto killed = std::chrono::steady_clock::now();
            // The probe's veil goes and its page lists nothing: no DONE, no alert.
            ASSERT_TRUE(waitUntil([&] { return shown(named("connection.usbSelect")) != nullptr &&
                                               shown("dialog.connecting") == nullptr; },
                                  std::chrono::seconds(30)));
            seconds.push_back(since(killed));
            const bool empty = shown(named("connection.row.0")) == nullptr;
            EXPECT_TRUE(empty);
            EXPECT_EQ(shown(doneName()), nullptr);
            EXPECT_EQ(shown("popup.alert"), nullptr) << shownAlert().toStdString();
            EXPECT_FALSE(connectedNow().has_value());
            right += empty && shown(doneName()) == nullptr && !connectedNow();
            for (const auto& [operation, count] : before) asked[operation] += count;
            closeDialog();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(peers.startSimulatorAs(QStringLiteral("model=ZRD-QT52,serial=R%1").arg(round + 1)));
            settle();
            ASSERT_FALSE(HasFatalFailure());
            continue;
        }
        if (GetParam().road == ConnectRoad::killed) {
            click(named("connection.connect"));
            const auto pressed = std::chrono::steady_clock::now();
            waitUntil([] { return false; }, std::chrono::milliseconds(100 + 100 * (round % 5)));
            const auto before = counts();
            peers.killSimulator();
            const auto killed = std::chrono::steady_clock::now();
            const auto connected = answer();
            ASSERT_TRUE(connected.has_value());
            // DONE only with the keyboard connected, which a killed one is not for long; here it
            // was killed before its lists could have loaded.
            EXPECT_FALSE(*connected) << "DONE after " << since(pressed) << " s with " << (connectedNow() ? "a" : "no")
                                     << " keyboard connected";
            EXPECT_FALSE(connectedNow().has_value());
            right += !*connected && !connectedNow();
            seconds.push_back(since(killed));
            for (const auto& [operation, count] : before) asked[operation] += count;
            closeDialog();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(peers.startSimulatorAs(QStringLiteral("model=ZRD-QT52,serial=R%1").arg(round + 1)));
            settle();
            ASSERT_FALSE(HasFatalFailure());
            continue;
        }
        const std::string serial = "S" + std::to_string(round);
        const std::string version = "1.2" + std::to_string(round % 10);
        const auto before = counts();
        ASSERT_EQ(peers.simulatorCommand("unplug 1").rfind("OK", 0), 0u);
        ASSERT_EQ(peers.simulatorCommand("plug 1 serial=" + serial + " version=" + version).rfind("OK", 0), 0u);
        if (GetParam().road == ConnectRoad::swapped) {
            // The automatic work asks the keyboard that came (its serial last), then lets it go.
            ASSERT_TRUE(waitUntil([&] { return counts()["serial-number"] > before.at("serial-number") &&
                                               !services::connectingService().connecting(); },
                                  std::chrono::seconds(20)));
        } else {
            ASSERT_TRUE(waitUntil([&] { return counts()["msd-mode-off"] > before.at("msd-mode-off"); },
                                  std::chrono::seconds(20)));
        }
        click(named("connection.connect"));
        const auto pressed = std::chrono::steady_clock::now();
        const auto connected = answer();
        ASSERT_TRUE(connected.has_value());
        const double took = since(pressed);
        EXPECT_TRUE(*connected) << shownAlert().toStdString();
        const auto now = connectedNow();
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(now->serialNumber, serial);
        EXPECT_EQ(now->version, version);
        EXPECT_EQ(root->container().read(services::selectedInstrumentProvider)->serialNumber, serial);
        click(named("connection.done"));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connection") == nullptr && shown("dialog.connecting") == nullptr; },
                              std::chrono::seconds(20)));
        // An identity request still on its way is counted: the native side sends it at the end of
        // its call, after its pause.
        ASSERT_TRUE(waitUntil([] {
            const auto work = engine::pendingWork();
            return work.waiting == 0 && work.running == 0 && !services::controller().lock().isLocked();
        }, std::chrono::seconds(20)));
        const auto after = counts();
        const int identities = after.at("identity") - before.at("identity");
        if (GetParam().road == ConnectRoad::swapped) {
            EXPECT_EQ(identities, 1);
        }
        right += *connected && now->serialNumber == serial && (GetParam().road != ConnectRoad::swapped || identities == 1);
        seconds.push_back(took);
        for (const auto& [operation, count] : after) asked[operation] += count - before.at(operation);
    }
    std::ostringstream requests;
    for (const auto& [operation, count] : asked) {
        if (count) requests << operation << "=" << count << " ";
    }
    report(GetParam().road == ConnectRoad::killed        ? "kill to alert"
           : GetParam().road == ConnectRoad::probeKilled ? "kill to the probe's end"
                                                         : "CONNECT to DONE",
           roadRounds(), right, seconds,
           requests.str());
}

INSTANTIATE_TEST_SUITE_P(Roads, AppStartConnectRoadTest,
                         ::testing::Values(ConnectRoadCase{"killedDesktop", ConnectRoad::killed, false},
                                           ConnectRoadCase{"killedCompact", ConnectRoad::killed, true},
                                           ConnectRoadCase{"swappedDesktop", ConnectRoad::swapped, false},
                                           ConnectRoadCase{"swappedCompact", ConnectRoad::swapped, true},
                                           ConnectRoadCase{"swappedEarlyDesktop", ConnectRoad::swappedEarly, false},
                                           ConnectRoadCase{"swappedEarlyCompact", ConnectRoad::swappedEarly, true},
                                           ConnectRoadCase{"probeKilledDesktop", ConnectRoad::probeKilled, false},
                                           ConnectRoadCase{"probeKilledCompact", ConnectRoad::probeKilled, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the keyboard gave, in either layout: the firmware on the menu, the keyboard's name and its
// drive figures on the top bar (the compact keyboard button and its drive card) and the drive
// page's memory line. A change of language or colour mode, which builds the pages anew, keeps
// each or loads it again: never an empty place.
struct KeyboardValuesCase {
    const char* name;
    bool compact;
    bool language;  // else the colour mode
};
void PrintTo(const KeyboardValuesCase& c, std::ostream* out) { *out << c.name; }

class AppStartKeyboardValuesTest : public AppStartTest, public ::testing::WithParamInterface<KeyboardValuesCase> {
protected:
    // The places, each reached as a user reaches it.
    std::vector<QString> places() const {
        if (GetParam().compact) {
            // The keyboard button paints a picture: the drive card it opens only when connected
            // names the keyboard.
            return {"compact.menu.row.firmVersion", "compact.driveInfo.name", "compact.driveInfo.usage",
                    "compact.userDrive.memoryText"};
        }
        return {"menuRow.firmVersion", "topBar.drive.name", "topBar.drive.size", "drive.memoryText"};
    }
    void closeCompactDrive() {
        while (shown("compact.userDrive")) click("compact.userDrive.back");
        if (QWidget* card = shown("compact.driveInfo")) {
            QTest::keyClick(card, Qt::Key_Escape);
            drainEvents();
            waitUntil([&] { return shown("compact.driveInfo") == nullptr; });
        }
    }
    void reach(const QString& place) {
        auto& container = root->container();
        const auto menu = [&](DrovikAppMenu to) {
            container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(to);
            drainEvents();
        };
        if (!GetParam().compact) {
            if (place == "menuRow.firmVersion") menu(DrovikAppMenu::menu);
            else if (place == "drive.memoryText") menu(DrovikAppMenu::expansionDrive);
            else menu(DrovikAppMenu::home);
            return;
        }
        closeCompactDrive();
        if (place == "compact.menu.row.firmVersion") {
            click("compact.shell.tab.menu");
            return;
        }
        click("compact.shell.tab.home");
        click("compact.keyboardButton");
        if (place == "compact.userDrive.memoryText") click("compact.driveInfo.userDrive");
    }
    // What the place paints, once it paints a figure.
    QString value(const QString& place) {
        reach(place);
        QString painted;
        waitUntil([&] {
            QWidget* widget = shown(place);
            painted = widget ? app::services::testing::paintedTexts(widget).join(" ") : QString();
            return std::any_of(painted.begin(), painted.end(), [](QChar c) { return c.isLetterOrNumber(); });
        }, std::chrono::seconds(20));
        return painted;
    }
    // The figures of a text, which a language writes in its own words around them.
    static QString figures(const QString& text) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit()) digits += c;
        }
        return digits;
    }
    void change() {
        const bool compact = GetParam().compact;
        if (compact) {
            closeCompactDrive();
            click("compact.shell.tab.menu");
        } else {
            click("topBar.menu.menu");
        }
        if (GetParam().language) {
            const int row = app::desktop::languageRow(app::l10n::languageCode(app::l10n::Language::de));
            click(compact ? "compact.menu.row.language" : "menuRow.language");
            auto* list = shown<QListView>(compact ? "compact.language.list" : "languageList");
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
            drainEvents();
            if (compact) click("compact.language.switch");
            ASSERT_TRUE(waitUntil([&] { return root->container().read(services::localeProvider) == "de"; }));
        } else {
            click(compact ? "compact.menu.row.colorMode" : "menuRow.colorMode");
            click("radioButton.2");
            ASSERT_TRUE(waitUntil([] { return app::widgets::drovikColors().brightness() == services::Brightness::light; }));
            if (compact) click("compact.appBar.back");
        }
        drainEvents();
    }
};

TEST_P(AppStartKeyboardValuesTest, EachValueTheKeyboardGaveIsKeptOrLoadedAgainAfterTheChange) {
    const KeyboardValuesCase& c = GetParam();
    startWithCatalogue(c.compact, "en");
    ASSERT_FALSE(HasFatalFailure());
    std::map<QString, QString> before;
    for (const QString& place : places()) {
        before[place] = value(place);
        ASSERT_FALSE(figures(before[place]).isEmpty()) << place.toStdString() << ": " << before[place].toStdString();
    }
    EXPECT_TRUE(before[places().front()].contains("1.10")) << before[places().front()].toStdString();
    change();
    ASSERT_FALSE(HasFatalFailure());
    for (const QString& place : places()) {
        SCOPED_TRACE(place.toStdString());
        // Loaded again, a value comes once the keyboard has answered.
        QString after;
        waitUntil([&] {
            after = value(place);
            return c.language ? figures(after) == figures(before[place]) && !after.isEmpty() : after == before[place];
        }, std::chrono::seconds(20));
        EXPECT_FALSE(after.isEmpty());
        if (c.language) {
            EXPECT_EQ(figures(after).toStdString(), figures(before[place]).toStdString()) << after.toStdString();
        } else {
            EXPECT_EQ(after.toStdString(), before[place].toStdString());
        }
        if (place == places().back()) {
            EXPECT_TRUE(app::services::testing::saveScreenshot(
                window.get(), QStringLiteral("app_start_keyboard_values_%1").arg(c.name)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, AppStartKeyboardValuesTest,
                         ::testing::Values(KeyboardValuesCase{"desktop_language", false, true},
                                           KeyboardValuesCase{"desktop_colour_mode", false, false},
                                           KeyboardValuesCase{"compact_language", true, true},
                                           KeyboardValuesCase{"compact_colour_mode", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
