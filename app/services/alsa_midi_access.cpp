/*
 * Talks to the ALSA sequencer as one client with one port and turns what arrives there into
 * notices and MIDI packets. The socket notifiers call readEvents(), which drains the pending
 * events: announcements go through sequencerNotices() to the notice listeners, and events from the
 * connected port are decoded to bytes for the packet listeners. connect() and disconnect()
 * maintain connected_, which decides which notices apply, whose packets pass and whether send()
 * does anything. Both directions share the handle and port in Sequencer, but each has its own
 * converter state.
 */
#include "app/services/alsa_midi_access.h"

#include <alsa/asoundlib.h>

#include <QScopeGuard>
#include <QtGlobal>

#include <stdexcept>

namespace app::services {

namespace {

std::string addressText(int client, int port) {
    return std::to_string(client) + ":" + std::to_string(port);
}

// Reverses addressText(): "24:0" gives {24, 0}. Text without both numbers, such as "24" or an
// empty id, gives nullopt.
std::optional<std::pair<int, int>> parseAddress(const std::string& id) {
    int client = 0, port = 0;
    if (std::sscanf(id.c_str(), "%d:%d", &client, &port) != 2) return std::nullopt;
    return std::pair{client, port};
}

// Expired slots are swept out here, at the next delivery, so dropping a subscription needs no call
// back into this class. The loop runs over a copy because a listener may add another while it is
// called, which could reallocate the vector. lock() keeps a slot alive during its own call and
// skips one dropped by an earlier listener in the same round.
template <class Slot, class... Args>
void deliverTo(std::vector<std::weak_ptr<Slot>>& listeners, const Args&... args) {
    std::erase_if(listeners, [](const auto& slot) { return slot.expired(); });
    const auto copy = listeners;
    for (const auto& weak : copy) {
        if (auto slot = weak.lock()) (*slot)(args...);
    }
}

// Used twice: as the abilities this program's own port offers, and as the full set a foreign port
// must have to be listed as a device.
constexpr unsigned kDeviceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                 SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

}  // namespace

std::vector<std::string> sequencerNotices(const SequencerEvent& event, int ownClient,
                                          const std::optional<std::string>& connected) {
    using Kind = SequencerEvent::Kind;
    const auto open = connected ? parseAddress(*connected) : std::nullopt;
    const bool system = event.client == SND_SEQ_CLIENT_SYSTEM;
    const bool own = event.client == ownClient;
    switch (event.kind) {
        case Kind::clientStart:
            if (!system && !own) return {kDeviceFound};
            break;
        // The client number alone decides here: with "24:0" open, the end of client 24 is reported
        // and the end of client 25 is not.
        case Kind::clientExit:
            if (open && event.client == open->first) return {kDeviceLost};
            break;
        case Kind::portStart:
            if (!system && !own) return {kDeviceAppeared};
            break;
        // Both numbers must match: with "24:0" open, the end of port 24:1 yields nothing.
        case Kind::portExit:
            if (open && event.client == open->first && event.port == open->second)
                return {kDeviceDisappeared};
            break;
        case Kind::portSubscribed:
            // A connect subscribes both ways; the subscription towards the device is its notice.
            if (open && event.client == ownClient && event.destClient == open->first &&
                event.destPort == open->second) {
                return {kDeviceConnected};
            }
            break;
        case Kind::portUnsubscribed:
        case Kind::other:
            break;
    }
    return {};
}

// Owns the ALSA resources. The null defaults let the destructor run at whatever point open() gives
// up, freeing just what was obtained so far.
struct AlsaMidiAccess::Sequencer {
    snd_seq_t* handle = nullptr;
    int port = -1;
    snd_midi_event_t* decoder = nullptr;
    snd_midi_event_t* encoder = nullptr;
    ~Sequencer() {
        if (decoder) snd_midi_event_free(decoder);
        if (encoder) snd_midi_event_free(encoder);
        if (handle) snd_seq_close(handle);
    }
};

// ALSA's own report of a failed open, which it writes to stderr unasked; open() says it once,
// in its own words.
namespace {
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

std::shared_ptr<AlsaMidiAccess> AlsaMidiAccess::open() {
    auto seq = std::make_unique<Sequencer>();
    snd_lib_error_set_handler(silentAlsaError);
    // Non-blocking mode is what ends the loop in readEvents(): with nothing left to read, the
    // input call returns an error instead of stalling the event loop.
    const int opened = snd_seq_open(&seq->handle, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    // The handler is global to the library, so the default one is put back as soon as the open has
    // been tried.
    snd_lib_error_set_handler(nullptr);
    if (opened < 0) {
        // The destructor closes any handle that is not null, so a failed open must not leave one
        // behind.
        seq->handle = nullptr;
        qInfo("USB MIDI is unavailable: the ALSA sequencer cannot be opened (%s)", snd_strerror(opened));
        return nullptr;
    }
    snd_seq_set_client_name(seq->handle, "Crateloom");
    seq->port =
        snd_seq_create_simple_port(seq->handle, "Crateloom", kDeviceCaps,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (seq->port < 0) return nullptr;
    // Subscribing to the system announce port is what brings the start, exit and subscription
    // events that readEvents() translates.
    snd_seq_connect_from(seq->handle, seq->port, SND_SEQ_CLIENT_SYSTEM,
                         SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    if (snd_midi_event_new(0x10000, &seq->decoder) < 0 ||
        snd_midi_event_new(0x10000, &seq->encoder) < 0) {
        return nullptr;
    }
    // Turns running status off, so each decoded message carries its own status byte and a listener
    // can read a packet without knowing the one before.
    snd_midi_event_no_status(seq->decoder, 1);
    return std::shared_ptr<AlsaMidiAccess>(new AlsaMidiAccess(std::move(seq)));
}

// Watches the sequencer's descriptors from the Qt event loop. The callbacks hold a bare this, so
// the notifiers must not outlive the object. A negative count is taken as zero.
AlsaMidiAccess::AlsaMidiAccess(std::unique_ptr<Sequencer> sequencer) : seq_(std::move(sequencer)) {
    const int count = snd_seq_poll_descriptors_count(seq_->handle, POLLIN);
    std::vector<pollfd> fds(size_t(std::max(count, 0)));
    snd_seq_poll_descriptors(seq_->handle, fds.data(), unsigned(fds.size()), POLLIN);
    for (const auto& fd : fds) {
        auto notifier = std::make_unique<QSocketNotifier>(fd.fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
        notifiers_.push_back(std::move(notifier));
    }
}

AlsaMidiAccess::~AlsaMidiAccess() {
    // The notifiers go before seq_ closes the descriptors they watch.
    notifiers_.clear();
}

int AlsaMidiAccess::clientId() const {
    return snd_seq_client_id(seq_->handle);
}

void AlsaMidiAccess::readEvents() {
    // A notice handed on below may list the devices, which reads what is pending: not again
    // while this loop holds an event of the sequencer's buffer.
    if (reading_) return;
    reading_ = true;
    // Resets the flag also when a listener throws; otherwise later calls would return at once and
    // no event would be read again.
    const auto done = qScopeGuard([this] { reading_ = false; });
    snd_seq_event_t* event = nullptr;
    while (snd_seq_event_input(seq_->handle, &event) >= 0 && event) {
        SequencerEvent announced;
        using Kind = SequencerEvent::Kind;
        switch (event->type) {
            case SND_SEQ_EVENT_CLIENT_START:
                announced.kind = Kind::clientStart;
                break;
            case SND_SEQ_EVENT_CLIENT_EXIT:
                announced.kind = Kind::clientExit;
                break;
            case SND_SEQ_EVENT_PORT_START:
                announced.kind = Kind::portStart;
                break;
            case SND_SEQ_EVENT_PORT_EXIT:
                announced.kind = Kind::portExit;
                break;
            case SND_SEQ_EVENT_PORT_SUBSCRIBED:
                announced.kind = Kind::portSubscribed;
                break;
            case SND_SEQ_EVENT_PORT_UNSUBSCRIBED:
                announced.kind = Kind::portUnsubscribed;
                break;
            default:
                break;
        }
        // The event's data is a union: subscription events fill the connect member with two
        // addresses, while client and port events fill addr with one.
        if (announced.kind == Kind::portSubscribed || announced.kind == Kind::portUnsubscribed) {
            announced.client = event->data.connect.sender.client;
            announced.port = event->data.connect.sender.port;
            announced.destClient = event->data.connect.dest.client;
            announced.destPort = event->data.connect.dest.port;
        } else if (announced.kind != Kind::other) {
            announced.client = event->data.addr.client;
            announced.port = event->data.addr.port;
        }
        // Counted before the notice goes out, so a listener that lists the devices in response
        // already sees the new arrival number.
        if (announced.kind == Kind::portStart)
            ++portStarts_[addressText(announced.client, announced.port)];
        if (announced.kind != Kind::other) {
            for (const auto& notice : sequencerNotices(announced, clientId(), connected_)) {
                deliverTo(noticeListeners_, notice);
            }
            continue;
        }
        // Compared afresh for each event, since a listener called earlier in this loop may have
        // changed connected_.
        if (!connected_ || addressText(event->source.client, event->source.port) != *connected_)
            continue;
        unsigned char bytes[0x10000];
        const long length = snd_midi_event_decode(seq_->decoder, bytes, sizeof bytes, event);
        // Events with no MIDI byte form decode to an error, and those are dropped here.
        if (length > 0) deliverTo(packetListeners_, std::vector<uint8_t>(bytes, bytes + length));
    }
}

Task<std::optional<std::vector<model::MidiDevice>>> AlsaMidiAccess::devices() {
    // A port that started since the event loop last read the announce port is counted first, so
    // a device that came anew in this turn is not listed as the one before it.
    readEvents();
    std::vector<model::MidiDevice> devices;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // A query returns the next number above the one set, so -1 starts before client 0; the ports
    // below start the same way.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_->handle, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == SND_SEQ_CLIENT_SYSTEM || id == clientId()) continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq_->handle, port) >= 0) {
            // The whole mask must be present: a port that can be read but not written is passed
            // over.
            if ((snd_seq_port_info_get_capability(port) & kDeviceCaps) != kDeviceCaps) continue;
            model::MidiDevice device;
            device.id = addressText(id, snd_seq_port_info_get_port(port));
            device.name = snd_seq_port_info_get_name(port);
            // A port already there when the sequencer was opened has no entry and keeps the
            // default arrival. One that has started twice since then gets 2.
            if (const auto starts = portStarts_.find(device.id); starts != portStarts_.end())
                device.arrival = starts->second;
            devices.push_back(std::move(device));
        }
    }
    co_return devices;
}

// Throws when the id is no address or a subscription fails. In the second case connected_ returns
// to its previous value, so packets and notices follow the same device as before.
Task<> AlsaMidiAccess::connect(model::MidiDevice device) {
    const auto address = parseAddress(device.id);
    if (!address) throw std::runtime_error("not a sequencer port: " + device.id);
    const auto previous = connected_;
    connected_ = device.id;
    if (snd_seq_connect_to(seq_->handle, seq_->port, address->first, address->second) < 0 ||
        snd_seq_connect_from(seq_->handle, seq_->port, address->first, address->second) < 0) {
        // The first subscription may have succeeded before the second failed, so it is taken back
        // rather than left half connected.
        snd_seq_disconnect_to(seq_->handle, seq_->port, address->first, address->second);
        connected_ = previous;
        throw std::runtime_error("cannot subscribe to " + device.id);
    }
    co_return;
}

Task<> AlsaMidiAccess::disconnect(model::MidiDevice device) {
    const auto address = parseAddress(device.id);
    if (address) {
        snd_seq_disconnect_to(seq_->handle, seq_->port, address->first, address->second);
        snd_seq_disconnect_from(seq_->handle, seq_->port, address->first, address->second);
    }
    // Disconnecting some other device leaves the connected one as it is.
    if (connected_ == device.id) connected_.reset();
    co_return;
}

// Splits the bytes into sequencer events and sends each at once. For 90 3C 40 80 3C 00 the encoder
// uses three bytes per round, so at goes 0, 3, 6 and two events leave. Bytes for a device that is
// not the connected one are dropped silently.
void AlsaMidiAccess::send(const std::string& deviceId, std::vector<uint8_t> bytes) {
    const auto address = parseAddress(deviceId);
    if (!address || connected_ != deviceId) return;
    // Forgets a message left incomplete by an earlier call, so its bytes cannot run into this one.
    snd_midi_event_reset_encode(seq_->encoder);
    size_t at = 0;
    while (at < bytes.size()) {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        const long used = snd_midi_event_encode(seq_->encoder, bytes.data() + at,
                                                long(bytes.size() - at), &event);
        // Without progress the loop would never end, so the rest is given up.
        if (used <= 0) break;
        at += size_t(used);
        // The bytes were taken in but do not complete a message yet, so there is nothing to send.
        if (event.type == SND_SEQ_EVENT_NONE) continue;
        snd_seq_ev_set_source(&event, seq_->port);
        snd_seq_ev_set_dest(&event, address->first, address->second);
        // Direct events bypass the queues, and the direct output below bypasses the output buffer,
        // so no drain call is needed.
        snd_seq_ev_set_direct(&event);
        snd_seq_event_output_direct(seq_->handle, &event);
    }
}

// The list keeps a weak reference: the caller's returned pointer is what keeps the listener
// registered, and letting it go ends the notices.
std::shared_ptr<MidiStreamSubscription> AlsaMidiAccess::listenSetupChanges(
    NoticeListener listener) {
    auto slot = std::make_shared<ListenerSlot<NoticeListener>>(std::move(listener));
    noticeListeners_.push_back(slot);
    return slot;
}

std::shared_ptr<MidiStreamSubscription> AlsaMidiAccess::listenPackets(PacketListener listener) {
    auto slot = std::make_shared<ListenerSlot<PacketListener>>(std::move(listener));
    packetListeners_.push_back(slot);
    return slot;
}

}  // namespace app::services
