#pragma once

// State that arrives asynchronously: AsyncValue (loading, data or error), a notifier that
// follows one task, providers of such notifiers, and families of them keyed by a value.

#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

#include "app/services/cancellation.h"
#include "app/services/state.h"
#include "app/services/task.h"
#include "engine/main_thread.h"

namespace app::services {

template <class T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) {
        return AsyncValue(Content(std::in_place_index<1>, std::move(value)));
    }
    static AsyncValue error(std::exception_ptr error) {
        return AsyncValue(Content(std::in_place_index<2>, std::move(error)));
    }

    bool isLoading() const { return content_.index() == 0; }
    bool hasValue() const { return content_.index() == 1; }
    bool hasError() const { return content_.index() == 2; }

    // The value; nothing while loading or after an error.
    const T* valueOrNull() const { return std::get_if<1>(&content_); }
    // The value; nothing while loading; the error rethrown after a failure.
    const T* value() const {
        if (hasError()) std::rethrow_exception(std::get<2>(content_));
        return valueOrNull();
    }
    // The value; the error rethrown; std::logic_error while loading.
    const T& requireValue() const {
        if (const T* v = value()) return *v;
        throw std::logic_error("the value is still loading");
    }
    std::exception_ptr error() const { return hasError() ? std::get<2>(content_) : nullptr; }
    // The error's message; empty when there is no error.
    std::string errorMessage() const {
        if (!hasError()) return {};
        try {
            std::rethrow_exception(std::get<2>(content_));
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "unknown error";
        }
    }

private:
    using Content = std::variant<std::monostate, T, std::exception_ptr>;
    AsyncValue() = default;
    explicit AsyncValue(Content content) : content_(std::move(content)) {}
    Content content_;
};

// Loading until its task ends, then the task's value or error (published once more).
template <class T>
class AsyncNotifier : public Notifier<AsyncValue<T>> {
    static_assert(!std::is_void_v<T>, "an asynchronous state has a value");

public:
    static std::shared_ptr<AsyncNotifier> start(Task<T> computation) {
        auto notifier = std::shared_ptr<AsyncNotifier>(new AsyncNotifier(computation));
        detach(settle(notifier, std::move(computation)));
        return notifier;
    }

    // The computation itself, for a caller that wants to co_await the value.
    const Task<T>& task() const { return task_; }

private:
    explicit AsyncNotifier(Task<T> computation)
        : Notifier<AsyncValue<T>>(AsyncValue<T>::loading()), task_(std::move(computation)) {}

    static Task<> settle(std::weak_ptr<AsyncNotifier> self, Task<T> computation) {
        auto outcome = AsyncValue<T>::loading();
        try {
            outcome = AsyncValue<T>::data(co_await computation);
        } catch (...) {
            outcome = AsyncValue<T>::error(std::current_exception());
        }
        // A notifier replaced or discarded meanwhile hears nothing.
        if (auto notifier = self.lock()) notifier->setState(std::move(outcome));
    }

    Task<T> task_;
};

// A provider whose state is computed by a task: loading on first read, then data or error, kept
// for the container's life (and computed anew when a watched provider publishes).
template <class T>
class AsyncProvider : public Provider<AsyncNotifier<T>> {
public:
    explicit AsyncProvider(std::function<Task<T>(Ref)> compute)
        : Provider<AsyncNotifier<T>>([compute = std::move(compute)](Ref ref) {
              return AsyncNotifier<T>::start(compute(ref));
          }) {}
};

// What the computation of a family member gets.
class FamilyRef {
public:
    // Keeps the member with its value after nobody watches it any more.
    void keepAlive() const { life_->keptAlive = true; }
    bool isKeptAlive() const { return life_->keptAlive; }
    // Cancelled when the member is discarded; a computation may stop its work then.
    const CancellationToken& disposed() const { return life_->disposed; }

    struct Life {
        bool keptAlive = false;
        CancellationToken disposed;
    };
    explicit FamilyRef(std::shared_ptr<Life> life) : life_(std::move(life)) {}

private:
    std::shared_ptr<Life> life_;
};

// Asynchronous state for each value of a key: a member is computed when first watched, and
// while it is watched it is not computed again. When its last watcher leaves, it is discarded
// at the next turn of the event loop (so a view that unwatches and watches again while it
// rebuilds keeps it), unless its computation asked to keep it alive. The owner of the family
// owns its members: they go with it.
template <class T, class Key>
class AsyncProviderFamily {
public:
    using Compute = std::function<Task<T>(FamilyRef ref, Key key)>;

    explicit AsyncProviderFamily(Compute compute)
        : members_(std::make_shared<Members>(std::move(compute))) {}

    // Calls `onChange` at once with the member's state and then with each change.
    Subscription watch(const Key& key, std::function<void(const AsyncValue<T>&)> onChange) {
        auto& member = members_->memberFor(key);
        ++member.watchers;
        auto notifier = member.notifier;
        auto changes = std::make_shared<Subscription>(notifier->listen(onChange));
        std::weak_ptr<Members> members = members_;
        auto unwatch = std::make_shared<reactive::ActionDisposable>([changes, members, key] {
            changes->cancel();
            if (auto m = members.lock()) m->unwatch(key);
        });
        onChange(notifier->state());
        return Subscription(std::move(unwatch));
    }

    // The member's state, or nothing when the member does not exist.
    const AsyncValue<T>* peek(const Key& key) const {
        const auto it = members_->members.find(key);
        return it == members_->members.end() ? nullptr : &it->second.notifier->state();
    }

private:
    struct Member {
        std::shared_ptr<FamilyRef::Life> life = std::make_shared<FamilyRef::Life>();
        std::shared_ptr<AsyncNotifier<T>> notifier;
        int watchers = 0;
    };

    struct Members : std::enable_shared_from_this<Members> {
        explicit Members(Compute c) : compute(std::move(c)) {}
        ~Members() {
            for (auto& [key, member] : members) member.life->disposed.cancel();
        }

        Member& memberFor(const Key& key) {
            if (auto it = members.find(key); it != members.end()) return it->second;
            auto& member = members[key];
            auto life = member.life;
            auto notifier = AsyncNotifier<T>::start(compute(FamilyRef(life), key));
            // The computation may have watched this family itself: look the member up again.
            auto& stored = members[key];
            stored.notifier = std::move(notifier);
            return stored;
        }

        void unwatch(const Key& key) {
            const auto it = members.find(key);
            if (it == members.end() || --it->second.watchers > 0) return;
            std::weak_ptr<Members> self = this->weak_from_this();
            engine::postToMainThread([self, key] {
                if (auto m = self.lock()) m->discardIfUnwatched(key);
            });
        }

        void discardIfUnwatched(const Key& key) {
            const auto it = members.find(key);
            if (it == members.end() || it->second.watchers > 0 || it->second.life->keptAlive)
                return;
            auto life = it->second.life;
            members.erase(it);
            life->disposed.cancel();
        }

        Compute compute;
        std::map<Key, Member> members;
    };

    std::shared_ptr<Members> members_;
};

}  // namespace app::services
