#pragma once

// The little reactive machinery of the data stores and the App's state: subjects that publish
// to their observers (one of them replaying its latest value), a latest-wins throttle timed on a
// scheduler, delivery on the UI thread, and disposal.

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

// Owns one subscription and ends it when it goes: a receiver keeps it as a member, so nothing
// reaches the receiver after it is gone.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(DisposableRef disposable) : disposable_(std::move(disposable)) {}
    Subscription(Subscription&& other) noexcept : disposable_(std::move(other.disposable_)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            disposable_ = std::move(other.disposable_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto disposable = std::move(disposable_)) disposable->dispose();
    }
    bool active() const { return disposable_ != nullptr; }

private:
    DisposableRef disposable_;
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

namespace detail {

// The observers of a subject. Emissions are serialised, so every observer sees the values in the
// same order; an observer disposed during an emission hears nothing more, not even the rest of
// that emission.
template <class T>
struct ObserverList {
    struct Slot {
        explicit Slot(Observer<T> o) : observer(std::move(o)) {}
        Observer<T> observer;
        std::atomic<bool> alive{true};
    };

    // Held for a whole emission; recursive so that an observer may emit again.
    std::recursive_mutex emitMutex;
    mutable std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<Slot>> entries;
    uint64_t nextId = 0;

    static DisposableRef add(const std::shared_ptr<ObserverList>& list, Observer<T> observer) {
        auto slot = std::make_shared<Slot>(std::move(observer));
        uint64_t id = 0;
        {
            std::lock_guard lock(list->mutex);
            id = list->nextId++;
            list->entries.emplace(id, slot);
        }
        std::weak_ptr<ObserverList> weak = list;
        return std::make_shared<ActionDisposable>([weak, id, slot] {
            slot->alive = false;
            if (auto l = weak.lock()) {
                std::lock_guard lock(l->mutex);
                l->entries.erase(id);
            }
        });
    }

    // The caller holds emitMutex.
    void publish(const T& value) {
        std::vector<std::shared_ptr<Slot>> current;
        {
            std::lock_guard lock(mutex);
            current.reserve(entries.size());
            for (const auto& [id, slot] : entries) current.push_back(slot);
        }
        for (const auto& slot : current) {
            if (slot->alive) slot->observer(value);
        }
    }
};

}  // namespace detail

// Publishes each value to the observers subscribed at that moment; keeps no value itself.
template <class T>
class Subject {
public:
    Subject() : list_(std::make_shared<detail::ObserverList<T>>()) {}

    void onNext(const T& value) {
        std::lock_guard emitting(list_->emitMutex);
        list_->publish(value);
    }

    Observable<T> asObservable() const {
        auto list = list_;
        return Observable<T>([list](Observer<T> observer) {
            return detail::ObserverList<T>::add(list, std::move(observer));
        });
    }

private:
    std::shared_ptr<detail::ObserverList<T>> list_;
};

// Holds the latest value: a new subscriber gets it at once, then every later one.
template <class T>
class BehaviorSubject {
public:
    explicit BehaviorSubject(T initial) : shared_(std::make_shared<Shared>(std::move(initial))) {}

    void onNext(const T& value) {
        std::lock_guard emitting(shared_->emitMutex);
        {
            std::lock_guard lock(shared_->mutex);
            shared_->value = value;
        }
        shared_->publish(value);
    }

    T value() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->value;
    }

    Observable<T> asObservable() const {
        auto shared = shared_;
        return Observable<T>([shared](Observer<T> observer) -> DisposableRef {
            // Registering and replaying inside the emission lock: no value is missed or doubled.
            std::lock_guard emitting(shared->emitMutex);
            T current;
            {
                std::lock_guard lock(shared->mutex);
                current = shared->value;
            }
            auto disposable = detail::ObserverList<T>::add(shared, observer);
            observer(current);
            return disposable;
        });
    }

private:
    struct Shared : detail::ObserverList<T> {
        explicit Shared(T initial) : value(std::move(initial)) {}
        T value;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace reactive
