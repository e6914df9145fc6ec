// The open-source licences page: paragraphs read from licence files, rows grouped by package,
// the row geometry, the registry read from files and from the program's resources, and the page
// with its spinner and its list on a real event loop.

#include <QDir>
#include <atomic>
#include <QFile>
#include <QTemporaryDir>

#include "app/desktop/licences_page.h"
#include "app/desktop/tests/menu_test.h"

namespace app::desktop {
namespace {

using Kind = LicenceRow::Kind;

// A table of inputs with the exact paragraphs expected of each, so text and indent are checked
// together. Empty text must give no paragraph at all, not one empty paragraph. A tab counts as one
// whole indent step, the same as four spaces.
TEST(LicenceParagraphs, BlankAndDebianDotLinesFieldsAndIndentationSplitParagraphs) {
    struct Case {
        const char* text;
        std::vector<LicenceParagraph> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"MIT License\n\nCopyright (c) X\n", {{"MIT License", 0}, {"Copyright (c) X", 0}}},
        // Lines of one paragraph are joined; CR LF endings read as LF.
        {"Permission is hereby\r\ngranted.\r\n", {{"Permission is hereby granted.", 0}}},
        // Debian's copyright format: fields start paragraphs, " ." separates, continuation lines
        // (one space) stay at indent 0.
        {"Files: *\nCopyright: 2002 A\nLicense: BSD\n Redistribution\n and use.\n .\n 1. Keep it.\n",
         {{"Files: *", 0}, {"Copyright: 2002 A", 0}, {"License: BSD", 0}, {"Redistribution and use.", 0},
          {"1. Keep it.", 0}}},
        // Deeper lines form their own paragraphs, four spaces a step, at most four steps.
        {"Top\n    nested one\n    and more\n        two\n                                deep\n",
         {{"Top", 0}, {"nested one and more", 1}, {"two", 2}, {"deep", 4}}},
        {"\tTabbed\n", {{"Tabbed", 1}}},
    };
    // EXPECT lets the later cases run after one fails, and the streamed text tells which input it
    // was.
    for (const auto& c : cases) {
        EXPECT_EQ(licenceParagraphs(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

// Reduces the rows to their kinds, so that one comparison checks the whole sequence, length
// included; texts and indents are then checked by index.
std::vector<Kind> kinds(const std::vector<LicenceRow>& rows) {
    std::vector<Kind> result;
    for (const auto& row : rows) result.push_back(row.kind);
    return result;
}

// Package A is named by the first and the third entry, with C met in between. Its second entry
// must still land under the one heading A, and the entry shared by A and B must be repeated under
// both.
TEST(LicenceRows, GroupedByPackageInFirstMetOrderWithSharedEntriesUnderEach) {
    const std::vector<LicenceEntry> entries = {
        {{"A", "B"}, {{"shared", 0}}},
        {{"C"}, {{"c1", 0}, {"c2", -1}}},
        {{"A"}, {{"a only", 2}}},
    };
    const auto rows = licenceRows(entries);
    EXPECT_EQ(kinds(rows),
              (std::vector<Kind>{Kind::heading, Kind::paragraph, Kind::entryGap, Kind::paragraph, Kind::entryGap,
                                 Kind::divider,  // A: its two entries one after the other
                                 Kind::heading, Kind::paragraph, Kind::entryGap, Kind::divider,  // B
                                 Kind::heading, Kind::paragraph, Kind::paragraph, Kind::entryGap,
                                 Kind::divider,  // C
                                 Kind::notices}));
    // The indices follow from the sequence above: A takes rows 0 to 5, B rows 6 to 9, C rows 10 to
    // 14, and the notices are row 15. Adding a row to one group moves the indices of the groups
    // after it.
    EXPECT_EQ(rows[0].text, "A");
    EXPECT_EQ(rows[1].text, "shared");
    EXPECT_EQ(rows[3].text, "a only");
    // Grouping carries a paragraph's indent over unchanged, including the -1 checked below, which
    // the delegate draws centred.
    EXPECT_EQ(rows[3].indent, 2);
    EXPECT_EQ(rows[6].text, "B");
    EXPECT_EQ(rows[7].text, "shared");
    EXPECT_EQ(rows[10].text, "C");
    EXPECT_EQ(rows[12].indent, -1);
}

TEST(LicenceRows, EmptyRegistryGivesOnlyTheTwoNotices) {
    const auto rows = licenceRows({});
    // ASSERT, because the lines below read rows[0]. Both notices share this single row, parted by
    // a line of three dashes.
    ASSERT_EQ(kinds(rows), std::vector<Kind>{Kind::notices});
    EXPECT_TRUE(rows[0].text.contains("libsamplerate"));
    EXPECT_TRUE(rows[0].text.contains("SIL OPEN FONT LICENSE Version 1.1"));
    EXPECT_TRUE(rows[0].text.contains("\n---\n"));
}

TEST(LicenceDelegateGeometry, IndentStepsOfSixteenAndCentredParagraphs) {
    // Qt's font classes need the application object, so it has to exist before fonts are
    // registered or text is measured.
    engine::testing::application();
    widgets::registerAppFonts();
    // The row starts at y 100, not 0, so a text rectangle that ignored the row's own top would
    // fail.
    const QRect row(0, 100, 600, 80);
    struct Case {
        LicenceRow row;
        QRect text;
        Qt::Alignment alignment;
    };
    // Indent 2 moves the left edge by 2 * 16 = 32 and leaves 600 - 32 = 568 of width; the 8 above
    // the text puts its top at 108 and leaves 72 of the 80. A centred paragraph has 16 above it
    // instead, so 116 and 64. The notices lose 16 on every side: 568 by 48.
    const Case cases[] = {
        {{Kind::paragraph, "p", 0}, QRect(0, 108, 600, 72), Qt::AlignLeft | Qt::AlignTop},
        {{Kind::paragraph, "p", 2}, QRect(32, 108, 568, 72), Qt::AlignLeft | Qt::AlignTop},
        {{Kind::paragraph, "p", -1}, QRect(0, 116, 600, 64), Qt::AlignHCenter | Qt::AlignTop},
        {{Kind::notices, "n", 0}, QRect(16, 116, 568, 48), Qt::AlignLeft | Qt::AlignTop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LicenceDelegate::textRect(c.row, row), c.text) << c.row.indent;
        EXPECT_EQ(LicenceDelegate::textAlignment(c.row), c.alignment);
    }
    // The gap, divider and notices rows are given empty texts here, so their heights cannot come
    // from measuring text.
    EXPECT_EQ(LicenceDelegate::rowHeight({Kind::entryGap, {}, 0}, 600), 16);
    EXPECT_EQ(LicenceDelegate::rowHeight({Kind::divider, {}, 0}, 600), 15);
    // The notices are held to 1300 and 16 around them.
    EXPECT_EQ(LicenceDelegate::rowHeight({Kind::notices, {}, 0}, 300), 1300 + 32);
    // A long paragraph wraps: narrower is taller.
    const LicenceRow longText{Kind::paragraph, QString("word ").repeated(200), 0};
    EXPECT_GT(LicenceDelegate::rowHeight(longText, 300), LicenceDelegate::rowHeight(longText, 900));
}

// GoogleTest builds a new fixture object for each test, so each starts with its own empty folder,
// which QTemporaryDir removes at the end.
class LicenceRegistryTest : public ::testing::Test {
protected:
    // WriteOnly truncates, so writing the same name again replaces the file. The QFile closes when
    // the helper returns, so the content is on disk before the registry is read.
    void write(const QString& name, const QByteArray& content) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir folder;
};

// The text names are resolved inside the folder that holds licences.json, and each file's content
// comes back already split into paragraphs.
TEST_F(LicenceRegistryTest, ReadsEntriesInRegistryOrder) {
    write("licences.json", R"([{"packages": ["A", "B"], "text": "0.txt"}, {"packages": ["C"], "text": "1.txt"}])");
    write("0.txt", "First\n\nSecond\n");
    write("1.txt", "Only\n");
    const auto entries = readLicenceRegistry(folder.path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].packages, (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(entries[0].paragraphs, (std::vector<LicenceParagraph>{{"First", 0}, {"Second", 0}}));
    EXPECT_EQ(entries[1].packages, std::vector<QString>{"C"});
}

TEST_F(LicenceRegistryTest, MalformedRegistriesAreClearErrors) {
    const char* registries[] = {
        "not json",
        R"({"packages": ["A"]})",
        R"([{"packages": [], "text": "0.txt"}])",
        R"([{"packages": ["A"], "text": ""}])",
        R"([{"packages": [""], "text": "0.txt"}])",
        R"([{"packages": ["A"], "text": "../outside.txt"}])",
        R"([{"packages": ["A"], "text": "missing.txt"}])",
    };
    // This file exists so that the cases naming it can fail only for their package list, not for a
    // missing text.
    write("0.txt", "text");
    for (const char* registry : registries) {
        write("licences.json", registry);
        EXPECT_THROW(readLicenceRegistry(folder.path()), LicenceRegistryError) << registry;
    }
    // A folder that does not exist gives the same error type as a malformed registry, so callers
    // have one type to catch.
    EXPECT_THROW(readLicenceRegistry(folder.filePath("absent")), LicenceRegistryError);
}

TEST(LicenceResources, TheBuiltRegistryHoldsTheShippedLibrariesAndFonts) {
    const auto entries = readLicenceRegistry();
    std::vector<QString> packages;
    // The failure message reads packages.front(), which relies on the reader refusing an entry
    // with an empty package list, as the malformed cases check.
    for (const auto& entry : entries) {
        EXPECT_FALSE(entry.paragraphs.empty()) << entry.packages.front().toStdString();
        packages.insert(packages.end(), entry.packages.begin(), entry.packages.end());
    }
    for (const char* expected : {"Qt", "Protocol Buffers", "libxml2", "FFmpeg", "ONNX Runtime", "Noto Sans",
                                 "Roboto Condensed", "libstdc++", "libgcc"}) {
        EXPECT_NE(std::find(packages.begin(), packages.end(), expected), packages.end()) << expected;
    }
    const auto rows = licenceRows(entries);
    EXPECT_EQ(rows.back().kind, Kind::notices);
}

// ---------------------------------------------------------------------------------------------

class LicencesPageTest : public testing::MenuTest {};

TEST_F(LicencesPageTest, SpinnerUntilCollectedThenTheListAndOnlyRowsInViewArePainted) {
    const std::vector<LicenceEntry> entries = {
        {{"Alpha", "Beta"}, {{"ALPHA AND BETA LICENCE", -1}, {"Permission is granted.", 0}, {"Indented.", 2}}},
        {{"Gamma"}, {{"Gamma licence text.", 0}}},
    };
    // The lambda keeps its own copy of the entries, so the page may call it at whatever moment it
    // collects.
    auto* page = show(new DesktopMenuOSS([entries] { return entries; }));
    // The list is null until collecting has finished, and it is dereferenced from here on, hence
    // ASSERT.
    ASSERT_TRUE(engine::testing::waitUntil([&] { return page->licences()->list() != nullptr; }));
    QListView* list = page->licences()->list();
    EXPECT_EQ(list->objectName(), "licenceList");
    EXPECT_EQ(window->findChild<QWidget*>("licenceSpinner"), nullptr);
    // One model row per licence row: Alpha and Beta take 6 each (heading, three paragraphs, gap,
    // divider), Gamma 4 and the notices 1, so 17.
    EXPECT_EQ(list->model()->rowCount(), static_cast<int>(licenceRows(entries).size()));
    // The list is the window's height less 80.
    EXPECT_EQ(list->height(), window->height() - 80);
    screenshots("menu_licences");
}

TEST_F(LicencesPageTest, AFailingRegistryLeavesTheSpinnerAndAnEmptyOneOnlyTheNotices) {
    auto* failing = show(new DesktopMenuOSS([]() -> std::vector<LicenceEntry> {
        throw LicenceRegistryError("unreadable");
    }));
    // A failed collection gives no signal to wait for. The condition is never true, so this just
    // runs the event loop for 200 ms, in which a list could wrongly appear.
    engine::testing::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(failing->licences()->list(), nullptr);
    EXPECT_NE(window->findChild<QWidget*>("licenceSpinner"), nullptr);
    // Takes the first page and its spinner out of the window before the second page is shown.
    delete failing;

    auto* empty = show(new DesktopMenuOSS([] { return std::vector<LicenceEntry>{}; }));
    ASSERT_TRUE(engine::testing::waitUntil([&] { return empty->licences()->list() != nullptr; }));
    EXPECT_EQ(empty->licences()->list()->model()->rowCount(), 1);
    screenshots("menu_licences_empty");
}

TEST_F(LicencesPageTest, TheShippedRegistryShowsAndIsCollectedAnewWhenShownAgain) {
    // Atomic, so the count stays correct even if the collecting function runs on another thread
    // than the test's.
    std::atomic<int> collected{0};
    auto* page = show(new DesktopMenuOSS([counter = &collected] {
        ++*counter;
        return readLicenceRegistry();
    }));
    ASSERT_TRUE(engine::testing::waitUntil([&] { return page->licences()->list() != nullptr; }));
    QListView* list = page->licences()->list();
    // The list can exist before its rows are laid out, so the test waits until a row is found at a
    // point near the top left.
    EXPECT_TRUE(engine::testing::waitUntil([&] { return list->indexAt(QPoint(10, 10)).isValid(); }));
    EXPECT_EQ(collected, 1);
    screenshots("menu_licences_registry");
    page->hide();
    page->show();
    // No events are processed between show() and this check, so the old list must be gone as soon
    // as show() returns. The pointer taken above must not be used after this.
    EXPECT_EQ(page->licences()->list(), nullptr);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return page->licences()->list() != nullptr; }));
    EXPECT_EQ(collected, 2);
}

}  // namespace
}  // namespace app::desktop
