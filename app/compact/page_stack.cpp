/*
 * Keeps the pages as a vector of routes whose last entry is the one on show. A change edits
 * routes_ first and then calls showTop, which works out geometry, visibility and the edge strip
 * from that vector alone. A push hides the dialogs above the stack and notes them in the route
 * being covered; the pop that uncovers this route shows them again and, on the root stack, tells
 * the observer. The edge strip turns mouse input into dragBack and releaseBack, or hands a tap to
 * the top page.
 */
#include "app/compact/page_stack.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/widgets/dialog_layer.h"

namespace app::compact {

void RouteObserver::subscribe(RouteAware* subscriber, const QWidget* widget) {
    PageStack* stack = PageStack::nearest(widget);
    const QWidget* page = stack ? stack->pageHolding(widget) : nullptr;
    if (!page) throw std::logic_error("a page outside every route cannot follow its route");
    // Routes whose page has been deleted read as null here and are dropped before the search.
    std::erase_if(routes_, [](const Route& route) { return !route.page; });
    auto route = std::find_if(routes_.begin(), routes_.end(),
                              [page](const Route& each) { return each.page == page; });
    if (route == routes_.end()) {
        routes_.push_back({page, {}});
        route = std::prev(routes_.end());
    }
    // Keeps didPush to one report per subscription; after an unsubscribe, a new subscription
    // reports again.
    if (std::find(route->subscribers.begin(), route->subscribers.end(), subscriber) !=
        route->subscribers.end()) {
        return;
    }
    route->subscribers.push_back(subscriber);
    subscriber->didPush();
}

// The sets hold plain pointers and own nothing, so a subscriber has to be removed before it is
// destroyed.
void RouteObserver::unsubscribe(RouteAware* subscriber) {
    for (auto& route : routes_) std::erase(route.subscribers, subscriber);
    std::erase_if(routes_, [](const Route& route) { return !route.page || route.subscribers.empty(); });
}

void RouteObserver::poppedAbove(const QWidget* below) {
    const auto subscribersOf = [this, below]() -> std::vector<RouteAware*> {
        for (const auto& route : routes_) {
            if (route.page == below) return route.subscribers;
        }
        return {};
    };
    // A subscriber may subscribe or unsubscribe while it hears of the pop.
    for (RouteAware* subscriber : subscribersOf()) {
        // The loop walks a copy, and this second lookup skips whoever has left since. With A and B
        // subscribed, if A removes B in didPopNext, B is not called; one added during the round is
        // not called either.
        const auto now = subscribersOf();
        if (std::find(now.begin(), now.end(), subscriber) != now.end()) subscriber->didPopNext();
    }
}

RouteObserver& routeObserver() {
    static RouteObserver observer;
    return observer;
}

// The strip along the left edge that takes a drag back of a slide-in page. A press that lets go
// before it has moved a drag's distance is a tap: it goes on to the control under the strip.
class PageStack::BackEdge : public QWidget {
public:
    explicit BackEdge(PageStack* stack) : QWidget(stack), stack_(stack) {
        setObjectName("compact.pageStack.backEdge");
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        pressX_ = event->globalPosition().x();
        dragging_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        if (!pressX_) return;
        // Movement either way starts the drag, and dragging_ then holds until the next press, so
        // coming back to the start point does not turn a drag into a tap.
        if (std::abs(event->globalPosition().x() - *pressX_) >= QApplication::startDragDistance()) {
            dragging_ = true;
        }
        if (dragging_) stack_->dragBack(offset(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (!pressX_) return;
        // Read before the reset below, because offset dereferences pressX_.
        const int moved = offset(event);
        pressX_.reset();
        if (dragging_) {
            stack_->releaseBack(moved);
        } else {
            tapThrough(*event);
        }
    }

private:
    // Leftward movement counts as 0, so the page never leaves its place to the left: a press at 10
    // gives 120 at 130 and 0 at 4.
    int offset(const QMouseEvent* event) const {
        return std::max(0, qRound(event->globalPosition().x() - *pressX_));
    }

    // The press and its release, as the widget under the strip would have had them.
    void tapThrough(const QMouseEvent& release) {
        QWidget* top = stack_->top();
        if (!top) return;
        const QPointF global = release.globalPosition();
        // Searching inside the page rather than the stack keeps the strip itself from being found.
        // Over bare page there is no child, and the page takes the tap.
        QWidget* target = top->childAt(top->mapFromGlobal(global.toPoint()));
        if (!target) target = top;
        QPointer<QWidget> alive(target);
        const QPointF at = target->mapFromGlobal(global);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          release.modifiers());
        QCoreApplication::sendEvent(target, &press);
        // The press handler may have deleted the target.
        if (!alive) return;
        QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                       release.modifiers());
        QCoreApplication::sendEvent(target, &up);
    }

    PageStack* stack_;
    std::optional<double> pressX_;
    bool dragging_ = false;
};

PageStack::PageStack(QWidget* parent) : QWidget(parent), edge_(new BackEdge(this)) {
    setObjectName("compact.pageStack");
    edge_->hide();
}

PageStack::~PageStack() {
    // Whoever waits for a page's result learns that it went.
    for (auto& route : routes_) route.result.complete(QVariant());
}

void PageStack::push(QWidget* page, RouteKind kind) {
    (void)pushForResult(page, kind);
}

services::Task<QVariant> PageStack::pushForResult(QWidget* page, RouteKind kind) {
    // Must come before the new route is added: coverDialogs writes to routes_.back(), which has to
    // be the page being covered.
    if (!routes_.empty()) coverDialogs();
    Route route;
    route.page = page;
    route.kind = kind;
    // Taken before the route moves into the vector, which leaves this local's completer moved
    // from.
    auto result = route.result.task();
    routes_.push_back(std::move(route));
    // Qt hides a widget when its parent is set; showTop makes it visible again.
    page->setParent(this);
    page->setGeometry(rect());
    showTop();
    return result;
}

bool PageStack::pop(QVariant result) {
    if (routes_.size() < 2) return false;
    Route top = std::move(routes_.back());
    routes_.pop_back();
    removeRoute(std::move(top), result);
    Route& below = routes_.back();
    showTop();
    // Layers deleted while they were hidden read as null and are skipped.
    for (const auto& layer : below.coveredDialogs) {
        if (layer) layer->show();
    }
    below.coveredDialogs.clear();
    if (root_) routeObserver().poppedAbove(below.page);
    return true;
}

// The page below does not become the top in between, so its hidden dialogs stay hidden and the
// observer hears nothing. On an empty stack no route waits for `result`, and it is dropped.
void PageStack::replaceTop(QWidget* page, RouteKind kind, QVariant result) {
    if (routes_.empty()) return push(page, kind);
    Route old = std::move(routes_.back());
    routes_.pop_back();
    // The dialogs the old top covered stay with the page below: they belong to it.
    auto covered = std::move(old.coveredDialogs);
    removeRoute(std::move(old), result);
    Route route;
    route.page = page;
    route.kind = kind;
    route.coveredDialogs = std::move(covered);
    routes_.push_back(std::move(route));
    page->setParent(this);
    page->setGeometry(rect());
    showTop();
}

void PageStack::popToFirst() {
    // Ends when pop refuses the last route; each page popped completes with an empty result.
    while (pop()) {
    }
}

void PageStack::replaceAll(QWidget* page, RouteKind kind) {
    auto old = std::move(routes_);
    routes_.clear();
    for (auto& route : old) {
        // A dialog left beneath a page goes with the pages.
        for (const auto& layer : route.coveredDialogs) {
            if (layer) widgets::dialogHolding(layer).close();
        }
        route.coveredDialogs.clear();
        removeRoute(std::move(route), QVariant());
    }
    // routes_ is empty by now, so this push covers no dialogs.
    push(page, kind);
}

// Pages deleted elsewhere are left out, so there can be fewer than depth() tells.
std::vector<QWidget*> PageStack::pages() const {
    std::vector<QWidget*> pages;
    for (const auto& route : routes_) {
        if (route.page) pages.push_back(route.page);
    }
    return pages;
}

QWidget* PageStack::top() const {
    return routes_.empty() ? nullptr : routes_.back().page.data();
}

std::optional<RouteKind> PageStack::kindOf(const QWidget* page) const {
    for (const auto& route : routes_) {
        if (route.page == page) return route.kind;
    }
    return std::nullopt;
}

PageStack* PageStack::nearest(const QWidget* widget) {
    // Starts at the parent, so a stack passed in yields the stack around it, not itself.
    for (QWidget* at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        if (auto* stack = dynamic_cast<PageStack*>(at)) return stack;
    }
    return nullptr;
}

QWidget* PageStack::pageHolding(const QWidget* widget) const {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        // Climbs to the direct child of this stack, as pages are. A widget in a nested stack thus
        // gives the outer page around that stack.
        if (at->parentWidget() != this) continue;
        for (const auto& route : routes_) {
            if (route.page == at) return route.page;
        }
        // A direct child that is no page, such as the edge strip.
        return nullptr;
    }
    return nullptr;
}

PageStack* PageStack::root(const QWidget* widget) {
    if (!widget) return nullptr;
    for (QWidget* at = const_cast<QWidget*>(widget); at; at = at->parentWidget()) {
        auto* stack = dynamic_cast<PageStack*>(at);
        if (stack && stack->isRoot()) return stack;
    }
    // PageStack has no meta-object of its own, so findChildren<PageStack*> would give every widget.
    for (auto* child : widget->window()->findChildren<QWidget*>()) {
        auto* stack = dynamic_cast<PageStack*>(child);
        if (stack && stack->isRoot()) return stack;
    }
    return nullptr;
}

void PageStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const auto& route : routes_) {
        if (route.page) route.page->setGeometry(rect());
    }
    edge_->setGeometry(0, 0, kBackEdgeWidth, height());
}

void PageStack::coverDialogs() {
    // Only the layers above the one that holds this stack lie over its pages.
    const auto layers = widgets::openDialogLayers(this);
    const QWidget* own = widgets::dialogHolding(this).layer();
    // With layers A, B, C and the stack inside B, only C is covered; with the stack in no layer,
    // all three are.
    auto above = own ? std::find(layers.begin(), layers.end(), own) : layers.begin();
    if (above != layers.end() && own) ++above;
    for (auto it = above; it != layers.end(); ++it) {
        // A layer hidden by an earlier push is noted in that route; noting it here too would bring
        // it back one pop too early.
        if (!(*it)->isVisible()) continue;
        (*it)->hide();
        routes_.back().coveredDialogs.emplace_back(*it);
    }
}

// Also ends a drag that was let go early: the moved page returns to the stack's rectangle and the
// page below hides again.
void PageStack::showTop() {
    for (std::size_t i = 0; i < routes_.size(); ++i) {
        QWidget* page = routes_[i].page;
        if (!page) continue;
        page->setGeometry(rect());
        page->setVisible(i + 1 == routes_.size());
    }
    const bool canDragBack = routes_.size() > 1 && routes_.back().kind == RouteKind::slideIn;
    edge_->setGeometry(0, 0, kBackEdgeWidth, height());
    edge_->setVisible(canDragBack);
    // A page pushed later lies above the strip until the strip is raised.
    if (canDragBack) edge_->raise();
}

void PageStack::removeRoute(Route route, const QVariant& result) {
    if (route.page) {
        route.page->hide();
        // Deferred, since the pop may come from a handler of this very page; the hide above takes
        // effect at once.
        route.page->deleteLater();
    }
    route.result.complete(result);
}

void PageStack::dragBack(int offset) {
    if (routes_.size() < 2) return;
    QWidget* top = routes_.back().page;
    QWidget* below = routes_[routes_.size() - 2].page;
    if (below) below->show();
    if (top) {
        top->raise();
        top->move(offset, 0);
    }
    edge_->raise();
}

void PageStack::releaseBack(int offset) {
    // Past half the width the page goes back; short of it, it returns to its place.
    if (offset > width() / 2 && pop()) return;
    showTop();
}

}  // namespace app::compact
