// MIDI packets from the keyboard as the MIDI port receives them: joined into System Exclusive
// messages by the assembler, decoded as file-protocol messages, and their bodies read by the
// file client. A decoded message encodes and decodes to itself.

#include "crateloom/connection/midi_port.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/file_replies.h"

using namespace crateloom;
using crateloom::fuzz::FUZZ_INPUT;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZ_INPUT input(data, size);
    connection::SysExAssembler assembler;
    std::deque<connection::Bytes> bodies;
    while (!input.Empty()) {
        const std::span<const std::uint8_t> packet = input.Piece();
        for (const connection::Bytes& message : assembler.feed(packet)) {
            // Pieces are joined up to the capacity; a packet that is whole passes as it is.
            FUZZ_CHECK(!message.empty() &&
                       (message.size() <= connection::SysExAssembler::kCapacity || message.size() == packet.size()));
            if (!connection::sysex::isFileProtocol(message)) {
                continue;
            }
            auto decoded = connection::sysex::decode(message);
            if (!decoded) {
                continue;
            }
            FUZZ_CHECK(connection::sysex::decode(connection::sysex::encode(*decoded)) == decoded);
            bodies.push_back(std::move(decoded->body));
        }
    }
    fuzz::RunFileClient(std::move(bodies));
    return 0;
}
