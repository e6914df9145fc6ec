#include "app/widgets/painted_items.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTransform>
#include <QWidget>

namespace app::widgets {

PaintedItems paintedItems(QWidget* widget, bool children) {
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
            const QRectF box = transform.mapRect(line);
            const QRegion system = systemClip();
            texts.push_back({item.text(), item.font().pixelSize(), transform.map(at), item.font(), box,
                             clipOn ? clip : QRectF(),
                             system.isEmpty() ? box : box & QRectF(system.boundingRect())});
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

}  // namespace app::widgets
