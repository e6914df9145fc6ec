/*
 * Checks the palette's colours by name in dark and light, then the way a change of mode travels.
 * The design table is parsed from text into rows and compared with what drovikColors() answers.
 * setMode() switches that shared palette first and tells the listeners of
 * colorModeNotifierProvider afterwards; the tests pin this order, and the silence when the mode
 * stays the same. The later tests take longer paths: from a stored preference through the root's
 * build to the palette, and from a change of mode to the pixels of a shown window. The fixture
 * starts in dark, which several expectations rely on.
 */
#include <gtest/gtest.h>

#include <QTextStream>
#include <sstream>

#include "app/services/root_state.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

using services::Brightness;

// The palette as the table of the design gives it: entry, dark, light.
constexpr const char* kDesignTable = R"(
mainBackgroundColor 0xFF131418 0xFFF1F1F1
mainBackgroundColor2 0x17FFFFFF 0xFFF1F1F1
tabLabelColor 0xFFFFFFFF 0xE5000000
tabUnselectedLabelColor 0xB3FFFFFF 0xE5000000
listBorderColor 0x14FFFFFF 0x0A000000
dividerColor 0x3DFFFFFF 0x3D000000
contentsModal 0xFF2C2D2F 0xFFFFFFFF
okButtonColor 0xFFFFFFFF 0xFF00A3FF
okButtonTextColor 0xFF131418 0xFFFFFFFF
cancelButtonBorderColor 0x29FFFFFF 0x29000000
alertIconColor 0xFFFFF500 0xFFFFA500
installingDialogAlertColor 0xFFFFF400 0xFFFFA500
listSelectedColor 0x663D92F6 0x6659A5FF
listInformationLineColor 0x0AFFFFFF 0x0A000000
listIconColor 0x4DFFFFFF 0x4D000000
listInformationGradationTopColor 0xFF191919 0xFFC8C8C8
listInformationGradationEndColor 0xFF1E1E1E 0xB3E3E3E3
switchTrackColor 0x3DFFFFFF 0x29000000
advancedSearchAreaBackgroundColor 0xFF404143 0xFFFFFFFF
advancedButtonBackgroundColor 0x14FFFFFF 0x29000000
advancedButtonSelectedColor 0x3DFFFFFF 0x0A000000
desktopAdvancedButtonBackgroundColor 0xFF26272A 0x29000000
desktopAdvancedButtonBorderColor 0xFF404043 0x29000000
desktopAdvancedButtonSelectedColor 0xFF4C4C4F 0x0A000000
desktopAdvancedButtonSelectedBorderColor 0xFF6C6C6E 0x3D000000
appBarGradationTopColor 0xFF38383B 0x1FFFFFFF
appBarGradationMiddleColor 0xFF2E2F32 0x13FFFFFF
appBarGradationEndColor 0xFF232426 0x08FFFFFF
appBarPageInvisibleColor 0x80000000 0x3F202020
appBarBackgroundColor 0xFFFFFFFF 0xFF000000
appBarTextColor 0xE5000000 0xFFFFFFFF
appBarUnselectedBarColor 0xFF9B9B9B 0xFF787878
appBarMemoryBackgroundColor 0x29000000 0x29FFFFFF
appBellColor 0xFF000000 0xFFFFFFFF
appMenuColor 0x80000000 0x80FFFFFF
appMenuDisabledColor 0x1A000000 0x1AFFFFFF
memoryBaseColor 0xFF19191A 0x40202020
connectYourKeyboardBackgroundColor 0xFFE3E65D 0xFFA7AA24
packNameTextFieldCursorColor 0x80FFFFFF 0x80000000
sortListBorderColor 0xFF303132 0xFFE7E7E7
sortButtonUnSelectedColor 0xFF505050 0xFFFFFFFF
sortPopupBackgroundColor 0xFF505050 0xFFFAFAFA
snackBarColor 0xFF545456 0xFFBABABA
snackBarBorderColor 0xFF7A7A7C 0xFF959595
instrumentPopUpBackgroundColor 0xFF505050 0xFFF1F1F1
instrumentPopUpBorderColor 0x3DFFFFFF 0x3F202020
mobileAppBarBackgroundColor 0xC8242424 0xFFFFFFFF
mobileCleanupButtonColor 0x29000000 0xFFFFFFFF
textColor 0xFFFFFFFF 0xE5000000
)";

// One row of the table. Both values carry alpha in the top byte, so 0x14FFFFFF is white at alpha
// 20 of 255.
struct DesignRow {
    std::string name;
    QRgb dark;
    QRgb light;
};

// Reads three words at a time and treats line breaks as plain white space, so a missing value
// would shift the words of the rows after it. The loop ends at the first incomplete triple and
// drops it; the row count asserted by the caller guards against that.
std::vector<DesignRow> designRows() {
    std::vector<DesignRow> rows;
    std::istringstream lines(kDesignTable);
    std::string name, dark, light;
    while (lines >> name >> dark >> light) {
        // Base 16 lets stoul accept the 0x prefix. It returns an unsigned long, hence the casts to
        // the 32 bits of a QRgb.
        rows.push_back({name, static_cast<QRgb>(std::stoul(dark, nullptr, 16)),
                        static_cast<QRgb>(std::stoul(light, nullptr, 16))});
    }
    return rows;
}

class WidgetsPaletteTest : public testing::WidgetsTest {};

TEST_F(WidgetsPaletteTest, EveryEntryHasTheDesignedColourInBothModes) {
    const auto rows = designRows();
    // textColor repeats the values of tabLabelColor and adds a name, not an entry. This is an
    // assertion because a short table would let the loop below pass on too few names.
    ASSERT_EQ(rows.size(), 49u);  // 48 entries and the second name of the text colour
    EXPECT_EQ(std::size(kPaletteEntries), 48u);
    for (const Brightness mode : {Brightness::dark, Brightness::light}) {
        setMode(mode);
        for (const auto& row : rows) {
            const QRgb expected = mode == Brightness::dark ? row.dark : row.light;
            EXPECT_EQ(drovikColors().byName(row.name).rgba(), expected)
                << row.name << " in " << modeName(mode);
        }
        // The getters are the same colours as the lookup by name.
        EXPECT_EQ(drovikColors().mainBackgroundColor(), drovikColors().byName("mainBackgroundColor"));
        // Both are 0xFFFFFFFF in dark and 0xE5000000 in light, so the second name has to follow
        // the switch as well.
        EXPECT_EQ(drovikColors().textColor(), drovikColors().tabLabelColor());
    }
    // An unknown name answers an invalid QColor, not a fallback colour.
    EXPECT_FALSE(drovikColors().byName("noSuchColour").isValid());
}

struct OpacityCase {
    double opacity;
    std::uint8_t alpha;
};

// An opacity is scaled by 255 and rounded: 0.1 gives 25.5 and so 26 (0x1A), 0.5 gives 127.5 and so
// 128 (0x80). The long decimals matter: 0.8999999761581421 gives about 229.499994 and stays at 229
// (0xE5), while a plain 0.9 would sit on the half and round up.
TEST_F(WidgetsPaletteTest, OpacitiesRoundHalfAwayFromZero) {
    const OpacityCase cases[] = {
        {0.07999999821186066, 0x14}, {0.03999999910593033, 0x0A}, {0.23999999463558197, 0x3D},
        {0.1599999964237213, 0x29},  {0.8999999761581421, 0xE5},  {0.11999999731779099, 0x1F},
        {0.800000011920929, 0xCC},   {0.03, 0x08},                {0.075, 0x13},
        {0.08999999821186067, 0x17}, {0.1, 0x1A},                 {0.25, 0x40},
        {0.3, 0x4D},                 {0.5, 0x80},                 {0.7, 0xB3},
    };
    for (const auto& c : cases) EXPECT_EQ(alphaOf(c.opacity), c.alpha) << c.opacity;
}

TEST_F(WidgetsPaletteTest, FixedColoursAreTheSameInBothModes) {
    for (const Brightness mode : {Brightness::dark, Brightness::light}) {
        setMode(mode);
        EXPECT_EQ(DrovikColors::markedIconColor, 0xFFFF4949u);
        // Black at alpha 204, which is what the opacity 0.8 gives in the test above.
        EXPECT_EQ(DrovikColors::dialogBarrierColor, 0xCC000000u);
    }
}

TEST_F(WidgetsPaletteTest, SetModeWithTheCurrentBrightnessNotifiesNobody) {
    // Declared before the subscription, whose callback refers to it, so that it is destroyed after
    // the subscription.
    std::vector<Brightness> heard;
    auto subscription = container.listen(colorModeNotifierProvider,
                                         [&](const Brightness& b) { heard.push_back(b); });
    // The mode is dark already, so nothing may be heard. The empty list also shows that listening
    // does not by itself call the callback.
    setMode(Brightness::dark);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(drovikColors().mainBackgroundColor().rgba(), 0xFF131418u);

    setMode(Brightness::light);
    setMode(Brightness::light);
    EXPECT_EQ(heard, std::vector<Brightness>{Brightness::light});
    EXPECT_EQ(container.read(colorModeNotifierProvider), Brightness::light);
    // The palette is switched before the notifier tells anyone.
    EXPECT_EQ(drovikColors().brightness(), Brightness::light);
}

TEST_F(WidgetsPaletteTest, ListenersReadTheNewColoursWhenTheyHear) {
    // Zero is the colour of neither mode, so it would reveal a callback that never ran. A palette
    // switched after the notification would leave the dark 0xFFFFFFFF here.
    QRgb seen = 0;
    auto subscription = container.listen(colorModeNotifierProvider, [&](const Brightness&) {
        seen = drovikColors().tabLabelColor().rgba();
    });
    setMode(Brightness::light);
    EXPECT_EQ(seen, 0xE5000000u);
}

// An empty stored leaves the preference unwritten, which is a different start from a stored 0
// although both end in dark.
struct StoredCase {
    const char* name;
    std::optional<std::int64_t> stored;
    Brightness expected;
};

// GoogleTest's names need the leading colons, because inside app::widgets a bare testing finds
// app::widgets::testing.
class StoredAppearanceTest : public WidgetsPaletteTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredAppearanceTest, TheRootAppliesTheStoredModeAfterItsFirstBuild) {
    colorModeStateNotifier.reset();  // the root stores it at its build
    if (GetParam().stored) {
        services::PreferenceStore::instance()->set(services::preference_keys::selectedAppearance,
                                                   *GetParam().stored);
    }
    services::RootServices parts;
    parts.appearance = std::make_shared<AppearanceService>();
    services::RootState root(container, parts);
    root.create();
    EXPECT_EQ(drovikColors().brightness(), Brightness::dark);  // made dark
    root.build();
    // The stored mode is applied after the first build, so the event loop has to run before the
    // colours and the build count are checked.
    engine::testing::drainEvents();

    EXPECT_EQ(drovikColors().brightness(), GetParam().expected);
    EXPECT_EQ(container.read(colorModeNotifierProvider), GetParam().expected);
    ASSERT_TRUE(colorModeStateNotifier);
    // The root must store the very notifier the container holds, not a second one.
    EXPECT_EQ(colorModeStateNotifier, container.notifier(colorModeNotifierProvider));
    if (GetParam().expected == Brightness::light) {
        EXPECT_EQ(drovikColors().tabLabelColor().rgba(), 0xE5000000u);
        EXPECT_EQ(drovikColors().appBarBackgroundColor().rgba(), 0xFF000000u);
        EXPECT_EQ(root.builds(), 2);  // the change of mode rebuilt the root once
    } else {
        EXPECT_EQ(drovikColors().mainBackgroundColor().rgba(), 0xFF131418u);
        EXPECT_EQ(drovikColors().tabLabelColor().rgba(), 0xFFFFFFFFu);
        EXPECT_EQ(root.builds(), 1);
    }
    // Ends the root while the fixture's container, on which it was made, still exists.
    root.dispose();
}

// Only 1 selects light; no value, 0 and 2 end in dark. The lambda turns the case's name into the
// suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Widgets, StoredAppearanceTest,
                         ::testing::Values(StoredCase{"none", std::nullopt, Brightness::dark},
                                           StoredCase{"zero", 0, Brightness::dark},
                                           StoredCase{"one", 1, Brightness::light},
                                           StoredCase{"two", 2, Brightness::dark}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetsPaletteTest, AModeChangeRepaintsWhatIsShown) {
    // The window gets no content, so the pixel read is its own background, mainBackgroundColor.
    auto page = window(nullptr, QSize(40, 40));
    EXPECT_EQ(pixel(page.get(), {5, 5}).rgba(), 0xFF131418u);
    setMode(Brightness::light);
    engine::testing::drainEvents();
    EXPECT_EQ(pixel(page.get(), {5, 5}).rgba(), 0xFFF1F1F1u);
}

}  // namespace
}  // namespace app::widgets
