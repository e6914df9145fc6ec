/*
 * Checks the application's fonts against what Qt really resolves and measures. It moves from
 * registering the faces, through building a font of given size and letter spacing, to shrinking or
 * breaking a text for a given width. The fitting tests derive their box widths by measuring the
 * same text with QFontMetricsF, so the expectations follow the installed faces and not pixel
 * counts written down by hand. The last test draws Chinese text into an image and counts dark
 * pixels.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "app/widgets/fonts.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

class WidgetsFontsTest : public testing::WidgetsTest {};

TEST_F(WidgetsFontsTest, TheFacesAndTheirFallBacksAreRegistered) {
    EXPECT_TRUE(registerAppFonts().isEmpty()) << "run scripts/install-deps";
    const QStringList families = QFontDatabase::families();
    // These are the exact family names that appFont lists, as the next test shows. Qt substitutes
    // another family for a name it does not know, so a missing one would otherwise go unnoticed.
    for (const char* family : {"Roboto Condensed", "Noto Sans", "Noto Sans CJK SC"}) {
        EXPECT_TRUE(families.contains(family)) << family;
    }
}

struct FaceCase {
    const char* name;
    FontFace face;
    int weight;
};

TEST_F(WidgetsFontsTest, EachFaceIsRobotoCondensedAtItsWeight) {
    const FaceCase cases[] = {{"regular", FontFace::regular, QFont::Normal},
                              {"light", FontFace::light, QFont::Light},
                              {"bold", FontFace::bold, QFont::Bold}};
    for (const auto& c : cases) {
        const QFont font = appFont(c.face, 20, 2.4);
        // QFont only repeats what was asked for; QFontInfo tells which font the matching picked,
        // so a missing weight or family shows up here.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), "Roboto Condensed") << c.name;
        EXPECT_EQ(info.weight(), c.weight) << c.name;
        EXPECT_EQ(info.pixelSize(), 20) << c.name;
        // The first family is skipped, as QFontInfo has covered it. The order of the rest matters,
        // because Qt tries the families from front to back for a glyph.
        EXPECT_EQ(font.families().mid(1), (QStringList{"Noto Sans", "Noto Sans CJK SC"})) << c.name;
    }
}

TEST_F(WidgetsFontsTest, LetterSpacingIsAbsolute) {
    const QFont spaced = appFont(FontFace::regular, 16, 2.4);
    EXPECT_EQ(spaced.letterSpacingType(), QFont::AbsoluteSpacing);
    const double plain = QFontMetricsF(appFont(FontFace::regular, 16)).horizontalAdvance("HOME");
    const double wide = QFontMetricsF(spaced).horizontalAdvance("HOME");
    // Absolute spacing adds 2.4 pixels to each of the four letters, 9.6 in all, whatever the font
    // size. The tolerance leaves room for rounded advances.
    EXPECT_NEAR(wide - plain, 4 * 2.4, 0.5);
}

TEST_F(WidgetsFontsTest, FittedFontShrinksUntilTheTextFitsOrTheSmallestSize) {
    const QString text = "ADVANCED SEARCH";
    const double full = QFontMetricsF(appFont(FontFace::regular, 14, 1.4)).horizontalAdvance(text);
    // The cast drops the fraction of the full width, so one pixel is added to make the text surely
    // fit. In the last case the spacing alone takes 15 * 1.4 = 21 pixels, more than the 10 given,
    // so no size can fit and the smallest, 8, comes back.
    const struct {
        const char* name;
        int width;
        int expectedPixelSize;  // 0: smaller than 14 and the text fits
    } cases[] = {{"room enough", static_cast<int>(full) + 1, 14},
                 {"too narrow", static_cast<int>(full * 0.75), 0},
                 {"never fits", 10, 8}};
    for (const auto& c : cases) {
        const QFont font = fittedFont(text, 14, 1.4, c.width, 8);
        if (c.expectedPixelSize != 0) {
            EXPECT_EQ(font.pixelSize(), c.expectedPixelSize) << c.name;
        } else {
            EXPECT_LT(font.pixelSize(), 14) << c.name;
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(text), c.width) << c.name;
        }
        // Shrinking changes the glyphs but not the spacing. Qt keeps the spacing in steps of 1/64
        // pixel, so 1.4 does not come back exactly.
        EXPECT_NEAR(font.letterSpacing(), 1.4, 0.05) << c.name;
    }
}

// A fitted text shrinks to three quarters of its size at most; then it takes a second line where
// it may break, and ends in an ellipsis where it may not.
TEST_F(WidgetsFontsTest, FittedLinesShrinkALittleThenTakeASecondLine) {
    const QFont font = appFont(FontFace::regular, 12, 0.5);
    // Measures with a copy of the font, so the spacing of 0.5 stays and only the size differs.
    const auto width = [&](const QString& text, int size) {
        QFont sized = font;
        sized.setPixelSize(size);
        return QFontMetricsF(sized).horizontalAdvance(text);
    };
    // U+00AD marks a place where the word may break. It becomes a visible hyphen only when the
    // break is used, hence "INSTALLATIONS-" in the expected lines and widths.
    const QString hyphened = QStringLiteral("INSTALLATIONS\u00ADLISTE");
    // The smallest size is 9, three quarters of 12. Shrinking comes before breaking: a box made
    // for 11 pixels keeps one line. A box as wide as "INSTALL" cannot hold both words even at 9,
    // so the text breaks and returns to 12. The soft hyphen case shows that the broken lines
    // shrink too, here to 10.
    const struct {
        const char* name;
        QString text;
        double width;
        int maxLines;
        QStringList lines;
        int pixelSize;  // 0: smaller than 12, not below 9
        bool whole;
    } cases[] = {
        {"room enough", "INSTALL QUEUE", width("INSTALL QUEUE", 12) + 1, 2, {"INSTALL QUEUE"}, 12, true},
        {"a little narrow", "INSTALL QUEUE", width("INSTALL QUEUE", 11) + 1, 2, {"INSTALL QUEUE"}, 0, true},
        {"two lines at the blank", "INSTALL QUEUE", width("INSTALL", 12) + 1, 2, {"INSTALL", "QUEUE"}, 12, true},
        {"two lines at the soft hyphen", hyphened, width("INSTALLATIONS-", 10) + 1, 2,
         {"INSTALLATIONS-", "LISTE"}, 10, true},
        {"one line only", "INSTALL QUEUE", width("INSTALL", 12) + 1, 1, {}, 9, false},
        {"no break fits", "INSTALLATIONSLISTE", 20, 2, {}, 9, false},
    };
    for (const auto& c : cases) {
        const FittedLines fitted = fitLines(c.text, font, c.width, c.maxLines);
        EXPECT_EQ(fitted.whole, c.whole) << c.name;
        if (c.whole) {
            EXPECT_EQ(fitted.lines, c.lines) << c.name;
        } else {
            // Stops the test here on a wrong count, since front() needs a line to exist.
            ASSERT_EQ(fitted.lines.size(), 1) << c.name;
            EXPECT_TRUE(fitted.lines.front().endsWith(QChar(0x2026))) << c.name;
        }
        if (c.pixelSize) {
            EXPECT_EQ(fitted.font.pixelSize(), c.pixelSize) << c.name;
        } else {
            EXPECT_LT(fitted.font.pixelSize(), 12) << c.name;
            EXPECT_GE(fitted.font.pixelSize(), 9) << c.name;
        }
    }
    // With two lines allowed the longest piece counts, hyphen included, at the smallest size of 9;
    // without a line count the whole text has to fit on one line.
    EXPECT_NEAR(narrowestWidth(hyphened, font, 2), width("INSTALLATIONS-", 9), 0.01);
    EXPECT_NEAR(narrowestWidth("INSTALL QUEUE", font), width("INSTALL QUEUE", 9), 0.01);
}

TEST_F(WidgetsFontsTest, ChineseTextIsDrawnThroughTheFallBack) {
    // Roboto has no CJK glyphs; the text still gets ink from Noto Sans CJK.
    QImage image(80, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which could be counted as ink.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(appFont(FontFace::regular, 24));
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8("显示"));
    }
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        // The comparison adds 1 for a dark pixel and 0 otherwise; for black on white the red
        // channel is enough to tell them apart.
        for (int x = 0; x < image.width(); ++x) ink += image.pixelColor(x, y).red() < 128;
    }
    EXPECT_GT(ink, 40);
}

}  // namespace
}  // namespace app::widgets
