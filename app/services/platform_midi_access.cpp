// Which MIDI back end the program uses, and several back ends offered as one.

#include <algorithm>
#include <stdexcept>

#include "app/services/alsa_midi_access.h"
#include "app/services/midi_device_access.h"
#include "app/services/midi_socket_access.h"
#include "app/services/settings.h"

namespace app::services {

namespace {

// Ends the subscriptions of every part.
class CombinedSubscription : public MidiStreamSubscription {
public:
    explicit CombinedSubscription(std::vector<std::shared_ptr<MidiStreamSubscription>> parts)
        : parts_(std::move(parts)) {}
    // Empties parts_ before the first await, so a second cancel finds nothing to end. The local
    // list keeps the parts alive while they are cancelled one after another.
    Task<> cancel() override {
        const auto parts = std::exchange(parts_, {});
        for (const auto& part : parts) {
            auto ending = part->cancel();
            co_await ending;
        }
    }

private:
    std::vector<std::shared_ptr<MidiStreamSubscription>> parts_;
};

// Calls subscribe once for each part and gathers the results behind one handle. Parts that return
// null are skipped, and when all of them do, the caller gets null too, not an empty handle.
template <class Subscribe>
std::shared_ptr<MidiStreamSubscription> subscribeAll(
    const std::vector<std::shared_ptr<MidiDeviceAccess>>& parts, const Subscribe& subscribe) {
    std::vector<std::shared_ptr<MidiStreamSubscription>> subscriptions;
    for (const auto& part : parts) {
        if (auto subscription = subscribe(*part)) subscriptions.push_back(std::move(subscription));
    }
    if (subscriptions.empty()) return nullptr;
    return std::make_shared<CombinedSubscription>(std::move(subscriptions));
}

}  // namespace

// Null parts are dropped here, which lets the other methods dereference every part without a
// check.
CombinedMidiAccess::CombinedMidiAccess(std::vector<std::shared_ptr<MidiDeviceAccess>> parts) {
    for (auto& part : parts) {
        if (part) parts_.push_back(std::move(part));
    }
}

// Asks the parts in turn and joins their lists. The result is none only when no part gave a list;
// one part with an empty list is enough for an empty result. The new owner table is built aside
// and put in place at the end, so a send() during an await still finds the earlier table whole.
Task<std::optional<std::vector<model::MidiDevice>>> CombinedMidiAccess::devices() {
    std::optional<std::vector<model::MidiDevice>> all;
    decltype(owners_) owners;
    const auto parts = parts_;
    for (const auto& part : parts) {
        auto asking = part->devices();
        const auto devices = co_await asking;
        if (!devices) continue;
        if (!all) all.emplace();
        for (const auto& device : *devices) {
            all->push_back(device);
            owners.emplace_back(device.id, part);
        }
    }
    owners_ = std::move(owners);
    co_return all;
}

// Looks in the table of the last listing first and lists the devices again only for an unknown id.
// Null means that the fresh listing lacks it as well.
Task<std::shared_ptr<MidiDeviceAccess>> CombinedMidiAccess::ownerOf(std::string deviceId) {
    const auto find = [&]() -> std::shared_ptr<MidiDeviceAccess> {
        // Takes the first match, so when two parts list the same id, the part that comes earlier
        // in parts_ gets the device.
        const auto found = std::find_if(owners_.begin(), owners_.end(),
                                        [&](const auto& owner) { return owner.first == deviceId; });
        return found == owners_.end() ? nullptr : found->second;
    };
    if (auto owner = find()) co_return owner;
    auto listing = devices();
    co_await listing;
    co_return find();
}

Task<> CombinedMidiAccess::connect(model::MidiDevice device) {
    auto finding = ownerOf(device.id);
    const auto owner = co_await finding;
    // Connecting to an unlisted device is an error, whereas disconnect treats it as already done.
    if (!owner) throw std::runtime_error("no MIDI device \"" + device.id + "\"");
    auto connecting = owner->connect(std::move(device));
    co_await connecting;
}

Task<> CombinedMidiAccess::disconnect(model::MidiDevice device) {
    auto finding = ownerOf(device.id);
    const auto owner = co_await finding;
    if (!owner) co_return;  // no part lists it, so none has it open
    auto disconnecting = owner->disconnect(std::move(device));
    co_await disconnecting;
}

void CombinedMidiAccess::send(const std::string& deviceId, std::vector<uint8_t> bytes) {
    // Only an open device takes bytes, and connect() has found its owner.
    const auto found = std::find_if(owners_.begin(), owners_.end(),
                                    [&](const auto& owner) { return owner.first == deviceId; });
    // An id missing from the table is ignored without an error: send() is no coroutine, so it
    // cannot wait for a new listing as ownerOf() does.
    if (found != owners_.end()) found->second->send(deviceId, std::move(bytes));
}

std::shared_ptr<MidiStreamSubscription> CombinedMidiAccess::listenSetupChanges(
    NoticeListener listener) {
    // Each part is given the same listener, so the caller hears the notices of all back ends
    // through one function.
    return subscribeAll(parts_, [&](MidiDeviceAccess& part) { return part.listenSetupChanges(listener); });
}

std::shared_ptr<MidiStreamSubscription> CombinedMidiAccess::listenPackets(PacketListener listener) {
    return subscribeAll(parts_, [&](MidiDeviceAccess& part) { return part.listenPackets(listener); });
}

std::shared_ptr<MidiDeviceAccess> makePlatformMidiAccess() {
    std::shared_ptr<MidiDeviceAccess> alsa = AlsaMidiAccess::open();
    const auto sockets = setting("midi_sockets");
    // Without the midi_sockets setting the ALSA access is returned directly, with no combining
    // layer. With it, the sockets stand first, so they are asked first and win an id that both
    // list.
    if (sockets.empty()) return alsa;
    return std::make_shared<CombinedMidiAccess>(std::vector<std::shared_ptr<MidiDeviceAccess>>{
        std::make_shared<MidiSocketAccess>(QString::fromStdString(sockets)), std::move(alsa)});
}

}  // namespace app::services
