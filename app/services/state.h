#pragma once

// The App's state container: notifiers hold state and publish changes; providers say how a
// notifier is made; a ProviderContainer makes each provider's notifier on first read and keeps it
// for its own life (the App's one container lives for the process). Everything here is used on
// the UI thread only.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/reactive.h"

namespace app::services {

using reactive::Subscription;

namespace detail {
template <class T>
inline constexpr bool isSharedPtr = false;
template <class U>
inline constexpr bool isSharedPtr<std::shared_ptr<U>> = true;
template <class T>
inline constexpr bool isOptional = false;
template <class U>
inline constexpr bool isOptional<std::optional<U>> = true;
}  // namespace detail

// Whether storing `next` in place of `previous` stores the very same value object. Scalars
// (booleans, numbers, enumerations) are the same object when equal; a shared_ptr names the
// object it points to; an empty optional is the same as another empty one. Any other value
// (a vector, a record, a text) is a new object each time it is stored: a state that should
// publish only when a different object is stored is held as a shared_ptr to an immutable value.
template <class T>
bool sameValueObject(const T& previous, const T& next) {
    if constexpr (std::is_scalar_v<T>) {
        return previous == next;
    } else if constexpr (detail::isSharedPtr<T>) {
        return previous.get() == next.get();
    } else if constexpr (detail::isOptional<T>) {
        if (!previous || !next) return !previous && !next;
        return sameValueObject(*previous, *next);
    } else {
        return false;
    }
}

// Holds one state and publishes its changes: setState stores, then tells the listeners, which
// therefore always see the new state. Whether a store is published is updateShouldNotify's
// choice: by default when a different value object is stored; a notifier that must publish
// every store (also of an equal value) overrides it to return true.
template <class T>
class Notifier {
public:
    using State = T;

    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    const T& state() const { return state_; }

    // Every published state, in order, from now on.
    reactive::Observable<T> changes() const { return changes_.asObservable(); }
    Subscription listen(std::function<void(const T&)> listener) const {
        return Subscription(changes().subscribe(std::move(listener)));
    }

protected:
    explicit Notifier(T initial) : state_(std::move(initial)) {}

    void setState(T next) {
        const bool publish = updateShouldNotify(state_, next);
        state_ = std::move(next);
        if (publish) changes_.onNext(state_);
    }

    virtual bool updateShouldNotify(const T& previous, const T& next) const {
        return !sameValueObject(previous, next);
    }

private:
    T state_;
    reactive::Subject<T> changes_;
};

// Plain settable state: anyone holding the notifier sets it.
template <class T>
class StateController : public Notifier<T> {
public:
    explicit StateController(T initial) : Notifier<T>(std::move(initial)) {}
    void set(T next) { this->setState(std::move(next)); }
};

class ProviderContainer;
class Ref;

namespace detail {

// One provider's place in a container: its current notifier and the stream its listeners hear,
// which outlives the notifier when the provider is rebuilt.
class EntryBase {
public:
    virtual ~EntryBase() = default;
    virtual void rebuild() = 0;

    bool building = false;
    std::vector<Subscription> dependencies;
    std::vector<std::function<void()>> disposers;

    // Ends what the current notifier's build set up.
    void disposeCurrent() {
        dependencies.clear();
        auto current = std::move(disposers);
        disposers.clear();
        for (auto& disposer : current) disposer();
    }
};

}  // namespace detail

// Identifies a provider. Each provider object gets its own number, so a provider made at run
// time never meets the notifier of an earlier one that lived at the same address.
class ProviderBase {
public:
    uint64_t id() const { return id_; }

protected:
    ProviderBase() : id_(nextId()) {}

private:
    static uint64_t nextId() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
    uint64_t id_;
};

template <class N>
class Provider;

// What a provider's create function gets: reads of other providers, dependencies, clean-up.
// Valid as long as the container.
class Ref {
public:
    ProviderContainer& container() const { return *container_; }

    template <class N>
    const typename N::State& read(const Provider<N>& provider) const;
    template <class N>
    std::shared_ptr<N> notifier(const Provider<N>& provider) const;

    // Reads another provider and makes this provider's notifier anew (create runs again) each
    // time that one publishes. Meant for create functions.
    template <class N>
    const typename N::State& watch(const Provider<N>& provider) const;

    // Runs when this notifier is replaced by a rebuild or the container goes.
    void onDispose(std::function<void()> disposer) const {
        entry_->disposers.push_back(std::move(disposer));
    }

private:
    friend class ProviderContainer;
    Ref(ProviderContainer& container, detail::EntryBase& entry)
        : container_(&container), entry_(&entry) {}

    ProviderContainer* container_;
    detail::EntryBase* entry_;
};

// Says how to make the notifier N of one piece of state. The App declares its providers as
// process-wide constants; the container makes each notifier on first read.
template <class N>
class Provider : public ProviderBase {
public:
    using NotifierType = N;
    using State = typename N::State;
    using Create = std::function<std::shared_ptr<N>(Ref ref)>;

    explicit Provider(Create create) : create_(std::move(create)) {}
    const Create& create() const { return create_; }

private:
    Create create_;
};

// A provider of plain settable state with an initial value.
template <class T>
class StateProvider : public Provider<StateController<T>> {
public:
    explicit StateProvider(T initial)
        : Provider<StateController<T>>(
              [initial](Ref) { return std::make_shared<StateController<T>>(initial); }) {}
};

class ProviderContainer {
public:
    ProviderContainer() = default;
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;
    ~ProviderContainer() {
        lifetime_.reset();
        // The latest made first; each notifier's disposers run before it goes.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) (*it)->disposeCurrent();
        while (!entries_.empty()) entries_.pop_back();
    }

    // The provider's notifier, made on first read. A rebuild replaces it: keep the provider,
    // not the notifier, where the state is needed later.
    template <class N>
    std::shared_ptr<N> notifier(const Provider<N>& provider) {
        return entry(provider).notifier;
    }
    template <class N>
    const typename N::State& read(const Provider<N>& provider) {
        return entry(provider).notifier->state();
    }
    // Calls `listener` with each published state (also the first state of a rebuilt notifier),
    // after it is stored.
    template <class N>
    Subscription listen(const Provider<N>& provider,
                        std::function<void(const typename N::State&)> listener) {
        return Subscription(entry(provider).changes.asObservable().subscribe(std::move(listener)));
    }
    // listen, and once at once with the current state: what a view that shows the state uses.
    template <class N>
    Subscription watch(const Provider<N>& provider,
                       std::function<void(const typename N::State&)> listener) {
        auto subscription = listen(provider, listener);
        listener(read(provider));
        return subscription;
    }

    bool contains(const ProviderBase& provider) const { return index_.count(provider.id()) != 0; }

    // Expires when the container goes. A task that waits may outlive the container it works on
    // (its window closed, its test ended): at its next step it then ends, touching nothing.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    // Makes the provider's notifier anew, as a change of what it watches would, and publishes its
    // first state; a provider not made yet is left to its first read.
    void refresh(const ProviderBase& provider) {
        if (auto it = index_.find(provider.id()); it != index_.end()) it->second->rebuild();
    }

private:
    template <class N>
    class Entry : public detail::EntryBase {
    public:
        Entry(ProviderContainer& container, typename Provider<N>::Create create)
            : container_(container), create_(std::move(create)) {}

        void build() {
            building = true;
            std::shared_ptr<N> made;
            try {
                made = create_(Ref(container_, *this));
            } catch (...) {
                building = false;
                disposeCurrent();
                throw;
            }
            building = false;
            if (!made) throw std::logic_error("a provider made no notifier");
            notifier = std::move(made);
            forwarding = Subscription(notifier->changes().subscribe(
                [this](const typename N::State& state) { changes.onNext(state); }));
        }

        void rebuild() override {
            forwarding.cancel();
            disposeCurrent();
            build();
            changes.onNext(notifier->state());
        }

        std::shared_ptr<N> notifier;
        reactive::Subject<typename N::State> changes;

    private:
        ProviderContainer& container_;
        typename Provider<N>::Create create_;
        Subscription forwarding;
    };

    template <class N>
    Entry<N>& entry(const Provider<N>& provider) {
        if (auto it = index_.find(provider.id()); it != index_.end()) {
            if (it->second->building) throw std::logic_error("a provider depends on itself");
            return static_cast<Entry<N>&>(*it->second);
        }
        auto made = std::make_unique<Entry<N>>(*this, provider.create());
        auto& entry = *made;
        index_.emplace(provider.id(), made.get());
        entries_.push_back(std::move(made));
        try {
            entry.build();
        } catch (...) {
            index_.erase(provider.id());
            std::erase_if(entries_, [&](const auto& e) { return e.get() == &entry; });
            throw;
        }
        return entry;
    }

    friend class Ref;
    std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
    std::unordered_map<uint64_t, detail::EntryBase*> index_;
    std::vector<std::unique_ptr<detail::EntryBase>> entries_;  // in the order they were made
};

template <class N>
const typename N::State& Ref::read(const Provider<N>& provider) const {
    return container_->read(provider);
}

template <class N>
std::shared_ptr<N> Ref::notifier(const Provider<N>& provider) const {
    return container_->notifier(provider);
}

template <class N>
const typename N::State& Ref::watch(const Provider<N>& provider) const {
    auto& dependency = container_->entry(provider);
    auto* dependent = entry_;
    entry_->dependencies.emplace_back(dependency.changes.asObservable().subscribe(
        [dependent](const typename N::State&) { dependent->rebuild(); }));
    return dependency.notifier->state();
}

}  // namespace app::services
