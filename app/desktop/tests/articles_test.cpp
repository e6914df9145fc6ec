// The notifications panel: the article texts and links, and the panel against the local content
// server, where opening an article marks it read once.

#include <QAbstractButton>
#include <QLabel>
#include <QListView>

#include "app/desktop/articles.h"
#include "app/desktop/tests/desktop_test.h"
#include "app/services/preferences.h"
#include "app/widgets/common_widgets.h"

namespace app::desktop {
namespace {

// These cases call the text functions directly, with no panel, container or server. The tests
// further down see the same results through the panel's widgets.
TEST(ArticleTexts, ModelsDatesAndLinks) {
    // One stored name can give two entries: "ZRD-QT52" also yields "ZRD-QT32", placed right after
    // it and before the next stored model. "all" and "Corvane2" each stay a single entry.
    EXPECT_EQ(articleModels("ZRD-QT52|Corvane2"),
              (QStringList{"ZRD-QT52", "ZRD-QT32", "Corvane2"}));
    EXPECT_EQ(articleModels("all"), QStringList{"all"});
    EXPECT_EQ(articleModels("Corvane2"), QStringList{"Corvane2"});

    // Noon UTC falls on the same day in every local time zone of the world's usual offsets.
    EXPECT_EQ(articleDate("2024-05-08T12:00:00Z"), "2024/05/08");
    // The third text has the shape of a date but month 13 and day 45, so matching the shape is not
    // enough. Each of them gives the dash.
    for (const char* bad : {"", "yesterday", "2024-13-45T00:00:00Z"}) {
        EXPECT_EQ(articleDate(bad), "-") << bad;
    }

    EXPECT_EQ(articleLinks("https://a.test||https://b.test"),
              (QStringList{"https://a.test", "https://b.test"}));
    // No text means no entries. A plain split would return one empty entry here, and the panel
    // would then have an address to show for an article without links.
    EXPECT_TRUE(articleLinks("").isEmpty());

    struct Link {
        const char* address;
        bool openable;
    };
    for (const Link link : {Link{"https://content.test/a", true}, Link{"http://content.test", true},
                            Link{"HTTPS://content.test", true}, Link{"file:///etc/passwd", false},
                            Link{"javascript:alert(1)", false}, Link{"ftp://content.test", false},
                            Link{"content.test/a", false}, Link{"https://", false}}) {
        EXPECT_EQ(isOpenableLink(link.address), link.openable) << link.address;
    }
}

// A keyboard's model name keeps its parts on one line; other hyphens stay breakable.
TEST(ArticleTexts, ModelNamesAreHeldTogether) {
    // U+2011 is the non-breaking hyphen. A single arg() call fills every %1 of a text, so
    // "ZRD%1QT52%1A100" gets both of its hyphens replaced.
    const QChar held(0x2011);
    const std::pair<QString, QString> cases[] = {
        {"a song for the ZRD-QT52 and ZRD-QT32.",
         QString("a song for the ZRD%1QT52 and ZRD%1QT32.").arg(held)},
        {"ZRD-QT52-A100 connected", QString("ZRD%1QT52%1A100 connected").arg(held)},
        {"a well-known USB-MIDI cable", "a well-known USB-MIDI cable"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(withModelNamesHeld(text), expected) << text.toStdString();
}

// An unset text and an empty one differ: "de" gives the English title until titleDe is assigned,
// and from then on whatever it holds.
TEST(ArticleTexts, TitlesFallBackToEnglish) {
    model::ArticleTitleData article;
    article.titleEn = "News";
    EXPECT_EQ(article.title("de"), "News");
    article.titleDe = "";
    EXPECT_EQ(article.title("de"), "");  // an empty text counts as present
    article.titleDe = "Neuigkeiten";
    EXPECT_EQ(article.title("de"), "Neuigkeiten");
    // titleKo was never set, so Korean still reads "News"; a German title serves German only.
    EXPECT_EQ(article.title("ko"), "News");
}

// Opens the panel on three fixed titles and reads it back through object names and model roles.
// Article details come from the test server, so a test scripts "/notification/<seq>" before the
// tap that requests it.
class ArticlesTest : public testing::DesktopTest {
protected:
    // The model given here belongs to the list entry. The models box shows what the detail
    // response names: seq 21 is "all" here, yet its box can read "Corvane2".
    static model::ArticleTitleData title(std::int64_t seq, std::string text) {
        model::ArticleTitleData data;
        data.seq = seq;
        data.titleEn = std::move(text);
        data.model = "all";
        data.type = "News";
        return data;
    }
    // Rows 0, 1 and 2 are seq 12, 13 and 21. Tests tap by row but script the server and check the
    // read list by seq.
    void open() {
        panel = new DesktopArticlesWidget(
            container, std::vector<model::ArticleTitleData>{title(12, "New Latin styles"),
                                                            title(13, "Maintenance on Sunday"), title(21, "Odd links")},
            page.get());
        panel->setGeometry(page->rect());
        showPage();
    }
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself. Draining the events does not wait for the server's answer; callers wait for
    // what they expect to see.
    void tapRow(int row) {
        auto* list = panel->findChild<QListView*>("articles.list");
        const QRect box = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
        engine::testing::drainEvents();
    }
    // Reads the stored preference and not the panel's own state. The entries are seq numbers as
    // text, in the order they were added.
    services::StringList readList() {
        return await(services::getStringList(
            std::string(services::preference_keys::alreadyReadArticles)));
    }
    // The texts of the models box, and which of them show a model icon.
    QStringList models() const {
        QStringList entries;
        // Boxes are numbered from 0 without gaps, so the first missing name ends the list.
        for (int i = 0;; ++i) {
            auto* element = panel->findChild<QWidget*>(QStringLiteral("articles.model.%1").arg(i));
            if (!element) return entries;
            entries << element->accessibleName() +
                           (element->property("modelIcon").toBool() ? "+icon" : "");
        }
    }
    // Empty until an article's date bar exists. An unreadable date still gives "-", so a non-empty
    // result tells that the article has arrived.
    QString date() const {
        auto* bar = panel->findChild<QWidget*>("articles.date");
        return bar ? bar->findChild<widgets::PaletteText*>("headline.title")->text() : QString();
    }
    bool unread(int row) const {
        return panel->listModel()
            ->data(panel->listModel()->index(row), ArticleListModel::UnreadRole)
            .toBool();
    }

    // Null until open() runs; the helpers use it unchecked.
    DesktopArticlesWidget* panel = nullptr;
};

TEST_F(ArticlesTest, OpeningAnArticleShowsItAndMarksItReadOnce) {
    // With 13 stored beforehand, row 1 starts as read, and the later result "13", "12" shows that
    // a newly read article is appended.
    await(services::saveStringList(std::string(services::preference_keys::alreadyReadArticles),
                                   {"13"}));
    open();
    ASSERT_TRUE(engine::testing::waitUntil([&] { return unread(0); }));
    EXPECT_FALSE(unread(1));
    // selectedArticle() gives the seq of the article, not its row: -1 before a tap, 12 after row 0
    // is tapped.
    EXPECT_EQ(panel->selectedArticle(), -1);
    screenshots("articles_list");

    tapRow(0);
    EXPECT_EQ(panel->selectedArticle(), 12);
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return panel->findChild<QLabel*>("articles.title") != nullptr; }));
    EXPECT_EQ(panel->findChild<QLabel*>("articles.title")->text(), "New Latin styles");
    EXPECT_EQ(models(), QStringList{"all"});
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !unread(0); }));
    EXPECT_EQ(readList(), (services::StringList{"13", "12"}));
    screenshots("articles_detail");

    // Tapping the shown article again does not load it again; another one and back appends
    // nothing more.
    tapRow(0);
    tapRow(1);
    // The title label may still be the previous article's, so its text is compared and not just
    // its presence.
    ASSERT_TRUE(engine::testing::waitUntil([&] {
        auto* shown = panel->findChild<QLabel*>("articles.title");
        return shown && shown->text() == "Maintenance on Sunday";
    }));
    EXPECT_EQ(models(), (QStringList{"ZRD-QT52+icon", "ZRD-QT32+icon"}));
    // No pack named: no pack row.
    EXPECT_EQ(panel->findChild<QWidget*>("articles.pack.0"), nullptr);
    tapRow(0);
    ASSERT_TRUE(engine::testing::waitUntil([&] {
        auto* shown = panel->findChild<QLabel*>("articles.title");
        return shown && shown->text() == "New Latin styles";
    }));
    // Gives a late write the chance to run before the list is checked for a repeated "12".
    engine::testing::drainEvents();
    EXPECT_EQ(readList(), (services::StringList{"13", "12"}));
}

TEST_F(ArticlesTest, ABadDateShowsADashAndOnlyWebLinksOpen) {
    server.script("/notification/21",
                  services::tools::PathBehaviour::withBody(R"({"results": [{"seq": 21,
                      "start_date": "soon", "image_downloadfile": "", "model": "Corvane2|Keytar 9",
                      "title_en": "Odd links", "body_en": "Two links.",
                      "url_en": "file:///etc/passwd||https://content.test/a"}]})"),
                  services::tools::Calls::Every);
    open();
    tapRow(2);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return !date().isEmpty(); }));
    EXPECT_EQ(date(), "-");
    // A model without an icon is still listed, by name alone.
    EXPECT_EQ(models(), (QStringList{"Corvane2+icon", "Keytar 9"}));
    auto* file = panel->findChild<QWidget*>("articles.link.0");
    auto* web = panel->findChild<QWidget*>("articles.link.1");
    ASSERT_TRUE(file && web);
    EXPECT_EQ(panel->findChild<QWidget*>("articles.link.2"), nullptr);
    EXPECT_EQ(file->accessibleName(), "file:///etc/passwd");
    EXPECT_FALSE(file->property("openable").toBool());
    // A refused address stays visible as text but gets no button to open it.
    EXPECT_EQ(file->findChild<QAbstractButton*>(), nullptr);
    EXPECT_EQ(web->accessibleName(), "https://content.test/a");
    EXPECT_TRUE(web->property("openable").toBool());
    EXPECT_NE(web->findChild<QAbstractButton*>("articles.link.1.open"), nullptr);
    screenshots("articles_links");
}

TEST_F(ArticlesTest, EachPackIdGetsARowThatLoadsOnItsOwnAndOpensThePackPanel) {
    const std::string picture = servedPicture("article21", {600, 280}, QColor(0, 163, 255),
                                              QColor(40, 40, 60));
    // The raw string is cut around the picture's address: the first part ends with the JSON
    // value's opening quote and the next begins with its closing one.
    server.script("/notification/21",
                  services::tools::PathBehaviour::withBody(R"({"results": [{"seq": 21,
                      "start_date": "2024-05-08T12:00:00Z", "image_downloadfile": ")" +
                                                           picture + R"(",
                      "model": "all", "pack_id": "P1|P404", "title_en": "Two packs",
                      "body_en": "One of them is gone.", "url_en": ""}]})"),
                  services::tools::Calls::Every);
    open();
    tapRow(2);
    // The two pack rows load independently, so both are awaited: P1 ends in a name, P404 in a
    // message.
    ASSERT_TRUE(engine::testing::waitUntil([&] {
        return panel->findChild<widgets::PaletteText*>("articles.pack.0.name") &&
               panel->findChild<QWidget*>("articles.pack.1.message");
    }));
    EXPECT_EQ(panel->findChild<widgets::PaletteText*>("articles.pack.0.name")->text(), "Latin Pack");
    EXPECT_EQ(panel->findChild<widgets::PaletteText*>("articles.pack.1.message")->text(),
              "Exception: Data could not be retrieved.");
    EXPECT_EQ(panel->findChild<QWidget*>("articles.pack.2"), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>("articles.link.0"), nullptr);
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return panel->findChild<widgets::NetworkImage*>("articles.image")->isLoaded(); }));

    // Demo mode: the pack panel keeps 100 above it for the bar and the strip.
    QTest::mouseClick(panel->findChild<QAbstractButton*>("articles.pack.0.open"), Qt::LeftButton);
    engine::testing::drainEvents();
    ASSERT_TRUE(panel->packSlide()->hasPack());
    EXPECT_EQ(panel->packSlide()->panel()->packDetail().productid, "P1");
    EXPECT_EQ(panel->packSlide()->panel()->topOffset(), 100);
    EXPECT_EQ(panel->packSlide()->panel()->parentWidget(), panel);
}

TEST_F(ArticlesTest, ASpinnerWhileTheArticleLoadsThenTheMessageOfAFailedFetch) {
    // The two scripts answer in turn: the first request is held, then served on release; the
    // second gets a malformed body.
    server.script("/notification/12", services::tools::PathBehaviour::heldUntilReleased());
    server.script("/notification/12", services::tools::PathBehaviour::malformed());
    open();
    tapRow(0);
    // Once the server has counted the request it is holding the answer, so the loading state can
    // be checked without a race.
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return server.requestCount("/notification/12") == 1; }));
    EXPECT_NE(panel->findChild<QWidget*>("articles.loading"), nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>("articles.message"), nullptr);
    server.release("/notification/12");
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return panel->findChild<QLabel*>("articles.title") != nullptr; }));
    EXPECT_EQ(panel->findChild<QWidget*>("articles.loading"), nullptr);
    // The read mark must be stored before the list is emptied below; a late write would put "12"
    // back and fail the last check.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return readList().size() == 1; }));

    // The next opening fails: the message, and the article is not marked read by it.
    await(services::saveStringList(std::string(services::preference_keys::alreadyReadArticles), {}));
    // Tapping the shown article does not load it again, so another row is tapped first to make row
    // 0 send its second request.
    tapRow(1);
    tapRow(0);
    ASSERT_TRUE(engine::testing::waitUntil(
        [&] { return panel->findChild<QLabel*>("articles.message") != nullptr; }));
    EXPECT_EQ(panel->findChild<QLabel*>("articles.message")->text(),
              "Exception: Data could not be retrieved.");
    // Only "12" is looked for, since the tap on row 1 may have marked "13" as read.
    const auto read = readList();
    EXPECT_EQ(std::find(read.begin(), read.end(), "12"), read.end());
}

}  // namespace
}  // namespace app::desktop
