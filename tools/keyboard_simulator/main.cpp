// keyboard-simulator: plays one or more keyboards as a separate program. What it serves and the
// commands it reads on stdin are in kUsage below (`keyboard-simulator --help`) and README.md.

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "crateloom/rtpmidi/rmidi_main.h"
#include "crateloom/rtpmidi/rtp_midi_ses.h"
#include "tools/keyboard_simulator/transports.h"

namespace {

namespace fs = std::filesystem;
using namespace crateloom::tools;

// This is a printf format: printUsage fills the two %s, models first and operations second. A
// percent sign added to the text has to be doubled.
const char kUsage[] = R"(usage: keyboard-simulator --root <folder> [options]

Plays Veltrane keyboards for tests and for trying the program without one. Each keyboard keeps
its drives ("USER:" and the expansion drive "I:") in folders below --root.

options:
  --root <folder>          where the keyboards' drives live (required); with several keyboards
                           keyboard <n> uses <folder>/keyboard-<n>
  --keyboard <spec>        one simulated keyboard; give it once per keyboard. <spec> is
                           model=<model>[,serial=<text>][,version=<text>][,name=<device name>]
                           (serial "123", version "1.10", name "Digital Keyboard" by default)
  --model <model>          the one keyboard's model when no --keyboard is given (ZRD-QT52)
  --serial <text>          the one keyboard's serial number when no --keyboard is given (123)
  --port <n>               TCP port of keyboard 1's file protocol (10501; 0: any free port);
                           the other keyboards take free ports
  --bind <address>         address the file protocol listens on (127.0.0.1)
  --rtp-midi <address>     accept an RTP-MIDI session from that host (UDP 5014/5015) for
                           keyboard 1: identity and the file protocol in System Exclusive
  --midi-sockets <folder>  give every keyboard a local MIDI socket <folder>/keyboard-<n>.midi
                           and its device name in <folder>/keyboard-<n>.name (see README.md)
  --tcp-link <model>       the link each TCP connection passes through, and
  --midi-link <model>      the link of each MIDI road (socket connection, RTP-MIDI session):
                           delay=<ms one way>,rate=<bytes per second>,lost-after=<bytes>, each
                           part optional (no delay, no limit, never lost by default)
  --capacity <MiB>         the size of each drive (64)
  --help                   this text

models: %s

Prints one line "KEYBOARD <n> model=<model> serial=<text> port=<tcp port>[ midi=<socket>]" per
keyboard, then "READY <port of keyboard 1>". Ends on SIGINT, SIGTERM or when stdin closes.

commands on stdin, one a line, each answered by one line ("OK ...", "ERROR <reason>" or COUNTS):
  script <n> <operation> [code=<c>] [delay=<ms>] [withhold] [every]
                           how keyboard <n> answers the next request of that kind (every: each
                           one from now on): the result code <c> instead of doing it, the reply
                           <ms> later, or no reply at all
  clear <n>                forget keyboard <n>'s scripts
  counts <n>               "COUNTS <n> <operation>=<requests> ..." for every operation
  unplug <n>               remove keyboard <n>'s MIDI socket; open connections close
  plug <n> [serial=<text>] [version=<text>]
                           make it again; with a serial number or version, as another keyboard
                           of its model swapped in at that port (its drives stay)
operations: %s
)";

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string modelNames() {
    std::vector<std::string> names;
    for (const auto& model : knownModels()) names.push_back(model.name);
    return joined(names);
}

// Walks the same table as the counts command, so an operation added there shows up in the help and
// in the counts alike.
std::string operationNames() {
    std::vector<std::string> names;
    for (const auto& entry : kOperationNames) names.push_back(entry.name);
    return joined(names);
}

void printUsage(FILE* out) { std::fprintf(out, kUsage, modelNames().c_str(), operationNames().c_str()); }

// The model has no usable default, its name being empty, so parseKeyboard insists on one; the
// other fields can be left out.
struct KeyboardSpec {
    SimulatedModel model;
    std::string serial = "123";
    std::string version = "1.10";
    std::string deviceName = "Digital Keyboard";
};

// What parseArguments hands over has a root and at least one keyboard, which main relies on when
// it takes the first. An empty inviter means no RTP-MIDI session, and an empty midiSockets means
// no MIDI sockets.
struct Arguments {
    fs::path root;
    std::vector<KeyboardSpec> keyboards;
    long port = crateloom::connection::zfp::kDefaultPort;
    std::string bind = "127.0.0.1";
    std::string inviter;
    fs::path midiSockets;
    LinkModel tcpLink;
    LinkModel midiLink;
    uint64_t capacity = 64u << 20;
};

// The whole text must be a decimal number that fits int32_t: "12" gives 12, while "", "12ms" and
// "3000000000" give nothing. strtol allows leading blanks and a sign, so "+5" is 5.
std::optional<int32_t> integer(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return int32_t(value);
}

std::variant<KeyboardSpec, std::string> parseKeyboard(const std::string& text) {
    KeyboardSpec spec;
    bool withModel = false;
    std::istringstream fields(text);
    std::string field;
    // Fields end at commas, so no value can contain one, though blanks are fine, as in "name=My
    // Keys". An empty text has no fields at all and falls through to the missing model below.
    while (std::getline(fields, field, ',')) {
        // The split is at the first equals sign, so later ones belong to the value: "serial=a=b"
        // gives the serial "a=b".
        const size_t equals = field.find('=');
        const std::string key = field.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
        if (equals == std::string::npos || value.empty()) return "\"" + field + "\" is not <key>=<value>";
        if (key == "model") {
            const auto model = findModel(value);
            if (!model) return "no model \"" + value + "\"";
            spec.model = *model;
            withModel = true;
        } else if (key == "serial") {
            spec.serial = value;
        } else if (key == "version") {
            spec.version = value;
        } else if (key == "name") {
            spec.deviceName = value;
        } else {
            return "no key \"" + key + "\" in a keyboard";
        }
    }
    if (!withModel) return "a keyboard needs model=<model>";
    return spec;
}

// The arguments, nothing for --help, or what is wrong.
std::variant<Arguments, std::monostate, std::string> parseArguments(int argc, char** argv) {
    // Options are taken from left to right and the first error ends the reading, so --help counts
    // only when it is reached before one.
    Arguments arguments;
    // Kept apart from the keyboards until the loop is over, because --keyboard may come before or
    // after them. Being optional, they also tell an option not given from one given its default
    // value.
    std::optional<std::string> model;
    std::optional<std::string> serial;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") return std::monostate{};
        // Options other than --help take a value, so this test comes before the name is looked at:
        // an unknown option in last place is reported as lacking a value.
        if (i + 1 >= argc) return option + " needs a value";
        const std::string value = argv[++i];
        if (option == "--root") {
            arguments.root = value;
        } else if (option == "--keyboard") {
            auto spec = parseKeyboard(value);
            if (auto* error = std::get_if<std::string>(&spec)) return *error;
            arguments.keyboards.push_back(std::get<KeyboardSpec>(spec));
        } else if (option == "--model") {
            model = value;
        } else if (option == "--serial") {
            serial = value;
        } else if (option == "--port") {
            const auto port = integer(value);
            // The range matters later: main narrows the number to uint16_t, where 65536 would turn
            // into 0.
            if (!port || *port < 0 || *port > 65535) return "no port \"" + value + "\"";
            arguments.port = *port;
        } else if (option == "--bind") {
            arguments.bind = value;
        } else if (option == "--rtp-midi") {
            arguments.inviter = value;
        } else if (option == "--midi-sockets") {
            arguments.midiSockets = value;
        } else if (option == "--tcp-link" || option == "--midi-link") {
            auto model = parseLinkModel(value);
            if (auto* error = std::get_if<std::string>(&model)) return option + ": " + *error;
            (option == "--tcp-link" ? arguments.tcpLink : arguments.midiLink) = std::get<LinkModel>(model);
        } else if (option == "--capacity") {
            const auto mebibytes = integer(value);
            if (!mebibytes || *mebibytes <= 0) return "no capacity \"" + value + "\"";
            // Mebibytes to bytes, widened before the shift: 64 gives 67108864, and the largest
            // int32_t still fits.
            arguments.capacity = uint64_t(*mebibytes) << 20;
        } else {
            return "no option " + option;
        }
    }
    if (arguments.root.empty()) return std::string("--root is required");
    if (arguments.keyboards.empty()) {
        // The model goes through parseKeyboard so that an unknown name gets the same check and
        // message as with --keyboard. The serial is set directly below and may therefore contain
        // commas.
        auto spec = parseKeyboard("model=" + model.value_or("ZRD-QT52"));
        if (auto* error = std::get_if<std::string>(&spec)) return *error;
        arguments.keyboards.push_back(std::get<KeyboardSpec>(spec));
        if (serial) arguments.keyboards.back().serial = *serial;
    } else if (model || serial) {
        return std::string("--model and --serial describe the one keyboard; with --keyboard give them there");
    }
    return arguments;
}

// One keyboard of the program and its roads.
struct Keyboard {
    // Members are destroyed from the last to the first, so the two servers go before the simulator
    // they were built on. Keep the simulator declared above them.
    KeyboardSpec spec;
    std::string id;
    std::unique_ptr<KeyboardSimulator> simulator;
    std::unique_ptr<ZfpServer> server;
    std::unique_ptr<MidiSocketServer> midi;  // while plugged in
};

// The session's callback is a plain function with no argument for an object, so it finds its
// endpoint here. While this is null, before the endpoint is made and again at the end, bytes that
// come in are dropped.
crateloom::tools::MidiEndpoint* networkEndpoint = nullptr;

uint8_t receiveFromSession(const uint8_t* bytes, int length) {
    if (networkEndpoint != nullptr && length > 0) networkEndpoint->fromProgram(bytes, size_t(length));
    return 0;
}

// One command from stdin; the line to answer it with.
std::string runCommand(const std::string& line, std::vector<Keyboard>& keyboards, const Arguments& arguments) {
    const fs::path& midiFolder = arguments.midiSockets;
    std::istringstream in(line);
    std::vector<std::string> words;
    // Words end at blanks, so a serial number given to plug cannot contain one: "serial=A 1" is
    // read as "serial=A" and "1", and the second word is refused.
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return "ERROR empty command";
    const std::string& verb = words[0];
    // The keyboard is looked up before the verb is, so an unknown command without a number is
    // answered as having no keyboard. Numbers count from 1, the vector from 0.
    const auto number = words.size() > 1 ? integer(words[1]) : std::nullopt;
    if (!number || *number < 1 || size_t(*number) > keyboards.size()) return "ERROR no keyboard in \"" + line + "\"";
    Keyboard& keyboard = keyboards[size_t(*number - 1)];

    if (verb == "script") {
        const auto operation = words.size() > 2 ? operationNamed(words[2]) : std::nullopt;
        if (!operation) return "ERROR no operation in \"" + line + "\"";
        Behaviour behaviour;
        Calls calls = Calls::Next;
        // The words are all read before the simulator is told anything, so a bad one leaves its
        // scripts as they were. For "script 1 send delay=200 every" the loop sees "delay=200" and
        // "every", and the behaviour is a 200 ms delay for sends from then on. rfind from position
        // 0 matches just a prefix.
        for (size_t i = 3; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "withhold") {
                behaviour.withhold = true;
            } else if (word == "every") {
                calls = Calls::Every;
            } else if (word.rfind("code=", 0) == 0 && integer(word.substr(5))) {
                behaviour.code = *integer(word.substr(5));
            } else if (word.rfind("delay=", 0) == 0 && integer(word.substr(6)) && *integer(word.substr(6)) >= 0) {
                behaviour.delay = std::chrono::milliseconds(*integer(word.substr(6)));
            } else {
                return "ERROR \"" + word + "\" in \"" + line + "\"";
            }
        }
        keyboard.simulator->script(*operation, behaviour, calls);
    } else if (verb == "clear") {
        keyboard.simulator->clearScripts();
    } else if (verb == "counts") {
        std::string counts = "COUNTS " + words[1];
        for (const auto& entry : kOperationNames) {
            counts += " " + std::string(entry.name) + "=" +
                      std::to_string(keyboard.simulator->requestCount(entry.operation));
        }
        // The counts are themselves the answer, so this does not reach the OK line at the end.
        return counts;
    } else if (verb == "unplug" || verb == "plug") {
        if (midiFolder.empty()) return "ERROR no --midi-sockets";
        // Changes go into a copy first, so that a bad word is answered with an error while the
        // keyboard stays plugged in under its old identity.
        KeyboardSpec swapped = keyboard.spec;
        for (size_t i = 2; i < words.size(); ++i) {
            const std::string& word = words[i];
            // The length test refuses an empty value, "serial=" itself being 7 characters. As the
            // verb must be plug, any extra word after unplug is an error.
            if (verb == "plug" && word.rfind("serial=", 0) == 0 && word.size() > 7) {
                swapped.serial = word.substr(7);
            } else if (verb == "plug" && word.rfind("version=", 0) == 0 && word.size() > 8) {
                swapped.version = word.substr(8);
            } else {
                return "ERROR \"" + word + "\" in \"" + line + "\"";
            }
        }
        // Both verbs begin by closing the old socket. For plug it has to be gone before a new one
        // opens under the same folder and id, and the identity then changes while no MIDI socket
        // is there to report it.
        keyboard.midi.reset();
        if (verb == "plug") {
            // Kept for later commands: after "plug 1 serial=77", a plain "plug 1" still has the
            // serial number 77.
            keyboard.spec = swapped;
            keyboard.simulator->setIdentity(swapped.serial, swapped.version);
            keyboard.midi = std::make_unique<MidiSocketServer>(*keyboard.simulator, midiFolder, keyboard.id,
                                                               keyboard.spec.deviceName, arguments.midiLink);
            if (!keyboard.midi->listening()) return "ERROR the MIDI socket does not open";
        }
    } else {
        return "ERROR no command \"" + verb + "\"";
    }
    return "OK " + line;
}

// Reads commands until stdin closes or a signal ends the program.
void serveCommands(std::vector<Keyboard>& keyboards, const Arguments& arguments) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A signalfd receives signals only while they are blocked, which main has seen to before
    // calling this; otherwise their default action would end the process without the orderly
    // shutdown.
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC);
    std::string pending;
    while (true) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The signal itself is not read, since either one just ends the loop. It is looked at
        // before stdin, so commands that arrive together with a signal are not run.
        if (fds[1].revents) break;
        char chunk[512];
        // poll has no timeout and the signal descriptor is quiet, so something happened on stdin
        // and the read does not block. A closed pipe also ends up here and reads as 0 bytes.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(chunk, size_t(n));
        // One read may bring several lines or part of one: after "counts 1\ncou" the first is
        // answered and "cou" waits for the rest. A last line without its newline is not run when
        // stdin closes.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A blank line gets no answer, so a program that counts answers must not expect one
            // for it.
            if (line.empty()) continue;
            std::printf("%s\n", runCommand(line, keyboards, arguments).c_str());
            // Into a pipe, stdout is buffered in full; without the flush the other side would wait
            // for an answer still held here.
            std::fflush(stdout);
        }
    }
    ::close(signalFd);
}

}  // namespace

// Ends with 2 for bad arguments, 1 when a port, a MIDI socket or the RTP-MIDI session does not
// open, and 0 otherwise, --help included.
int main(int argc, char** argv) {
    auto parsed = parseArguments(argc, argv);
    if (std::holds_alternative<std::monostate>(parsed)) {
        printUsage(stdout);
        return 0;
    }
    if (auto* error = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "keyboard-simulator: %s (--help gives the usage)\n", error->c_str());
        return 2;
    }
    const Arguments& arguments = std::get<Arguments>(parsed);

    // Blocked in every thread, so that only the command loop takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread takes over the mask of the one that starts it, so this has to come before the
    // servers and the session are made.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::vector<Keyboard> keyboards;
    const bool several = arguments.keyboards.size() > 1;
    for (size_t i = 0; i < arguments.keyboards.size(); ++i) {
        const KeyboardSpec& spec = arguments.keyboards[i];
        // Adding a keyboard may move the earlier ones in memory, so this reference is good for one
        // turn of the loop. The simulators sit behind unique_ptr and keep their addresses, which
        // the servers depend on.
        Keyboard& keyboard = keyboards.emplace_back();
        keyboard.spec = spec;
        keyboard.id = "keyboard-" + std::to_string(i + 1);
        KeyboardSimulator::Options options;
        // Several keyboards must not share drive folders. With --root r, one keyboard uses r
        // itself, while two use r/keyboard-1 and r/keyboard-2, so adding a second one also changes
        // where the first looks for its files.
        options.root = several ? arguments.root / keyboard.id : arguments.root;
        options.model = spec.model;
        options.version = spec.version;
        options.serialNumber = spec.serial;
        // The options start out with the default drives, and just their size is changed here.
        for (SimulatedDrive& drive : options.drives) drive.capacity = arguments.capacity;
        keyboard.simulator = std::make_unique<KeyboardSimulator>(std::move(options));
        // The chosen port can serve one keyboard, so the others ask for 0, any free port; the
        // KEYBOARD lines below tell which they got.
        const uint16_t port = i == 0 ? uint16_t(arguments.port) : 0;
        keyboard.server = std::make_unique<ZfpServer>(*keyboard.simulator, port, arguments.bind);
        keyboard.server->setLinkModel(arguments.tcpLink);
        if (!keyboard.server->listening()) {
            std::fprintf(stderr, "keyboard-simulator: cannot listen on %s:%u\n", arguments.bind.c_str(), port);
            return 1;
        }
        if (!arguments.midiSockets.empty()) {
            keyboard.midi = std::make_unique<MidiSocketServer>(*keyboard.simulator, arguments.midiSockets,
                                                               keyboard.id, spec.deviceName, arguments.midiLink);
            if (!keyboard.midi->listening()) {
                std::fprintf(stderr, "keyboard-simulator: cannot open the MIDI socket in %s\n",
                             arguments.midiSockets.c_str());
                return 1;
            }
        }
    }

    // Stays -1 without --rtp-midi, which is how the shutdown knows that there is no session to
    // end.
    int handle = -1;
    std::unique_ptr<MidiEndpoint> endpoint;
    if (!arguments.inviter.empty()) {
        netc_endpoint peer;
        handle = rmidi_InitModule(&receiveFromSession);
        // The steps run in this order and stop at the first that fails, so no peer is accepted
        // without a module handle and a readable IPv4 address.
        if (handle < 0 || netc_pton(NETC_FAMILY_IPV4, arguments.inviter.c_str(), &peer) != 0 ||
            rtp_midi_ses_AcceptPeer(handle, &peer) != 0) {
            std::fprintf(stderr, "keyboard-simulator: the RTP-MIDI session does not start\n");
            return 1;
        }
        endpoint = std::make_unique<MidiEndpoint>(
            *keyboards.front().simulator,
            [handle](const uint8_t* bytes, size_t length) { rmidi_PutMidiEvent(handle, bytes, int(length)); }, 0,
            arguments.midiLink);
        // Set once the endpoint is complete, because the session is already running and its
        // callback may come at any time.
        networkEndpoint = endpoint.get();
    }

    // Printed after all roads are open, so a program that waits for READY can connect at once. The
    // ports come from the servers, as the one asked for may have been 0.
    for (size_t i = 0; i < keyboards.size(); ++i) {
        const Keyboard& keyboard = keyboards[i];
        std::printf("KEYBOARD %zu model=%s serial=%s port=%u", i + 1, keyboard.spec.model.name.c_str(),
                    keyboard.spec.serial.c_str(), unsigned(keyboard.server->port()));
        if (keyboard.midi) std::printf(" midi=%s", keyboard.midi->socketPath().c_str());
        std::printf("\n");
    }
    std::printf("READY %u\n", unsigned(keyboards.front().server->port()));
    std::fflush(stdout);

    serveCommands(keyboards, arguments);

    // Scripted delays are cut short first, so that closing the roads does not have to sit out a
    // long one.
    for (Keyboard& keyboard : keyboards) keyboard.simulator->interruptWaits();
    // The order matters: the callback must lose its pointer before the endpoint goes, and the
    // endpoint must go before the session, since it sends through that session's handle.
    networkEndpoint = nullptr;
    endpoint.reset();
    if (handle >= 0) {
        rmidi_DeleteSession(handle);
        rmidi_EndModule(handle);
    }
    // The roads are closed while all simulators still exist; those go with the vector when main
    // returns.
    for (Keyboard& keyboard : keyboards) {
        keyboard.midi.reset();
        keyboard.server->stop();
    }
    return 0;
}
