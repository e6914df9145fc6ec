// Clock arithmetic of RTP-MIDI sessions: the smoothing of the clock offset and the schedule of
// the clock exchanges. Timestamps are 32-bit and wrap; differences are taken as signed.
#pragma once

#include <cstdint>

inline constexpr int32_t RTP_MIDI_OFFSET_STEP_LIMIT = 1000;  // timestamp units per sample

// True when timestamp `a` lies at or before `b`, across the 32-bit wrap.
constexpr bool rtp_midi_ts_not_after(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) <= 0;
}

constexpr int32_t rtp_midi_clamp_step(uint32_t difference)
{
    const int32_t e = static_cast<int32_t>(difference);
    return e < -RTP_MIDI_OFFSET_STEP_LIMIT  ? -RTP_MIDI_OFFSET_STEP_LIMIT
           : e > RTP_MIDI_OFFSET_STEP_LIMIT ? RTP_MIDI_OFFSET_STEP_LIMIT
                                            : e;
}

// floor((d - e) / 2^shift) modulo 2^32. Taking d - e as a plain unsigned value would turn an
// offset that steps across zero into a jump of 2^(32 - shift) units.
constexpr uint32_t rtp_midi_shifted_step(uint32_t d, int32_t e, int shift)
{
    const int64_t value = static_cast<int64_t>(d) - e;
    return static_cast<uint32_t>(value >> shift);  // arithmetic shift: floor division
}

// AppleMND: moving average with weight 1/16 towards sample `s`, step limited.
constexpr uint32_t rtp_midi_clock_NextAppleOffset(uint32_t d, uint32_t s)
{
    const int32_t e = rtp_midi_clamp_step(d - s);
    return (d >> 4) * 15 + rtp_midi_shifted_step(d, e, 4);
}

// Veltrane: weight 1/32 towards the packet's own sample, step limited.
constexpr uint32_t rtp_midi_clock_NextVeltraneOffset(uint32_t d, uint32_t packet_ts, uint32_t now)
{
    const int32_t e = rtp_midi_clamp_step(packet_ts - now + d);
    return (d & ~31u) - (d >> 5) + rtp_midi_shifted_step(d, e, 5);
}

// Play-out time of a message that the peer stamped `sender_time` and that arrived at `now`.
// Messages play in list order, so one placed far ahead would hold back every message behind
// it: a time further ahead than the receive delay plus a second (a wild timestamp) is taken as
// `now`, and so is every time before the clock offset is known (the peer's clock has not been
// learnt yet). Either way the message plays at once, in arrival order. `clock_rate` is in
// timestamp units per second.
constexpr uint32_t rtp_midi_clock_PlayoutTime(uint32_t sender_time, uint32_t offset,
                                              uint32_t recv_delay, uint32_t clock_rate,
                                              uint32_t now, bool offset_known)
{
    if (!offset_known) {
        return now;
    }
    const uint32_t time = sender_time + offset + recv_delay;
    const int64_t ahead = static_cast<int32_t>(time - now);
    return ahead > static_cast<int64_t>(recv_delay) + clock_rate ? now : time;
}

// 2, 4, 8 ... 4096 ms, then 5000 ms for good.
constexpr uint32_t rtp_midi_clock_NextSyncInterval(uint32_t interval)
{
    return interval <= 2500 ? interval * 2 : 5000;
}
