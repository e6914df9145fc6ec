#pragma once

// The little reactive machinery the data stores need: a subject that replays its latest value,
// a latest-wins throttle timed on a scheduler, delivery on the UI thread, and disposal.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/dispatch.h"
#include "engine/main_thread.h"

namespace reactive {

class Disposable {
public:
    virtual ~Disposable() = default;
    virtual void dispose() = 0;
};
using DisposableRef = std::shared_ptr<Disposable>;

// Runs its action once, on the first dispose.
class ActionDisposable : public Disposable {
public:
    explicit ActionDisposable(std::function<void()> action) : action_(std::move(action)) {}
    void dispose() override {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            action.swap(action_);
        }
        if (action) action();
    }

private:
    std::mutex mutex_;
    std::function<void()> action_;
};

// Owns subscriptions; destroying it ends them.
class DisposeBag {
public:
    DisposeBag() = default;
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;
    ~DisposeBag() {
        for (auto& item : items_) item->dispose();
    }
    void add(DisposableRef item) { items_.push_back(std::move(item)); }

private:
    std::vector<DisposableRef> items_;
};

template <class T>
using Observer = std::function<void(const T&)>;

template <class T>
class Observable {
public:
    using SubscribeFunction = std::function<DisposableRef(Observer<T>)>;

    explicit Observable(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

    DisposableRef subscribe(Observer<T> observer) const { return subscribe_(std::move(observer)); }

    template <class F>
    auto map(F transform) const -> Observable<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto source = *this;
        return Observable<U>([source, transform](Observer<U> observer) {
            return source.subscribe([observer, transform](const T& v) { observer(transform(v)); });
        });
    }

    // The first value after a quiet period goes out at once and opens a window of `interval`;
    // of the values inside a window only the last goes out, when the window ends, and opens the
    // next one. All timing runs on `scheduler`.
    Observable<T> throttleLatest(engine::SteadyClock::duration interval,
                                 std::shared_ptr<engine::Scheduler> scheduler) const;

    // Delivers every value on the UI thread, in order; nothing after disposal.
    Observable<T> observeOnMainThread() const {
        auto source = *this;
        return Observable<T>([source](Observer<T> observer) -> DisposableRef {
            auto alive = std::make_shared<std::atomic<bool>>(true);
            auto upstream = source.subscribe([alive, observer](const T& v) {
                engine::postToMainThread([alive, observer, v] {
                    if (*alive) observer(v);
                });
            });
            return std::make_shared<ActionDisposable>([alive, upstream] {
                *alive = false;
                upstream->dispose();
            });
        });
    }

private:
    SubscribeFunction subscribe_;
};

template <class T>
Observable<T> Observable<T>::throttleLatest(engine::SteadyClock::duration interval,
                                            std::shared_ptr<engine::Scheduler> scheduler) const {
    // Touched only by tasks of the (serial) scheduler.
    struct Window {
        Observer<T> observer;
        engine::SteadyClock::duration interval;
        // Weak: the scheduler's pending tasks hold the window.
        std::weak_ptr<engine::Scheduler> scheduler;
        std::atomic<bool> alive{true};
        bool open = false;
        std::optional<T> pending;

        static void onValue(const std::shared_ptr<Window>& self, const T& value) {
            if (!self->alive) return;
            if (self->open) {
                self->pending = value;
                return;
            }
            emitAndOpen(self, value);
        }
        static void emitAndOpen(const std::shared_ptr<Window>& self, const T& value) {
            self->open = true;
            self->observer(value);
            if (auto scheduler = self->scheduler.lock()) {
                scheduler->scheduleAfter(self->interval, [self] { onWindowEnd(self); });
            }
        }
        static void onWindowEnd(const std::shared_ptr<Window>& self) {
            if (!self->alive) return;
            if (self->pending) {
                T value = std::move(*self->pending);
                self->pending.reset();
                emitAndOpen(self, value);
            } else {
                self->open = false;
            }
        }
    };

    auto source = *this;
    return Observable<T>([source, interval, scheduler](Observer<T> observer) -> DisposableRef {
        auto window = std::make_shared<Window>();
        window->observer = std::move(observer);
        window->interval = interval;
        window->scheduler = scheduler;
        auto upstream = source.subscribe([window](const T& v) {
            if (auto scheduler = window->scheduler.lock()) {
                scheduler->schedule([window, v] { Window::onValue(window, v); });
            }
        });
        return std::make_shared<ActionDisposable>([window, upstream] {
            window->alive = false;
            upstream->dispose();
        });
    });
}

// Holds the latest value: a new subscriber gets it at once, then every later one. Emissions
// are serialised, so every subscriber sees the values in the same order.
template <class T>
class BehaviorSubject {
public:
    explicit BehaviorSubject(T initial) : shared_(std::make_shared<Shared>(std::move(initial))) {}

    void onNext(const T& value) {
        std::lock_guard emitting(shared_->emitMutex);
        std::vector<Observer<T>> observers;
        {
            std::lock_guard lock(shared_->mutex);
            shared_->value = value;
            for (const auto& [id, observer] : shared_->observers) observers.push_back(observer);
        }
        for (const auto& observer : observers) observer(value);
    }

    T value() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->value;
    }

    Observable<T> asObservable() const {
        auto shared = shared_;
        return Observable<T>([shared](Observer<T> observer) -> DisposableRef {
            std::lock_guard emitting(shared->emitMutex);
            uint64_t id = 0;
            T current;
            {
                std::lock_guard lock(shared->mutex);
                id = shared->nextId++;
                shared->observers.emplace(id, observer);
                current = shared->value;
            }
            observer(current);
            std::weak_ptr<Shared> weak = shared;
            return std::make_shared<ActionDisposable>([weak, id] {
                if (auto s = weak.lock()) {
                    std::lock_guard lock(s->mutex);
                    s->observers.erase(id);
                }
            });
        });
    }

private:
    struct Shared {
        explicit Shared(T initial) : value(std::move(initial)) {}
        std::recursive_mutex emitMutex;
        mutable std::mutex mutex;
        T value;
        std::map<uint64_t, Observer<T>> observers;
        uint64_t nextId = 0;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace reactive
