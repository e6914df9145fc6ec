// The plain rules of the content lists and the detail panels: the preview button's table, the
// row rules, the tabs of each content type, the header heights and the slide's curve.

#include <gtest/gtest.h>

#include "app/desktop/content_list.h"
#include "app/desktop/detail_tab.h"
#include "app/desktop/pack_slide.h"
#include "app/widgets/preview_button.h"
#include "app/l10n/l10n.h"

namespace app::desktop {
namespace {

using services::AudioState;
using model::ContentType;

// One line of the table: whether the row is the player's current one, the player's state, and the
// look and press expected together. Both halves are compared at once, so the right icon with the
// wrong action still fails.
struct ButtonCase {
    bool current;
    AudioState state;
    PreviewButtonState expected;
};

TEST(PreviewButtonTable, EachPlayerStateForTheCurrentRowAndAnyOther) {
    using L = PreviewLook;
    using P = PreviewPress;
    // The four states are crossed with both values of `current`, so a state that changes the
    // button of a row that isn't current shows up here.
    const ButtonCase cases[] = {
        // Another row is current, or none is: always the plain play icon, a fresh start.
        {false, AudioState::loading, {L::play, P::start}},
        {false, AudioState::ready, {L::play, P::start}},
        {false, AudioState::playing, {L::play, P::start}},
        {false, AudioState::paused, {L::play, P::start}},
        // This row is current.
        {true, AudioState::paused, {L::play, P::playAgain}},  // played to its end, or stopped
        {true, AudioState::ready, {L::play, P::playAgain}},   // paused by the user
        {true, AudioState::playing, {L::ringAndPause, P::stop}},
        {true, AudioState::loading, {L::pause, P::nothing}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(previewButton(c.current, c.state), c.expected)
            << c.current << " " << services::toString(c.state);
    }
    // 59405 and 59404 are 0xE80D and 0xE80C, in Unicode's private use area, which has no standard
    // characters: what they draw depends on the font in use.
    EXPECT_EQ(kPlayGlyph, 59405u);
    EXPECT_EQ(kPauseGlyph, 59404u);
}

TEST(ContentRowRules, TheSubtitleNamesTheModelOnlyInDemoMode) {
    EXPECT_EQ(rowSubtitle("Latin", "ZRD-QT52", false), "Latin");
    // "ZRD-QT52" alone is widened to the pair with "ZRD-QT32". The joined "Corvane2|ZRD-QT52"
    // below passes unchanged, and an empty first part still leaves its comma.
    EXPECT_EQ(rowSubtitle("Latin", "ZRD-QT52", true), "Latin, ZRD-QT52/ZRD-QT32");
    EXPECT_EQ(rowSubtitle("Latin", "Corvane2", true), "Latin, Corvane2");
    EXPECT_EQ(rowSubtitle("", "Corvane2|ZRD-QT52", true), ", Corvane2|ZRD-QT52");
}

TEST(ContentRowRules, ARowIsSelectedWhenItsProductIdIsTheSelectedContents) {
    // The ids are compared case-sensitively, and equality isn't enough: two empty ids are equal
    // and still don't select the row.
    EXPECT_TRUE(isRowSelected("S100", "S100"));
    EXPECT_FALSE(isRowSelected("S100", "S101"));
    EXPECT_FALSE(isRowSelected("s100", "S100"));
    EXPECT_FALSE(isRowSelected("", ""));  // the empty entry selects nothing
}

TEST(ContentRowRules, ATapOnAnotherRowStopsThePreviewAndShowsTheDetailPanel) {
    // rowSelected, detailShown -> stop, show
    EXPECT_EQ(rowTap(true, true), (RowTap{false, true}));
    // The four calls cover both inputs completely. `stop` is the opposite of rowSelected, and
    // `show` is false in one case: another row is tapped while the panel is already shown.
    EXPECT_EQ(rowTap(true, false), (RowTap{false, true}));
    EXPECT_EQ(rowTap(false, false), (RowTap{true, true}));
    EXPECT_EQ(rowTap(false, true), (RowTap{true, false}));
}

TEST(DetailTabs, EachContentTypeHasItsTabsInOrder) {
    using T = DesktopDetailTab;
    // The tabs are compared as vectors, so their order counts as well as their presence.
    const std::pair<ContentType, std::vector<T>> cases[] = {
        {ContentType::style, {T::info, T::voice}},
        {ContentType::voice, {T::info}},
        {ContentType::multipad, {T::info, T::voice}},
        {ContentType::song, {T::info}},
        {ContentType::pack, {T::info, T::style, T::voice, T::multipad, T::song}},
    };
    for (const auto& [type, tabs] : cases) {
        EXPECT_EQ(tabsFromContentType(type), tabs) << model::toString(type);
    }
}

TEST(DetailTabs, TextFormsAndEnglishLabels) {
    // The English table is fetched by name, so the expected labels don't depend on the language in
    // use.
    const auto english = l10n::tableFor(l10n::Language::en);
    const std::tuple<DesktopDetailTab, const char*, const char*> cases[] = {
        {DesktopDetailTab::info, "DesktopDetailTab.info", "INFO"},
        {DesktopDetailTab::style, "DesktopDetailTab.style", "STYLE"},
        {DesktopDetailTab::voice, "DesktopDetailTab.voice", "VOICE"},
        {DesktopDetailTab::multipad, "DesktopDetailTab.multipad", "MULTI PAD"},
        {DesktopDetailTab::song, "DesktopDetailTab.song", "SONG"},
    };
    for (const auto& [tab, text, label] : cases) {
        EXPECT_EQ(toString(tab), text);
        EXPECT_EQ(tabLabel(tab, english), label);
    }
}

TEST(DetailTabs, OnlyAnAbsentTitleGivesTheLowHeader) {
    // The argument says whether there is a title.
    EXPECT_EQ(detailHeaderHeight(false), 51);
    EXPECT_EQ(detailHeaderHeight(true), 100);
}

TEST(PackSlideCurve, EachHostKeepsItsTopOffsetAboveThePanel) {
    // Outside demo mode each offset is 20 lower (100 to 80, 150 to 130), and history sits 50 below
    // the other hosts in both modes.
    const std::tuple<PackHost, bool, int> cases[] = {
        {PackHost::home, true, 100},        {PackHost::home, false, 80},
        {PackHost::favorites, true, 100},   {PackHost::favorites, false, 80},
        {PackHost::installQueue, true, 100}, {PackHost::installQueue, false, 80},
        {PackHost::articles, true, 100},    {PackHost::articles, false, 80},
        {PackHost::history, true, 150},     {PackHost::history, false, 130},
    };
    for (const auto& [host, demo, offset] : cases) {
        EXPECT_EQ(packTopOffset(host, demo), offset) << static_cast<int>(host) << demo;
    }
}

TEST(PackSlideCurve, EasesOutOnTheCubicBezierFromOutOfViewToInPlace) {
    // The offset is the part of the way still to go: 1 is out of view, 0 is in place. The distance
    // covered is therefore 1 minus the offset.
    EXPECT_DOUBLE_EQ(packSlideOffset(0), 1.0);
    EXPECT_DOUBLE_EQ(packSlideOffset(1), 0.0);
    // Ease-out: fast at first. Halfway through its time the curve (0, 0, 0.58, 1) has gone
    // 0.685 of the way (its two polynomials solved numerically).
    EXPECT_NEAR(1.0 - packSlideOffset(0.5), 0.685, 0.005);
    // With x = 1.74t² - 0.74t³ and y = 3t² - 2t³, x = 0.25 gives t of about 0.418 and y of about
    // 0.378.
    EXPECT_NEAR(1.0 - packSlideOffset(0.25), 0.378, 0.005);
    // Twenty steps of 0.05, each strictly lower than the one before, so the panel neither rests
    // nor moves back on its way.
    double previous = 1.0;
    for (int i = 1; i <= 20; ++i) {
        const double offset = packSlideOffset(i / 20.0);
        EXPECT_LT(offset, previous);
        previous = offset;
    }
    // Times outside 0 to 1 are held at the nearest end, so a late or early tick can't push the
    // panel past its place.
    EXPECT_DOUBLE_EQ(packSlideOffset(-1), 1.0);
    EXPECT_DOUBLE_EQ(packSlideOffset(2), 0.0);
}

}  // namespace
}  // namespace app::desktop
