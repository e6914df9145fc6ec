// Repair of the sequencer state from a journal's chapter Q. It moves the receiver's sequencer
// (R) towards the sender's (J) with Start, Continue, Stop, Clock and Song Position Pointer. The
// position moves only within the current quarter note; an exact position is set only where the
// journal says no clock followed it. Every command is recorded in R as soon as it is queued.
#include "crateloom/rtpmidi/rtp_midi_journal.h"

#include "crateloom/rtpmidi/rtp_status.h"

namespace {

constexpr uint32_t kClocksPerQuarter = 24;
constexpr uint32_t kHalfClockRange = (1u << 18) - 1;  // 262143
constexpr uint32_t kLastSongPosition = 16383 * 6;     // 98298

bool valid_song_position(uint32_t clock)
{
    return clock <= kLastSongPosition && clock % 6 == 0;
}

// Command sequences, one letter per command: 's' Start, 'c' Continue, 'p' Stop, 'k' Clock,
// '*' the core commands of the same-clock case.
struct repair {
    rtp_midi_chapter_q* r;
    rtp_midi_rjrs_context* context;
    const rtp_midi_q_target& j;

    int command(char letter)
    {
        uint8_t byte = 0;
        switch (letter) {
        case 's': byte = 0xFA; break;
        case 'c': byte = 0xFB; break;
        case 'p': byte = 0xFC; break;
        case 'k': byte = 0xF8; break;
        default: return RTP_MIDI_ERR_OTHER;
        }
        return rtp_midi_rjrs_RecoverLostMidiMsg_Doit(context, &byte, 1, RTP_MIDI_KIND_REALTIME);
    }

    int run(const char* letters, const char* core = "")
    {
        for (const char* at = letters; *at != '\0'; ++at) {
            const int result = *at == '*' ? run(core) : command(*at);
            if (result != 0) {
                return result;
            }
        }
        return 0;
    }

    int clocks(uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            const int result = command('k');
            if (result != 0) {
                return result;
            }
        }
        return 0;
    }

    int song_position()
    {
        const uint32_t p = j.clock / 6;
        const uint8_t bytes[3] = {0xF2, static_cast<uint8_t>(p & 0x7F),
                                  static_cast<uint8_t>((p / 128) & 0x7F)};
        return rtp_midi_rjrs_RecoverLostMidiMsg_Doit(context, bytes, 3, RTP_MIDI_KIND_COMMON);
    }
};

// Run-state pairs of R and J, the column of every table below.
enum run_change { STOPPED_STOPPED, RUNNING_RUNNING, RUNNING_STOPPED, STOPPED_RUNNING };

run_change change_of(const rtp_midi_chapter_q& r, const rtp_midi_q_target& j)
{
    if (r.n == 0) {
        return j.n == 0 ? STOPPED_STOPPED : STOPPED_RUNNING;
    }
    return j.n == 0 ? RUNNING_STOPPED : RUNNING_RUNNING;
}

// J's clock is ahead: clocks up to J's beat phase, framed by the run-state change.
int recover_clock_ahead(repair* fix, run_change change)
{
    const rtp_midi_chapter_q& r = *fix->r;
    const rtp_midi_q_target& j = fix->j;
    if (j.c != 1) {
        return RTP_MIDI_ERR_OTHER;
    }
    const uint32_t t = j.clock + (r.clock > j.clock ? RTP_MIDI_Q_CLOCK_WRAP : 0);
    if (j.d == 0 && !valid_song_position(t)) {
        return RTP_MIDI_ERR_OTHER;
    }
    int32_t n = static_cast<int32_t>((t - r.clock) % kClocksPerQuarter);
    n += (j.d == 0 ? -1 : 0) + (r.d == 0 ? 1 : 0);
    // A phase already reached with no clock since the position needs no clock: the Song
    // Position Pointer that follows sets the position.
    const uint32_t count = n < 0 ? 0 : static_cast<uint32_t>(n);
    const bool known = r.position_known;
    static constexpr const char* before[] = {"c", "", "", "c"};
    static constexpr const char* after[] = {"p", "", "p", ""};
    const bool framed = change != STOPPED_STOPPED || known;
    int result = fix->run(framed ? before[change] : "");
    if (result == 0) {
        result = fix->clocks(count);
    }
    if (result == 0) {
        result = fix->run(framed ? after[change] : "");
    }
    if (result == 0 && j.d == 0) {
        result = fix->song_position();
    }
    return result;
}

// J's clock is behind: restart, then clock up to J's beat phase.
int recover_clock_behind(repair* fix, run_change change)
{
    const rtp_midi_chapter_q& r = *fix->r;
    const rtp_midi_q_target& j = fix->j;
    if (r.c != 1) {
        return RTP_MIDI_ERR_OTHER;
    }
    if (j.d == 0 && !valid_song_position(j.clock)) {
        return RTP_MIDI_ERR_OTHER;
    }
    const uint32_t m = j.clock % kClocksPerQuarter + (j.d == 1 ? 1 : 0);
    // Short and long restart prefixes from each run state.
    static constexpr const char* prefix_stopped[] = {"s", "spc"};
    static constexpr const char* prefix_running[] = {"ps", "pspc"};
    const bool long_prefix = j.clock == 0 && j.c == 1;
    const bool r_running = change == RUNNING_RUNNING || change == RUNNING_STOPPED;
    int result = fix->run(r_running ? prefix_running[long_prefix] : prefix_stopped[long_prefix]);
    if (result == 0) {
        result = fix->clocks(m);
    }
    if (result == 0 && j.n == 0) {
        result = fix->run("p");
    }
    if (result == 0 && j.d == 0 && j.clock != 0) {
        result = fix->song_position();
    }
    return result;
}

enum core_kind { CORE_CLOCK, CORE_START, CORE_CONTINUE, CORE_SPP, CORE_NONE };

// Same clock on both sides: only D, C or the run state differ.
int recover_same_clock(repair* fix, run_change change)
{
    const rtp_midi_chapter_q& r = *fix->r;
    const rtp_midi_q_target& j = fix->j;
    const uint32_t c = j.clock;
    if (j.d == 0 && !valid_song_position(c)) {
        return RTP_MIDI_ERR_OTHER;
    }
    core_kind core = CORE_NONE;
    if (j.d == 1 && r.d == 0) {
        core = CORE_CLOCK;
    } else if (j.d == 0 && r.d == 1) {
        core = c != 0 ? CORE_SPP : (j.c == 0 ? CORE_START : CORE_CONTINUE);
    } else if (j.c != r.c) {
        if (c != 0) {
            return RTP_MIDI_ERR_OTHER;
        }
        core = j.c == 1 ? CORE_CONTINUE : CORE_START;
    }
    const char* start_core = j.d == 1 ? "sk" : "s";
    const char* core_letters = core == CORE_CLOCK      ? "k"
                               : core == CORE_START    ? start_core
                               : core == CORE_CONTINUE ? "c"
                                                       : "";
    if (core == CORE_SPP) {
        static constexpr const char* before[] = {"", "", "p", ""};
        static constexpr const char* after[] = {"", "", "", "c"};
        int result = fix->run(before[change]);
        if (result == 0) {
            result = fix->song_position();
        }
        return result == 0 ? fix->run(after[change]) : result;
    }
    // Frames by core (rows) and run-state change (columns, in run_change order).
    static constexpr const char* frames[][4] = {
        /* clock    */ {"c*p", "*", "*p", "c*"},
        /* start    */ {"*p", "p*", "p*p", "*"},
        /* continue */ {"*p", "p*", "p*p", "*"},
        /* spp      */ {"", "", "", ""},
        /* none     */ {"", "", "p", ""},
    };
    const char* frame = frames[core][change];
    if (core == CORE_CLOCK && change == STOPPED_STOPPED && !r.position_known) {
        frame = "*";
    }
    if (core == CORE_NONE && change == STOPPED_RUNNING) {
        frame = j.c == 0 ? start_core : "c";
    }
    return fix->run(frame, core_letters);
}

}  // namespace

int32_t rjrs_chapter_q_CompareMidiClock(const rtp_midi_chapter_q& r, const rtp_midi_q_target& j)
{
    const uint32_t a = r.clock;
    const uint32_t b = j.clock;
    const uint32_t mask = RTP_MIDI_Q_CLOCK_WRAP - 1;
    if (a == b) {
        return 0;
    }
    if (a < b) {
        if (b - a > kHalfClockRange && !(a == 0 && r.d == 0)) {
            return static_cast<int32_t>((a - b) & mask);  // R ahead across the wrap
        }
        return -static_cast<int32_t>(b - a);
    }
    if (a - b > kHalfClockRange && !(b == 0 && j.d == 0)) {
        return -static_cast<int32_t>((b - a) & mask);  // J ahead across the wrap
    }
    return static_cast<int32_t>(a - b);
}

int rjrs_chapter_q_RecoverLostMidiMsg_NoSpp(rtp_midi_chapter_q* r, rtp_midi_rjrs_context* context,
                                            const rtp_midi_q_target& j)
{
    repair fix{r, context, j};
    if (r->n == 0 && j.n == 1 && !r->position_known) {
        const int result = fix.command('p');
        if (result != 0) {
            return result;
        }
    }
    const int32_t difference = rjrs_chapter_q_CompareMidiClock(*r, j);
    const run_change change = change_of(*r, j);
    int result = 0;
    if (difference < 0) {
        result = recover_clock_ahead(&fix, change);
    } else if (difference > 0) {
        result = recover_clock_behind(&fix, change);
    } else {
        result = recover_same_clock(&fix, change);
    }
    // A command that found no room keeps its status; any other failure is an unreachable state.
    return result == 0 || result == RTP_MIDI_ERR_JOURNAL_1 ? result : RTP_MIDI_ERR_OTHER;
}
