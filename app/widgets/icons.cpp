/*
 * Holds line drawings as SVG text in two tables, both built on first use, and paints them through
 * Qt. Glyphs are found by font and code point, pictures by asset name; either way the address of
 * the found entry keys a cached QSvgRenderer, and paintSvg places the drawing in its box. An
 * untinted drawing is rendered straight to the painter, a tinted one goes through a cached image.
 * The pixmap functions and the glyph widget are thin fronts over paintGlyph and paintAsset. The
 * caches are function statics without a lock, so painting has to stay on one thread.
 */
#include "app/widgets/icons.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace app::widgets {
namespace {

// Glyph drawings: 24 x 24, 2-wide round strokes; a part meant solid says fill.
#define CRATELOOM_GLYPH_SVG(body)                                                         \
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='#000' " \
    "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>" body "</svg>"

// Shared by the two song entries, one in drovikAppIcons and one in recommendedStyleIcons, so both
// change together. The macro joins its argument to the SVG wrapper by literal concatenation, so
// the argument must be a string literal.
constexpr std::string_view kNote = CRATELOOM_GLYPH_SVG(
    "<path d='M9 18V5l11-2v13'/><circle cx='6' cy='18' r='3'/><circle cx='17' cy='16' r='3'/>");
// Drawn for two code points: delete in the first font and trash in the second.
constexpr std::string_view kTrash = CRATELOOM_GLYPH_SVG(
    "<path d='M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6'/>");
// Drawn for both remove entries, 0xE80F and 0xE819.
constexpr std::string_view kMinusCircle =
    CRATELOOM_GLYPH_SVG("<circle cx='12' cy='12' r='9'/><path d='M7.5 12h9'/>");

// Filled once by its constructor and handed out only as const, so the vector does not reallocate
// afterwards and a Glyph pointer stays good for the whole run. findGlyph returns such pointers and
// the painting caches use them as keys. The string views point at string literals, which need no
// owner.
struct GlyphTable {
    std::vector<Glyph> glyphs;
    GlyphTable() {
        const auto a = IconFont::drovikAppIcons;
        const auto b = IconFont::drovikAppIcons2;
        const auto r = IconFont::recommendedStyleIcons;
        // The same code point can occur in more than one font: 0xE803 is style in the first and
        // the drive arrow in the second. A new row needs a pair of font and code point not yet
        // present, since findGlyph stops at the first match. Rows stay sorted by font and then by
        // code point, the order that allGlyphs promises.
        glyphs = {
            {a, 0xE800, "song", kNote},
            {a, 0xE801, "multi pad",
             CRATELOOM_GLYPH_SVG("<rect x='3' y='3' width='7.5' height='7.5' rx='1.5'/>"
                                 "<rect x='13.5' y='3' width='7.5' height='7.5' rx='1.5'/>"
                                 "<rect x='3' y='13.5' width='7.5' height='7.5' rx='1.5'/>"
                                 "<rect x='13.5' y='13.5' width='7.5' height='7.5' rx='1.5'/>")},
            {a, 0xE802, "pack",
             CRATELOOM_GLYPH_SVG("<path d='M3 7.5l9-4.5 9 4.5v9l-9 4.5-9-4.5z'/>"
                                 "<path d='M3 7.5l9 4.5 9-4.5M12 12v9'/>")},
            {a, 0xE803, "style",
             CRATELOOM_GLYPH_SVG("<path d='M6.5 21L10 3h4l3.5 18z'/><path d='M12 16l5.5-9'/>"
                                 "<path d='M8 17h8'/>")},
            {a, 0xE804, "voice",
             CRATELOOM_GLYPH_SVG("<path d='M2 12c2.5-7 5-7 7.5 0s5 7 7.5 0c1.2-3.5 2.5-5 5-3'/>")},
            {a, 0xE807, "add to install queue",
             CRATELOOM_GLYPH_SVG("<path d='M3 6h13M3 11h9M3 16h7M17 13v8M13 17h8'/>")},
            {a, 0xE80B, "information and alert",
             CRATELOOM_GLYPH_SVG("<circle cx='12' cy='12' r='9'/><path d='M12 7v6.5'/>"
                                 "<circle cx='12' cy='16.8' r='0.6' fill='#000'/>")},
            {a, 0xE80C, "pause",
             CRATELOOM_GLYPH_SVG("<rect x='6' y='4.5' width='4' height='15' rx='1' fill='#000'/>"
                                 "<rect x='14' y='4.5' width='4' height='15' rx='1' fill='#000'/>")},
            {a, 0xE80D, "play", CRATELOOM_GLYPH_SVG("<path d='M7 4.5l13 7.5-13 7.5z' fill='#000'/>")},
            {a, 0xE80F, "remove (swiped row)", kMinusCircle},
            {a, 0xE812, "install",
             CRATELOOM_GLYPH_SVG("<path d='M12 3v12M7 10l5 5 5-5M4 16v4h16v-4'/>")},
            {a, 0xE813, "install queue",
             CRATELOOM_GLYPH_SVG("<path d='M3 6h11M3 11h11M3 16h6M18 9v11M14.5 16.5L18 20l3.5-3.5'/>")},
            {a, 0xE814, "queued",
             CRATELOOM_GLYPH_SVG("<path d='M3 6h11M3 11h11M3 16h6M13 17l3 3 6-7'/>")},
            {a, 0xE815, "user drive",
             CRATELOOM_GLYPH_SVG("<rect x='3' y='6' width='18' height='12' rx='2'/>"
                                 "<path d='M7 14h.01M11 14h6'/>")},
            {a, 0xE816, "clean up",
             CRATELOOM_GLYPH_SVG("<path d='M15 3l-3.5 9M6 12h11l2 9H4z'/><path d='M9 16v5M14 16v5'/>")},
            {a, 0xE819, "remove", kMinusCircle},
            {a, 0xE81B, "favourite (not marked)",
             CRATELOOM_GLYPH_SVG("<path d='M12 20s-7.5-4.6-9.2-9.4A4.9 4.9 0 0 1 12 6.6a4.9 4.9 0 0 1 9.2 4c-1.7 4.8-9.2 9.4-9.2 9.4z'/>")},
            {a, 0xE81C, "favourite",
             CRATELOOM_GLYPH_SVG("<path fill='#000' d='M12 20s-7.5-4.6-9.2-9.4A4.9 4.9 0 0 1 12 6.6a4.9 4.9 0 0 1 9.2 4c-1.7 4.8-9.2 9.4-9.2 9.4z'/>")},
            {a, 0xE81D, "history",
             CRATELOOM_GLYPH_SVG("<path d='M3.5 12a8.5 8.5 0 1 0 2.5-6L3.5 8.5'/>"
                                 "<path d='M3.5 3.5v5h5M12 7.5V12l3 3'/>")},
            {a, 0xE81E, "history (selected)",
             CRATELOOM_GLYPH_SVG("<g stroke-width='2.8'><path d='M3.5 12a8.5 8.5 0 1 0 2.5-6L3.5 8.5'/>"
                                 "<path d='M3.5 3.5v5h5M12 7.5V12l3 3'/></g>")},
            {a, 0xE81F, "home", CRATELOOM_GLYPH_SVG("<path d='M3 11l9-8 9 8M5.5 9v11h4.5v-6h4v6h4.5V9'/>")},
            {a, 0xE820, "home (selected)",
             CRATELOOM_GLYPH_SVG("<path fill='#000' d='M12 3l9 8h-2.5v9h-4.5v-6h-4v6H5.5v-9H3z'/>")},
            {a, 0xE823, "menu", CRATELOOM_GLYPH_SVG("<path d='M4 6h16M4 12h16M4 18h16'/>")},
            {a, 0xE824, "menu (selected)",
             CRATELOOM_GLYPH_SVG("<path stroke-width='3' d='M4 6h16M4 12h16M4 18h16'/>")},
            {a, 0xE828, "installed",
             CRATELOOM_GLYPH_SVG("<circle cx='12' cy='12' r='9'/><path d='M8 12.5l3 3 5-6'/>")},
            {a, 0xE829, "delete", kTrash},
            {a, 0xE901, "advanced search",
             CRATELOOM_GLYPH_SVG("<path d='M3 6h10M19 6h2M3 12h4M11 12h10M3 18h12M19 18h2'/>"
                                 "<circle cx='16' cy='6' r='2.5'/><circle cx='9' cy='12' r='2.5'/>"
                                 "<circle cx='17' cy='18' r='2'/>")},
            {b, 0xE803, "drive figures arrow (used, then after install)",
             CRATELOOM_GLYPH_SVG("<path d='M4 12h15M13.5 6.5L19 12l-5.5 5.5'/>")},
            {b, 0xE804, "external link",
             CRATELOOM_GLYPH_SVG("<path d='M14 4h6v6M20 4l-9 9M18 14v6H4V6h6'/>")},
            {b, 0xE80B, "trash", kTrash},
            {b, 0xE80D, "bell",
             CRATELOOM_GLYPH_SVG("<path d='M6 17V11a6 6 0 0 1 12 0v6l2 2H4z'/><path d='M10 21h4'/>")},
            {b, 0xE80E, "forward chevron", CRATELOOM_GLYPH_SVG("<path d='M9 4.5l7.5 7.5L9 19.5'/>")},
            {b, 0xE812, "marker", CRATELOOM_GLYPH_SVG("<circle cx='12' cy='12' r='7' fill='#000'/>")},
            {r, 0xE800, "artist",
             CRATELOOM_GLYPH_SVG("<circle cx='12' cy='8' r='4'/><path d='M4 21c0-4.5 3.6-7 8-7s8 2.5 8 7'/>")},
            {r, 0xE801, "album",
             CRATELOOM_GLYPH_SVG("<circle cx='12' cy='12' r='9'/><circle cx='12' cy='12' r='2.5'/>")},
            {r, 0xE802, "genre",
             CRATELOOM_GLYPH_SVG("<path d='M3 12.5V3h9.5l8.5 8.5-9.5 9.5z'/><circle cx='7.5' cy='7.5' r='1.5'/>")},
            {r, 0xE901, "song", kNote},
        };
    }
};

const GlyphTable& glyphTable() {
    // Built on the first call; the language guarantees that this happens once even if several
    // threads arrive together.
    static const GlyphTable table;
    return table;
}

// Picture drawings. Colours: lines of the dark look, lines of the light look, the accent.
constexpr const char* kDarkLine = "#E6E6E6";
constexpr const char* kLightLine = "#2C2C2E";
constexpr const char* kAccent = "#00A3FF";

// The viewBox repeats width and height, so bodies are written in plain picture coordinates.
// QSvgRenderer reports width and height as its default size, from which placed takes the aspect
// ratio. Colour, stroke width, caps and joins sit on the root element, so a shape inherits them
// unless it sets its own.
std::string svgDocument(int width, int height, const std::string& color, double stroke,
                        const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
           "' height='" + std::to_string(height) + "' viewBox='0 0 " + std::to_string(width) +
           " " + std::to_string(height) + "' fill='none' stroke='" + color +
           "' stroke-width='" + std::to_string(stroke) +
           "' stroke-linecap='round' stroke-linejoin='round'>" + body + "</svg>";
}

// The colour only becomes the root stroke. A shape that should be filled, or show another colour,
// has to say so in the body.
std::string icon(const std::string& body, const std::string& color = kDarkLine) {
    return svgDocument(24, 24, color, 2, body);
}

// A keyboard seen from above: body, panel and `whiteKeys` keys with black keys between them.
std::string keyboardBody(double x, double y, double width, double height, int whiteKeys,
                         bool speakers) {
    std::string body = "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) +
                       "' width='" + std::to_string(width) + "' height='" + std::to_string(height) +
                       "' rx='" + std::to_string(height * 0.08) + "'/>";
    // The keys start at 45 percent of the height and take 48, which leaves 7 percent of the case
    // below them. For the rectangle 6, 20, 288, 110 the key bed begins at (17.52, 69.5) and
    // measures 264.96 by 52.8.
    const double keyTop = y + height * 0.45;
    const double keyLeft = x + width * 0.04;
    const double keyWidth = width * 0.92;
    const double keyHeight = height * 0.48;
    // 36 white keys in a bed of 264.96 give a step of 7.36. The count is a divisor here, so it
    // must be positive.
    const double step = keyWidth / whiteKeys;
    body += "<rect x='" + std::to_string(keyLeft) + "' y='" + std::to_string(keyTop) +
            "' width='" + std::to_string(keyWidth) + "' height='" + std::to_string(keyHeight) + "'/>";
    // The white keys are one outlined rectangle cut by thin lines, not separate rectangles. Only
    // inner borders are drawn, so n keys give n - 1 lines; the outline already shows both ends.
    // One path holds them all, at stroke width 1 in place of the width inherited from the root.
    std::string lines = "<path stroke-width='1' d='";
    for (int i = 1; i < whiteKeys; ++i) {
        lines += "M" + std::to_string(keyLeft + i * step) + " " + std::to_string(keyTop) + "v" +
                 std::to_string(keyHeight);
    }
    lines += "'/>";
    body += lines;
    // currentColor reads the SVG color property, which svgDocument does not set. Callers therefore
    // wrap the returned body in a g element with a color attribute; without it the black keys
    // would not follow the line colour.
    std::string blacks = "<path stroke='none' fill='currentColor' d='";
    // Entry i tells whether a black key follows white key i of an octave that starts at C: yes
    // after C and D, no after E, yes after F, G and A, no after B.
    static constexpr bool hasBlack[7] = {true, true, false, true, true, true, false};
    // The last white key has no right neighbour, hence whiteKeys - 1. For 36 keys i runs from 0 to
    // 34, five full octaves with five black keys each, 25 in all.
    for (int i = 0; i < whiteKeys - 1; ++i) {
        if (!hasBlack[i % 7]) continue;
        // Centres a key 0.6 steps wide on the border between white keys i and i + 1. With a step
        // of 7.36 and i = 0 the border is at 24.88 and the key runs from 22.672 to 27.088.
        const double left = keyLeft + (i + 1) * step - step * 0.3;
        blacks += "M" + std::to_string(left) + " " + std::to_string(keyTop) + "h" +
                  std::to_string(step * 0.6) + "v" + std::to_string(keyHeight * 0.6) + "h" +
                  std::to_string(-step * 0.6) + "z";
    }
    blacks += "'/>";
    body += blacks;
    // The panel: a display and a row of buttons.
    const double panelY = y + height * 0.12;
    body += "<rect x='" + std::to_string(x + width * 0.4) + "' y='" + std::to_string(panelY) +
            "' width='" + std::to_string(width * 0.2) + "' height='" + std::to_string(height * 0.2) +
            "' rx='2'/>";
    // A button is a short horizontal stroke, rounded by the inherited caps. The row sits on the
    // display's middle line, half of the display's 0.2 height below panelY. The six strokes start
    // at 0.63 to 0.855 of the width.
    std::string buttons = "<path d='";
    for (int i = 0; i < 6; ++i) {
        buttons += "M" + std::to_string(x + width * (0.63 + i * 0.045)) + " " +
                   std::to_string(panelY + height * 0.1) + "h" + std::to_string(width * 0.02);
    }
    buttons += "'/>";
    body += buttons;
    if (speakers) {
        // Both circles lie 12 percent of the width in from their end, on the same middle line as
        // the buttons.
        for (double cx : {x + width * 0.12, x + width * 0.88}) {
            body += "<circle cx='" + std::to_string(cx) + "' cy='" +
                    std::to_string(panelY + height * 0.1) + "' r='" + std::to_string(height * 0.1) +
                    "'/>";
        }
    }
    return body;
}

// The case is 288 by 110 at (6, 20) on a canvas of 300 by 150, so 6 units stay free at the sides
// and 20 above and below, enough for the 3-wide outline not to be cut at the edge.
std::string keyboardPicture(int whiteKeys, bool speakers) {
    // currentColor: the black keys take the line colour.
    return svgDocument(300, 150, kDarkLine, 3,
                       "<g color='" + std::string(kDarkLine) + "'>" +
                           keyboardBody(6, 20, 288, 110, whiteKeys, speakers) + "</g>");
}

// A screen of the App, 320 x 200, with `body` inside; for the tutorial pictures.
std::string screen(const std::string& color, const std::string& body) {
    // The line at y = 40 sets off a title bar with three dots, so the body has x from 10 to 310
    // and y from 40 to 190 to itself. It comes last and is therefore painted over the frame.
    return svgDocument(320, 200, color, 3,
                       "<rect x='10' y='10' width='300' height='180' rx='12'/>"
                       "<path d='M10 40h300'/><circle cx='30' cy='25' r='4'/>"
                       "<circle cx='46' cy='25' r='4'/><circle cx='62' cy='25' r='4'/>" +
                           body);
}

// All four lines start at x = 40 and end by x = 240, which leaves the right side of the screen
// free for the signs that start1, start3 and start5 add.
const std::string kListRows =
    "<path d='M40 70h160M40 100h200M40 130h140M40 160h180'/>";

using AssetMap = std::map<std::string, QByteArray, std::less<>>;

// Builds the whole table in one go; assetTable runs this once and keeps the result. Names are
// matched as plain strings, so renaming a picture here gives no build error: findAsset returns
// nullptr for the old name and paintAsset draws nothing.
AssetMap makeAssets() {
    AssetMap assets;
    auto add = [&](const std::string& name, const std::string& svg) {
        // emplace keeps an entry that is already there, so a second picture under the same name
        // would be dropped without notice. The key holds the full path, so lookups must pass the
        // prefix too.
        assets.emplace("assets/images/" + name, QByteArray::fromStdString(svg));
    };
    // A drawing with a dark-look file and a "_light" twin.
    auto pair = [&](const std::string& stem, const std::function<std::string(const std::string&)>& draw) {
        // The drawing function runs twice and only its colour differs, so the twins share their
        // geometry. The stem comes without an extension: complete gives complete.svg and
        // complete_light.svg.
        add(stem + ".svg", draw(kDarkLine));
        add(stem + "_light.svg", draw(kLightLine));
    };
    auto iconPair = [&](const std::string& stem, const std::string& body) {
        pair(stem, [body](const std::string& color) { return icon(body, color); });
    };

    add("alert.svg", icon("<path d='M12 3.5l9.5 16.5h-19z'/><path d='M12 10v4.5'/>"
                          "<circle cx='12' cy='17.3' r='0.6' fill='#FFA500'/>", "#FFA500"));
    add("audio_file.svg", icon("<path d='M6 2.5h8l5 5v14H6z'/><path d='M14 2.5v5h5'/>"
                               "<path d='M11 17.5V11l4-1'/><circle cx='9.5' cy='17.5' r='1.5'/>"));
    add("back.svg", icon("<path d='M20 12H4M10 6l-6 6 6 6'/>"));
    add("chevron_backward.svg", icon("<path d='M15 4.5L7.5 12l7.5 7.5'/>"));
    add("chevron_down.svg", icon("<path d='M4.5 9l7.5 7.5L19.5 9'/>"));
    iconPair("complete", "<circle cx='12' cy='12' r='9.5'/><path d='M7.5 12.5l3 3 6-7'/>");
    iconPair("connect_usb", "<path d='M12 3v15M9 6l3-3 3 3M12 14l-5-3V8M12 12l5-3V6.5'/>"
                            "<rect x='15.5' y='4.5' width='3' height='2'/><circle cx='7' cy='7' r='1.2'/>"
                            "<circle cx='12' cy='19.5' r='2'/>");
    // The case fills y from 40 to 110, which leaves the space above for the cable and plug. The g
    // element supplies the currentColor that keyboardBody relies on; 21 white keys bring 15 black
    // ones.
    add("connect_your_keyboard.svg",
        svgDocument(200, 120, kDarkLine, 3,
                    "<g color='" + std::string(kDarkLine) + "'>" +
                        keyboardBody(10, 40, 180, 70, 21, false) +
                        "</g><path d='M100 38V18M92 10h16M94 10v8h12v-8'/>"));
    add("connect_your_keyboard_icon.svg",
        icon("<rect x='2' y='10' width='20' height='10' rx='1.5'/><path d='M6 20v-4M10 20v-4M14 20v-4M18 20v-4'/>"
             "<path d='M12 10V6M9.5 3h5v3h-5z'/>"));
    // The black keys follow from the white count: 36 white keys bring 25 black ones, 29 bring 20.
    add("corvane2.svg", keyboardPicture(36, true));
    add("zrd_qt32.svg", keyboardPicture(29, false));
    add("zrd_qt52.svg", keyboardPicture(36, false));
    add("dark_mode.svg", icon("<path d='M20 14.5A8.5 8.5 0 0 1 9.5 4a8.5 8.5 0 1 0 10.5 10.5z'/>"));
    add("light_mode.svg", icon("<circle cx='12' cy='12' r='4'/><path d='M12 2v2M12 20v2M2 12h2M20 12h2"
                               "M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4'/>"));
    add("demo_mode_icon.svg", icon("<rect x='2.5' y='4' width='19' height='13' rx='1.5'/>"
                                   "<path d='M10 8l5 2.5-5 2.5zM8 21h8M12 17v4'/>"));
    iconPair("detailed", "<rect x='3' y='4' width='18' height='16' rx='2'/><path d='M7 9h10M7 13h10M7 17h6'/>");
    add("folder_icon.svg", icon("<path d='M3 6.5V19h18V8.5h-9l-2-2z'/>"));
    // The memory gauges of the expansion drive page: a bar, plain or over its limit.
    auto gauge = [](const char* fill, double part) {
        // The outline runs from x = 2 to 118 and the bar may fill 4 to 116, 2 units inside either
        // end. The part is the filled share from 0 to 1 and is not clamped: 0.6 gives a bar 67.2
        // wide, 1.0 the full 112.
        return svgDocument(120, 24, kDarkLine, 2,
                           "<rect x='2' y='6' width='116' height='12' rx='6'/>"
                           "<rect stroke='none' fill='" + std::string(fill) + "' x='4' y='8' width='" +
                               std::to_string(112 * part) + "' height='8' rx='4'/>");
    };
    // The shares are fixed parts of the artwork, not measurements of a drive.
    add("image_drawing_installation_size_normal.png", gauge("#E3E65D", 0.6));
    add("image_drawing_installation_size_over.png", gauge("#FC4A4A", 1.0));
    add("image_drawing_installed_size_normal.png", gauge(kAccent, 0.4));
    add("image_drawing_installed_size_over.png", gauge("#FC4A4A", 1.0));
    add("install_icon.svg", icon("<path d='M12 3v12M7 10l5 5 5-5M4 16v4h16v-4'/>"));
    add("installed_complete.svg", icon("<circle cx='12' cy='12' r='9.5'/><path d='M7.5 12.5l3 3 6-7'/>", kAccent));
    add("instrument_connect_modal_close.svg", icon("<path d='M6 6l12 12M18 6L6 18'/>"));
    add("instrument_drive_arrow.svg", icon("<path d='M5 12h14M13 6l6 6-6 6'/>"));
    // The frames around the keyboard connected now, 328 x 212, with the way it is connected.
    auto frame = [](const std::string& badge) {
        // The disc follows kConnectionBadge, so moving that constant moves the drawing with it.
        // Its 5, 5, 26, 26 gives the centre (18, 18) and the radius 13. The 24-unit badge is
        // shifted by 18 - 12 = 6 both ways, which puts its own centre on the disc's.
        const QPointF centre = kConnectionBadge.center();
        // Drops any fraction, so kConnectionBadge needs a whole-number centre and an even width to
        // be drawn exactly.
        const auto number = [](double value) { return std::to_string(static_cast<int>(value)); };
        return svgDocument(328, 212, kAccent, 2,
                           "<rect x='1' y='1' width='326' height='202' rx='16'/>"
                           "<circle cx='" + number(centre.x()) + "' cy='" + number(centre.y()) + "' r='" +
                               number(kConnectionBadge.width() / 2) + "' fill='" + std::string(kAccent) + "'/>"
                           "<g stroke='#FFFFFF' transform='translate(" + number(centre.x() - 12) + " " +
                               number(centre.y() - 12) + ")'>" + badge + "</g>");
    };
    add("keyboard_connecting_usb.svg", frame("<path d='M12 2v18M9 5l3-3 3 3M12 14l-5-3V8M12 12l5-3V6.5'/>"));
    add("keyboard_connecting_wifi.svg",
        frame("<path d='M2 9a15 15 0 0 1 20 0M5.5 12.5a10 10 0 0 1 13 0M9 16a5 5 0 0 1 6 0'/>"
              "<circle cx='12' cy='19.5' r='1' fill='#FFFFFF'/>"));
    // The connected keyboard, in the accent: it shows on the dark and the light bars alike.
    add("mini_keyboard.svg", icon("<rect x='2' y='7' width='20' height='10' rx='1.5'/>"
                                  "<path d='M6 17v-4M10 17v-4M14 17v-4M18 17v-4'/>", kAccent));
    add("model_icon_corvane.svg", icon("<rect x='1.5' y='7' width='21' height='10' rx='1.5'/>"
                                       "<path d='M6 17v-4M10 17v-4M14 17v-4M18 17v-4'/>"
                                       "<circle cx='5' cy='10' r='1'/><circle cx='19' cy='10' r='1'/>"));
    add("model_icon_qt.svg", icon("<rect x='2' y='7' width='20' height='10' rx='1.5'/>"
                                  "<path d='M6 17v-4M10 17v-4M14 17v-4M18 17v-4M10 10h4'/>"));
    // The element is left open, and each use must finish it: one adds a fill, the other just
    // closes it. The filled and the empty star thus share one outline.
    const std::string star = "<path d='M12 3l2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z'";
    add("mykeyboardlist_interests.svg", icon(star + " fill='" + kDarkLine + "'/>"));
    add("unselected_mykeyboardlist_interests.svg", icon(star + "/>"));
    add("no_result_icon.svg", icon("<circle cx='10.5' cy='10.5' r='7'/><path d='M15.5 15.5L21 21M8 8l5 5M13 8l-5 5'/>"));
    add("notification_icon_information.svg", icon("<circle cx='12' cy='12' r='9.5'/><path d='M12 11v6'/>"
                                                  "<circle cx='12' cy='7.5' r='0.6' fill='#000'/>"));
    add("notification_icon_news.svg", icon("<path d='M4 4.5h13v15H6a2 2 0 0 1-2-2z'/><path d='M17 8.5h3v9a2 2 0 0 1-4 0'/>"
                                           "<path d='M7.5 8.5h6M7.5 12h6M7.5 15.5h4'/>"));
    add("notification_icon_release.svg", icon("<path d='M3 7.5l9-4.5 9 4.5v9l-9 4.5-9-4.5z'/>"
                                               "<path d='M12 16V9M9 11.5L12 8.5l3 3'/>"));
    add("plus.svg", icon("<path d='M12 5v14M5 12h14'/>"));
    add("products.svg", icon("<path d='M5 8h14l-1 12.5H6z'/><path d='M9 8V6a3 3 0 0 1 6 0v2'/>"));
    // The inner disc switches its stroke off; with the inherited 2-wide line it would grow from
    // radius 5 to 6.
    add("radio_button_active.svg", icon("<circle cx='12' cy='12' r='9.5'/><circle cx='12' cy='12' r='5' "
                                        "fill='" + std::string(kAccent) + "' stroke='none'/>", kAccent));
    add("radio_button_inactive.svg", icon("<circle cx='12' cy='12' r='9.5'/>"));
    iconPair("recommended_style", "<path d='M8 18V6l10-2v12'/><circle cx='5.5' cy='18' r='2.5'/>"
                                  "<circle cx='15.5' cy='16' r='2.5'/><path d='M20 8.5l1.5 1.5M21.5 7l-1.5 1.5'/>");
    add("search.svg", icon("<circle cx='10.5' cy='10.5' r='7'/><path d='M15.5 15.5L21 21'/>"));
    // The tutorial: one screen of the App per step.
    pair("start1", [&](const std::string& c) {
        return screen(c, kListRows + "<circle cx='270' cy='90' r='18'/><path d='M265 80l14 10-14 10z'/>");
    });
    pair("start2_advanced", [&](const std::string& c) {
        return screen(c, "<rect x='40' y='60' width='70' height='26' rx='13'/><rect x='125' y='60' width='90' height='26' rx='13'/>"
                         "<rect x='40' y='100' width='100' height='26' rx='13'/><rect x='155' y='100' width='60' height='26' rx='13'/>"
                         "<path d='M40 150h240'/><circle cx='120' cy='150' r='8'/>");
    });
    pair("start2_preview", [&](const std::string& c) {
        return screen(c, "<circle cx='80' cy='115' r='30'/><path d='M72 100l22 15-22 15z'/>"
                         "<path d='M140 115c10-30 20-30 30 0s20 30 30 0 20-30 30 0 20 30 30 0'/>");
    });
    pair("start2_text_search", [&](const std::string& c) {
        return screen(c, "<rect x='40' y='60' width='240' height='36' rx='18'/><circle cx='66' cy='78' r='9'/>"
                         "<path d='M73 85l8 8M90 78h90'/>" "<path d='M40 130h200M40 160h160'/>");
    });
    pair("start3", [&](const std::string& c) {
        return screen(c, kListRows + "<path d='M270 65v50M252 98l18 18 18-18M245 140h50'/>");
    });
    pair("start3_audio", [&](const std::string& c) {
        return screen(c, "<path d='M60 60h40l20 20v70H60z'/><path d='M100 60v20h20'/>"
                         "<path d='M85 135v-35l20-5'/><circle cx='78' cy='135' r='7'/>"
                         "<path d='M145 110h40M172 97l13 13-13 13'/>"
                         "<path d='M215 150l15-80h20l15 80z'/><path d='M240 125l20-35'/>");
    });
    // The colour is passed twice: to screen as the stroke, and on the g element for the black
    // keys, which fill with currentColor. With the first alone, the black keys would not match the
    // lines of the twin.
    pair("start4", [&](const std::string& c) {
        return screen(c, "<g color='" + c + "'>" + keyboardBody(40, 70, 180, 90, 21, false) +
                             "</g><circle cx='265' cy='115' r='26'/><path d='M252 116l9 9 17-19'/>");
    });
    pair("start5", [&](const std::string& c) {
        return screen(c, kListRows + "<path d='M270 130s-22-13.5-27-27.5a14 14 0 0 1 27-6 14 14 0 0 1 27 6c-5 14-27 27.5-27 27.5z'/>");
    });
    add("tutorial_back.svg", icon("<circle cx='12' cy='12' r='10'/><path d='M13.5 7.5L9 12l4.5 4.5'/>"));
    add("tutorial_next.svg", icon("<circle cx='12' cy='12' r='10'/><path d='M10.5 7.5L15 12l-4.5 4.5'/>"));
    add("uninstall.svg", icon("<path d='M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6'/>"));
    add("user_drive_icon.svg", icon("<rect x='3' y='6' width='18' height='12' rx='2'/><path d='M7 14h.01M11 14h6'/>"));
    return assets;
}

const AssetMap& assetTable() {
    // Nodes of a std::map do not move and the table is const from here on. That makes the address
    // of a stored QByteArray usable as a renderer key and keeps the views from allAssetNames
    // valid.
    static const AssetMap assets = makeAssets();
    return assets;
}

// Renderers are made once per drawing and kept: the UI thread draws them many times.
QSvgRenderer* rendererFor(const void* key, const QByteArray& svg) {
    // The key must be the address of an object that stays put for the whole run; a reused address
    // would bring back the wrong drawing. The SVG is read only when the key is new. A document
    // that fails to load is kept as well, and paintSvg skips it by its isValid test.
    static std::map<const void*, std::unique_ptr<QSvgRenderer>> renderers;
    auto& renderer = renderers[key];
    if (!renderer) renderer = std::make_unique<QSvgRenderer>(svg);
    return renderer.get();
}

// Scales the picture with its aspect ratio kept and centres it on the box. A 24 by 24 drawing in a
// 48 by 32 box at the origin becomes 32 by 32 at (8, 0) with contain, and 48 by 48 at (0, -8) with
// cover, which reaches beyond the box.
QRectF placed(QSizeF picture, const QRectF& box, Fit fit) {
    // Without a size there is no aspect ratio to keep, so the drawing is stretched over the box.
    if (picture.isEmpty()) return box;
    const QSizeF size = picture.scaled(box.size(), fit == Fit::cover ? Qt::KeepAspectRatioByExpanding
                                                                      : Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Draws the renderer into the box, its colours replaced by the tint when there is one.
// A drawing rendered tinted at a place inside its pixel-aligned layer.
struct TintedKey {
    // Compared by address. rendererFor does not free its renderers, so an address cannot come to
    // mean another drawing.
    const QSvgRenderer* renderer;
    // Relative to the layer, so position counts only by its fraction of a pixel: the same icon in
    // two rows shares one image when the fractions agree.
    QRectF inLayer;
    QRgb tint;
    // Screens with different ratios need images with different pixel counts.
    qreal ratio;
    bool operator<(const TintedKey& other) const {
        // Every field takes part in the order; leaving one out would let two different renderings
        // share an image.
        return std::tuple(renderer, inLayer.x(), inLayer.y(), inLayer.width(), inLayer.height(),
                          tint, ratio) < std::tuple(other.renderer, other.inLayer.x(),
                                                    other.inLayer.y(), other.inLayer.width(),
                                                    other.inLayer.height(), other.tint,
                                                    other.ratio);
    }
};

// Draws nothing for a missing or invalid renderer or an empty box. Both the tinted and the
// untinted path end with restore, so the caller gets its painter state back.
void paintSvg(QPainter& painter, QSvgRenderer* renderer, const QRectF& box,
              std::optional<QColor> tint, Fit fit) {
    if (!renderer || !renderer->isValid() || box.isEmpty()) return;
    const QRectF target = placed(renderer->defaultSize(), box, fit);
    painter.save();
    // Only cover can reach beyond the box. Intersecting respects a clip that the caller has
    // already set, where replacing it could uncover more.
    if (fit == Fit::cover) painter.setClipRect(box, Qt::IntersectClip);
    if (!tint) {
        renderer->render(&painter, target);
        painter.restore();
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The layer starts on whole logical pixels, while the target may not. A target at x = 10.5 and
    // 24 wide gives a layer from 10 that is 25 wide, and inLayer starts at 0.5, so the drawing
    // lands where it would without a layer.
    const QRect pixels = target.toAlignedRect();
    const QRectF inLayer = target.translated(-pixels.topLeft());
    // Lists paint the same few tinted drawings in every row: each is rendered once.
    const TintedKey key{renderer, inLayer, tint->rgba(), ratio};
    static std::map<TintedKey, QImage> tinted;
    auto found = tinted.find(key);
    if (found == tinted.end()) {
        // Caps the cache at 512 images by dropping them all. That invalidates the iterators, but
        // found is not read again until emplace has set it.
        if (tinted.size() >= 512) tinted.clear();
        // Sized in device pixels, while the ratio set next lets the layer be painted in logical
        // units: 25 by 24 at ratio 2 gives 50 by 48 pixels.
        QImage image(pixels.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            // This painter must end before the image is moved into the map, hence the inner scope.
            QPainter layer(&image);
            layer.setRenderHint(QPainter::Antialiasing);
            renderer->render(&layer, inLayer);
            // SourceIn keeps the alpha drawn so far and takes the colour from the fill, so lines
            // of different colours all come out in the tint. The tint's own alpha multiplies in:
            // coverage 0.5 under a tint of alpha 0.5 leaves 0.25.
            layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
            layer.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels.size())), *tint);
        }
        found = tinted.emplace(key, std::move(image)).first;
    }
    painter.drawImage(pixels.topLeft(), found->second);
    painter.restore();
}

// The colour is held as a function and asked for at each paint, so a new palette shows with the
// next repaint; the widget does not schedule one itself. The function is called without a check
// and must not be null.
class GlyphLabel : public QWidget {
public:
    GlyphLabel(IconFont font, char32_t codePoint, int size, QColor (*color)(), QWidget* parent)
        : QWidget(parent), font_(font), codePoint_(codePoint), color_(color) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGlyph(painter, font_, codePoint_, rect(), color_());
    }

private:
    IconFont font_;
    char32_t codePoint_;
    QColor (*color_)();
};

}  // namespace

const std::vector<Glyph>& allGlyphs() {
    return glyphTable().glyphs;
}

const Glyph* findGlyph(IconFont font, char32_t codePoint) {
    // Iterates by reference, so the address returned is that of the table entry and not of a loop
    // copy.
    for (const auto& glyph : glyphTable().glyphs) {
        if (glyph.font == font && glyph.codePoint == codePoint) return &glyph;
    }
    return nullptr;
}

const QByteArray* findAsset(std::string_view name) {
    const auto& assets = assetTable();
    // The std::less<> in AssetMap lets find compare the view directly, without building a
    // std::string.
    const auto it = assets.find(name);
    return it == assets.end() ? nullptr : &it->second;
}

// The views point into the keys of the static table, so they outlive the returned vector.
std::vector<std::string_view> allAssetNames() {
    std::vector<std::string_view> names;
    for (const auto& [name, svg] : assetTable()) names.push_back(name);
    return names;
}

void paintGlyph(QPainter& painter, IconFont font, char32_t codePoint, const QRectF& box,
                const QColor& color) {
    const Glyph* glyph = findGlyph(font, codePoint);
    if (!glyph) return;
    // rendererFor needs a QByteArray, but a glyph holds a view of a literal, so the text is copied
    // once per glyph and kept. An empty entry marks the first visit.
    static std::map<const Glyph*, QByteArray> documents;
    auto& svg = documents[glyph];
    if (svg.isEmpty()) svg = QByteArray(glyph->svg.data(), static_cast<qsizetype>(glyph->svg.size()));
    paintSvg(painter, rendererFor(glyph, svg), box, color, Fit::contain);
}

void paintAsset(QPainter& painter, std::string_view name, const QRectF& box,
                std::optional<QColor> tint, Fit fit) {
    const QByteArray* svg = findAsset(name);
    if (!svg) return;
    // Keyed by the address of the stored bytes. Glyph keys share the same renderer map and cannot
    // clash, since both are addresses of different living objects.
    paintSvg(painter, rendererFor(svg, *svg), box, tint, fit);
}

QPixmap glyphPixmap(IconFont font, char32_t codePoint, int size, const QColor& color,
                    qreal devicePixelRatio) {
    // Size 24 at ratio 2 gives 48 by 48 pixels, painted below through a box of 24 by 24. The ratio
    // must be set before painting, because paintSvg reads it from the device to size its tinted
    // layer.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined content, so it is cleared first. An unknown code point then
    // yields a fully transparent pixmap.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlyph(painter, font, codePoint, QRectF(0, 0, size, size), color);
    return pixmap;
}

QPixmap assetPixmap(std::string_view name, QSize size, std::optional<QColor> tint, Fit fit,
                    qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The size need not have the picture's shape: contain leaves the rest transparent, cover cuts
    // the surplus.
    paintAsset(painter, name, QRectF(QPointF(0, 0), QSizeF(size)), tint, fit);
    return pixmap;
}

QWidget* glyphLabel(IconFont font, char32_t codePoint, int size, QColor (*color)(),
                    QWidget* parent) {
    // A parent deletes the label with itself; without one the caller owns it.
    return new GlyphLabel(font, codePoint, size, color, parent);
}

}  // namespace app::widgets
