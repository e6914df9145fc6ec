#pragma once

// The pointer as a person swipes a row of a list aside.

#include <QAbstractItemView>
#include <QTest>

#include "engine/testing/qt_test_support.h"

namespace app::desktop::testing {

// A drag of the row's body towards its start by `distance` pixels, in steps.
inline void dragRowTowardsStart(QAbstractItemView* view, int row, int distance) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QPoint start(rect.right() - 10, rect.center().y());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(view->viewport(), start - QPoint(distance * step / 4, 0));
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, start - QPoint(distance, 0));
    engine::testing::drainEvents();
}

}  // namespace app::desktop::testing
