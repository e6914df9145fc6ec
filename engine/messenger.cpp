/*
 * Joins two in-process endpoints through the UI thread's event loop. A send posts a delivery that
 * looks up the peer's handler, and the answer is posted back, so a round trip passes the loop
 * twice. Pending deliveries own the block that holds both endpoints, but its open flag stops them
 * once the link is destroyed.
 */
#include "engine/messenger.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/main_thread.h"

namespace engine {

struct BinaryReply::State {
    explicit State(std::function<void(Bytes)> d) : deliver(std::move(d)) {}
    // Runs when the last copy of the reply goes; the exchange lets either this or one answer reach
    // deliver, not both.
    ~State() {
        if (!replied.exchange(true)) deliver({});
    }
    std::function<void(Bytes)> deliver;
    std::atomic<bool> replied{false};
};

BinaryReply::BinaryReply(std::function<void(Bytes)> deliver)
    : state_(std::make_shared<State>(std::move(deliver))) {}

void BinaryReply::operator()(Bytes reply) const {
    if (state_ && !state_->replied.exchange(true)) state_->deliver(std::move(reply));
}

namespace {

class Endpoint : public BinaryMessenger {
public:
    Endpoint* peer = nullptr;
    // Keeps both ends alive while posted deliveries are pending.
    std::weak_ptr<void> owner;
    // Cleared when the link is destroyed: nothing is delivered after that.
    const std::atomic<bool>* open = nullptr;

    void send(const std::string& channel, Bytes message, ReplyCallback onReply) override {
        auto keepAlive = owner.lock();
        // A closed link drops the message here and onReply is never called, not even with an empty
        // answer.
        if (!keepAlive || !*open) return;
        Endpoint* target = peer;
        const std::atomic<bool>* isOpen = open;
        postToMainThread([keepAlive, isOpen, target, channel, message = std::move(message),
                          onReply = std::move(onReply)]() mutable {
            // Checked again, since the link may have closed while the delivery was queued.
            if (!*isOpen) return;
            // The answer always reaches the sender later on the UI thread, never re-entrantly.
            BinaryReply reply([keepAlive, isOpen, onReply = std::move(onReply)](Bytes answer) mutable {
                if (!onReply) return;
                postToMainThread([keepAlive, isOpen, onReply = std::move(onReply),
                                  answer = std::move(answer)]() mutable {
                    if (*isOpen) onReply(std::move(answer));
                });
            });
            // A copy, called without the lock, so the handler may replace or remove itself while
            // it runs.
            BinaryMessageHandler handler = target->handlerFor(channel);
            if (handler) {
                handler(std::move(message), std::move(reply));
            }
            // Without a handler the reply goes out of scope here and answers empty.
        });
    }

    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
        std::lock_guard lock(mutex_);
        if (handler) {
            handlers_[channel] = std::move(handler);
        } else {
            handlers_.erase(channel);
        }
    }

    void clearHandlers() {
        // Declared outside the locked block, so the handlers are destroyed after the mutex is
        // released: a captured EventStreamListener that is still listening calls setMessageHandler
        // from its destructor, which locks it again.
        std::map<std::string, BinaryMessageHandler> dropped;
        {
            std::lock_guard lock(mutex_);
            dropped.swap(handlers_);
        }
    }

    bool hasMessageHandler(const std::string& channel) const override {
        std::lock_guard lock(mutex_);
        return handlers_.count(channel) != 0;
    }

    BinaryMessageHandler handlerFor(const std::string& channel) const {
        std::lock_guard lock(mutex_);
        const auto it = handlers_.find(channel);
        return it == handlers_.end() ? BinaryMessageHandler() : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, BinaryMessageHandler> handlers_;
};

}  // namespace

struct MessengerLink::Shared {
    std::atomic<bool> open{true};
    Endpoint host;
    Endpoint app;
};

MessengerLink::MessengerLink() : shared_(std::make_shared<Shared>()) {
    shared_->host.peer = &shared_->app;
    shared_->app.peer = &shared_->host;
    // Weak, or the block would own itself and never be freed.
    shared_->host.owner = shared_;
    shared_->app.owner = shared_;
    shared_->host.open = &shared_->open;
    shared_->app.open = &shared_->open;
}

MessengerLink::~MessengerLink() {
    // Handlers capture objects of both sides; drop them so nothing runs once the link is gone.
    shared_->open = false;
    // Pending deliveries can keep the block alive past this destructor, so the captures are
    // released here.
    shared_->host.clearHandlers();
    shared_->app.clearHandlers();
}

BinaryMessenger& MessengerLink::host() { return shared_->host; }
BinaryMessenger& MessengerLink::app() { return shared_->app; }

}  // namespace engine
