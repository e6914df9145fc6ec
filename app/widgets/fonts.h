#pragma once

// The App's type faces: Roboto Condensed (regular, light, bold) for every text, with Noto Sans
// and Noto Sans CJK behind them for the characters it lacks. The faces come from Debian's font
// packages (fonts-roboto-unhinted, fonts-noto-core, fonts-noto-cjk) and are registered with Qt
// at start, so that a render looks the same on every machine whatever the system's own fonts.

#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

class QPainter;
class QRectF;
class QWidget;

namespace app::widgets {

enum class FontFace {
    regular,  // "Roboto_Condensed_Regular", falling back to "NotoSansRegular"
    light,    // "Roboto_Condensed_Light", falling back to "NotoSansLight"
    bold,     // "Roboto_Condensed_Bold"
};

// Registers the font files with QFontDatabase, once per process (later calls do nothing).
// Returns the files that could not be registered, each reported with qWarning once.
QStringList registerAppFonts();

// The face at a size in logical pixels and a letter spacing in logical pixels, added after
// every character (absolute, as the layouts give it).
QFont appFont(FontFace face, double pixelSize, double letterSpacing = 0.0);

// The regular face at `pixelSize`, made smaller (fitFont) while `text` is wider than `width`
// logical pixels (long translations), down to `smallestPixelSize`.
QFont fittedFont(const QString& text, double pixelSize, double letterSpacing, int width,
                 double smallestPixelSize);

// `font` made smaller a pixel at a time while `text` is wider than `width` logical pixels and
// the size is above `smallestPixelSize`.
QFont fitFont(QFont font, const QString& text, double width, double smallestPixelSize);

// How far a fitted text may shrink: beside neighbours at full size it still reads as one of
// them. A text that needs more gets a second line or the room it needs from its owner.
inline constexpr double kSmallestFitShare = 0.75;

// The smallest size `font` may be fitted down to, and the least width in which `text` fits at
// that size on one line, or on one or two (`maxLines` 2) as fitLines breaks it.
double smallestFit(const QFont& font);
double narrowestWidth(const QString& text, const QFont& font, int maxLines = 1);
// The least width in which `text` fits at the font's own size, on one line or on one or two.
double leastWidth(const QString& text, const QFont& font, int maxLines = 1);

// `text` laid out to a width: the font (made smaller, down to `smallestPixelSize`, by default
// smallestFit) and the lines. One line while any allowed size fits it; then, with `maxLines` 2,
// two lines broken as evenly as fits at a blank or a soft hyphen (which then shows). A text that
// fits neither ends in an ellipsis.
struct FittedLines {
    QFont font;
    QStringList lines;
    bool whole = true;
};
FittedLines fitLines(const QString& text, const QFont& font, double width, int maxLines = 1,
                     double smallestPixelSize = 0);

// A paragraph wrapped at words in `width`: the largest font from `font` down to smallestFit at
// which its lines fit `height`, and the height they take; where none fits, `font` and the
// height its lines need.
struct FittedParagraph {
    QFont font;
    int height = 0;
};
FittedParagraph fitParagraph(const QString& text, const QFont& font, int width, int height);

// Draws `text` in `box` at `alignment` as fitLines lays it out, the lines one under the other,
// centred as a block when `alignment` holds AlignVCenter. The widget painted on notes whether
// the text was drawn whole (`drawnWhole`).
void drawFittedLine(QPainter& painter, const QRectF& box, int alignment, const QString& text,
                    const QFont& font, int maxLines = 1, double smallestPixelSize = 0);
// Whether the widget last drew `text` whole through drawFittedLine; nullopt when it never drew it.
std::optional<bool> drawnWhole(const QWidget* widget, const QString& text);

// The family list a face uses, its own family first, then the fall-backs in order.
QStringList fontFamilies(FontFace face);

}  // namespace app::widgets
