/*
 * Checks the passage of a rectangle between JSON and QRectF in both directions, then the step from
 * a stored preference text to the bounds of a window. The RectExt tests convert directly and
 * compare edges, written numbers and exceptions. The window tests hand windowBoundsFromPreference
 * a JSON text and a list of screens, because the same text gives another place when the screens
 * differ. The locale test changes state of the whole process, so it puts that back before it
 * checks what it gathered.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "app/services/rect_ext.h"

namespace app::services {
namespace {

using nlohmann::json;

TEST(RectExtTest, ReadsEdgesFromLeftTopWidthAndHeight) {
    const QRectF rect = RectExt::fromJson({{"left", 10}, {"top", 20}, {"width", 300}, {"height", 400}});
    // QRectF derives its far edges by plain addition, 10 + 300 = 310 and 20 + 400 = 420, unlike
    // the integer QRect, whose right() is one less than left plus width.
    EXPECT_EQ(rect.left(), 10.0);
    EXPECT_EQ(rect.top(), 20.0);
    EXPECT_EQ(rect.right(), 310.0);
    EXPECT_EQ(rect.bottom(), 420.0);
}

TEST(RectExtTest, AbsentAndNullMembersCountAsZero) {
    EXPECT_EQ(RectExt::fromJson(json::object()), QRectF(0, 0, 0, 0));
    EXPECT_EQ(RectExt::fromJson({{"left", nullptr}, {"width", 12.5}, {"height", 4}}),
              QRectF(0, 0, 12.5, 4));
}

TEST(RectExtTest, AMemberThatIsNotANumberFails) {
    // No value is coerced: the text "10" is not parsed and true does not count as 1. The last two
    // cases are not objects at all, and they fail with the same exception type.
    for (const json& bounds : {json{{"left", "10"}}, json{{"top", true}}, json{{"width", json::array()}},
                               json::array({10, 20, 300, 400}), json("bounds")}) {
        EXPECT_THROW(RectExt::fromJson(bounds), std::invalid_argument) << bounds.dump();
    }
}

TEST(RectExtTest, WritesRealsThatReadBackToTheSameRectangle) {
    const QRectF rect(QPointF(-40.5, 12), QPointF(1020, 792.25));
    const json written = RectExt::toJson(rect);
    EXPECT_EQ(written, json({{"left", -40.5}, {"top", 12.0}, {"width", 1060.5}, {"height", 780.25}}));
    // The comparison above cannot tell 12 from 12.0, since nlohmann::json compares numbers by
    // value across its integer and real types. This line pins the stored type.
    EXPECT_TRUE(written.at("top").is_number_float());
    EXPECT_EQ(RectExt::fromJson(json::parse(written.dump())), rect);
}

TEST(RectExtTest, NumberTextIgnoresTheProcessLocale) {
    struct CommaLocale : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet and frees it with its last copy, so nothing here
    // deletes it. The combined locale has no name, so installing it leaves the C locale to the
    // separate call below.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaLocale));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed, the C functions see a comma too
    const std::string text = RectExt::toJson(QRectF(40.5, 0, 700.25, 650)).dump();
    const QRectF read = RectExt::fromJson(json::parse(R"({"left": 40.5, "width": 700.25})"));
    std::locale::global(previous);
    std::setlocale(LC_NUMERIC, "C");

    // The keys come out in alphabetical order because nlohmann::json keeps its objects sorted.
    EXPECT_EQ(text, R"({"height":650.0,"left":40.5,"top":0.0,"width":700.25})");
    EXPECT_EQ(read, QRectF(40.5, 0, 700.25, 0));
}

TEST(WindowBoundsTest, NumbersBeyondWhatAWindowTakesAreHeldToItsLimits) {
    const std::vector<QRect> screen = {QRect(0, 0, 1920, 1080)};
    const QRect bounds = windowBoundsFromPreference(
        R"({"left": 1e300, "top": 20, "width": 1e300, "height": 2})", screen);
    // Place and size are judged apart: the huge left edge gives way to the default place, while
    // the width is only cut to 16777215 and the height of 2 passes unchanged.
    EXPECT_EQ(bounds.topLeft(), kDefaultWindowBounds.topLeft()) << "wholly off the screen";
    EXPECT_EQ(bounds.size(), QSize((1 << 24) - 1, 2));
}

TEST(WindowBoundsTest, WithoutKnownScreensTheStoredBoundsStand) {
    EXPECT_EQ(windowBoundsFromPreference(R"({"left": 5000, "top": 5000, "width": 700, "height": 650})", {}),
              QRect(5000, 5000, 700, 650));
}

TEST(WindowBoundsTest, AWindowThatReachesIntoAnyScreenKeepsItsPlace) {
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const char* onSecond = R"({"left": 2500, "top": 700, "width": 900, "height": 700})";
    EXPECT_EQ(windowBoundsFromPreference(onSecond, screens), QRect(2500, 700, 900, 700));
    // With the second screen gone, x = 2500 lies beyond the right edge of the first at 1920. The
    // place is replaced by the default, but the stored 900 by 700 is kept.
    EXPECT_EQ(windowBoundsFromPreference(onSecond, {screens[0]}), QRect(100, 0, 900, 700));
    // A window stored smaller than it can be shown reaches the screen at its minimum size.
    EXPECT_EQ(windowBoundsFromPreference(R"({"left": -590, "top": -590, "width": 10, "height": 10})",
                                         {screens[0]}),
              QRect(-590, -590, 10, 10));
}

}  // namespace
}  // namespace app::services
