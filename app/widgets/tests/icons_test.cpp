/*
 * Checks that the glyphs and pictures the screens name can be found, that the stored drawings
 * parse as SVG, and that tinting and fitting give the right pixels. Two hand-kept tables and the
 * menu's entries supply the names for the lookups, while the parsing test and the sheet walk the
 * complete lists that the icon code returns. Colours and fits are judged by reading single pixels
 * or rows of the rendered pixmaps. The sheet at the end is saved once for each brightness mode.
 */
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "app/widgets/app_menu.h"
#include "app/widgets/icons.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

// Every glyph the screens use, font by font.
struct UsedGlyphs {
    IconFont font;
    // Only for the failure message.
    const char* fontName;
    std::vector<char32_t> codePoints;
};

// A code point means nothing without its font: 0xE803, for one, is listed under both of the first
// two fonts. A glyph newly used by a screen has to be added here to be covered.
const UsedGlyphs kUsedGlyphs[] = {
    {IconFont::drovikAppIcons, "DrovikAppIcons",
     {0xE800, 0xE801, 0xE802, 0xE803, 0xE804, 0xE807, 0xE80B, 0xE80C, 0xE80D, 0xE80F, 0xE812,
      0xE813, 0xE814, 0xE815, 0xE816, 0xE819, 0xE81B, 0xE81C, 0xE81D, 0xE81E, 0xE81F, 0xE820,
      0xE823, 0xE824, 0xE828, 0xE829, 0xE901}},
    {IconFont::drovikAppIcons2, "DrovikAppIcons2", {0xE803, 0xE804, 0xE80B, 0xE80D, 0xE80E, 0xE812}},
    {IconFont::recommendedStyleIcons, "RecommendedStyleIcons", {0xE800, 0xE801, 0xE802, 0xE901}},
};

// Every picture the screens name under "assets/images/".
constexpr const char* kUsedAssets[] = {
    "alert.svg", "audio_file.svg", "back.svg", "chevron_backward.svg", "chevron_down.svg",
    "complete.svg", "complete_light.svg", "connect_usb.svg", "connect_usb_light.svg",
    "connect_your_keyboard.svg", "connect_your_keyboard_icon.svg", "corvane2.svg",
    "dark_mode.svg", "demo_mode_icon.svg", "detailed.svg", "detailed_light.svg",
    "folder_icon.svg", "image_drawing_installation_size_normal.png",
    "image_drawing_installation_size_over.png", "image_drawing_installed_size_normal.png",
    "image_drawing_installed_size_over.png", "install_icon.svg", "installed_complete.svg",
    "instrument_connect_modal_close.svg", "instrument_drive_arrow.svg",
    "keyboard_connecting_usb.svg", "keyboard_connecting_wifi.svg", "light_mode.svg",
    "mini_keyboard.svg", "model_icon_corvane.svg", "model_icon_qt.svg",
    "mykeyboardlist_interests.svg", "no_result_icon.svg", "notification_icon_information.svg",
    "notification_icon_news.svg", "notification_icon_release.svg", "plus.svg", "products.svg",
    "radio_button_active.svg", "radio_button_inactive.svg", "recommended_style.svg",
    "recommended_style_light.svg", "search.svg", "start1.svg", "start1_light.svg",
    "start2_advanced.svg", "start2_advanced_light.svg", "start2_preview.svg",
    "start2_preview_light.svg", "start2_text_search.svg", "start2_text_search_light.svg",
    "start3.svg", "start3_audio.svg", "start3_audio_light.svg", "start3_light.svg", "start4.svg",
    "start4_light.svg", "start5.svg", "start5_light.svg", "tutorial_back.svg",
    "tutorial_next.svg", "uninstall.svg", "unselected_mykeyboardlist_interests.svg",
    "user_drive_icon.svg", "zrd_qt32.svg", "zrd_qt52.svg",
};

class WidgetsIconsTest : public testing::WidgetsTest {};

TEST_F(WidgetsIconsTest, EveryGlyphTheScreensUseResolves) {
    // Missing glyphs are collected and reported together, so one run shows the whole list.
    std::vector<std::string> missing;
    for (const auto& used : kUsedGlyphs) {
        for (const char32_t codePoint : used.codePoints) {
            if (!findGlyph(used.font, codePoint)) {
                missing.push_back(std::string(used.fontName) + " " +
                                  QString::number(codePoint, 16).toStdString());
            }
        }
    }
    // The menu's glyphs too.
    for (const auto& menu : kAppMenuEntries) {
        // An entry has one glyph for its normal state and one for its selected state, both looked
        // up in the first icon font.
        for (const char32_t codePoint : {menu.icon, menu.selectedIcon}) {
            if (!findGlyph(IconFont::drovikAppIcons, codePoint)) {
                missing.push_back("menu " + std::string(menu.name));
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    // 0xE800 exists in the first font, so finding it here would mean that the lookup ignores the
    // font.
    EXPECT_FALSE(findGlyph(IconFont::drovikAppIcons2, 0xE800));
}

TEST_F(WidgetsIconsTest, EveryPictureTheScreensNameResolves) {
    std::vector<std::string> missing;
    for (const char* name : kUsedAssets) {
        // The table holds bare file names, but findAsset wants the path with its folder.
        if (!findAsset(std::string("assets/images/") + name)) missing.push_back(name);
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    EXPECT_FALSE(findAsset("assets/images/none.svg"));
}

TEST_F(WidgetsIconsTest, EveryDrawingIsValidSvg) {
    for (const auto& glyph : allGlyphs()) {
        // The drawing is passed with pointer and length, so it needs no terminating zero. The
        // renderer parses in its constructor, and isValid then tells the outcome.
        QSvgRenderer renderer(QByteArray(glyph.svg.data(), static_cast<qsizetype>(glyph.svg.size())));
        EXPECT_TRUE(renderer.isValid()) << std::string(glyph.role);
    }
    for (const auto name : allAssetNames()) {
        // A listed name must also be findable, as the result is dereferenced at once. The content
        // has to be SVG whatever the ending of the name says.
        QSvgRenderer renderer(*findAsset(name));
        EXPECT_TRUE(renderer.isValid()) << std::string(name);
    }
}

TEST_F(WidgetsIconsTest, ATintReplacesTheDrawingsColours) {
    // The filled play triangle: its middle takes the tint, its corner stays clear.
    const QImage play = glyphPixmap(IconFont::drovikAppIcons, 0xE80D, 24, QColor(0xFF, 0x49, 0x49)).toImage();
    // The value reads alpha, red, green, blue: fully opaque, then the tint FF 49 49 unchanged.
    EXPECT_EQ(play.pixelColor(11, 12).rgba(), 0xFFFF4949u);
    EXPECT_EQ(play.pixelColor(1, 1).alpha(), 0);

    const QRgb halfBlack = 0x80000000;
    // QColor::fromRgba keeps the alpha of the value, which the QColor constructor taking a QRgb
    // would drop. The tint's alpha of 0x80 has to reach the drawing; one step of rounding is
    // allowed.
    const QImage tinted = glyphPixmap(IconFont::drovikAppIcons, 0xE80D, 24, QColor::fromRgba(halfBlack)).toImage();
    EXPECT_NEAR(tinted.pixelColor(11, 12).alpha(), 0x80, 1);

    // A picture keeps its own colour untinted and takes the tint otherwise.
    const QImage own = assetPixmap("assets/images/radio_button_active.svg", QSize(24, 24)).toImage();
    EXPECT_EQ(own.pixelColor(12, 12).rgba(), 0xFF00A3FFu);
    const QImage white = assetPixmap("assets/images/radio_button_active.svg", QSize(24, 24),
                                     QColor(Qt::white)).toImage();
    EXPECT_EQ(white.pixelColor(12, 12).rgba(), 0xFFFFFFFFu);
}

TEST_F(WidgetsIconsTest, CoverFillsTheBoxAndContainKeepsThePictureInside) {
    // The keyboard pictures are 2:1; in a square box cover reaches the top, contain does not.
    const auto name = "assets/images/zrd_qt52.svg";
    // Cover scales a 2:1 picture to 120x60 and cuts off the sides. Contain scales it to 60x30 and
    // centres it, leaving rows 0 to 14 and 45 to 59 clear. Row 12 is therefore inked in the first
    // and empty in the second.
    const QImage cover = assetPixmap(name, QSize(60, 60), QColor(Qt::white), Fit::cover).toImage();
    const QImage contain = assetPixmap(name, QSize(60, 60), QColor(Qt::white), Fit::contain).toImage();
    auto rowHasInk = [](const QImage& image, int y) {
        for (int x = 0; x < image.width(); ++x) {
            // What the picture does not cover stays transparent, so any alpha above zero is ink.
            if (image.pixelColor(x, y).alpha() > 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(rowHasInk(cover, 12));
    EXPECT_FALSE(rowHasInk(contain, 12));
}

// A sheet of every glyph and picture in the text colour on the page, for a person to look at.
class Sheet : public QWidget {
protected:
    // Lays the artwork out like text, glyphs first and pictures below, starting a new row when the
    // width is used up. The colours are read while painting, so the mode must be set before the
    // sheet is rendered.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), drovikColors().mainBackgroundColor());
        painter.setRenderHint(QPainter::Antialiasing);
        int x = 8, y = 8;
        for (const auto& glyph : allGlyphs()) {
            paintGlyph(painter, glyph.font, glyph.codePoint, QRectF(x, y, 32, 32), drovikColors().textColor());
            x += 44;
            // Glyph cells are all 44 pixels wide, so the wrap can follow the drawing. At a width
            // of 920 the x after the twentieth glyph is 888, beyond 876, and a new row starts.
            if (x > width() - 44) x = 8, y += 44;
        }
        x = 8, y += 56;
        for (const auto name : allAssetNames()) {
            // Picks the detailed artwork that would be unreadable at icon size. The ending in
            // "connect_your_keyboard.svg" matters: without it the small
            // "connect_your_keyboard_icon.svg" would match too.
            const bool large = QString::fromUtf8(name.data(), name.size()).contains(QRegularExpression("start|zrd|corvane|connecting|connect_your_keyboard.svg|size"));
            const int w = large ? 128 : 40;
            const int h = large ? 80 : 40;
            // Pictures differ in width, so the wrap is decided before drawing. A row is 92 high:
            // the tallest picture, 80, and a gap of 12.
            if (x + w > width() - 8) x = 8, y += 92;
            const bool light = QString::fromUtf8(name.data(), name.size()).contains("_light");
            // Pictures with a light twin are shown untinted on their own mode's page.
            if (light || name.find("start") != std::string_view::npos ||
                name.find("radio_button_active") != std::string_view::npos) {
                // A tint would replace the colours of these pictures, which are what the sheet is
                // meant to show.
                paintAsset(painter, name, QRectF(x, y, w, h));
            } else {
                paintAsset(painter, name, QRectF(x, y, w, h), drovikColors().textColor());
            }
            x += w + 12;
        }
    }
};

TEST_F(WidgetsIconsTest, SheetOfAllArtwork) {
    for (const Brightness mode : {Brightness::dark, Brightness::light}) {
        setMode(mode);
        Sheet sheet;
        // The width sets where the rows wrap; the height has to hold all of them, as nothing
        // scrolls.
        sheet.resize(920, 800);
        // The mode's name in the file name keeps the dark and the light sheet apart.
        EXPECT_TRUE(services::testing::saveScreenshot(&sheet, QString("widgets_icons_") + modeName(mode)));
    }
}

}  // namespace
}  // namespace app::widgets
