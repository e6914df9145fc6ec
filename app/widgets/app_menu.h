#pragma once

// The pages of the desktop shell, in the order of its page stack, each with the key of its title
// and the two glyphs of its top-bar button.

#include <QString>
#include <array>
#include <string_view>

class QObject;

namespace app::l10n {
class L10n;
}

namespace app::widgets {

// name, title key, icon, selected icon (code points of DrovikAppIcons)
#define CRATELOOM_APP_MENU(X)                                                      \
    X(home, "home", 0xE81F, 0xE820)                                                \
    X(favorite, "favorites", 0xE81B, 0xE81C)                                       \
    X(installQueue, "installQueue", 0xE813, 0xE814)                                \
    X(history, "history", 0xE81D, 0xE81E)                                          \
    X(menu, "menu", 0xE823, 0xE824)                                                \
    X(myKeyboard, "myKeyboard", 0xE81F, 0xE820)                                    \
    X(recommendedStyle, "recommendedStyle", 0xE81F, 0xE820)                        \
    X(recommendedStyleLocalMusic, "recommendedStyleLocalMusic", 0xE81F, 0xE820)    \
    X(recommendedStyleResult, "recommendedStyleResult", 0xE81F, 0xE820)            \
    X(expansionDrive, "expansionDrive", 0xE81F, 0xE820)

enum class DrovikAppMenu {
#define CRATELOOM_APP_MENU_VALUE(name, key, icon, selectedIcon) name,
    CRATELOOM_APP_MENU(CRATELOOM_APP_MENU_VALUE)
#undef CRATELOOM_APP_MENU_VALUE
};

struct AppMenuEntry {
    int index;
    std::string_view name;
    std::string_view titleKey;
    char32_t icon;
    char32_t selectedIcon;
};

inline constexpr AppMenuEntry kAppMenuEntries[] = {
#define CRATELOOM_APP_MENU_ENTRY(name, key, icon, selectedIcon) \
    {static_cast<int>(DrovikAppMenu::name), #name, key, icon, selectedIcon},
    CRATELOOM_APP_MENU(CRATELOOM_APP_MENU_ENTRY)
#undef CRATELOOM_APP_MENU_ENTRY
};

inline constexpr std::array<DrovikAppMenu, std::size(kAppMenuEntries)> allAppMenus = [] {
    std::array<DrovikAppMenu, std::size(kAppMenuEntries)> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<DrovikAppMenu>(i);
    return values;
}();

constexpr const AppMenuEntry& entry(DrovikAppMenu menu) {
    return kAppMenuEntries[static_cast<std::size_t>(menu)];
}

// "DrovikAppMenu.favorite"
QString toString(DrovikAppMenu menu);

// The localised title: the text of the title key when it is one of home, favorites,
// installQueue, history, menu, myKeyboard and recommendedStyle, else "".
QString getTitle(DrovikAppMenu menu, const l10n::L10n& texts);
// The same with the table of the localisation scope around `context`; "" outside every scope.
QString getTitle(DrovikAppMenu menu, const QObject* context);

}  // namespace app::widgets
