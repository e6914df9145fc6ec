// The layout override's settings, the design units and the screen registry's stand-ins.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/compact/layout.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_test.h"
#include "app/compact/units.h"

namespace app::compact {
namespace {

using testing::CompactTest;

// Empty on purpose: TEST_F takes its suite name from the fixture class, so this subclass groups
// the setting tests under a name of their own.
class CompactLayoutSettingTest : public CompactTest {};

TEST_F(CompactLayoutSettingTest, OnlyCompactChoosesTheCompactLayout) {
    // The match is exact. A capital letter or a leading blank is enough to miss it, while the
    // frame setting in the next test tolerates both.
    const std::pair<std::string, bool> cases[] = {{"", false},
                                                  {"compact", true},
                                                  {"desktop", false},
                                                  {"Compact", false},
                                                  {" compact", false}};
    for (const auto& [value, compact] : cases) {
        // The override changes several times within one process, so the answer has to follow the
        // latest value. One remembered from an earlier case would fail where the expected value
        // flips.
        setLayoutOverride(value);
        EXPECT_EQ(isCompactLayout(), compact) << '"' << value << '"';
    }
}

TEST_F(CompactLayoutSettingTest, TheFrameIsTheSettingWhenItReadsAsWidthByHeight) {
    // Blanks around the value and a capital X are accepted, so " 320X568 " reads as 320 by 568. A
    // value that does not read as two positive sides gives the design frame of 390 by 844.
    const std::pair<std::string, QSize> cases[] = {
        {"", {390, 844}},         {"780x1688", {780, 1688}}, {" 320X568 ", {320, 568}},
        {"0x844", {390, 844}},    {"390x", {390, 844}},      {"wide", {390, 844}},
        {"-390x844", {390, 844}}, {"390x844x2", {390, 844}},
    };
    for (const auto& [value, frame] : cases) {
        setSetting("layout_size", value);
        EXPECT_EQ(frameSize(), frame) << '"' << value << '"';
    }
}

// A plain TEST, since Units is built from a frame size alone and needs neither page nor container.
TEST(CompactUnitsTest, LengthsFollowTheWidthSpacingsTheHeightRadiiTheSmallerFactor) {
    struct Case {
        QSize frame;
        double length, spacing, radius;  // of 10 units
    };
    // The width factor is width / 390 and the height factor height / 844. For 780 by 844 they are
    // 2 and 1, so 10 units give a length of 20, a spacing of 10 and, by the smaller factor, a
    // radius of 10.
    const Case cases[] = {
        {{390, 844}, 10, 10, 10},  {{780, 1688}, 20, 20, 20},
        {{780, 844}, 20, 10, 10},   // wider than the design: radii keep to the height
        {{390, 1688}, 10, 20, 10},  // taller: radii keep to the width
        {{195, 844}, 5, 10, 5},
    };
    for (const auto& c : cases) {
        const Units units(c.frame);
        EXPECT_DOUBLE_EQ(units.length(10), c.length) << c.frame.width() << "x" << c.frame.height();
        EXPECT_DOUBLE_EQ(units.spacing(10), c.spacing)
            << c.frame.width() << "x" << c.frame.height();
        EXPECT_DOUBLE_EQ(units.radius(10), c.radius) << c.frame.width() << "x" << c.frame.height();
        // Fonts share the radii's smaller factor, so text does not grow when the frame is
        // stretched in one direction only.
        EXPECT_DOUBLE_EQ(units.font(10), c.radius);
    }
    // At factor 2, 0.3 units are 0.6 pixels and come out as 1: a thin line is not cut down to
    // nothing.
    EXPECT_EQ(Units(QSize(780, 1688)).px(0.3), 1);
    // Without a widget to measure, the factor is 1 and design units pass through unchanged.
    EXPECT_DOUBLE_EQ(Units::of(nullptr).length(10), 10);
}

class CompactStandInTest : public CompactTest {};

TEST_F(CompactStandInTest, AScreenWithoutACaseShowsItsNameAndKeepsItsArguments) {
    // The screens built so far are their own pages, named after the screen.
    const std::set<Screen> built{
        Screen::home,           Screen::favorites,    Screen::installQueue,   Screen::history,
        Screen::advancedSearch, Screen::searchResult, Screen::styleResultList,
        Screen::userDrive,      Screen::myKeyboards,  Screen::localMusicPage,
        Screen::localMusicNavigator, Screen::styleFilterPanel, Screen::multiPadFilterPanel,
        Screen::connectionSheet, Screen::menu, Screen::language, Screen::licences,
        Screen::recommendationStart, Screen::songList, Screen::recommendationResult,
        Screen::countrySetting, Screen::colourMode, Screen::categoriesSetting,
        Screen::regionsSetting, Screen::privacy,
        Screen::consent,        Screen::country,      Screen::categories,     Screen::regions,
        Screen::setupCompleted, Screen::keyboardStep, Screen::introduction,
        Screen::menuIntroduction};
    // The filter panels take the name of their type, as the voice and song panels do.
    const std::map<Screen, std::string> ownNames{
        {Screen::styleFilterPanel, "compact.filterPanel.style"},
        {Screen::multiPadFilterPanel, "compact.filterPanel.multipad"}};
    std::set<std::string_view> names;
    // Screens are visited by number, so the enumerators must run from 0 without gaps. A screen
    // added after licences is reached only if this bound moves with it.
    for (int i = 0; i <= static_cast<int>(Screen::licences); ++i) {  // the last screen
        const auto screen = static_cast<Screen>(i);
        const ScreenArgs args{{"searchText", "jazz"}, {"initialTabIndex", i}};
        std::unique_ptr<QWidget> made(makeScreen(screen, container, args));
        // insert reports false in `second` when the name is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(names.insert(screenName(screen)).second)
            << "two screens named " << screenName(screen);
        if (built.contains(screen)) {
            EXPECT_EQ(dynamic_cast<StandInScreen*>(made.get()), nullptr) << screenName(screen);
            EXPECT_EQ(made->objectName().toStdString(),
                      ownNames.contains(screen) ? ownNames.at(screen)
                                                : "compact." + std::string(screenName(screen)));
            continue;
        }
        auto* standIn = dynamic_cast<StandInScreen*>(made.get());
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_NE(standIn, nullptr) << screenName(screen);
        EXPECT_EQ(standIn->objectName().toStdString(),
                  "compact.standIn." + std::string(screenName(screen)));
        EXPECT_EQ(standIn->screen(), screen);
        EXPECT_EQ(standIn->args(), args);
    }
    // Every name met in the loop is in the set by now, so this proves that no screen goes by
    // "unknown".
    EXPECT_EQ(names.count("unknown"), 0u);
}

TEST_F(CompactStandInTest, TheStandInIsThePlainNameOfItsScreen) {
    page->layout()->addWidget(
        makeScreen(Screen::recommendationStart, container, {{"autofocus", true}}));
    showPage();
    screenshots("stand_in");
}

}  // namespace
}  // namespace app::compact
