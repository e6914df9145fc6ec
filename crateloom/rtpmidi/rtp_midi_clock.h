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

// AppleMND: moving average with weight 1/16 towards sample `s`, step limited.
constexpr uint32_t rtp_midi_clock_NextAppleOffset(uint32_t d, uint32_t s)
{
    const uint32_t e = static_cast<uint32_t>(rtp_midi_clamp_step(d - s));
    return (d >> 4) * 15 + ((d - e) >> 4);
}

// Veltrane: weight 1/32 towards the packet's own sample, step limited.
constexpr uint32_t rtp_midi_clock_NextVeltraneOffset(uint32_t d, uint32_t packet_ts, uint32_t now)
{
    const uint32_t e = static_cast<uint32_t>(rtp_midi_clamp_step(packet_ts - now + d));
    return (d & ~31u) - (d >> 5) + ((d - e) >> 5);
}

// 2, 4, 8 ... 4096 ms, then 5000 ms for good.
constexpr uint32_t rtp_midi_clock_NextSyncInterval(uint32_t interval)
{
    return interval <= 2500 ? interval * 2 : 5000;
}
