/*
 * Forwards a stream of encoded bytes to an event channel's sink from listen until cancel.
 */
#include "crateloom/host/data_stores.h"

namespace crateloom {

std::optional<engine::StreamError> DataPresenterBridge::onListen(
    const engine::Value&, std::unique_ptr<engine::EventSink> sink) {
    sink_ = std::move(sink);
    // Replacing the bag ends the subscription of an earlier listen.
    bag_ = std::make_unique<reactive::DisposeBag>();
    if (stateFactory) {
        // A strong reference held by the callback would keep the bridge alive through its own
        // bag_. sink_ is already set, so a value delivered at once on subscribing finds it.
        std::weak_ptr<DataPresenterBridge> weak = weak_from_this();
        bag_->add(stateFactory().observeOnMainThread().subscribe([weak](const Bytes& bytes) {
            auto self = weak.lock();
            if (self && self->sink_) self->sink_->success(engine::Value(bytes));
        }));
    }
    return std::nullopt;
}

std::optional<engine::StreamError> DataPresenterBridge::onCancel(const engine::Value&) {
    sink_.reset();
    bag_.reset();
    return std::nullopt;
}

}  // namespace crateloom
