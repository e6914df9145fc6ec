/*
 * Computes and paints two bars that show how full a storage is, each with two stretches side by
 * side. Sizes in MB are first turned into fractions of the total, a small painter object turns the
 * fractions into rectangles, and the widget repaints only when the painter's values have changed.
 * The first bar fills its stretches with plain colours inside a rounded track. The second uses
 * pictures, switches them when the storage would be full, and can follow the install queue, whose
 * size is summed from the contents lists at the end of the code.
 */
#include "app/widgets/memory_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/services/contents_lists.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/icons.h"

namespace app::widgets {

double clampFraction(double fraction) {
    // NaN needs its own case, since std::clamp compares and would pass it through. It counts as
    // full; an infinite fraction from a total of 0 is clamped to 1 as well.
    if (std::isnan(fraction)) return 1.0;
    return std::clamp(fraction, 0.0, 1.0);
}

MemoryBarPainter::Segments MemoryBarPainter::segments(QSizeF size) const {
    const double w1 = clampFraction(first) * size.width();
    const double w2 = clampFraction(second) * size.width();
    Segments segments;
    if (w1 > 0) segments.first = QRectF(0, 0, w1, size.height());
    // The second stretch begins where the first ends and is not shortened to the space left. On a
    // width of 200, fractions 0.7 and 0.5 give 140 and 100, ending at 240; the clip set by the
    // widget cuts off the rest.
    if (w2 > 0) segments.second = QRectF(w1, 0, w2, size.height());
    return segments;
}

void MemoryBarPainter::paint(QPainter& painter, QSizeF size) const {
    const auto parts = segments(size);
    if (parts.first) painter.fillRect(*parts.first, QColor::fromRgba(kFirstColor));
    if (parts.second) painter.fillRect(*parts.second, QColor::fromRgba(kSecondColor));
}

// The freed size is treated as a part of the used one, so it is taken out of the first stretch and
// shown as the second. With a total of 1000, 600 used and 200 freed, the result is 0.4 and 0.2,
// together the 0.6 in use. If more is freed than used, the first stretch is 0 rather than
// negative.
MemoryBarPainter expansionMemoryFractions(double totalMB, double usedMB, double freedMB) {
    const double freed = freedMB > 0 ? freedMB / totalMB : 0.0;
    const double used = usedMB > 0 ? usedMB / totalMB : 0.0;
    return {std::max(used - freed, 0.0), freed};
}

ExpansionMemoryBar::ExpansionMemoryBar(QWidget* parent) : QWidget(parent) {
    setObjectName("expansionMemoryBar");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ExpansionMemoryBar::setSizes(double totalMB, double usedMB, double freedMB) {
    const auto next = expansionMemoryFractions(totalMB, usedMB, freedMB);
    // The comparison has to happen before the assignment; afterwards both painters would be equal
    // and no change would be seen.
    const bool changed = next.shouldRepaint(painter_);
    painter_ = next;
    if (changed) update();
}

void ExpansionMemoryBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 10, 10);
    // The stretches are plain rectangles; this clip gives them the track's rounded corners and
    // hides anything beyond its right end.
    painter.setClipPath(track);
    painter.fillRect(rect(), drovikColors().memoryBaseColor());
    painter_.paint(painter, size());
}

ExpansionMemoryBar* expansionMemoryBar(double totalMB, double usedMB, double freedMB,
                                       QWidget* parent) {
    auto* bar = new ExpansionMemoryBar(parent);
    bar->setSizes(totalMB, usedMB, freedMB);
    return bar;
}

const MemoryBarPictures& memoryBarPictures() {
    static const MemoryBarPictures pictures = [] {
        // The position of each name is the index under which the painter looks the picture up
        // (installedNormal, installedOver, installationNormal, installationOver), so the list must
        // stay in step with those constants.
        constexpr std::string_view names[] = {
            "assets/images/image_drawing_installed_size_normal.png",
            "assets/images/image_drawing_installed_size_over.png",
            "assets/images/image_drawing_installation_size_normal.png",
            "assets/images/image_drawing_installation_size_over.png",
        };
        MemoryBarPictures made;
        for (std::size_t i = 0; i < made.size(); ++i) {
            // A picture that is not found leaves a null image in its place, which paint() skips.
            if (findAsset(names[i])) made[i] = assetPixmap(names[i], QSize(120, 24)).toImage();
        }
        return made;
    }();
    return pictures;
}

MemoryBarImagePainter::Layout MemoryBarImagePainter::layout(QSizeF size) const {
    Layout layout;
    // Exactly full counts as over: 0.75 used and 0.25 queued already switch both pictures.
    layout.over = used + queued >= 1;
    // One pixel of the width is set aside for the dividing line. On a width of 201 with 0.5 used
    // and 0.25 queued, the span is 200: the installed part ends at 100, the line is centred there,
    // and the queue runs from 101 to 151.
    const double span = size.width() - 1;
    const double w1 = clampFraction(used) * span;
    const double w2 = clampFraction(queued) * span;
    layout.installed = QRectF(0, 0, w1, size.height());
    layout.line = QRectF(w1 - 0.5, 0, 1, size.height());
    layout.queuedTarget = QRectF(w1 + 1, 0, w2, size.height());
    // The queue's picture is read from 3 pixels in, or from 5 times the queued fraction once that
    // is more, which happens above 0.6: at 0.8 the start is 4.
    const double shift = 5 * queued > 3 ? 5 * queued : 3;
    const QImage* second = pictures ? &(*pictures)[layout.over ? installationOver : installationNormal]
                                    : nullptr;
    if (second) layout.queuedSource = QRectF(shift, 0, second->width(), second->height());
    return layout;
}

void MemoryBarImagePainter::paint(QPainter& painter, QSizeF size) const {
    const auto parts = layout(size);
    if (pictures) {
        const QImage& first = (*pictures)[parts.over ? installedOver : installedNormal];
        if (!first.isNull() && parts.installed.width() > 0) painter.drawImage(parts.installed, first);
    }
    painter.setPen(QPen(drovikColors().mainBackgroundColor(), 1, Qt::SolidLine, Qt::FlatCap));
    const double x = parts.line.center().x();
    // The line is drawn whatever the fractions are, and also when there are no pictures at all.
    painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    if (pictures) {
        const QImage& second = (*pictures)[parts.over ? installationOver : installationNormal];
        if (!second.isNull() && parts.queuedTarget.width() > 0)
            painter.drawImage(parts.queuedTarget, second, parts.queuedSource);
    }
}

DriveInfoMemoryBar::DriveInfoMemoryBar(QWidget* parent) : QWidget(parent) {
    setObjectName("driveInfoMemoryBar");
    // The pictures live in a static that lasts for the whole process, so the plain pointer
    // outlives the bar.
    painter_.pictures = &memoryBarPictures();
}

void DriveInfoMemoryBar::setFractions(double used, double queued) {
    // Starting from a copy keeps the pictures pointer; only the two fractions are replaced before
    // the comparison.
    MemoryBarImagePainter next = painter_;
    next.used = used;
    next.queued = queued;
    const bool changed = next.shouldRepaint(painter_);
    painter_ = next;
    if (changed) update();
}

void DriveInfoMemoryBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_.paint(painter, size());
}

DriveInfoMemoryBar* driveInfoMemoryBar(services::ProviderContainer& container, double totalMB,
                                       double usedMB, bool showQueue, QWidget* parent) {
    auto* bar = new DriveInfoMemoryBar(parent);
    // Without a keyboard the capacity is 0: an empty bar, not a full one.
    const double used = totalMB > 0 ? usedMB / totalMB : 0.0;
    // The used share is fixed when the bar is made, and just the queue's share is worked out
    // again. The container is captured by reference, so it must outlive the listeners that call
    // this.
    auto recompute = [bar, &container, totalMB, used, showQueue] {
        const double queued =
            showQueue && totalMB > 0 ? getQueueInstallSizeMB(container) / totalMB : 0.0;
        bar->setFractions(used, queued);
    };
    // Sets the first values directly, so the bar is right from the start and does not depend on a
    // list changing.
    recompute();
    if (showQueue) {
        for (const auto type : services::kItemTypes) {
            services::withItemType(type, [&]<class Meta>() {
                // One listener per item type, kept in the bar itself. A change in one list sums
                // the queue over all types again, so no partial sums have to be kept.
                bar->watches_.push_back(container.listen(
                    services::ContentsKind<Meta>::listProvider(),
                    [recompute](const services::ContentsList<Meta>&) { recompute(); }));
            });
        }
    }
    return bar;
}

namespace {

std::optional<std::int64_t> wholeBytes(std::string_view text) {
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: "12 MB", "1.5", a leading space and the empty text all give
    // none, as does a value too large for 64 bits.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The queue's size is read at every repaint of the top bar: an unreadable size is reported once
// per item for the process.
void reportUnreadableSize(const services::ContentsData& entry, const std::string& filesize) {
    static std::set<std::string> reported;
    // The type is part of the key, so two items of different types with the same id are reported
    // separately.
    const std::string key = model::toString(entry.type()) + "/" + entry.id();
    if (!reported.insert(key).second) return;
    qWarning("the file size \"%s\" of %s is not a whole number of bytes; the queue counts it as 0",
             filesize.c_str(), key.c_str());
}

}  // namespace

// Reads the lists as they are now and subscribes to nothing; driveInfoMemoryBar() adds its own
// listeners to stay current. An item with an unreadable size adds 0 and does not stop the sum.
std::int64_t getQueueInstallSize(services::ProviderContainer& container) {
    std::int64_t bytes = 0;
    for (const auto type : services::kItemTypes) {
        services::withItemType(type, [&]<class Meta>() {
            for (const auto& entry : container.read(services::ContentsKind<Meta>::listProvider())) {
                if (!entry->inInstallQueue) continue;
                const auto size = wholeBytes(entry->metadata.filesize);
                if (!size) reportUnreadableSize(*entry, entry->metadata.filesize);
                bytes += size.value_or(0);
            }
        });
    }
    return bytes;
}

double getQueueInstallSizeMB(services::ProviderContainer& container) {
    // The conversion to double comes before the divisions, so fractions survive: 1572864 bytes
    // give 1.5, where whole-number division would give 1.
    return static_cast<double>(getQueueInstallSize(container)) / 1024 / 1024;
}

}  // namespace app::widgets
