#include "crateloom/host/data_stores.h"

namespace crateloom {

std::optional<engine::StreamError> DataPresenterBridge::onListen(
    const engine::Value&, std::unique_ptr<engine::EventSink> sink) {
    sink_ = std::move(sink);
    // Replacing the bag ends the subscription of an earlier listen.
    bag_ = std::make_unique<reactive::DisposeBag>();
    const std::uint64_t listen = ++listens_;
    if (stateFactory) {
        std::weak_ptr<DataPresenterBridge> weak = weak_from_this();
        bag_->add(stateFactory().observeOnMainThread().subscribe([weak, listen](const Bytes& bytes) {
            auto self = weak.lock();
            if (self && self->sink_ && self->listens_ == listen) {
                self->sink_->success(engine::Value(bytes));
            }
        }));
    }
    return std::nullopt;
}

std::optional<engine::StreamError> DataPresenterBridge::onCancel(const engine::Value&) {
    sink_.reset();
    bag_.reset();
    ++listens_;
    return std::nullopt;
}

}  // namespace crateloom
