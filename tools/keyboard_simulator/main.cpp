// keyboard-simulator: plays a keyboard for manual tests of the program.
//   keyboard-simulator --root <folder> [--model <name>] [--port <tcp port>]
// Serves the Zfp file protocol on 127.0.0.1 (port 10501 by default) until interrupted.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tools/keyboard_simulator/transports.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
    using namespace crateloom::tools;
    std::string root;
    std::string model = "ZRD-QT52";
    long port = crateloom::connection::zfp::kDefaultPort;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--root") == 0) root = argv[i + 1];
        else if (std::strcmp(argv[i], "--model") == 0) model = argv[i + 1];
        else if (std::strcmp(argv[i], "--port") == 0) port = std::strtol(argv[i + 1], nullptr, 10);
    }
    const auto found = findModel(model);
    if (root.empty() || !found || port < 0 || port > 65535) {
        std::fprintf(stderr, "usage: keyboard-simulator --root <folder> [--model <name>] [--port <n>]\n");
        return 2;
    }
    KeyboardSimulator keyboard({root, *found});
    ZfpServer server(keyboard, uint16_t(port));
    if (!server.listening()) {
        std::fprintf(stderr, "keyboard-simulator: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::printf("keyboard-simulator: %s on 127.0.0.1:%u, drive folder %s\n", model.c_str(),
                unsigned(server.port()), root.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested) ::pause();
    server.stop();
    return 0;
}
