#pragma once

// The two memory bars of the expansion drive and the size of the install queue. The expansion
// drive page's bar shows in solid colours the used memory that a clean-up would keep (blue) and
// the part it would free (yellow); the top bar's drive information shows, from four pictures,
// the installed part and the part the queued content would add, in the "over" pictures once the
// two reach the capacity. Sizes reach the bars in megabytes as real numbers and the fractions
// are never rounded. The bars paint straight onto their canvas and hold no children.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "app/services/state.h"

class QPainter;

namespace app::widgets {

// A fraction for drawing: below 0 is 0, above 1 is 1, not a number is 1.
double clampFraction(double fraction);

// Two solid segments from the left: the first fraction in blue, the second after it in yellow.
struct MemoryBarPainter {
    static constexpr QRgb kFirstColor = 0xFF00A3FF;
    static constexpr QRgb kSecondColor = 0xFFE3E65D;

    double first = 0;
    double second = 0;

    struct Segments {
        std::optional<QRectF> first;
        std::optional<QRectF> second;
    };
    // Where the two segments lie on a bar of `size`; a segment of no width is absent.
    Segments segments(QSizeF size) const;
    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const MemoryBarPainter& previous) const {
        return previous.first != first || previous.second != second;
    }
};

// The kept and freed fractions of the expansion bar: used / total and freed / total when each
// is above 0 (else 0), and kept = used - freed, at least 0. Nothing is divided for a total of 0
// unless a size above 0 is given.
MemoryBarPainter expansionMemoryFractions(double totalMB, double usedMB, double freedMB);

// The expansion drive page's bar: the full width it is given, at least 6 high, corners rounded
// by 10, on memoryBaseColor where nothing is painted.
class ExpansionMemoryBar : public QWidget {
public:
    explicit ExpansionMemoryBar(QWidget* parent = nullptr);
    void setSizes(double totalMB, double usedMB, double freedMB);
    const MemoryBarPainter& painter() const { return painter_; }
    QSize sizeHint() const override { return {200, 6}; }
    QSize minimumSizeHint() const override { return {0, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MemoryBarPainter painter_;
};

ExpansionMemoryBar* expansionMemoryBar(double totalMB, double usedMB, double freedMB,
                                       QWidget* parent = nullptr);

// The four pictures of the drive information bar, in order: installed normal, installed over,
// installation normal, installation over. A picture that could not be made is null.
enum MemoryBarPicture { installedNormal, installedOver, installationNormal, installationOver };
using MemoryBarPictures = std::array<QImage, 4>;
// Decoded at the first call and kept for the process.
const MemoryBarPictures& memoryBarPictures();

// The installed segment, a 1-wide line in mainBackgroundColor, and the queued segment after it.
struct MemoryBarImagePainter {
    double used = 0;
    double queued = 0;
    const MemoryBarPictures* pictures = nullptr;

    struct Layout {
        bool over = false;  // the sum of the unclamped fractions reaches 1
        QRectF installed;
        QRectF line;  // x = the end of the installed segment
        QRectF queuedTarget;
        QRectF queuedSource;  // the part of the queued picture drawn
    };
    Layout layout(QSizeF size) const;
    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const MemoryBarImagePainter& previous) const {
        return previous.used != used || previous.queued != queued;
    }
};

// The drive information bar. The caller gives the track (size, corners and background).
class DriveInfoMemoryBar : public QWidget {
public:
    explicit DriveInfoMemoryBar(QWidget* parent = nullptr);
    void setFractions(double used, double queued);
    const MemoryBarImagePainter& painter() const { return painter_; }
    QSize sizeHint() const override { return {120, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend DriveInfoMemoryBar* driveInfoMemoryBar(services::ProviderContainer&, double, double,
                                                  bool, QWidget*);
    MemoryBarImagePainter painter_;
    std::vector<services::Subscription> watches_;
};

// The used fraction is usedMB / totalMB, and an empty bar for a total of 0 (there is no
// keyboard). With showQueue the queued fraction is the install queue's size / totalMB (0 for a
// total of 0), recomputed whenever one of the four catalogue lists changes; without it 0.
DriveInfoMemoryBar* driveInfoMemoryBar(services::ProviderContainer& container, double totalMB,
                                       double usedMB, bool showQueue, QWidget* parent = nullptr);

// The sum, in bytes, of the `filesize` of every catalogue entry in the install queue: styles,
// voices, multi pads, songs, each in list order. A `filesize` that is not a whole decimal
// number of bytes counts 0.
std::int64_t getQueueInstallSize(services::ProviderContainer& container);
// The same in megabytes (/ 1024 / 1024), not rounded.
double getQueueInstallSizeMB(services::ProviderContainer& container);

}  // namespace app::widgets
