/*
 * Connects a caller's byte-array interface to one RTP-MIDI session: outgoing bytes go through a
 * write binding that the session layer hands over, and incoming bytes reach the caller's callback
 * through the out port's user pointer. rmidi_InitModule starts the layers from the network
 * upwards. Bytes can't be sent until the in port has been opened, because the binding is empty
 * before that. The throttle state and the binding have separate locks, and neither is held while
 * sleeping or writing.
 */
#include "crateloom/rtpmidi/rmidi_main.h"

#include "crateloom/rtpmidi/rtp_core.h"
#include "crateloom/rtpmidi/rtp_machdep.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "crateloom/rtpmidi/rtp_netc.h"
#include "crateloom/rtpmidi/rtp_status.h"

#include <atomic>
#include <mutex>

#include <unistd.h>

namespace {

constexpr int kThrottleBytes = 512;
constexpr uint32_t kThrottleWindowMs = 100;

std::mutex throttle_lock;  // senders from more than one thread share the window
// Tick at which the current window began; it moves when the window is reset, not with every send.
uint32_t last_send_time = 0;
int bytes_per_epoch = 0;

std::mutex binding_lock;
rmidi_write_binding _midi_in_prm;
std::atomic<bool> is_midiout_start{false};

int rtp_iphone_midi_in_open(const rmidi_write_binding* binding)
{
    std::lock_guard<std::mutex> guard(binding_lock);
    _midi_in_prm = *binding;
    return 0;
}

int rtp_iphone_midi_in_close()
{
    return 0;
}

int rtp_iphone_midi_out_open()
{
    is_midiout_start = true;
    return 0;
}

int rtp_iphone_midi_out_close()
{
    is_midiout_start = false;
    return 0;
}

// The user pointer is the rmidi_receive_fn that rmidi_InitModule stored; with a null callback the
// bytes are dropped. The callback's return value is ignored, so the session sees success either
// way.
int rtp_iphone_midi_out_write(const uint8_t* bytes, size_t length, void* user)
{
    auto receive = reinterpret_cast<rmidi_receive_fn>(user);
    if (receive != nullptr) {
        (void)receive(bytes, static_cast<int>(length));
    }
    return 0;
}

rtp_midi_outport_ops rtp_iphone_midi_outport{nullptr, rtp_iphone_midi_out_open,
                                             rtp_iphone_midi_out_close, rtp_iphone_midi_out_write,
                                             rtp_iphone_midi_out_write};

}  // namespace

const rtp_midi_inport_ops rtp_iphone_midi_inport{nullptr, rtp_iphone_midi_in_open,
                                                 rtp_iphone_midi_in_close};

const rtp_midi_outport_ops* rmidi_outport()
{
    return &rtp_iphone_midi_outport;
}

int rmidi_InitModule(rmidi_receive_fn receive)
{
    {
        std::lock_guard<std::mutex> guard(throttle_lock);
        last_send_time = rtp_md_get_tick();
        bytes_per_epoch = 0;
    }
    // From here on, a layer that fails to start unwinds the ones started before it, in reverse
    // order.
    if (netc_initModule() != 0) {
        return -1;
    }
    if (rtp_InitModule() != 0) {
        netc_endModule();
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(binding_lock);
        _midi_in_prm = rmidi_write_binding{};
    }
    if (rtp_midi_InitModule() != 0) {
        is_midiout_start = false;
        rtp_EndModule();
        netc_endModule();
        return -1;
    }
    if (rtp_midi_ses_InitModule() != 0) {
        rtp_midi_EndModule();
        rtp_EndModule();
        netc_endModule();
        return -1;
    }
    // Set before the session is given the record, so the callback is in place before output can
    // arrive.
    rtp_iphone_midi_outport.user = reinterpret_cast<void*>(receive);
    const int handle = rtp_midi_ses_InitSession(&rtp_iphone_midi_inport, &rtp_iphone_midi_outport,
                                                "session", RMIDI_CONTROL_PORT);
    return handle < 0 ? -1 : handle;
}

int rmidi_CreateSession(int handle, const rmidi_peer_addr* peer)
{
    if (peer == nullptr || handle < 0) {
        return -1;
    }
    const netc_endpoint endpoint = netc_ipv4(peer->address[0], peer->address[1], peer->address[2],
                                             peer->address[3], peer->control_port);
    return rtp_midi_ses_StartVeltraneSession(handle, &endpoint, RMIDI_RECEIVE_DELAY_MS) == 0 ? 0
                                                                                           : -1;
}

int rmidi_DeleteSession(int handle)
{
    return rtp_midi_ses_CloseVeltraneSession(handle) == 0 ? 0 : -1;
}

int rmidi_PutMidiEvent(int, const uint8_t* bytes, int length)
{
    if (bytes == nullptr) {
        return -2;
    }
    rmidi_write_binding binding;
    {
        std::lock_guard<std::mutex> guard(binding_lock);
        binding = _midi_in_prm;
    }
    if (binding.write == nullptr) {
        return -1;
    }
    bool throttle = false;
    {
        std::lock_guard<std::mutex> guard(throttle_lock);
        // The message being sent counts too. With 3-byte messages in one window, the 171st brings
        // the total to 513, passes 512 and sleeps 100 ms before it is written.
        bytes_per_epoch += length > 0 ? length : 0;
        throttle = bytes_per_epoch > kThrottleBytes;
    }
    if (throttle) {
        usleep(kThrottleWindowMs * 1000);
    }
    {
        std::lock_guard<std::mutex> guard(throttle_lock);
        const uint32_t now = rtp_md_get_tick();
        // Unsigned subtraction keeps the elapsed time right when the tick wraps past zero.
        if (now - last_send_time > kThrottleWindowMs) {
            bytes_per_epoch = 0;
            last_send_time = now;
        }
    }
    if (length <= 0) {
        return -1;
    }
    size_t offset = 0;
    const size_t total = static_cast<size_t>(length);
    // A write may take fewer bytes than offered. When the queue is full, the rest is offered again
    // 1 ms later from the new offset, so no byte is sent twice. Other failures end the call, with
    // -1 if bytes remain.
    for (;;) {
        size_t taken = 0;
        const int status =
            binding.write(binding.context, bytes + offset, total - offset, &taken);
        offset += taken;
        if (status == 0) {
            return offset == total ? 0 : -1;
        }
        if (status != RTP_MIDI_ERR_NO_ROOM || offset >= total) {
            return offset == total ? 0 : -1;
        }
        usleep(1000);
    }
}

void rmidi_EndModule(int handle)
{
    rtp_midi_ses_TermSession(handle);
    rtp_midi_ses_TermModule();
    is_midiout_start = false;
}
