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

// Draws `text` on one line of `box` at `alignment`, in `font` fitted to the box's width down to
// three fifths of its size; a text wider even then ends in an ellipsis, so no word is cut
// unseen. The widget painted on notes whether the line was drawn whole (`drawnWhole`).
void drawFittedLine(QPainter& painter, const QRectF& box, int alignment, const QString& text,
                    const QFont& font);
// Whether the widget last drew `text` whole through drawFittedLine; nullopt when it never drew it.
std::optional<bool> drawnWhole(const QWidget* widget, const QString& text);

// The family list a face uses, its own family first, then the fall-backs in order.
QStringList fontFamilies(FontFace face);

}  // namespace app::widgets
