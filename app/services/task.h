#pragma once

// Asynchronous tasks of the App: C++20 coroutines whose continuations run on the UI thread.
//
// A function returning Task<T> starts at once when called and runs until its first co_await of
// something unfinished; the caller gets the Task and may co_await it, keep it, or drop it (the
// work goes on). Whatever completes a task - another task, a worker, a channel reply, a timer -
// the coroutines waiting for it resume later on the UI thread's event loop, never inside the
// call that completed it. An exception leaving a coroutine fails its task and is rethrown to
// every awaiter.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <source_location>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/dispatch.h"

namespace app::services {

// The error of a task whose last Completer went away without completing it.
class TaskAbandoned : public std::logic_error {
public:
    TaskAbandoned() : std::logic_error("the task was abandoned before it completed") {}
};

template <class T = void>
class Task;
template <class T = void>
class Completer;

namespace detail {

// Resumes a suspended coroutine on the UI thread's event loop, later.
void resumeOnMainThread(std::coroutine_handle<> handle);
// Reports a task that failed and was dropped without anyone looking at its error.
void reportUnobservedFailure(const std::exception_ptr& error);

// One coroutine frame of a Task, from its start to its end, with the function it runs: what the
// tests look at to see that no work outlives the test that started it.
class FrameRecord {
public:
    explicit FrameRecord(std::source_location where);
    ~FrameRecord();
    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

private:
    friend struct LiveFrames;
    std::source_location where_;
    std::uint64_t serial_ = 0;
    FrameRecord* previous_ = nullptr;
    FrameRecord* next_ = nullptr;
};

struct Unit {};
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

// The outcome of one task, shared by its coroutine or completer and every Task handle.
// Completed once (later completions are ignored), from any thread.
template <class T>
class TaskState {
public:
    ~TaskState() {
        if (!observed_ && std::holds_alternative<std::exception_ptr>(result_)) {
            reportUnobservedFailure(std::get<std::exception_ptr>(result_));
        }
    }

    bool isDone() const {
        std::lock_guard lock(mutex_);
        return result_.index() != 0;
    }
    bool hasError() const {
        std::lock_guard lock(mutex_);
        return std::holds_alternative<std::exception_ptr>(result_);
    }

    bool complete(Stored<T> value) { return settle(std::move(value)); }
    bool fail(std::exception_ptr error) { return settle(std::move(error)); }

    // False when the task is already done: the caller goes on without suspending.
    bool addContinuation(std::coroutine_handle<> continuation) {
        std::lock_guard lock(mutex_);
        if (result_.index() != 0) return false;
        continuations_.push_back(continuation);
        return true;
    }

    // The value of a finished task; rethrows its error.
    const Stored<T>& get() {
        std::lock_guard lock(mutex_);
        observed_ = true;
        if (auto* error = std::get_if<std::exception_ptr>(&result_)) std::rethrow_exception(*error);
        if (result_.index() == 0) throw std::logic_error("the task has not completed");
        return std::get<Stored<T>>(result_);
    }
    // `sole`: the caller holds the last handle on this state, so nobody can read the value
    // after it and it is moved out instead of copied.
    Stored<T> take(bool sole = false) {
        if constexpr (std::is_copy_constructible_v<Stored<T>>) {
            if (!sole) return get();
        }
        // A move-only result goes to its one awaiter.
        get();
        return std::move(std::get<Stored<T>>(result_));
    }

private:
    template <class R>
    bool settle(R&& outcome) {
        std::vector<std::coroutine_handle<>> continuations;
        {
            std::lock_guard lock(mutex_);
            if (result_.index() != 0) return false;
            result_ = std::forward<R>(outcome);
            continuations.swap(continuations_);
        }
        for (auto continuation : continuations) resumeOnMainThread(continuation);
        return true;
    }

    mutable std::mutex mutex_;
    std::variant<std::monostate, Stored<T>, std::exception_ptr> result_;
    std::vector<std::coroutine_handle<>> continuations_;
    bool observed_ = false;
};

template <class T>
struct PromiseBase {
    explicit PromiseBase(std::source_location where) : frame(where) {}

    FrameRecord frame;
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

    Task<T> get_return_object();
    // Started at once; the frame goes away by itself when the body ends, the outcome stays in
    // the shared state.
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->fail(std::current_exception()); }
};

// The default argument is read where the coroutine makes its promise, so it names the coroutine.
template <class T>
struct Promise : PromiseBase<T> {
    Promise(std::source_location where = std::source_location::current()) : PromiseBase<T>(where) {}
    void return_value(T value) { this->state->complete(std::move(value)); }
};
template <>
struct Promise<void> : PromiseBase<void> {
    Promise(std::source_location where = std::source_location::current()) : PromiseBase<void>(where) {}
    void return_void() { state->complete(Unit{}); }
};

}  // namespace detail

// The coroutines begun so far, counted: a later tasksBegunSince(mark) lists those of them still
// running that began after it.
std::uint64_t taskMark();
// Each coroutine still running that began after `mark`, as "function (file:line)", with " x N"
// when N of them run the same one; empty when none does.
std::vector<std::string> tasksBegunSince(std::uint64_t mark);

// A handle on the outcome of asynchronous work. Copies share the outcome; any number of
// coroutines may co_await it (each gets a copy of the value, or the error). A co_await of an
// rvalue handle (`co_await std::move(task)`) that turns out to be the last one moves the value
// out: a large result reaches its one reader without a copy.
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Value = T;

    Task() = default;  // no work: only for assigning later
    bool valid() const { return state_ != nullptr; }
    bool isDone() const { return state_->isDone(); }
    bool hasError() const { return state_->hasError(); }

    // The outcome of a finished task: its value (nothing for Task<void>), or its error rethrown.
    decltype(auto) result() const {
        if constexpr (std::is_void_v<T>) {
            state_->get();
        } else {
            return static_cast<const T&>(state_->get());
        }
    }

private:
    struct Awaiter {
        std::shared_ptr<detail::TaskState<T>> state;
        bool handedOver = false;  // the awaited handle was an rvalue, now emptied
        bool await_ready() const { return state->isDone(); }
        bool await_suspend(std::coroutine_handle<> continuation) {
            return state->addContinuation(continuation);
        }
        T await_resume() {
            if constexpr (std::is_void_v<T>) {
                state->get();
            } else {
                // The producer's coroutine frame or completer may still hold the state.
                return state->take(handedOver && state.use_count() == 1);
            }
        }
    };

public:
    Awaiter operator co_await() const& { return Awaiter{state_}; }
    Awaiter operator co_await() && { return Awaiter{std::move(state_), true}; }

private:
    friend struct detail::PromiseBase<T>;
    friend class Completer<T>;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
Task<T> detail::PromiseBase<T>::get_return_object() {
    return Task<T>(state);
}

// Completes a task from outside a coroutine: a channel reply, a worker, a dialog's answer. Safe
// from any thread; the first completion wins. When the last copy goes away with the task still
// open, the task fails with TaskAbandoned, so nobody waits for an answer that cannot come.
template <class T>
class Completer {
public:
    Completer() : owner_(std::make_shared<Owner>()) {}

    Task<T> task() const { return Task<T>(owner_->state); }
    bool isCompleted() const { return owner_->state->isDone(); }

    void complete(detail::Stored<T> value) const requires(!std::is_void_v<T>) {
        owner_->state->complete(std::move(value));
    }
    void complete() const requires std::is_void_v<T> { owner_->state->complete(detail::Unit{}); }
    void fail(std::exception_ptr error) const { owner_->state->fail(std::move(error)); }
    template <class E>
    void fail(E error) const {
        fail(std::make_exception_ptr(std::move(error)));
    }

private:
    struct Owner {
        std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
        ~Owner() { state->fail(std::make_exception_ptr(TaskAbandoned())); }
    };
    std::shared_ptr<Owner> owner_;
};

// Drops a task on purpose: the work goes on, nobody waits for it. A failure of it that nobody
// looks at is reported in the log when its last handle goes.
template <class T>
void detach(const Task<T>&) {}

// Runs a coroutine lambda and keeps the lambda alive until it ends. A lambda's captures live in
// the lambda object, not in the coroutine frame: calling a temporary lambda directly leaves the
// coroutine with dangling captures after its first suspension.
template <class F>
auto launch(F coroutine) -> std::invoke_result_t<F&> {
    if constexpr (std::is_void_v<typename std::invoke_result_t<F&>::Value>) {
        co_await coroutine();
    } else {
        co_return co_await coroutine();
    }
}

// Runs blocking work on the process's worker pool; the task completes with its result (or its
// exception) and its awaiters resume on the UI thread. The work must be copyable.
template <class F>
auto runOnWorker(F work) -> Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    Completer<R> completer;
    engine::dispatchAsync([completer, work = std::move(work)]() mutable {
        // Let go of the task once it is completed, so that its awaiter may take the result.
        const auto done = std::move(completer);
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                done.complete();
            } else {
                done.complete(work());
            }
        } catch (...) {
            done.fail(std::current_exception());
        }
    });
    return completer.task();
}

}  // namespace app::services
