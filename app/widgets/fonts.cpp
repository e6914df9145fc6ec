/*
 * Registers the font files and fits text into limited room by shrinking it, breaking it in two or
 * eliding it. Sizes move in whole pixels from the requested one down to a floor, by default a
 * share of it given by smallestFit. fitLines builds on fitFont and twoLineBreaks, and
 * drawFittedLine paints its result and records on the widget whether the text stayed whole, which
 * drawnWhole reads back. The measuring functions depend on fonts with a pixel size, as appFont
 * makes them, and registerAppFonts has to run first for the named families to come from these
 * files.
 */
#include "app/widgets/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantMap>
#include <QWidget>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace app::widgets {
namespace {

constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Light.ttf",
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
};

// The family names the files register. Roboto Condensed Light is a weight of the family;
// Noto Sans has no light file in Debian, so the regular face stands in at a light weight.
const QString kRoboto = QStringLiteral("Roboto Condensed");
const QStringList kFallbacks = {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC")};

}  // namespace

QStringList registerAppFonts() {
    static QStringList missing;
    static std::once_flag once;
    // Callers arriving during the first run wait for it, so the list is complete when it is
    // returned.
    std::call_once(once, [] {
        for (const char* path : kFontFiles) {
            // addApplicationFont returns -1 on failure. Each file is tried on its own, so one that
            // fails does not stop the rest.
            if (!QFile::exists(path) || QFontDatabase::addApplicationFont(path) < 0) {
                qWarning("font file %s could not be registered (scripts/install-deps installs it)",
                         path);
                missing.push_back(QString::fromUtf8(path));
            }
        }
    });
    return missing;
}

// The face is ignored because all three share one family list; appFont tells them apart by weight.
QStringList fontFamilies(FontFace) {
    return QStringList{kRoboto} + kFallbacks;
}

QFont appFont(FontFace face, double pixelSize, double letterSpacing) {
    QFont font;
    font.setFamilies(fontFamilies(face));
    // Qt takes whole pixel sizes above zero: 13.5 becomes 14, and 0.2 rounds to 0 and is raised to
    // 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(face == FontFace::bold    ? QFont::Bold
                   : face == FontFace::light ? QFont::Light
                                             : QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont fittedFont(const QString& text, double pixelSize, double letterSpacing, int width,
                 double smallestPixelSize) {
    return fitFont(appFont(FontFace::regular, pixelSize, letterSpacing), text, width, smallestPixelSize);
}

QFont fitFont(QFont font, const QString& text, double width, double smallestPixelSize) {
    // Tests the next size before stepping to it, so the result never passes below the floor: from
    // 16 with a floor of 10.5 it stops at 11 at the latest. The text may still be too wide there,
    // so a caller that needs a fit has to measure again.
    while (font.pixelSize() - 1 >= smallestPixelSize && QFontMetricsF(font).horizontalAdvance(text) > width) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

double smallestFit(const QFont& font) {
    return font.pixelSize() * kSmallestFitShare;
}

namespace {

// The ways `text` breaks onto two lines: at a blank, after a hyphen between words, or at a soft
// hyphen, which then shows.
std::vector<std::pair<QString, QString>> twoLineBreaks(const QString& text) {
    std::vector<std::pair<QString, QString>> breaks;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool blank = text[at] == QLatin1Char(' ');
        // A hyphen between letters joins words; between digits (a date) it breaks nothing.
        const bool hyphen = text[at] == QLatin1Char('-') && at > 0 && at + 1 < text.size() && text[at - 1].isLetter() &&
                            text[at + 1].isLetter();
        if (!blank && !hyphen && text[at] != QChar::SoftHyphen) continue;
        // The break character is left out of both halves. Other soft hyphens are removed so that
        // only the one broken at shows: "Drum-Kit" gives "Drum-" and "Kit".
        QString first = text.left(at).trimmed().remove(QChar::SoftHyphen);
        if (!blank) first += QLatin1Char('-');
        const QString second = text.mid(at + 1).trimmed().remove(QChar::SoftHyphen);
        // A blank at either end of the text would leave one line empty, so it is no break.
        if (!first.isEmpty() && !second.isEmpty()) breaks.emplace_back(first, second);
    }
    return breaks;
}

// The width of the wider line of a break.
double widerLine(const QFontMetricsF& metrics, const std::pair<QString, QString>& lines) {
    return std::max(metrics.horizontalAdvance(lines.first), metrics.horizontalAdvance(lines.second));
}

}  // namespace

double narrowestWidth(const QString& text, const QFont& font, int maxLines) {
    QFont smallest = font;
    // Rounded up to match where the shrinking loops stop: a font of 14 has a floor of 10.5, and
    // the last size they reach is 11.
    smallest.setPixelSize(static_cast<int>(std::ceil(smallestFit(font))));
    return leastWidth(text, smallest, maxLines);
}

double leastWidth(const QString& text, const QFont& font, int maxLines) {
    const QFontMetricsF metrics(font);
    double width = metrics.horizontalAdvance(text);
    if (maxLines < 2) return width;
    // Starts from the one-line width and can only lower it, so a text without a break keeps that
    // width.
    for (const auto& lines : twoLineBreaks(text)) width = std::min(width, widerLine(metrics, lines));
    return width;
}

FittedLines fitLines(const QString& text, const QFont& font, double width, int maxLines, double smallestPixelSize) {
    // Zero, the default, or a negative size selects the font's own floor.
    const double smallest = smallestPixelSize > 0 ? smallestPixelSize : smallestFit(font);
    // One line at a reduced size is preferred to two lines at full size.
    const QFont single = fitFont(font, text, width, smallest);
    if (QFontMetricsF(single).horizontalAdvance(text) <= width) return {single, {text}, true};
    if (maxLines > 1) {
        const auto breaks = twoLineBreaks(text);
        // Starts again from the full size, since two halves may fit at a size where the whole text
        // did not. The first size with a fitting break wins.
        for (QFont smaller = font; smaller.pixelSize() >= smallest;
             smaller.setPixelSize(smaller.pixelSize() - 1)) {
            // The most even break that fits.
            const QFontMetricsF metrics(smaller);
            const std::pair<QString, QString>* best = nullptr;
            for (const auto& lines : breaks) {
                // The most even break is the one whose wider line is narrowest: of line widths 30
                // and 90 or 60 and 65 in a width of 100, the second is taken. On a tie the earlier
                // break stays.
                if (widerLine(metrics, lines) <= width && (!best || widerLine(metrics, lines) < widerLine(metrics, *best)))
                    best = &lines;
            }
            if (best) return {smaller, {best->first, best->second}, true};
        }
    }
    const QFontMetricsF metrics(single);
    // Elided at the size where fitFont stopped, which keeps as much of the text as the floor
    // allows.
    return {single, {metrics.elidedText(text, Qt::ElideRight, width)}, false};
}

FittedParagraph fitParagraph(const QString& text, const QFont& font, int width, int height) {
    const auto needs = [&](const QFont& candidate) {
        // The very tall rectangle leaves the height unbounded, so the result is what the wrapped
        // text needs. The width is kept at 1 or more.
        return QFontMetrics(candidate)
            .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text)
            .height();
    };
    for (QFont smaller = font; smaller.pixelSize() >= smallestFit(font); smaller.setPixelSize(smaller.pixelSize() - 1)) {
        const int needed = needs(smaller);
        if (needed <= height) return {smaller, needed};
    }
    // Returns the full size, not the smallest one tried; a height above the one asked for tells
    // the caller that nothing fitted.
    return {font, needs(font)};
}

void drawFittedLine(QPainter& painter, const QRectF& box, int alignment, const QString& text,
                    const QFont& font, int maxLines, double smallestPixelSize) {
    const FittedLines fitted = fitLines(text, font, box.width(), maxLines, smallestPixelSize);
    const double step = QFontMetricsF(fitted.font).height();
    const double block = step * static_cast<double>(fitted.lines.size());
    double top = box.top();
    // The block is centred as a whole: two lines of 15 in a box 40 high from 0 start at 5 and 20.
    // A block taller than the box begins above its top.
    if (alignment & Qt::AlignVCenter) top = box.center().y() - block / 2;
    if (alignment & Qt::AlignBottom) top = box.bottom() - block;
    // Only the horizontal part goes to each line, as the vertical part has already placed the
    // block.
    const int across = alignment & Qt::AlignHorizontal_Mask;
    painter.save();
    painter.setFont(fitted.font);
    for (const QString& line : fitted.lines) {
        painter.drawText(QRectF(box.left(), top, box.width(), step), across | Qt::AlignVCenter, line);
        top += step;
    }
    painter.restore();
    // Painting on a pixmap or image makes this cast null, and nothing is noted.
    if (auto* widget = dynamic_cast<QWidget*>(painter.device())) {
        QVariantMap drawn = widget->property("drawnLines").toMap();
        // toMap gives a copy, so a change has to be written back, and only a changed result is.
        // The text is the key: when one widget draws the same text twice, the later result stands.
        if (drawn.value(text) != fitted.whole) {
            drawn.insert(text, fitted.whole);
            widget->setProperty("drawnLines", drawn);
        }
    }
}

std::optional<bool> drawnWhole(const QWidget* widget, const QString& text) {
    const QVariant whole = widget->property("drawnLines").toMap().value(text);
    // A widget without the property yields an empty map and so an invalid value, which keeps
    // "never drawn" apart from false, "drawn with an ellipsis".
    if (!whole.isValid()) return std::nullopt;
    return whole.toBool();
}

}  // namespace app::widgets
