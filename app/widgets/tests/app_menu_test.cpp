/*
 * Checks the menu's entries against a hand-written table, one test run per menu value, and then
 * how titles are looked up. A title comes either straight from a table of texts or through a
 * widget, where the language scope around that widget decides. The table tests need no widgets;
 * the scope test stands on the widgets' fixture.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "app/l10n/l10n.h"
#include "app/l10n/l10n_scope.h"
#include "app/widgets/app_menu.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

using l10n::Language;

// One expected entry. The index is also the place in allAppMenus, and the name becomes the end of
// the test's name, so it has to be unique and hold only letters, digits and underscores.
struct MenuCase {
    DrovikAppMenu menu;
    int index;
    const char* name;
    const char* titleKey;
    char32_t icon;
    char32_t selectedIcon;
    const char* englishTitle;
};

// An empty title stands for a menu whose title is empty in English. Icons do not tell entries
// apart: myKeyboard, for one, has the same pair as home.
const MenuCase kMenuCases[] = {
    {DrovikAppMenu::home, 0, "home", "home", 0xE81F, 0xE820, "HOME"},
    {DrovikAppMenu::favorite, 1, "favorite", "favorites", 0xE81B, 0xE81C, "FAVORITES"},
    {DrovikAppMenu::installQueue, 2, "installQueue", "installQueue", 0xE813, 0xE814, "INSTALL QUEUE"},
    {DrovikAppMenu::history, 3, "history", "history", 0xE81D, 0xE81E, "HISTORY"},
    {DrovikAppMenu::menu, 4, "menu", "menu", 0xE823, 0xE824, "MENU"},
    {DrovikAppMenu::myKeyboard, 5, "myKeyboard", "myKeyboard", 0xE81F, 0xE820, "MY KEYBOARD"},
    {DrovikAppMenu::recommendedStyle, 6, "recommendedStyle", "recommendedStyle", 0xE81F, 0xE820,
     "RECOMMENDED STYLE"},
    {DrovikAppMenu::recommendedStyleLocalMusic, 7, "recommendedStyleLocalMusic",
     "recommendedStyleLocalMusic", 0xE81F, 0xE820, ""},
    {DrovikAppMenu::recommendedStyleResult, 8, "recommendedStyleResult", "recommendedStyleResult",
     0xE81F, 0xE820, ""},
    {DrovikAppMenu::expansionDrive, 9, "expansionDrive", "expansionDrive", 0xE81F, 0xE820, ""},
};

class WidgetsAppMenuTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(WidgetsAppMenuTest, CarriesItsIndexKeyIconsAndEnglishTitle) {
    const auto& c = GetParam();
    const auto& e = entry(c.menu);
    EXPECT_EQ(e.index, c.index);
    // Index, value and place have to agree: history has index 3 and must be found at
    // allAppMenus[3].
    EXPECT_EQ(allAppMenus[static_cast<std::size_t>(c.index)], c.menu);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.titleKey, c.titleKey);
    EXPECT_EQ(e.icon, c.icon);
    EXPECT_EQ(e.selectedIcon, c.selectedIcon);
    EXPECT_EQ(toString(c.menu), QString("DrovikAppMenu.") + c.name);
    EXPECT_EQ(getTitle(c.menu, l10n::L10nEn()), QString::fromUtf8(c.englishTitle));
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetsAppMenuTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetsAppMenu, TheValuesAreTheShellPagesInOrder) {
    ASSERT_EQ(allAppMenus.size(), 10u);
    EXPECT_EQ(allAppMenus.front(), DrovikAppMenu::home);  // the initial page
}

TEST(WidgetsAppMenu, PagesWithoutATitleKeyTextHaveNoTitleInAnyLanguage) {
    for (const Language language : l10n::allLanguages) {
        const auto texts = l10n::tableFor(language);
        for (const auto menu : {DrovikAppMenu::recommendedStyleLocalMusic,
                                DrovikAppMenu::recommendedStyleResult, DrovikAppMenu::expansionDrive}) {
            // QString compares a null and an empty text as equal, so either one passes.
            EXPECT_EQ(getTitle(menu, texts), QString()) << l10n::languageCode(language);
        }
        // A title from the same table shows that the empty ones above do not come from an empty
        // table.
        EXPECT_EQ(getTitle(DrovikAppMenu::favorite, texts), texts.favorites());
    }
}

class WidgetsAppMenuScopeTest : public testing::WidgetsTest {};

TEST_F(WidgetsAppMenuScopeTest, TitlesFollowTheLanguageOfTheScope) {
    QWidget root;
    auto* button = new QWidget(&root);
    EXPECT_EQ(getTitle(DrovikAppMenu::history, button), QString());  // outside every scope

    // The scope is set on the root after the button was made and asked, so the title has to be
    // looked up anew at each call.
    l10n::L10nScope scope(&root, l10n::Locale("de"));
    EXPECT_EQ(getTitle(DrovikAppMenu::history, button), l10n::L10nDe().history());
    scope.setLocale(l10n::Locale("en"));
    EXPECT_EQ(getTitle(DrovikAppMenu::history, button), "HISTORY");
}

}  // namespace
}  // namespace app::widgets
