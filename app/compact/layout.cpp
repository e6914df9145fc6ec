/*
 * Turns the two layout settings into a yes-or-no answer and a window size, and gives that size to
 * a window.
 */
#include "app/compact/layout.h"

#include <QRegularExpression>
#include <QString>
#include <QWidget>
#include <QtDebug>

#include "app/services/settings.h"

namespace app::compact {

bool isCompactLayout() {
    return services::setting("layout") == "compact";
}

QSize frameSize() {
    const QString text = QString::fromStdString(services::setting("layout_size")).trimmed();
    if (text.isEmpty()) return kDesignFrame;
    // Five digits at most keep toInt() in range. "0x844" matches here but fails the check for at
    // least 1 below, and so falls back too.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const auto match = pattern.match(text);
    const QSize size =
        match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
    if (size.width() < 1 || size.height() < 1) {
        qWarning().noquote() << "layout_size" << text << "is not WxH; the frame is 390x844";
        return kDesignFrame;
    }
    return size;
}

void applyFrameSize(QWidget* window) {
    window->setWindowState(window->windowState() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    // resize() cannot go below the minimum size, so the minimum is cleared first.
    window->setMinimumSize(0, 0);
    window->resize(frameSize());
}

}  // namespace app::compact
