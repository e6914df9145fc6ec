#include "crateloom/rtpmidi/rtp_midi_journal.h"

#include "crateloom/rtpmidi/rtp_status.h"

int rtp_midi_rjss_Initialize(rtp_midi_rjss* journal, uint8_t flag0, uint8_t flag1)
{
    *journal = rtp_midi_rjss{};
    journal->flags[0] = flag0;
    journal->flags[1] = flag1;
    return 0;
}

void rtp_midi_rjss_Finalize(rtp_midi_rjss* journal)
{
    *journal = rtp_midi_rjss{};
}

int rtp_midi_rjss_Reserve(rtp_midi_rjss*, const rtp_midi_midi_msg*)
{
    return 0;
}

int rtp_midi_rjss_UndoReserve(rtp_midi_rjss*, const rtp_midi_midi_msg*)
{
    return 0;
}

int rtp_midi_rjss_SetCheckpoint(rtp_midi_rjss* journal, uint16_t seq)
{
    journal->checkpoint = seq;
    journal->has_checkpoint = true;
    return 0;
}

int rtp_midi_rjss_RecordSent(rtp_midi_rjss*, uint16_t, rtp_midi_midi_msg_list*, uint64_t)
{
    return 0;
}

int rtp_midi_rjss_Build(rtp_midi_rjss*, uint8_t*, size_t, size_t* length)
{
    *length = 0;
    return 0;
}

int rtp_midi_rjss_TrimOldest(rtp_midi_rjss*)
{
    return RTP_MIDI_ERR_STATE;
}

int rtp_midi_rjss_Trim(rtp_midi_rjss* journal, uint16_t seq)
{
    journal->checkpoint = static_cast<uint16_t>(seq + 1);
    return 0;
}

bool rtp_midi_rjss_Keeps(const rtp_midi_rjss*, const rtp_midi_midi_msg*)
{
    return false;
}

int rtp_midi_rjrs_Initialize(rtp_midi_rjrs* journal, uint8_t option, uint8_t flag0, uint8_t flag1)
{
    *journal = rtp_midi_rjrs{};
    journal->option = option;
    journal->flags[0] = flag0;
    journal->flags[1] = flag1;
    return 0;
}

void rtp_midi_rjrs_Finalize(rtp_midi_rjrs* journal)
{
    *journal = rtp_midi_rjrs{};
}

int rtp_midi_rjrs_SetCheckpoint(rtp_midi_rjrs* journal, uint16_t seq)
{
    journal->checkpoint = seq;
    journal->has_checkpoint = true;
    return 0;
}

int rtp_midi_rjrs_Trim(rtp_midi_rjrs* journal, uint16_t checkpoint)
{
    journal->checkpoint = checkpoint;
    journal->has_checkpoint = true;
    return 0;
}

int rtp_midi_rjrs_Reserve(rtp_midi_rjrs*, const rtp_midi_midi_msg*)
{
    return 0;
}

int rtp_midi_rjrs_UndoReserve(rtp_midi_rjrs*, const rtp_midi_midi_msg*)
{
    return 0;
}

int rtp_midi_rjrs_Update(rtp_midi_rjrs*, const rtp_midi_midi_msg*)
{
    return 0;
}

int rtp_midi_rjrs_UpdateLate(rtp_midi_rjrs*, rtp_midi_midi_msg*)
{
    // The journal keeps no bytes yet: the argument answer tells the caller to free the message
    // without counting a failure.
    return RTP_MIDI_ERR_ARGUMENT;
}

int rtp_midi_rjrs_RecoverLostMidiMsg(rtp_midi_rjrs*, const rtp_midi_recovery* request)
{
    const rtp_midi_payload_frame* frame = request->frame;
    if (frame->jy == 0 && frame->ja == 0) {
        return 0;  // the journal says nothing changed since its checkpoint
    }
    return RTP_MIDI_ERR_JOURNAL_UNRECOVERABLE;
}
