/*
 * Renders a widget into a paint device that keeps geometry instead of pixels. The device hands the
 * painter an engine whose state updates store the current transform, pen, brush and clip, and
 * whose draw calls map each box through that transform and append it to lists of texts, pictures
 * or shapes. Each draw call relies on the state stored before it, and the lists are moved out once
 * rendering ends.
 */
#include "app/widgets/painted_items.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QWidget>

namespace app::widgets {

// The widget must not be null, as its size is read before anything is painted.
PaintedItems paintedItems(QWidget* widget, bool children) {
    class Engine : public QPaintEngine {
    public:
        // All features, so that the painter draws text as text and never emulates it as paths.
        Engine() : QPaintEngine(AllFeatures) {}
        // Nothing is cleared here, so a further painter on the same device would add to the same
        // lists.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            // Read before the clip, because the clip below is mapped by this transform.
            if (state.state() & DirtyTransform) transform = state.transform();
            if (state.state() & DirtyPen) pen = state.pen();
            if (state.state() & DirtyBrush) brush = state.brush();
            // Only the flag changes; the rectangle stays stored for when clipping is turned on
            // again.
            if (state.state() & DirtyClipEnabled) clipOn = state.isClipEnabled();
            if (state.state() & (DirtyClipRegion | DirtyClipPath)) {
                const QRectF set = transform.mapRect(state.state() & DirtyClipRegion
                                                         ? QRectF(state.clipRegion().boundingRect())
                                                         : state.clipPath().boundingRect());
                switch (state.clipOperation()) {
                    case Qt::NoClip: clip = QRectF(); clipOn = false; break;
                    case Qt::ReplaceClip: clip = set; clipOn = true; break;
                    // A null rectangle stands for no clip yet, so the first one is taken whole.
                    // After that, x 0 to 100 met by x 50 to 150 leaves 50 to 100.
                    case Qt::IntersectClip: clip = clip.isNull() ? set : clip & set; clipOn = true; break;
                }
            }
        }
        void drawPixmap(const QRectF& box, const QPixmap&, const QRectF&) override { picture(box); }
        void drawImage(const QRectF& box, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
            picture(box);
        }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        // An icon may be drawn as a path, so a small path is listed as a picture whatever its pen
        // and brush, and also as a shape if it shows.
        void drawPath(const QPainterPath& path) override {
            picture(path.boundingRect());
            shape(path.boundingRect());
        }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
            shape(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
        }
        void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
            shape(QPolygonF(QPolygon(QList<QPoint>(points, points + count))).boundingRect());
        }
        void drawRects(const QRectF* rects, int count) override {
            for (int i = 0; i < count; ++i) shape(rects[i]);
        }
        void drawRects(const QRect* rects, int count) override {
            for (int i = 0; i < count; ++i) shape(QRectF(rects[i]));
        }
        void drawLines(const QLineF*, int) override {}
        void drawEllipse(const QRectF& box) override { shape(box); }
        void drawPoints(const QPointF*, int) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            // The item is placed by its baseline, so the top lies one ascent higher: baseline 30,
            // ascent 12 and descent 3 give a box from 18 to 33.
            const QRectF line(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            const QRectF box = transform.mapRect(line);
            // The system clip is already in device coordinates and is not mapped. An empty region
            // means no limit; a box wholly outside a set one is still recorded, with an empty
            // shown part.
            const QRegion system = systemClip();
            texts.push_back({item.text(), item.font().pixelSize(), transform.map(at), item.font(), box,
                             clipOn ? clip : QRectF(),
                             system.isEmpty() ? box : box & QRectF(system.boundingRect())});
        }
        Type type() const override { return User; }
        // A picture of icon size; larger ones are backgrounds and frames.
        void picture(const QRectF& box) {
            // Mapped before the size test, so the limit applies to the size as drawn: a 128 pixel
            // box at half scale counts as 64 and is kept.
            const QRectF shown = transform.mapRect(box);
            if (shown.width() <= 64 && shown.height() <= 64 && !shown.isEmpty()) pictures.push_back(shown);
        }
        // A shape that shows: filled or outlined in a colour that is not wholly transparent.
        void shape(const QRectF& box) {
            const bool filled = brush.style() != Qt::NoBrush && brush.color().alpha() > 0;
            const bool outlined = pen.style() != Qt::NoPen && pen.color().alpha() > 0;
            // The pen's width is not added to the box, and a box without width or height is
            // dropped.
            if ((filled || outlined) && !box.isEmpty()) shapes.push_back(transform.mapRect(box));
        }
        std::vector<PaintedText> texts;
        std::vector<QRectF> pictures;
        std::vector<QRectF> shapes;
        QTransform transform;
        QPen pen;
        QBrush brush;
        QRectF clip;
        bool clipOn = false;
    };
    class Device : public QPaintDevice {
    public:
        explicit Device(QSize size) : size_(size) {}
        QPaintEngine* paintEngine() const override { return &engine; }
        // Mutable because paintEngine() is const yet must return an engine that can record.
        mutable Engine engine;

    protected:
        int metric(PaintDeviceMetric metric) const override {
            switch (metric) {
                case PdmWidth: return size_.width();
                case PdmHeight: return size_.height();
                // 25.4 mm per inch over 96 dots, in whole numbers: 960 pixels give 254 mm.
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
    // The order must follow the fields of PaintedItems: pictures and shapes share a type, so
    // swapping them would still compile.
    return {std::move(device.engine.texts), std::move(device.engine.pictures), std::move(device.engine.shapes)};
}

}  // namespace app::widgets
