// Session control datagrams from the network ('I''N', 'Y''I', 'Y''O', 'B''Y', 'C''K', 'R''S'):
// each read by its reader, then a run of them through a listening slot's decision, the slot's
// state (waiting for an invitation, inviting, connected, an expected host) and the milliseconds
// before each datagram (so that half invitations expire) taken from the input.
// A decision's reply fits its buffer, and a session starts only with the expected host.

#include <cstring>

#include "crateloom/rtpmidi/rtp_midi_packet.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "fuzz/fuzz_input.h"

using crateloom::fuzz::FUZZ_INPUT;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZ_INPUT input(data, size);
    const netc_endpoint keyboard = netc_ipv4(127, 0, 0, 2, 5004);
    const netc_endpoint stranger = netc_ipv4(127, 0, 0, 3, 5004);

    rtp_midi_ses_peer_state slot;
    slot.state = input.Byte() % 3;
    slot.in_flags = input.Byte() & 3;
    slot.inviting = input.Flag();
    slot.invited = keyboard;
    slot.has_expected = input.Flag();
    slot.expected = keyboard;
    slot.invite_value = input.U32();
    std::strcpy(slot.name, "Crateloom");

    uint32_t now = 0;
    while (!input.Empty()) {
        const bool fromKeyboard = input.Flag();
        const bool onDataSocket = input.Flag();
        now += input.U16();
        const std::span<const std::uint8_t> datagram = input.Piece();

        // The readers on their own.
        uint32_t delay = 0;
        rtp_midi_invitation invitation;
        rtp_midi_clock clock;
        uint32_t ssrc = 0;
        uint16_t seq = 0;
        rtp_midi_ctrl_Command(datagram.data(), datagram.size());
        rtp_midi_ctrl_ReadVeltrane(datagram.data(), datagram.size(), &delay);
        rtp_midi_ctrl_ReadInvitation(datagram.data(), datagram.size(), &invitation);
        rtp_midi_ctrl_ReadCk(datagram.data(), datagram.size(), &clock); // its user checks the count
        rtp_midi_ctrl_ReadRs(datagram.data(), datagram.size(), &ssrc, &seq);

        rtp_midi_ses_decision decision;
        const netc_endpoint& from = fromKeyboard ? keyboard : stranger;
        rtp_midi_ses_HandleControl(&slot, onDataSocket, datagram.data(), datagram.size(), from, now, &decision);
        FUZZ_CHECK(decision.reply_length <= sizeof decision.reply);
        FUZZ_CHECK(decision.delay_ms <= RTP_MIDI_SES_MAX_DELAY_MS);
        if (decision.start != RTP_MIDI_SES_START_NONE && slot.has_expected) {
            FUZZ_CHECK(netc_same_address(from, keyboard));
        }
        FUZZ_CHECK(slot.name[RTP_MIDI_SES_NAME_BYTES - 1] == '\0');
    }
    return 0;
}
