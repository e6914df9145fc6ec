#pragma once

// The stores that carry values from the native core to the UI app: each holds the latest
// encoded bridge message and publishes it, throttled, on its event channel.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/reactive.h"
#include "engine/channels.h"
#include "engine/value.h"

namespace crateloom {

using engine::Bytes;

struct VQZContentsPlatformData {
    Bytes modelData;  // an encoded ModelData
};
struct DeviceFileInfoData {
    Bytes fileInfoData;  // an encoded BridgeResult
};
struct ProgressInfoData {
    Bytes progressInfoData;  // an encoded BridgeProgressInfo
};

// One description per store: where its bytes live, its channel and its queue.
template <class V>
struct StoreTraits;
template <>
struct StoreTraits<VQZContentsPlatformData> {
    static constexpr auto field = &VQZContentsPlatformData::modelData;
    static constexpr const char* eventChannelName = "VQZContentsPlatformData";
    static constexpr const char* queueLabel = "VQZContentsPlatformDataStore.throttleScheduler";
};
template <>
struct StoreTraits<DeviceFileInfoData> {
    static constexpr auto field = &DeviceFileInfoData::fileInfoData;
    static constexpr const char* eventChannelName = "DeviceFileInfoData";
    static constexpr const char* queueLabel = "DeviceFileInfoDataStore.throttleScheduler";
};
template <>
struct StoreTraits<ProgressInfoData> {
    static constexpr auto field = &ProgressInfoData::progressInfoData;
    static constexpr const char* eventChannelName = "ProgressInfoData";
    static constexpr const char* queueLabel = "ProgressInfoDataStore.throttleScheduler";
};

// Holds the latest value. Updates may come from any thread; they are serialised so that the
// change of the value and its emission happen together and in order.
template <class V>
class DataStore {
public:
    DataStore(V initalData, double throttleTime, std::shared_ptr<engine::Scheduler> scheduler)
        : throttleTime_(throttleTime),
          throttleScheduler_(std::move(scheduler)),
          current_(initalData),
          subject_(std::move(initalData)) {}

    // At most one value per throttle interval, the latest winning.
    reactive::Observable<V> stream() const {
        const auto interval = std::chrono::duration_cast<engine::SteadyClock::duration>(
            std::chrono::duration<double>(throttleTime_));
        return subject_.asObservable().throttleLatest(interval, throttleScheduler_);
    }
    // Every value, unthrottled.
    reactive::Observable<V> fastSteam() const { return subject_.asObservable(); }

    V current() const {
        std::lock_guard lock(mutex_);
        return current_;
    }

    // Applies the change and publishes the result; a change that throws leaves the value as it
    // was and publishes nothing. Returns whether the value was published.
    bool update(const std::function<void(V&)>& updateFunction) {
        std::lock_guard lock(mutex_);
        V changed = current_;
        try {
            updateFunction(changed);
        } catch (...) {
            return false;
        }
        current_ = std::move(changed);
        subject_.onNext(current_);
        return true;
    }

private:
    const double throttleTime_;
    const std::shared_ptr<engine::Scheduler> throttleScheduler_;
    mutable std::mutex mutex_;
    V current_;
    reactive::BehaviorSubject<V> subject_;
};

using VQZContentsPlatformDataStore = DataStore<VQZContentsPlatformData>;
using DeviceFileInfoDataStore = DataStore<DeviceFileInfoData>;
using ProgressInfoDataStore = DataStore<ProgressInfoData>;

inline constexpr double kStoreThrottleTime = 0.1;

// A store as the production start-up makes it: empty value, 100 ms, its own serial queue.
template <class V>
std::shared_ptr<DataStore<V>> makeStore() {
    return std::make_shared<DataStore<V>>(
        V{}, kStoreThrottleTime, std::make_shared<engine::SerialQueue>(StoreTraits<V>::queueLabel));
}

// Presents a store's throttled stream as the bytes its event channel carries.
template <class V>
class DataPresenter {
public:
    explicit DataPresenter(std::shared_ptr<DataStore<V>> store) : store_(std::move(store)) {}

    static const char* eventChannelName() { return StoreTraits<V>::eventChannelName; }

    reactive::Observable<Bytes> data() const {
        return store_->stream().map([](const V& value) { return value.*StoreTraits<V>::field; });
    }

private:
    std::shared_ptr<DataStore<V>> store_;
};

using VQZContentsPlatformDataPresenter = DataPresenter<VQZContentsPlatformData>;
using DeveiceFileInfoDataPresenter = DataPresenter<DeviceFileInfoData>;
using ProgressInfoDataPresenter = DataPresenter<ProgressInfoData>;

// The stream handler of one event channel: while the UI app listens, every value of the stream
// that `stateFactory` builds goes to the sink as a byte-array event, on the UI thread.
class DataPresenterBridge : public engine::StreamHandler,
                            public std::enable_shared_from_this<DataPresenterBridge> {
public:
    std::string channelName;
    std::function<reactive::Observable<Bytes>()> stateFactory;

    std::optional<engine::StreamError> onListen(const engine::Value& arguments,
                                                std::unique_ptr<engine::EventSink> sink) override;
    std::optional<engine::StreamError> onCancel(const engine::Value& arguments) override;

private:
    std::unique_ptr<engine::EventSink> sink_;
    std::unique_ptr<reactive::DisposeBag> bag_;
};

}  // namespace crateloom
