// The App-start roads where a turn for another keyboard fails while one is connected, from the
// program's real entry against the keyboard simulator as a program, in both layouts: CONNECT of a
// keyboard unplugged moments after, CONNECT of a keyboard that never says who it is, and a switch
// whose keyboard is unplugged moments after OK and plugged in again.

#include <iostream>
#include <map>
#include <sstream>

#include "crateloom/host/tests/app_start_fixture.h"

namespace crateloom {
namespace {

enum class GivenBackRoad {
    connectUnplugged,  // CONNECT of the QT32, unplugged 0.1-0.5 s after: the QT52 is connected again
    connectUnanswered, // CONNECT of the QT32, plugged in anew after the probe and never answering
    switchUnplugged,   // a switch by a tile, its keyboard unplugged 0.1-0.5 s after OK and plugged again
};

struct GivenBackCase {
    const char* name;
    GivenBackRoad road;
    bool compact;
};
void PrintTo(const GivenBackCase& c, std::ostream* out) { *out << c.name; }

// The simulator's keyboards: 1 the QT52 A100 (stored and selected), 2 the QT32 B200.
class AppStartGivenBackTest : public AppStartTest, public ::testing::WithParamInterface<GivenBackCase> {
protected:
    AppStartGivenBackTest() : AppStartTest({}, {"--keyboard", "model=ZRD-QT32,serial=B200"}) {}

    bool compact() const { return GetParam().compact; }
    QString named(const char* control) const {
        return (compact() ? QStringLiteral("compact.") : QString()) + QString::fromLatin1(control);
    }
    std::optional<app::model::ConnectedInstrument> connectedNow() const {
        return root->container().read(services::connectedInstrumentProvider);
    }
    std::optional<std::string> selectedNow() const {
        const auto selection = root->container().read(services::selectedInstrumentProvider);
        return selection ? std::optional(selection->serialNumber) : std::nullopt;
    }
    std::vector<std::string> mineNow() const {
        std::vector<std::string> serials;
        for (const auto& entry : root->container().read(services::myKeyboardsListProvider))
            serials.push_back(entry->serialNumber);
        return serials;
    }
    bool settledOn(const std::string& serial) const {
        const auto connected = connectedNow();
        return connected && connected->serialNumber == serial && shown("dialog.connecting") == nullptr;
    }
    // No connecting work under way and no connecting dialog.
    bool idle() const {
        return !services::connectingService().connecting() && shown("dialog.connecting") == nullptr;
    }
    // The arrival the program lists at a USB port: 0 while it lists none there.
    std::int64_t arrivalOf(const std::string& port) const {
        for (const auto& device : root->container().read(services::deviceDataProvider)) {
            if (device.usbDeviceData && device.usbDeviceData->id == port) return device.usbDeviceData->arrival;
        }
        return 0;
    }
    QString alertWords() const {
        QStringList words;
        for (const char* name : {"popup.message", "popup.subMessage"}) {
            if (auto* text = shown<app::widgets::ParagraphText>(name)) words << text->text();
        }
        return words.join(" / ");
    }
    // The first shown widget named `prefix` + N that paints `text`.
    QWidget* shownWith(const QString& prefix, const QString& text) const {
        for (int index = 0; index < 8; ++index) {
            QWidget* widget = shown(prefix + QString::number(index));
            if (!widget) continue;
            QStringList texts = app::services::testing::paintedTexts(widget);
            for (auto* name : widget->findChildren<QWidget*>("keyboardView.name")) {
                if (const auto* line = dynamic_cast<app::widgets::PaletteText*>(name)) texts << line->text();
            }
            if (texts.join(" ").contains(text)) return widget;
        }
        return nullptr;
    }
    void command(const std::string& line) {
        ASSERT_EQ(peers.simulatorCommand(line).rfind("OK", 0), 0u) << line;
    }
    // The requests each keyboard has had so far, by operation.
    std::map<std::string, int> counts(int keyboard) {
        std::map<std::string, int> result;
        std::istringstream words(peers.simulatorCommand("counts " + std::to_string(keyboard)));
        for (std::string word; words >> word;) {
            const auto equals = word.find('=');
            if (equals != std::string::npos) result[word.substr(0, equals)] = std::stoi(word.substr(equals + 1));
        }
        return result;
    }
    static double since(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static std::string range(const std::vector<double>& seconds) {
        if (seconds.empty()) return "none";
        const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
        std::ostringstream out;
        out.precision(2);
        out << std::fixed << *low << "-" << *high;
        return out.str();
    }
    // ADD KEYBOARD > BY USB > NEXT lists both; the QT32's row chosen.
    void probeAndChooseTheOther() {
        click(named("myKeyboards.addKeyboard"));
        click(named("connection.byUsb"));
        click(named("connection.next"));
        ASSERT_TRUE(waitUntil([&] { return shown(named("connection.row.1")) != nullptr; }, std::chrono::seconds(30)))
            << "both keyboards listed";
        QWidget* row = shownWith(named("connection.row."), "ZRD-QT32");
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        drainEvents();
    }
    void closeAlert() {
        click("popup.close");
        ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") == nullptr; }));
    }
    void closeDialog() {
        if (shown("popup.alert")) closeAlert();
        ASSERT_FALSE(HasFatalFailure());
        click(named("connection.close"));
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.connection") == nullptr; }));
    }
};

TEST_P(AppStartGivenBackTest, AFailedTurnForAnotherKeyboardCostsNothingAndItsAlertGoesWithItsCause) {
    const GivenBackRoad road = GetParam().road;
    storeKeyboards(road == GivenBackRoad::switchUnplugged);
    ASSERT_FALSE(HasFatalFailure());
    if (compact()) {
        openCompact("compact.mobileScreen");
    } else {
        start();
    }
    ASSERT_FALSE(HasFatalFailure());
    openMyKeyboards(compact());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] { return settledOn("A100"); }, std::chrono::seconds(20)));
    int right = 0;
    std::vector<double> toAlert, toBack;
    std::map<std::string, int> asked[2];
    for (int round = 0; round < roadRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto before = std::array{counts(1), counts(2)};
        const auto mineBefore = mineNow();
        bool ok = true;
        if (road == GivenBackRoad::switchUnplugged) {
            // To the QT32 and back to the QT52 in turn; the chosen one goes moments after OK.
            const bool toQt32 = round % 2 == 0;
            const std::string serial = toQt32 ? "B200" : "A100";
            const int number = toQt32 ? 2 : 1;
            QWidget* tile = shownWith(named("myKeyboards.tile."), toQt32 ? "ZRD-QT32" : "ZRD-QT52");
            QWidget* picture = tile ? tile->findChild<QWidget*>("keyboardView.picture") : nullptr;
            ASSERT_NE(picture, nullptr);
            QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
            drainEvents();
            click("switchKeyboard.ok");
            waitUntil([] { return false; }, std::chrono::milliseconds(100 + 100 * (round % 5)));
            command("unplug " + std::to_string(number));
            const auto unplugged = std::chrono::steady_clock::now();
            ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(30)));
            toAlert.push_back(since(unplugged));
            ok &= alertWords() == "NOT CONNECTED / CONNECT YOUR KEYBOARD";
            EXPECT_EQ(alertWords().toStdString(), "NOT CONNECTED / CONNECT YOUR KEYBOARD");
            ok &= !connectedNow() && selectedNow() == serial;
            EXPECT_FALSE(connectedNow());
            EXPECT_EQ(selectedNow(), serial);
            // Plugged in again: connected by itself, and the alert asking for it goes by itself.
            command("plug " + std::to_string(number));
            const auto plugged = std::chrono::steady_clock::now();
            const bool back = waitUntil([&] { return settledOn(serial) && shown("popup.alert") == nullptr; },
                                        std::chrono::seconds(20));
            EXPECT_TRUE(back) << "connected " << (connectedNow() ? connectedNow()->serialNumber : "none")
                              << ", alert " << alertWords().toStdString();
            ok &= back;
            toBack.push_back(since(plugged));
            if (shown("popup.alert")) closeAlert();
        } else {
            probeAndChooseTheOther();
            ASSERT_FALSE(HasFatalFailure());
            if (road == GivenBackRoad::connectUnanswered) {
                // Plugged in anew at its port: CONNECT must ask it, and it never answers.
                // Its going lets the QT52 go and its coming back connects the QT52 again, asking it
                // who it is: CONNECT is pressed once that work has ended.
                const int asked = counts(1)["identity"];
                command("script 2 identity withhold every");
                command("unplug 2");
                command("plug 2");
                ASSERT_TRUE(waitUntil([&] { return counts(1)["identity"] > asked && settledOn("A100") && idle(); },
                                      std::chrono::seconds(20)));
            }
            click(named("connection.connect"));
            const auto pressed = std::chrono::steady_clock::now();
            if (road == GivenBackRoad::connectUnplugged) {
                waitUntil([] { return false; }, std::chrono::milliseconds(100 + 100 * (round % 5)));
                command("unplug 2");
            }
            ASSERT_TRUE(waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(30)));
            toAlert.push_back(since(pressed));
            const auto alerted = std::chrono::steady_clock::now();
            ok &= alertWords() == "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN. / ERROR CODE : 9";
            EXPECT_EQ(alertWords().toStdString(), "AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN. / ERROR CODE : 9");
            // What the user had stands, and the keyboard connected before is connected again
            // within 3 s, the dialog and its alert still up.
            const bool back = waitUntil([&] { return settledOn("A100"); }, std::chrono::seconds(10));
            toBack.push_back(since(alerted));
            EXPECT_TRUE(back);
            EXPECT_LE(toBack.back(), 3.0);
            EXPECT_EQ(selectedNow(), "A100");
            EXPECT_EQ(mineNow(), mineBefore);
            EXPECT_TRUE(shown("popup.alert")) << "the coded alert stays until closed";
            ok &= back && toBack.back() <= 3.0 && selectedNow() == "A100" && mineNow() == mineBefore &&
                  shown("popup.alert") != nullptr;
            closeDialog();
            ASSERT_FALSE(HasFatalFailure());
            if (road == GivenBackRoad::connectUnanswered) command("clear 2");
            if (road == GivenBackRoad::connectUnplugged) {
                // The QT32's arrival, once the program lists it, leaves the connected QT52 as it is.
                const auto before = arrivalOf("keyboard-2");
                command("plug 2");
                ASSERT_TRUE(waitUntil([&] { return arrivalOf("keyboard-2") > before; }, std::chrono::seconds(20)));
            }
            ASSERT_TRUE(waitUntil([&] { return settledOn("A100") && idle(); }, std::chrono::seconds(20)));
        }
        for (int keyboard = 0; keyboard < 2; ++keyboard) {
            for (const auto& [operation, count] : counts(keyboard + 1))
                asked[keyboard][operation] += count - before[keyboard].at(operation);
        }
        right += ok;
    }
    std::ostringstream requests;
    for (int keyboard = 0; keyboard < 2; ++keyboard) {
        requests << (keyboard == 0 ? "QT52: " : "; QT32: ");
        for (const auto& [operation, count] : asked[keyboard]) {
            if (count) requests << operation << "=" << count << " ";
        }
    }
    std::cout << "ROAD " << GetParam().name << ": rounds " << roadRounds() << ", right " << right
              << ", seconds to the alert " << range(toAlert) << ", to connected again " << range(toBack)
              << ", requests " << requests.str() << std::endl;
    EXPECT_EQ(right, roadRounds());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, AppStartGivenBackTest,
    ::testing::Values(GivenBackCase{"connectUnpluggedDesktop", GivenBackRoad::connectUnplugged, false},
                      GivenBackCase{"connectUnpluggedCompact", GivenBackRoad::connectUnplugged, true},
                      GivenBackCase{"connectUnansweredDesktop", GivenBackRoad::connectUnanswered, false},
                      GivenBackCase{"connectUnansweredCompact", GivenBackRoad::connectUnanswered, true},
                      GivenBackCase{"switchUnpluggedDesktop", GivenBackRoad::switchUnplugged, false},
                      GivenBackCase{"switchUnpluggedCompact", GivenBackRoad::switchUnplugged, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crateloom
