#pragma once

// The name order selector shown above content lists: the current order and a chevron; a press
// opens a two-entry list (A-Z, Z-A) under the pointer. It keeps one order per content type for
// as long as it lives, so a page whose tab changes finds each type's own last choice, and it
// reports every choice, also of the order already current. The lists themselves are sorted by
// their owners with services::sort.

#include <QMarginsF>
#include <QPainterPath>
#include <QPointer>
#include <QPointF>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/l10n/l10n.h"
#include "app/model/content_type.h"
#include "app/services/contents_lists.h"

namespace app::widgets {

using services::SortOrder;

// "SortOrder.az"
QString toString(SortOrder order);
// The label of an order: the `za` text for za, the `az` text otherwise.
QString sortOrderText(const l10n::L10n& texts, SortOrder order);

// The shape of the list's two entries: the two top corners rounded (top) or the two bottom
// ones, the others square. It leaves no visible stroke; only its shape clips and fills.
struct RoundedCornerBorder {
    QPointF topLeft;
    QPointF topRight;
    QPointF bottomLeft;
    QPointF bottomRight;
    double width = 0;
    bool top = true;

    QPainterPath outerPath(const QRectF& rect) const;
    QMarginsF insets() const { return {width, width, width, width}; }
    RoundedCornerBorder scaled(double t) const;
};

// How far the selector's label stands in from the left edge of the row or box that holds it.
inline constexpr int kSortInset = 16;

class SortPopup : public QWidget {
public:
    using OnChanged = std::function<void(model::ContentType, SortOrder)>;

    SortPopup(model::ContentType contentType, OnChanged onChanged, QWidget* parent = nullptr);
    ~SortPopup() override;

    // The type whose order is shown and set; its own last choice shows (A-Z when none).
    void setContentType(model::ContentType contentType);
    model::ContentType contentType() const { return contentType_; }
    SortOrder order(model::ContentType type) const { return orders_.at(type); }
    // Shows `order` as the held order of `type` without reporting it.
    void showOrder(model::ContentType type, SortOrder order);
    // A list of `type` that no longer stands Z-A, as services::sort leaves it, was replaced (a
    // new search, the catalogue loaded again): such lists come A-Z, and the label follows.
    template <class Entry>
    void followList(model::ContentType type, const std::vector<std::shared_ptr<Entry>>& entries) {
        const auto descending = [](const auto& a, const auto& b) { return b->sortKey() < a->sortKey(); };
        if (orders_.at(type) == SortOrder::za &&
            !std::is_sorted(entries.begin(), entries.end(), descending)) {
            showOrder(type, SortOrder::az);
        }
    }

    // The open list (the transparent layer over the window), or nullptr.
    QWidget* overlay() const { return overlay_; }
    void showOverlay();
    void hideOverlay();

    // The label: the text of the current type's order.
    QString labelText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void choose(SortOrder order);

    model::ContentType contentType_;
    OnChanged onChanged_;
    std::map<model::ContentType, SortOrder> orders_;
    QPointer<QWidget> overlay_;
};

}  // namespace app::widgets
