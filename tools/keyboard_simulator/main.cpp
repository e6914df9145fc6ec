// keyboard-simulator: plays a keyboard as a separate program.
//   keyboard-simulator --root <folder> [--model <name>] [--port <tcp port>] [--bind <address>]
//                      [--rtp-midi <inviter address>]
// Serves the Zfp file protocol on <address> (127.0.0.1 by default) and port (10501 by default).
// With --rtp-midi it also listens for an RTP-MIDI invitation from that host (UDP 5014/5015) and
// answers identity requests and the file protocol in System Exclusive over the session.
// Prints "READY <tcp port>" when it serves; ends on SIGINT, SIGTERM or when stdin closes.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "tools/keyboard_simulator/transports.h"

namespace {

crateloom::tools::MidiEndpoint* networkEndpoint = nullptr;

uint8_t receiveFromSession(const uint8_t* bytes, int length) {
    if (networkEndpoint != nullptr && length > 0) networkEndpoint->fromProgram(bytes, size_t(length));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace crateloom::tools;
    std::string root;
    std::string model = "ZRD-QT52";
    std::string bind = "127.0.0.1";
    std::string inviter;
    long port = crateloom::connection::zfp::kDefaultPort;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--root") == 0) root = argv[i + 1];
        else if (std::strcmp(argv[i], "--model") == 0) model = argv[i + 1];
        else if (std::strcmp(argv[i], "--port") == 0) port = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--bind") == 0) bind = argv[i + 1];
        else if (std::strcmp(argv[i], "--rtp-midi") == 0) inviter = argv[i + 1];
    }
    const auto found = findModel(model);
    if (root.empty() || !found || port < 0 || port > 65535) {
        std::fprintf(stderr,
                     "usage: keyboard-simulator --root <folder> [--model <name>] [--port <n>] "
                     "[--bind <address>] [--rtp-midi <inviter address>]\n");
        return 2;
    }
    KeyboardSimulator keyboard({root, *found});
    ZfpServer server(keyboard, uint16_t(port), bind);
    if (!server.listening()) {
        std::fprintf(stderr, "keyboard-simulator: cannot listen on %s:%ld\n", bind.c_str(), port);
        return 1;
    }

    int handle = -1;
    std::unique_ptr<MidiEndpoint> endpoint;
    if (!inviter.empty()) {
        netc_endpoint peer;
        handle = rmidi_InitModule(&receiveFromSession);
        if (handle < 0 || netc_pton(NETC_FAMILY_IPV4, inviter.c_str(), &peer) != 0 ||
            rtp_midi_ses_AcceptPeer(handle, &peer) != 0) {
            std::fprintf(stderr, "keyboard-simulator: the RTP-MIDI session does not start\n");
            return 1;
        }
        endpoint = std::make_unique<MidiEndpoint>(keyboard, [handle](const uint8_t* bytes,
                                                                     size_t length) {
            rmidi_PutMidiEvent(handle, bytes, int(length));
        });
        networkEndpoint = endpoint.get();
    }

    std::printf("READY %u\n", unsigned(server.port()));
    std::fflush(stdout);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Ends on a signal or when the parent closes stdin.
    std::thread([] {
        char line[64];
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
        }
        ::kill(::getpid(), SIGTERM);
    }).detach();
    int received = 0;
    sigwait(&signals, &received);

    networkEndpoint = nullptr;
    endpoint.reset();
    if (handle >= 0) {
        rmidi_DeleteSession(handle);
        rmidi_EndModule(handle);
    }
    server.stop();
    return 0;
}
