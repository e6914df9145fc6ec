#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QWidget>
#include <vector>

#include "app/l10n/l10n.h"

namespace app::services::testing {

// One text item a widget painted: its text, its font's pixel size, its baseline's start and its
// box (its advance by its ascent and descent) in the coordinates of the widget that was rendered.
struct PaintedText {
    QString text;
    int pixelSize = 0;
    QPointF baseline;
    QRectF box;
};

// Every text item (a line, or a run of one script) a widget and its visible children paint, in
// painting order: whatever draws it (a label, a painted button, a delegate).
inline std::vector<PaintedText> paintedTextItems(QWidget* widget) {
    class Engine : public QPaintEngine {
    public:
        // All features, so that the painter draws text as text and never emulates it as paths.
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            texts.push_back({item.text(), item.font().pixelSize(), transform.map(at),
                             transform.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(),
                                                      item.ascent() + item.descent()))});
        }
        Type type() const override { return User; }
        std::vector<PaintedText> texts;
        QTransform transform;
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
    widget->render(&device);
    return std::move(device.engine.texts);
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
