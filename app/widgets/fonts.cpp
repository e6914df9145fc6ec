#include "app/widgets/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantMap>
#include <QWidget>
#include <QtGlobal>
#include <mutex>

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
    std::call_once(once, [] {
        for (const char* path : kFontFiles) {
            if (!QFile::exists(path) || QFontDatabase::addApplicationFont(path) < 0) {
                qWarning("font file %s could not be registered (scripts/install-deps installs it)",
                         path);
                missing.push_back(QString::fromUtf8(path));
            }
        }
    });
    return missing;
}

QStringList fontFamilies(FontFace) {
    return QStringList{kRoboto} + kFallbacks;
}

QFont appFont(FontFace face, double pixelSize, double letterSpacing) {
    QFont font;
    font.setFamilies(fontFamilies(face));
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
    while (font.pixelSize() - 1 >= smallestPixelSize && QFontMetricsF(font).horizontalAdvance(text) > width) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

void drawFittedLine(QPainter& painter, const QRectF& box, int alignment, const QString& text,
                    const QFont& font) {
    const QFont fitted = fitFont(font, text, box.width(), font.pixelSize() * 0.6);
    const QFontMetricsF metrics(fitted);
    const bool whole = metrics.horizontalAdvance(text) <= box.width();
    painter.save();
    painter.setFont(fitted);
    painter.drawText(box, alignment, whole ? text : metrics.elidedText(text, Qt::ElideRight, box.width()));
    painter.restore();
    if (auto* widget = dynamic_cast<QWidget*>(painter.device())) {
        QVariantMap drawn = widget->property("drawnLines").toMap();
        if (drawn.value(text) != whole) {
            drawn.insert(text, whole);
            widget->setProperty("drawnLines", drawn);
        }
    }
}

std::optional<bool> drawnWhole(const QWidget* widget, const QString& text) {
    const QVariant whole = widget->property("drawnLines").toMap().value(text);
    if (!whole.isValid()) return std::nullopt;
    return whole.toBool();
}

}  // namespace app::widgets
