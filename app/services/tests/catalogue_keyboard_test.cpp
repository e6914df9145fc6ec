// The catalogue's installed marks from the keyboard's installed lists, read over the real native
// side with the keyboard simulator attached, and the root view's reload after a language change.
// The catalogue comes from the local content server, run as its own program.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "app/services/catalogue_services.h"
#include "app/services/testing/content_server_program.h"
#include "app/services/channel_client.h"
#include "app/services/contents_lists.h"
#include "app/services/history_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/locale.h"
#include "app/services/root_state.h"
#include "app/services/search_lists.h"
#include "app/services/settings.h"
#include "app/services/testing/services_test.h"
#include "app/services/tests/services_test_support.h"
#include "crateloom/host/testing/native_side.h"

namespace app::services {
namespace {

using crateloom::testing::Road;
using engine::testing::waitUntil;

using testing::kModel;

// The keyboard selection as the keyboard services plug it in: the stored selection, published
// at every load.
struct StoredSelection : KeyboardServicesPart {
    // Passes changes of the selected instrument on to the catalogue: a selection is reduced to its
    // instrument, and no selection arrives as an empty optional, so the reaction has to cope with
    // both. The subscription goes back to the caller instead of being kept here.
    Subscriptions listenSelectedKeyboard(
        ProviderContainer& container,
        std::function<void(std::optional<model::Instruments>)> reaction) override {
        Subscriptions subscriptions;
        subscriptions.push_back(
            container.listen(selectedInstrumentProvider, [reaction](const auto& selected) {
                reaction(selected ? std::optional(selected->instrument) : std::nullopt);
            }));
        return subscriptions;
    }
    void loadSelectedKeyboard(ProviderContainer& container) override {
        // The interface returns nothing, so the load is detached: a caller cannot wait for it here
        // and learns of the result through the listener above.
        detach(container.notifier(selectedInstrumentProvider)->loadPreference());
    }
};

// Joins the two halves these tests need: the provider container of the services fixture and a
// native side on the network road with a simulated keyboard behind it. Tests put files on the
// simulator, read them through the channel client and look at the catalogue in the container.
class CatalogueKeyboardTest : public testing::ServicesTest,
                              protected crateloom::testing::NativeSide {
protected:
    void SetUp() override {
        startContentServer();
        start(Road::Network);
        // The reply timeout of 60 seconds is longer than the 30 seconds await() gives a task, so a
        // call that gets stuck shows up as "task hangs" and not as a late timeout reply.
        adjustSettings([](crateloom::connection::ConnectionSettings& settings) {
            settings.file.replyTimeout = std::chrono::seconds(60);
        });
        client = std::make_shared<ChannelClient>(link.app());
        // The process-wide binding takes a plain pointer, while the fixture's shared pointer owns
        // the client. The binding therefore has to be cleared before the client is released, as
        // TearDown does.
        ChannelClient::bindProcessWide(client.get());
    }
    void TearDown() override {
        // The order matters: first the process-wide pointer goes, then the client it points to,
        // and then the native side whose link the client was built on.
        ChannelClient::bindProcessWide(nullptr);
        client.reset();
        stop();
        // Closing the write channel gives the server program end of input. The wait then leaves it
        // up to ten seconds to exit before the test goes on.
        contentServer.closeWriteChannel();
        contentServer.waitForFinished(10000);
    }

    // The program prints "READY <port> <origin>"; the App's settings point at it.
    void startContentServer() {
        ASSERT_FALSE(testing::startContentServerProgram(contentServer, QStringLiteral(CONTENT_SERVER)).empty());
    }

    // Runs the event loop until the task is done, for at most 30 seconds. The exception on a hang
    // ends the test at once, where reading the result of an unfinished task would make no sense.
    template <class T>
    static T await(const Task<T>& task) {
        if (!waitUntil([&] { return task.isDone(); }, std::chrono::seconds(30))) {
            throw std::runtime_error("task hangs");
        }
        return task.result();
    }

    // Reads the keyboard's installed list of the type into its provider.
    void readInstalled(ItemType type) {
        // Turns the runtime type into the Meta type that picks the provider. On return the load is
        // finished, so listeners on the installed list have their new state to work from.
        withItemType(type, [&]<class Meta>() {
            auto list = container.notifier(ContentsKind<Meta>::installedProvider());
            await(list->load(kModel));
        });
    }

    // The catalogue entry of that type and id.
    std::shared_ptr<ContentsData> entry(ItemType type, const std::string& id) {
        // The lambda's return type is spelled out so that it yields the same pointer type
        // whichever Meta is chosen.
        return withItemType(type, [&]<class Meta>() -> std::shared_ptr<ContentsData> {
            return container.notifier(ContentsKind<Meta>::listProvider())->getData(id);
        });
    }

    QProcess contentServer;
    std::shared_ptr<ChannelClient> client;
};

// One keyboard content and the marks expected on one catalogue entry. The flag and the paths are
// separate expectations: a file in an ordinary pack gives a path while the entry still counts as
// not installed.
struct InstalledCase {
    const char* name;
    ItemType type;
    std::string id;
    StringList files;  // put on the keyboard
    bool installed;
    StringList paths;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages, instead of the bytes of the struct.
void PrintTo(const InstalledCase& c, std::ostream* os) {
    *os << c.name;
}

class InstalledMarksTest : public CatalogueKeyboardTest,
                           public ::testing::WithParamInterface<InstalledCase> {};

TEST_P(InstalledMarksTest, TheInstalledListsMarkTheCatalogue) {
    const auto& param = GetParam();
    CatalogueServices catalogue;
    // Listens before anything is loaded and keeps the subscriptions to the end of the test,
    // because the marks are set in reaction to the installed list read further down.
    const auto subscriptions = catalogue.listenInstalledLists(container);
    catalogue.fetchContentsList(container, param.type, RootState::kModelsWithoutKeyboard);
    // The fetch itself hands back no task, so its end is awaited through lastLoad. The entries
    // must be there before the installed list is read, or entry() would have nothing to look up.
    await(catalogue.lastLoad(param.type));
    for (const auto& file : param.files) simulated->put(file, "content");

    readInstalled(param.type);
    const auto marked = entry(param.type, param.id);
    EXPECT_EQ(marked->isInstalled, param.installed);
    EXPECT_EQ(marked->installedPaths, param.paths);
}

// The folder above the file is the pack and the last part of the path is matched with the entry's
// name, case included. A pack whose name contains the type's marker sets the flag: "OLD MULTI
// PAD_INSTALL_NOW 2" does, while "MULTIPAD_INSTALL_NOW", which lacks the space, adds its path and
// leaves the flag false. With two packs one marker is enough, and the paths follow the pack order,
// Gig before STYLE_INSTALL_NOW, although the files were put the other way round.
INSTANTIATE_TEST_SUITE_P(
    Packs, InstalledMarksTest,
    ::testing::Values(InstalledCase{"MarkerPackPresent",
                                    ItemType::style,
                                    "S100",
                                    {"I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze"},
                                    true,
                                    {"I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze"}},
                      InstalledCase{"MarkerPackAbsent",
                                    ItemType::style,
                                    "S100",
                                    {"I:/STYLE/Gig/Bossa Breeze"},
                                    false,
                                    {"I:/STYLE/Gig/Bossa Breeze"}},
                      InstalledCase{"MultiPadMarkerWithItsSpace",
                                    ItemType::multipad,
                                    "M7",
                                    {"I:/MULTI PAD/MULTI PAD_INSTALL_NOW/Funk Hits"},
                                    true,
                                    {"I:/MULTI PAD/MULTI PAD_INSTALL_NOW/Funk Hits"}},
                      InstalledCase{"MultiPadMarkerWithoutItsSpace",
                                    ItemType::multipad,
                                    "M7",
                                    {"I:/MULTI PAD/MULTIPAD_INSTALL_NOW/Funk Hits"},
                                    false,
                                    {"I:/MULTI PAD/MULTIPAD_INSTALL_NOW/Funk Hits"}},
                      InstalledCase{"MarkerAmidOtherText",
                                    ItemType::multipad,
                                    "M8",
                                    {"I:/MULTI PAD/OLD MULTI PAD_INSTALL_NOW 2/Latin Percussion"},
                                    true,
                                    {"I:/MULTI PAD/OLD MULTI PAD_INSTALL_NOW 2/Latin Percussion"}},
                      InstalledCase{"NameDiffersInCase",
                                    ItemType::style,
                                    "S100",
                                    {"I:/STYLE/STYLE_INSTALL_NOW/Bossa breeze"},
                                    false,
                                    {}},
                      InstalledCase{
                          "TwoPacksInPackOrder",
                          ItemType::style,
                          "S104",
                          {"I:/STYLE/STYLE_INSTALL_NOW/Rock Drive", "I:/STYLE/Gig/Rock Drive"},
                          true,
                          {"I:/STYLE/Gig/Rock Drive", "I:/STYLE/STYLE_INSTALL_NOW/Rock Drive"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CatalogueKeyboardTest, TwoPacksAreListedInTheOrderTheKeyboardGivesThem) {
    // Put in the reverse of the expected order, so that a list in order of arrival would fail the
    // comparison below.
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Rock Drive", "style");
    simulated->put("I:/STYLE/Gig/Rock Drive", "style");
    readInstalled(ItemType::style);
    StringList packs;
    for (const auto& pack : container.read(instStyleNameListProvider))
        packs.push_back(pack.packname());
    EXPECT_EQ(packs, (StringList{"Gig", "STYLE_INSTALL_NOW"}));
}

TEST_F(CatalogueKeyboardTest, AReloadAfterALanguageChangeKeepsTheInstalledMarksAndPaths) {
    simulated->put("I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze", "style");
    auto catalogue = std::make_shared<CatalogueServices>();
    RootServices services;
    services.keyboard = std::make_shared<StoredSelection>();
    services.catalogue = catalogue;
    services.histories = std::make_shared<HistoryServices>();
    RootState root(container, services);
    root.create();
    root.build();
    ASSERT_TRUE(waitUntil([&] { return catalogue->lastLoad(ItemType::song).isDone(); }));
    // The style entries have to be loaded before the keyboard's list is read, so that the marks
    // checked next have entries to land on.
    await(catalogue->lastLoad(ItemType::style));
    readInstalled(ItemType::style);
    ASSERT_EQ(entry(ItemType::style, "S100")->installedPaths,
              StringList{"I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze"});

    // Keeps the entries of the first load, so that the check after the language change can tell a
    // new list from the old one.
    const auto before = container.read(allStyleListProvider);
    await(container.notifier(localeProvider)->setLocale("de"));
    // The first build is the explicit call above; the second comes from the language change.
    // Waiting for it makes lastLoad below mean the reload and not the load that was already
    // finished.
    ASSERT_TRUE(waitUntil([&] { return root.builds() == 2; }));
    await(catalogue->lastLoad(ItemType::style));
    ASSERT_NE(container.read(allStyleListProvider).front(), before.front()) << "no reload";

    // Looks the entry up again, since the reload replaced the list. The test does not read the
    // keyboard a second time, so the marks must come from the installed list already in the
    // container.
    const auto reloaded = entry(ItemType::style, "S100");
    EXPECT_TRUE(reloaded->isInstalled);
    EXPECT_EQ(reloaded->installedPaths, StringList{"I:/STYLE/STYLE_INSTALL_NOW/Bossa Breeze"});
    EXPECT_EQ(container.read(styleSearchListProvider), container.read(allStyleListProvider));
    root.dispose();
    // Waits for the last load of each type, also those not looked at above, so that none is still
    // running when the test's objects go away.
    for (const ItemType type : kItemTypes) await(catalogue->lastLoad(type));
}

}  // namespace
}  // namespace app::services
