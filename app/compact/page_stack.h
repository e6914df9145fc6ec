#pragma once

// A stack of pages, the compact layout's navigator: the top page shows over the stack's whole
// area and the pages below stay alive with their state. The root stack holds the shell (or the
// first-launch steps), each tab of the shell and each sheet holds one of its own; a back control
// pops the stack nearest to it.
//
// A dialog open above the stack when a page is pushed is covered by the new page: it is hidden
// and comes back when that page pops. Only the dialogs above the stack's own layer count, so a
// page pushed inside a sheet never hides the sheet.

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/services/task.h"

namespace app::compact {

// A page that hears what happens to its route on the root stack.
class RouteAware {
public:
    virtual ~RouteAware() = default;
    // Reported once, at the first subscription for a route.
    virtual void didPush() {}
    // The page pushed right above its route has been popped: its route is the top again.
    virtual void didPopNext() {}
};

// The one route observer, over the pages of the root stack only: a stack nested inside a page
// (a tab's, a sheet's) reports nothing to it. Each route (a page of a stack) keeps its own set of
// subscribers. UI thread only.
class RouteObserver {
public:
    // Adds `subscriber` to the set of the route holding `widget` (the page of the nearest stack
    // that is, or holds, `widget`); std::logic_error when no stack holds it. The first
    // subscription for that route reports didPush at once; a repeated one changes nothing.
    void subscribe(RouteAware* subscriber, const QWidget* widget);
    // Removes `subscriber` from every set.
    void unsubscribe(RouteAware* subscriber);

    // The root stack popped the page above `below`.
    void poppedAbove(const QWidget* below);

private:
    struct Route {
        QPointer<const QWidget> page;
        std::vector<RouteAware*> subscribers;
    };
    std::vector<Route> routes_;
};

RouteObserver& routeObserver();

enum class RouteKind {
    plain,
    // Comes in from the right and can be dragged back from the left edge.
    slideIn,
    // A full-screen dialog page: no drag back; its page closes itself (a close control).
    fullScreen,
};

class PageStack : public QWidget {
public:
    // The width from the left edge where a drag back of a slide-in page starts.
    static constexpr int kBackEdgeWidth = 20;

    explicit PageStack(QWidget* parent = nullptr);
    ~PageStack() override;

    // The page goes on top and shows; the stack owns it.
    void push(QWidget* page, RouteKind kind = RouteKind::plain);
    // The same, for an opener that waits for the page's result: the task completes with the
    // result it is popped with, empty when it goes otherwise (replaced, the stack's end).
    services::Task<QVariant> pushForResult(QWidget* page, RouteKind kind = RouteKind::plain);
    // The top page goes with `result` and the one below shows, with the dialogs the top covered.
    // The first page never goes: false then.
    bool pop(QVariant result = {});
    // The top page goes with `result`; `page` takes its place (first, on an empty stack).
    void replaceTop(QWidget* page, RouteKind kind = RouteKind::plain, QVariant result = {});
    // Every page above the first goes.
    void popToFirst();
    // `page` becomes the only page: every other goes, with the dialogs left beneath them.
    void replaceAll(QWidget* page, RouteKind kind = RouteKind::plain);

    // The pages, bottom first.
    std::vector<QWidget*> pages() const;
    QWidget* top() const;
    std::size_t depth() const { return routes_.size(); }
    std::optional<RouteKind> kindOf(const QWidget* page) const;

    // The stack that holds `widget` most closely: a back control pops this one.
    static PageStack* nearest(const QWidget* widget);
    // The page of this stack that is, or holds, `widget`; null when none does.
    QWidget* pageHolding(const QWidget* widget) const;

    // The root stack, which covers the shell's tab bar; the window's when `widget` is in a dialog.
    void setRoot(bool root) { root_ = root; }
    bool isRoot() const { return root_; }
    static PageStack* root(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class BackEdge;
    struct Route {
        QPointer<QWidget> page;
        RouteKind kind = RouteKind::plain;
        std::vector<QPointer<QWidget>> coveredDialogs;
        services::Completer<QVariant> result;
    };

    void coverDialogs();
    void showTop();
    void removeRoute(Route route, const QVariant& result);
    // A drag back from the left edge moves the top page `offset` to the right.
    void dragBack(int offset);
    void releaseBack(int offset);

    std::vector<Route> routes_;
    BackEdge* edge_;
    bool root_ = false;
};

}  // namespace app::compact
