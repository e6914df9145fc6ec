#include "app/widgets/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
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
    QFont font = appFont(FontFace::regular, pixelSize, letterSpacing);
    while (pixelSize > smallestPixelSize && QFontMetricsF(font).horizontalAdvance(text) > width) {
        pixelSize -= 0.5;
        font = appFont(FontFace::regular, pixelSize, letterSpacing);
    }
    return font;
}

}  // namespace app::widgets
