// The card's DELETE against the real native side with the keyboard simulator attached: the
// confirmation, the deletes, the alerts for what the keyboard answers (a code scripted for the
// delete alone, so the reload after it is answered normally) and the reload that turns the button
// back into INSTALL NOW. The catalogue comes from the local content server, run as its own
// program; the services' clock runs in virtual time.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include "app/services/catalogue_services.h"
#include "app/services/testing/content_server_program.h"
#include "app/services/channel_client.h"
#include "app/services/installed_lists.h"
#include "app/services/settings.h"
#include "app/widgets/content_card.h"
#include "app/widgets/popups.h"
#include "app/widgets/tests/card_test.h"
#include "crateloom/host/testing/native_side.h"

namespace app::widgets {
namespace {

using crateloom::testing::Road;
using crateloom::tools::Behaviour;
using crateloom::tools::Operation;
using services::ItemType;

const std::string kModel = "ZRD-QT52";

class ContentCardDeleteTest : public testing::CardTestOn<services::testing::ServicesTest>,
                              protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        startContentServer();
        start(Road::Network);
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client = std::make_shared<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        waveSize = container.notifier(services::installedWaveSizeProvider);
        services::setInstalledWaveSizeNotifier(waveSize);
        loadCatalogue();
        installedMarks = catalogue.listenInstalledLists(container);
        selectKeyboard(true);
        connectKeyboard(true);
    }
    void TearDown() override {
        installedMarks.clear();
        if (simulated) simulated->keyboard().clearScripts();
        services::setInstalledWaveSizeNotifier(nullptr);
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
        contentServer.closeWriteChannel();
        contentServer.waitForFinished(10000);
    }

    // The program prints "READY <port> <origin>"; the App's settings point at it.
    void startContentServer() {
        ASSERT_FALSE(services::testing::startContentServerProgram(contentServer, QStringLiteral(CONTENT_SERVER)).empty());
    }

    // The task's outcome, moving virtual time on while it waits (the file-mode end waits 300 ms).
    template <class T>
    T await(const services::Task<T>& task) {
        for (int i = 0; i < 600 && !task.isDone(); ++i) {
            advance(std::chrono::milliseconds(100));
            engine::testing::waitUntil([&] { return task.isDone(); }, std::chrono::milliseconds(50));
        }
        if (!task.isDone()) throw std::runtime_error("task hangs");
        if constexpr (!std::is_void_v<T>) return task.result();
        else task.result();
    }

    // Reads the keyboard's installed styles, which marks the catalogue.
    void readInstalled() {
        await(container.notifier(services::instStyleNameListProvider)->getInstrumentStyleNameList(kModel));
    }

    CardOptions cardOptions() const {
        CardOptions options;
        options.player = player;
        return options;
    }

    int count(Operation operation) { return simulated->keyboard().requestCount(operation); }

    // Clicks DELETE and answers the confirmation.
    void deleteAndAnswer(ContentCard* card, QWidget* page, bool confirm) {
        QTest::mouseClick(card->findChild<QAbstractButton*>("contentCard.install"), Qt::LeftButton);
        engine::testing::drainEvents();
        auto* answer = page->findChild<QAbstractButton*>(confirm ? "popup.ok" : "popup.cancel");
        ASSERT_TRUE(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
        ASSERT_TRUE(card->lastDelete());
        await(*card->lastDelete());
        engine::testing::drainEvents();
    }

    // The texts of the alert open on the page; empty when none is.
    static std::vector<QString> alert(QWidget* page) {
        std::vector<QString> texts;
        auto* popup = page->findChild<QWidget*>("popup.alert");
        if (!popup) return texts;
        for (const char* name : {"popup.message", "popup.subMessage"}) {
            if (auto* text = popup->findChild<ParagraphText*>(name)) texts.push_back(text->text());
        }
        return texts;
    }

    QProcess contentServer;
    std::shared_ptr<services::ChannelClient> client;
    std::shared_ptr<services::InstalledWaveSizeNotifier> waveSize;
    services::CatalogueServices catalogue;
    services::Subscriptions installedMarks;
};

struct DeleteCase {
    const char* name;
    std::optional<std::int64_t> scripted;  // the delete's answer; none: the keyboard deletes
    DeleteOutcome outcome;
    std::vector<QString> alert;
    bool reloaded;
    bool stillInstalled;
};
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class DeleteAnswerTest : public ContentCardDeleteTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteAnswerTest, TheKeyboardsAnswerDecidesTheAlertAndTheReload) {
    const auto& param = GetParam();
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze", "style");
    readInstalled();
    ASSERT_TRUE(entry(ItemType::style, "S100")->isInstalled);

    auto* card = new ContentCard(container, ItemType::style, "S100", cardOptions());
    auto page = window(card, QSize(440, 900));
    ASSERT_EQ(card->findChild<QWidget*>("contentCard.install")->accessibleName(), "DELETE");
    if (param.scripted) simulated->keyboard().script(Operation::Delete, Behaviour::answering(*param.scripted));
    const int listings = count(Operation::Listing);
    const int fileModeEnds = count(Operation::MsdModeOff);

    deleteAndAnswer(card, page.get(), true);
    EXPECT_EQ(card->lastDelete()->result(), param.outcome);
    EXPECT_EQ(count(Operation::Delete), 1);
    EXPECT_EQ(alert(page.get()), param.alert);
    // The reload: the installed list, then the wave size and the end of file mode.
    EXPECT_EQ(count(Operation::Listing) > listings, param.reloaded);
    EXPECT_EQ(count(Operation::MsdModeOff), fileModeEnds + (param.reloaded ? 1 : 0));
    EXPECT_EQ(simulated->read("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze").has_value(), param.stillInstalled);
    EXPECT_EQ(card->findChild<QWidget*>("contentCard.install")->accessibleName(),
              param.stillInstalled ? "DELETE" : "INSTALL NOW");
    screenshot(page.get(), QString("style_card_delete_") + param.name, Brightness::dark);
}

const DeleteCase kDeleteCases[] = {
    DeleteCase{"deleted", std::nullopt, DeleteOutcome::deleted, {}, true, false},
    DeleteCase{"notOnHomeScreen",
               23,
               DeleteOutcome::notHomeScreen,
               {"When connecting the instrument to the application, the instrument display must be set to the "
                "HOME screen."},
               false,
               true},
    DeleteCase{"failed",
               6,
               DeleteOutcome::failed,
               {"AN UNEXPECTED ERROR OCCURRED. PLEASE TRY AGAIN.", "ERROR CODE : 6"},
               true,
               true}};

INSTANTIATE_TEST_SUITE_P(Answers, DeleteAnswerTest, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return info.param.name; });

// The card goes while the keyboard deletes (its panel rebuilt, its page left): the delete ends as
// it would have, and its alert shows over the window the card was on.
class DeleteOfAGoneCardTest : public ContentCardDeleteTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteOfAGoneCardTest, TheEndIsToldOverTheWindow) {
    const auto& param = GetParam();
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze", "style");
    readInstalled();
    auto* cardPage = new QWidget;
    auto* card = new ContentCard(container, ItemType::style, "S100", cardOptions());
    (new QVBoxLayout(cardPage))->addWidget(card);
    auto page = window(cardPage, QSize(440, 900));
    // The keyboard's answer waits until the card has gone.
    Behaviour held = Behaviour::delayedBy(std::chrono::minutes(1));
    if (param.scripted) held.code = std::int32_t(*param.scripted);
    simulated->keyboard().script(Operation::Delete, held);
    const int listings = count(Operation::Listing);

    QTest::mouseClick(card->findChild<QAbstractButton*>("contentCard.install"), Qt::LeftButton);
    engine::testing::drainEvents();
    auto* ok = page->findChild<QAbstractButton*>("popup.ok");
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(card->lastDelete());
    const auto deleting = *card->lastDelete();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return simulated->keyboard().pausing(); }, std::chrono::seconds(30)));
    delete cardPage;
    engine::testing::drainEvents();
    simulated->keyboard().interruptWaits();

    EXPECT_EQ(await(deleting), param.outcome);
    engine::testing::drainEvents();
    EXPECT_EQ(alert(page.get()), param.alert);
    EXPECT_EQ(count(Operation::Delete), 1);
    EXPECT_EQ(count(Operation::Listing) > listings, param.reloaded);
    EXPECT_EQ(simulated->read("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze").has_value(), param.stillInstalled);
    EXPECT_EQ(entry(ItemType::style, "S100")->isInstalled, param.stillInstalled);
    if (!param.alert.empty()) screenshot(page.get(), QString("style_card_delete_gone_") + param.name, Brightness::dark);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeleteOfAGoneCardTest, ::testing::ValuesIn(kDeleteCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ContentCardDeleteTest, CancellingChangesNothingAndAsksNothing) {
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze", "style");
    readInstalled();
    auto* card = new ContentCard(container, ItemType::style, "S100", cardOptions());
    auto page = window(card, QSize(440, 900));
    const int requests = simulated->keyboard().requestCount();
    deleteAndAnswer(card, page.get(), false);
    EXPECT_EQ(card->lastDelete()->result(), DeleteOutcome::cancelled);
    EXPECT_EQ(simulated->keyboard().requestCount(), requests);
    EXPECT_EQ(card->findChild<QWidget*>("contentCard.install")->accessibleName(), "DELETE");
}

TEST_F(ContentCardDeleteTest, AFailedDeleteEndsTheRunBeforeTheNextPath) {
    for (const std::int64_t code : {23, 6}) {
        SCOPED_TRACE(code);
        simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive", "style");
        simulated->put("I:/STYLE/Gig/Rock Drive", "style");
        readInstalled();
        ASSERT_EQ(entry(ItemType::style, "S104")->installedPaths.size(), 2u);
        auto* card = new ContentCard(container, ItemType::style, "S104", cardOptions());
        auto page = window(card, QSize(440, 900));
        simulated->keyboard().script(Operation::Delete, Behaviour::answering(code));
        const int deletes = count(Operation::Delete);
        deleteAndAnswer(card, page.get(), true);
        EXPECT_EQ(count(Operation::Delete), deletes + 1);
        EXPECT_TRUE(simulated->read("I:/STYLE/Gig/Rock Drive"));
        EXPECT_TRUE(simulated->read("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive"));
    }
}

TEST_F(ContentCardDeleteTest, EveryInstalledPathIsDeletedInTurn) {
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive", "style");
    simulated->put("I:/STYLE/Gig/Rock Drive", "style");
    readInstalled();
    auto* card = new ContentCard(container, ItemType::style, "S104", cardOptions());
    auto page = window(card, QSize(440, 900));
    deleteAndAnswer(card, page.get(), true);
    EXPECT_EQ(card->lastDelete()->result(), DeleteOutcome::deleted);
    // Both items, then the pack folder they emptied; the kind's marker folder stays.
    EXPECT_EQ(count(Operation::Delete), 3);
    EXPECT_FALSE(simulated->read("I:/STYLE/Gig/Rock Drive"));
    EXPECT_FALSE(simulated->read("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive"));
    EXPECT_FALSE(entry(ItemType::style, "S104")->isInstalled);
    EXPECT_EQ(card->findChild<QWidget*>("contentCard.install")->accessibleName(), "INSTALL NOW");
}

}  // namespace
}  // namespace app::widgets
