#pragma once

// The compact screens that one part of the compact layout opens and another builds. Openers name
// a Screen and get its page from makeScreen, never another part's class: a screen without a case
// shows a plain labelled stand-in ("compact.standIn.<screen>") with the arguments it was given,
// so a screenshot shows at once what is missing. Building a screen adds its case to makeScreen.

#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <string_view>

#include "app/services/install_progress.h"
#include "app/services/state.h"

namespace app::compact {

enum class Screen {
    // The shell's tab pages.
    home,
    favorites,
    installQueue,
    history,
    menu,
    // First launch.
    introduction,
    consent,
    country,
    keyboardStep,
    categories,
    regions,
    setupCompleted,
    // Sheets and pages opened over the shell.
    connectionSheet,
    userDrive,
    myKeyboards,
    styleFilterPanel,
    multiPadFilterPanel,
    recommendationStart,
    localMusicPage,
    songList,
    advancedSearch,
    searchResult,
    styleResultList,
    localMusicNavigator,
    recommendationResult,
    // The menu tab's pages.
    countrySetting,
    colourMode,
    categoriesSetting,
    regionsSetting,
    menuIntroduction,
    privacy,
    language,
    licences,
};

// The screen's name in object names: "home", "installQueue", ...
std::string_view screenName(Screen screen);
QString qName(Screen screen);

// What an opener gives a screen (a keyword, a tab index, a record), by name.
using ScreenArgs = QVariantMap;

// The page of `screen`, made afresh; the caller owns it.
QWidget* makeScreen(Screen screen, services::ProviderContainer& container,
                    const ScreenArgs& args = {});

// Stands in for a screen that is not built yet: its name, centred.
class StandInScreen : public QWidget {
public:
    StandInScreen(Screen screen, ScreenArgs args, QWidget* parent = nullptr);

    Screen screen() const { return screen_; }
    const ScreenArgs& args() const { return args_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Screen screen_;
    ScreenArgs args_;
};

// The compact installing dialog over `page`, as the installer roads show it under the compact
// layout.
std::unique_ptr<services::InstallProgressView> makeInstallProgressView(QWidget* page);

}  // namespace app::compact
