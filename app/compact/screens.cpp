/*
 * Maps each Screen value to a name and to a freshly built page, so openers need to know only the
 * enum and the argument names. makeScreen unpacks the argument map into the typed parameters of
 * the page's constructor. An absent argument becomes the default value of its type, so an opener
 * that misspells a key gets a page with defaults and no error. The pages are made without a
 * parent, and whoever asked for one must place or delete it.
 */
#include "app/compact/screens.h"

#include <QLineEdit>
#include <QPainter>
#include <array>
#include <utility>

#include "app/compact/advanced_search_page.h"
#include "app/compact/connection_sheet.h"
#include "app/compact/consent_page.h"
#include "app/compact/content_tabs_page.h"
#include "app/compact/drive_page.h"
#include "app/compact/filter_panel.h"
#include "app/compact/history_page.h"
#include "app/compact/home_page.h"
#include "app/compact/language_page.h"
#include "app/compact/licences_page.h"
#include "app/compact/menu_page.h"
#include "app/compact/my_keyboards_page.h"
#include "app/compact/recommendation_pages.h"
#include "app/compact/result_lists.h"
#include "app/compact/search_result_page.h"
#include "app/compact/settings_pages.h"
#include "app/compact/setup_steps.h"
#include "app/compact/installing_dialog.h"
#include "app/compact/introduction_page.h"
#include "app/compact/keyboard_step.h"
#include "app/compact/local_music_pages.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::compact {

namespace {

// Holds one entry per enumerator. The size is written out, so an entry too many does not compile,
// while one too few leaves a padded last entry of {home, ""}. That entry is never reached, because
// the search finds the real home first; the screen left out would be called "unknown".
constexpr std::array<std::pair<Screen, std::string_view>, 33> kScreenNames{{
    {Screen::home, "home"},
    {Screen::favorites, "favorites"},
    {Screen::installQueue, "installQueue"},
    {Screen::history, "history"},
    {Screen::menu, "menu"},
    {Screen::introduction, "introduction"},
    {Screen::consent, "consent"},
    {Screen::country, "country"},
    {Screen::keyboardStep, "keyboardStep"},
    {Screen::categories, "categories"},
    {Screen::regions, "regions"},
    {Screen::setupCompleted, "setupCompleted"},
    {Screen::connectionSheet, "connectionSheet"},
    {Screen::userDrive, "userDrive"},
    {Screen::myKeyboards, "myKeyboards"},
    {Screen::styleFilterPanel, "styleFilterPanel"},
    {Screen::multiPadFilterPanel, "multiPadFilterPanel"},
    {Screen::recommendationStart, "recommendationStart"},
    {Screen::localMusicPage, "localMusicPage"},
    {Screen::songList, "songList"},
    {Screen::advancedSearch, "advancedSearch"},
    {Screen::searchResult, "searchResult"},
    {Screen::styleResultList, "styleResultList"},
    {Screen::localMusicNavigator, "localMusicNavigator"},
    {Screen::recommendationResult, "recommendationResult"},
    {Screen::countrySetting, "countrySetting"},
    {Screen::colourMode, "colourMode"},
    {Screen::categoriesSetting, "categoriesSetting"},
    {Screen::regionsSetting, "regionsSetting"},
    {Screen::menuIntroduction, "menuIntroduction"},
    {Screen::privacy, "privacy"},
    {Screen::language, "language"},
    {Screen::licences, "licences"},
}};

}  // namespace

// The view points at a string literal and stays valid for the whole run.
std::string_view screenName(Screen screen) {
    for (const auto& [each, name] : kScreenNames) {
        if (each == screen) return name;
    }
    return "unknown";
}

QString qName(Screen screen) {
    // The length is passed along because a string_view does not promise a closing zero.
    const auto name = screenName(screen);
    return QString::fromUtf8(name.data(), static_cast<int>(name.size()));
}

// Exceptions from a page's constructor pass through to the caller; the search result page, for
// instance, throws for keys that name a pack.
QWidget* makeScreen(Screen screen, services::ProviderContainer& container, const ScreenArgs& args) {
    switch (screen) {
        case Screen::home:
            return new HomePage(container);
        case Screen::favorites:
            return new ContentTabsPage(container, ContentTabsKind::favorites);
        case Screen::installQueue:
            return new ContentTabsPage(container, ContentTabsKind::installQueue);
        case Screen::history:
            return new HistoryPage(container);
        case Screen::menu:
            return new MenuPage(container);
        case Screen::language:
            return new MenuLanguagePage(container);
        case Screen::licences:
            return new MenuOSS(container);
        case Screen::userDrive:
            return new ExpansionDriveTop(container);
        case Screen::myKeyboards:
            return new MyKeyboardsPage(container);
        case Screen::connectionSheet:
            return new ConnectionEntryPage(container, connectionLookOf(args));
        case Screen::keyboardStep:
            return new KeyboardStepPage(container);
        case Screen::introduction:
            return new IntroductionPage(container, IntroductionLook::firstLaunch);
        case Screen::menuIntroduction:
            return new IntroductionPage(container, IntroductionLook::menu);
        case Screen::advancedSearch:
            // Without arguments this opens with an empty text, tab 0 and no autofocus.
            return new AdvancedSearchPage(container, {args.value("searchText").toString(),
                                                      args.value("initialTabIndex").toInt(),
                                                      args.value("autofocus").toBool()});
        case Screen::searchResult: {
            // An absent argument, or one of another type, yields default-constructed keys.
            const QVariant keys = args.value(kSearchContentsKeysArg);
            return new SearchResultPage(container, keys.value<model::SearchContentsKeys>());
        }
        case Screen::styleResultList: {
            // The catalogue's styles of the given ids, in that order; an id it lacks is left out.
            services::ContentsList<model::StyleMetaData> styles;
            auto catalogue = container.notifier(services::allStyleListProvider);
            // The catalogue is looked up once, while the page is being built, so the list does not
            // follow later catalogue changes. An id given twice appears twice: "a", "b", "a" makes
            // three rows when the catalogue has both.
            for (const QString& id : args.value("productIds").toStringList()) {
                if (auto entry = catalogue->getData(id.toStdString())) styles.push_back(entry);
            }
            auto* list = new ResultList(container, std::move(styles));
            // Replaces the constructor's "compact.resultList.style" on the list itself. Its bar
            // was named in the constructor and stays "compact.resultList.style.bar", so look for
            // it under that name.
            list->setObjectName("compact.styleResultList");
            return list;
        }
        case Screen::localMusicNavigator: {
            // The artist tab when none is named.
            const QString tab =
                args.value(kLocalMusicTabArg, localMusicTabName(LocalMusicTab::artist)).toString();
            // The default counts only when the key is absent; an empty string that was passed in
            // goes to localMusicTabNamed as it is.
            return new LocalMusicNavigator(container, localMusicTabNamed(tab));
        }
        case Screen::localMusicPage:
            return new LocalMusicPage(container);
        case Screen::songList:
            return new RecommendedSongList(container, args.value(kSongListArg).value<SongList>());
        case Screen::recommendationStart:
            return new RecommendationStartPage(container);
        case Screen::recommendationResult:
            return new RecommendationResultPage(container, resultSongOf(args));
        case Screen::consent:
            return new ConsentPage(container);
        case Screen::country:
            return new CountryStepPage(container);
        case Screen::categories:
            return new InterestsStepPage(container, desktop::InterestsKind::categories);
        case Screen::regions:
            return new InterestsStepPage(container, desktop::InterestsKind::regions);
        case Screen::setupCompleted:
            return new SetupCompletedPage(container);
        // Both filter panels share one class and differ only in content type. The search field
        // travels as a QObject pointer, and the cast gives nullptr when the argument is absent or
        // is not a QLineEdit.
        case Screen::styleFilterPanel:
        case Screen::multiPadFilterPanel:
            return new FilterPanel(container,
                                   screen == Screen::styleFilterPanel ? model::ContentType::style
                                                                      : model::ContentType::multipad,
                                   qobject_cast<QLineEdit*>(
                                       args.value("searchController").value<QObject*>()));
        case Screen::countrySetting:
            return new CountrySettingPage(container);
        case Screen::colourMode:
            return new ColourModePage(container);
        case Screen::categoriesSetting:
            return new InterestsSettingPage(container, desktop::InterestsKind::categories);
        case Screen::regionsSetting:
            return new InterestsSettingPage(container, desktop::InterestsKind::regions);
        case Screen::privacy:
            return new PrivacyPage(container);
        // Every current screen has a case above, so only a newly added enumerator gets here.
        // Because of this default, the compiler's usual switch warning will not point out the new
        // value.
        default:
            return new StandInScreen(screen, args);
    }
}

StandInScreen::StandInScreen(Screen screen, ScreenArgs args, QWidget* parent)
    : QWidget(parent), screen_(screen), args_(std::move(args)) {
    // The name carries the screen, as in "compact.standIn.privacy", so a test or a screenshot tool
    // can tell which one was asked for.
    setObjectName("compact.standIn." + qName(screen));
}

void StandInScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto& colors = widgets::drovikColors();
    painter.fillRect(rect(), colors.mainBackgroundColor());
    painter.setPen(colors.textColor());
    painter.setFont(widgets::appFont(widgets::FontFace::regular, 16, 1));
    painter.drawText(rect(), Qt::AlignCenter, qName(screen_));
}

// The caller gets the dialog through the service's interface and owns it, so the installer code
// needs no compact class.
std::unique_ptr<services::InstallProgressView> makeInstallProgressView(QWidget* page) {
    return std::make_unique<CompactInstallProgressView>(page);
}

}  // namespace app::compact
