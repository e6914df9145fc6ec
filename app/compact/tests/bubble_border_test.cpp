// The pop-up's bubble: which points the shape holds (the rounded body, the arrow above the top
// edge near the right end) and the arrow's place from the centre, which on a narrow rectangle
// runs into the corner and then stands apart from the body.

#include <gtest/gtest.h>

#include <QPainterPath>
#include <vector>

#include "app/compact/bubble_border.h"
#include "app/compact/units.h"

namespace app::compact {
namespace {

// The separate closed parts of a shape.
int parts(const QPainterPath& path) {
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isMoveTo()) ++count;
    }
    return count;
}

TEST(CompactBubbleBorder, TheShapeHoldsTheBodyAndTheArrowAboveItsTopEdge) {
    struct Probe {
        QPointF at;
        bool inside;
        const char* what;
    };
    // A 360 x 80 box: the arrow's right base corner 166 right of the centre (346), its tip 6
    // further left and 8 up (340, -8).
    const std::vector<Probe> probes = {
        {{180, 40}, true, "the middle"},
        {{340, -4}, true, "the arrow's middle"},
        {{340, -7.5}, true, "just under the tip"},
        {{340, -8.5}, false, "just over the tip"},
        {{338, -4}, true, "inside the arrow's left side"},
        {{336, -4}, false, "outside the arrow's left side"},
        {{344, -4}, false, "outside the arrow's right side"},
        {{180, -1}, false, "above the top edge away from the arrow"},
        {{2, 2}, false, "cut off by the rounded corner"},
        {{8, 8}, true, "the corner's centre"},
        {{359, 40}, true, "by the right edge"},
        {{361, 40}, false, "past the right edge"},
        {{180, 81}, false, "below the bottom edge"},
    };
    const QPainterPath path = BubbleBorder(Units({390, 844})).outerPath(QRectF(0, 0, 360, 80));
    EXPECT_EQ(parts(path), 1);
    for (const Probe& probe : probes) {
        EXPECT_EQ(path.contains(probe.at), probe.inside) << probe.what;
    }
    // The arrow stands outside the rectangle: the shape reaches 8 above it.
    EXPECT_DOUBLE_EQ(path.boundingRect().top(), -8);
    EXPECT_DOUBLE_EQ(path.boundingRect().bottom(), 80);
}

TEST(CompactBubbleBorder, TheArrowFollowsTheCentreAndStandsApartPastANarrowEnd) {
    struct Case {
        QSize frame;
        QRectF rect;
        int parts;
        QPointF inArrow;  // under the tip
        QPointF outside;  // beside the arrow, above the top edge
    };
    const std::vector<Case> cases = {
        // The pop-up's own box: the arrow 14 in from the right end, its tip 20 in.
        {{390, 844}, {0, 0, 360, 80}, 1, {340, -7}, {348, -2}},
        // The box moved: the arrow moves with its centre.
        {{390, 844}, {100, 50, 360, 80}, 1, {440, 43}, {448, 48}},
        // Narrower than 332 + 16: the arrow's right base lies over the rounded corner; the
        // shape is still one.
        {{390, 844}, {0, 0, 340, 80}, 1, {330, -7}, {338, -2}},
        // Wholly past the right end: the arrow is a part of its own.
        {{390, 844}, {0, 0, 300, 80}, 2, {310, -7}, {302, -2}},
        // At twice the frame the distance doubles; the arrow keeps its plain size.
        {{780, 1688}, {0, 0, 720, 160}, 1, {686, -7}, {694, -2}},
    };
    for (const Case& c : cases) {
        const QPainterPath path = BubbleBorder(Units(c.frame)).outerPath(c.rect);
        const auto label =
            std::to_string(c.rect.width()) + " wide at x " + std::to_string(c.rect.x());
        EXPECT_EQ(parts(path), c.parts) << label;
        EXPECT_TRUE(path.contains(c.inArrow)) << label;
        EXPECT_FALSE(path.contains(c.outside)) << label;
        EXPECT_DOUBLE_EQ(path.boundingRect().top(), c.rect.top() - BubbleBorder::kArrowHeight)
            << label;
    }
}

}  // namespace
}  // namespace app::compact
