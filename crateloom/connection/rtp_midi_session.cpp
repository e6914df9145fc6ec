/*
 * Connects the RTP-MIDI stack to the MIDI port in both directions: the stack's callback feeds
 * received bytes into the port, and an open session installs itself as the port's network output.
 * One mutex keeps opening and closing from overlapping.
 */
#include <arpa/inet.h>

#include "crateloom/connection/app_common.h"
#include "crateloom/connection/midi_port.h"
#include "crateloom/rtpmidi/rmidi_main.h"

namespace crateloom::connection {

namespace {

uint8_t receiveFromNetwork(const uint8_t* bytes, int length) {
    // The port takes a 16-bit length, so the range is checked before the cast.
    if (bytes != nullptr && length > 0 && length <= 0xFFFF) {
        MyMidiPort::getInstance().receiveSysEx(bytes, uint16_t(length));
    }
    return 0;
}

// The program's one RTP-MIDI session, through the stack's library interface. The stack starts
// with the first session that is opened and stays up; one keyboard is connected at a time.
class RtpMidiSession : public NetworkMidiSession {
public:
    bool open(const std::string& address, int32_t port) override {
        std::lock_guard lock(mutex_);
        // The previous session ends first, even if the new address then proves invalid.
        closeLocked();
        in_addr ipv4{};
        if (port <= 0 || port > 0xFFFF || inet_pton(AF_INET, address.c_str(), &ipv4) != 1) {
            return false;
        }
        // The stack's handle is kept when a session closes and reused by the next; a failed start
        // is tried again on the next open.
        if (handle_ < 0) handle_ = rmidi_InitModule(&receiveFromNetwork);
        if (handle_ < 0) return false;
        rmidi_peer_addr peer{};
        const auto* octets = reinterpret_cast<const uint8_t*>(&ipv4.s_addr);
        std::copy(octets, octets + 4, peer.address);
        peer.control_port = uint16_t(port);
        peer.data_port = uint16_t(port + 1);
        if (rmidi_CreateSession(handle_, &peer) != 0) return false;
        open_ = true;
        MyMidiPort::getInstance().setNetworkOutput([handle = handle_](const uint8_t* bytes,
                                                                      size_t length) {
            rmidi_PutMidiEvent(handle, bytes, int(length));
        });
        return true;
    }

    void close() override {
        std::lock_guard lock(mutex_);
        closeLocked();
    }

private:
    void closeLocked() {
        if (!open_) return;
        // The output is withdrawn before the session is deleted, so later sends no longer pick
        // this handle.
        MyMidiPort::getInstance().setNetworkOutput({});
        rmidi_DeleteSession(handle_);
        open_ = false;
    }

    std::mutex mutex_;
    int handle_ = -1;
    bool open_ = false;
};

}  // namespace

std::shared_ptr<NetworkMidiSession> makeRtpMidiSession() { return std::make_shared<RtpMidiSession>(); }

}  // namespace crateloom::connection
