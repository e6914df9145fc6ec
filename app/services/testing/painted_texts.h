#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QWidget>
#include <vector>

#include "app/l10n/l10n.h"

namespace app::services::testing {

// One text item a widget painted: its text, its font's pixel size and its baseline's start in
// the coordinates of the widget that was rendered.
struct PaintedText {
    QString text;
    int pixelSize = 0;
    QPointF baseline;
    QFont font;
    // The item's line box (its advance by the font's ascent and descent) and the painter's clip
    // when it was drawn (empty: none), both in the rendered widget's coordinates.
    QRectF box;
    QRectF clip;
};

// What a widget painted: its text items, and the boxes of the small pictures (icons, marks) it
// drew beside them, in the rendered widget's coordinates.
struct PaintedItems {
    std::vector<PaintedText> texts;
    std::vector<QRectF> pictures;
};

// Every text item (a line, or a run of one script) a widget and its visible children paint, in
// painting order: whatever draws it (a label, a painted button, a delegate). Without `children`,
// the widget's own items alone.
inline PaintedItems paintedItems(QWidget* widget, bool children = true) {
    class Engine : public QPaintEngine {
    public:
        // All features, so that the painter draws text as text and never emulates it as paths.
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform = state.transform();
            if (state.state() & DirtyClipEnabled) clipOn = state.isClipEnabled();
            if (state.state() & (DirtyClipRegion | DirtyClipPath)) {
                const QRectF set = transform.mapRect(state.state() & DirtyClipRegion
                                                         ? QRectF(state.clipRegion().boundingRect())
                                                         : state.clipPath().boundingRect());
                switch (state.clipOperation()) {
                    case Qt::NoClip: clip = QRectF(); clipOn = false; break;
                    case Qt::ReplaceClip: clip = set; clipOn = true; break;
                    case Qt::IntersectClip: clip = clip.isNull() ? set : clip & set; clipOn = true; break;
                }
            }
        }
        void drawPixmap(const QRectF& box, const QPixmap&, const QRectF&) override { picture(box); }
        void drawImage(const QRectF& box, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
            picture(box);
        }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath& path) override { picture(path.boundingRect()); }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QRectF line(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            texts.push_back({item.text(), item.font().pixelSize(), transform.map(at), item.font(),
                             transform.mapRect(line), clipOn ? clip : QRectF()});
        }
        Type type() const override { return User; }
        // A picture of icon size; larger ones are backgrounds and frames.
        void picture(const QRectF& box) {
            const QRectF shown = transform.mapRect(box);
            if (shown.width() <= 64 && shown.height() <= 64 && !shown.isEmpty()) pictures.push_back(shown);
        }
        std::vector<PaintedText> texts;
        std::vector<QRectF> pictures;
        QTransform transform;
        QRectF clip;
        bool clipOn = false;
    };
    class Device : public QPaintDevice {
    public:
        explicit Device(QSize size) : size_(size) {}
        QPaintEngine* paintEngine() const override { return &engine; }
        mutable Engine engine;

    protected:
        int metric(PaintDeviceMetric metric) const override {
            switch (metric) {
                case PdmWidth: return size_.width();
                case PdmHeight: return size_.height();
                case PdmWidthMM: return size_.width() * 254 / 960;
                case PdmHeightMM: return size_.height() * 254 / 960;
                case PdmNumColors: return 0x7fffffff;
                case PdmDepth: return 32;
                case PdmDpiX:
                case PdmDpiY:
                case PdmPhysicalDpiX:
                case PdmPhysicalDpiY: return 96;
                case PdmDevicePixelRatio: return 1;
                case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
                default: return 0;
            }
        }

    private:
        QSize size_;
    };
    Device device(widget->size());
    widget->render(&device, QPoint(), QRegion(),
                   children ? QWidget::DrawWindowBackground | QWidget::DrawChildren : QWidget::RenderFlags());
    return {std::move(device.engine.texts), std::move(device.engine.pictures)};
}

inline std::vector<PaintedText> paintedTextItems(QWidget* widget, bool children = true) {
    return paintedItems(widget, children).texts;
}

// The texts alone.
inline QStringList paintedTexts(QWidget* widget) {
    QStringList texts;
    for (const PaintedText& item : paintedTextItems(widget)) texts.append(item.text);
    return texts;
}

// The painted texts that are the English text of a key (as stored or in capitals) although
// `language` has a text of its own for that key, and are none of `language`'s texts.
inline QStringList englishLeft(const QStringList& painted, l10n::Language language) {
    const l10n::L10n english = l10n::tableFor(l10n::Language::en);
    const l10n::L10n chosen = l10n::tableFor(language);
    QSet<QString> own;
    QSet<QString> foreign;
    for (const l10n::Key key : l10n::allKeys()) {
        own << chosen.text(key).trimmed() << chosen.text(key).trimmed().toUpper();
        if (english.text(key) != chosen.text(key)) {
            foreign << english.text(key).trimmed() << english.text(key).trimmed().toUpper();
        }
    }
    QStringList left;
    for (const QString& text : painted) {
        const QString shown = text.trimmed();
        if (!shown.isEmpty() && foreign.contains(shown) && !own.contains(shown)) left << shown;
    }
    return left;
}

}  // namespace app::services::testing
