#pragma once

// The App's own artwork: the glyphs of its icon fonts and the pictures under "assets/images/".
// Each glyph and each picture is a small SVG line drawing of ours, held in one table and drawn
// through Qt SVG. A tint replaces the drawing's own colours (its shape keeps its coverage).

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;
class QWidget;

namespace app::widgets {

enum class IconFont {
    drovikAppIcons,         // "DrovikAppIcons"
    drovikAppIcons2,        // "DrovikAppIcons2"
    recommendedStyleIcons,  // "RecommendedStyleIcons"
};

struct Glyph {
    IconFont font;
    char32_t codePoint;
    std::string_view role;  // what it shows, for people
    std::string_view svg;   // a 24 x 24 drawing
};

// Every glyph, font by font in code-point order.
const std::vector<Glyph>& allGlyphs();
// The glyph, or nullptr when the font has none at that code point.
const Glyph* findGlyph(IconFont font, char32_t codePoint);

// The SVG of a picture by its asset name ("assets/images/search.svg"); nullptr when there is
// none. Pictures named as PNG files are drawn from an SVG of ours as well.
const QByteArray* findAsset(std::string_view name);
// Every asset name, sorted.
std::vector<std::string_view> allAssetNames();

enum class Fit {
    contain,  // the whole picture inside the box, centred
    cover,    // the box filled, the picture centred and cut at the box
};

// Draws the glyph in `box` (a glyph of size n fills an n x n box), in `color`. Draws nothing for
// a code point the font lacks.
void paintGlyph(QPainter& painter, IconFont font, char32_t codePoint, const QRectF& box,
                const QColor& color);
// Draws the picture into `box`, tinted when a tint is given.
void paintAsset(QPainter& painter, std::string_view name, const QRectF& box,
                std::optional<QColor> tint = std::nullopt, Fit fit = Fit::contain);

// The glyph as a pixmap of size x size logical pixels at the device pixel ratio.
QPixmap glyphPixmap(IconFont font, char32_t codePoint, int size, const QColor& color,
                    qreal devicePixelRatio = 1.0);
// The picture as a pixmap of `size` logical pixels.
QPixmap assetPixmap(std::string_view name, QSize size, std::optional<QColor> tint = std::nullopt,
                    Fit fit = Fit::contain, qreal devicePixelRatio = 1.0);

// Where the connection frames (328 x 212) draw the badge of the way the keyboard is connected:
// the top-left corner, clear of the delete button on the tile's top-right corner.
inline constexpr QRectF kConnectionBadge{5, 5, 26, 26};

// A widget that shows one glyph at a size, in a colour read from the palette when it paints.
QWidget* glyphLabel(IconFont font, char32_t codePoint, int size, QColor (*color)(),
                    QWidget* parent = nullptr);

}  // namespace app::widgets
