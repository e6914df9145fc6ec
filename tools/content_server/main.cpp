// content-server: the local content server as a separate program. What it serves and the
// commands it reads on stdin are in kUsage below (`content-server --help`) and README.md.

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/content_server/content_server.h"

namespace {

using namespace crateloom::tools;

// Goes to stdout for --help and to stderr after a bad option, both times as plain text and not as
// a format string, so a percent sign in it needs no escaping. The words and options listed here
// are matched by hand in parseBehaviour, runCommand and main, so a change to one side has to be
// made on the other.
const char kUsage[] = R"(usage: content-server [options]

Serves the content server's REST API, its download endpoint, zip archives and recommendation
files from fixture files over HTTP on 127.0.0.1, for tests and for trying the program without
the real server. Point the program at it with CRATELOOM_CONTENT_API_BASE_URL and
CRATELOOM_DOWNLOAD_HOST set to the printed address.

options:
  --fixtures <folder>   the fixture files (default: the repository's tools/content_server/fixtures,
                        the records the App's tests check); the local catalogue, in which every
                        item installs, plays and is recommended, is the build tree's
                        tools/content_server/catalogue
  --port <n>            the TCP port (0, the default: any free port)
  --bind <address>      the address to listen on (127.0.0.1)
  --page-size <n>       records per catalogue page (20)
  --help                this text

Prints "READY <port> <address>", e.g. "READY 40123 http://127.0.0.1:40123". Ends when stdin
closes, or on SIGINT or SIGTERM.

commands on stdin, one a line, each answered by "OK", "ERROR <reason>" or a listing:
  script <path> [status=<n>] [delay=<ms>] [hold] [silent] [cut=<bytes>] [cut-stall]
         [malformed] [every] [body=<text to the end of the line>]
                       how the next request of <path> is answered (every: each one from now
                       on); <path> is the target as sent, and may end in "*" to match every
                       target it begins. status: that status; delay: the answer <ms> later;
                       hold: only after "release"; silent: never; cut: the head and <bytes> of
                       the body, then the connection closes (cut-stall: goes silent);
                       malformed: a JSON text broken off; body: that body
  release <path>        send the held answers of <path>
  clear                 forget every script
  page-size <n>         records per catalogue page from now on
  requests              every request so far: "REQUEST <method> <path> answered|open", its
                        headers indented below it, then "END <count>"
)";

// Reads the rest of a script line, after the command and path have been taken from the stream.
// Later words overwrite earlier ones, so of "malformed" and "body=" the last one given counts. On
// false, error holds the reason and behaviour may be half filled, so the caller must not use it.
bool parseBehaviour(std::istringstream& words, PathBehaviour& behaviour, Calls& calls,
                    std::string& error) {
    std::string word;
    while (words >> word) {
        // Splits at the first "=", so "body=a=b" gives the name "body" and the value "a=b". A word
        // without "=" gets an empty value, which the number parsers refuse by throwing: a bare
        // "status" ends as "bad number in status".
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        try {
            if (name == "status") {
                behaviour.status = std::stoi(value);
            } else if (name == "delay") {
                behaviour.delay = std::chrono::milliseconds(std::stoll(value));
            } else if (name == "cut") {
                behaviour.cutAfter = std::stoull(value);
            } else if (name == "body") {
                // The stream stopped at the first space, so the body is put together from two
                // parts: "body=a b c" gives the value "a" and the rest " b c". This uses up the
                // line, so other words must come before "body=", or they become body text.
                std::string rest;
                std::getline(words, rest);
                behaviour.body = value + rest;
            } else if (word == "hold") {
                behaviour.held = true;
            } else if (word == "silent") {
                behaviour.silent = true;
            } else if (word == "cut-stall") {
                behaviour.stallAfterCut = true;
            } else if (word == "malformed") {
                behaviour.body = PathBehaviour::malformed().body;
            } else if (word == "every") {
                calls = Calls::Every;
            } else {
                error = "unknown word " + word;
                return false;
            }
        } catch (const std::exception&) {
            // Reached for text that is no number as well as for one too large for its type, since
            // std::stoi and its relatives throw in both cases.
            error = "bad number in " + word;
            return false;
        }
    }
    return true;
}

void listRequests(const LocalContentServer& server) {
    // One copy serves both the listing and the count after END, so the two agree even if the
    // server's thread records another request meanwhile.
    const auto requests = server.requests();
    for (const auto& request : requests) {
        // Tells two states apart only: a request whose client left before its answer is listed as
        // "open" too.
        std::cout << "REQUEST " << request.method << ' ' << request.path << ' '
                  << (request.answered ? "answered" : "open") << '\n';
        for (const auto& [name, value] : request.headers) {
            std::cout << "  " << name << ": " << value << '\n';
        }
    }
    // END closes the listing in place of "OK", and std::endl flushes it. Without the flush, a
    // program reading through a pipe could wait for lines still in the buffer.
    std::cout << "END " << requests.size() << std::endl;
}

void runCommand(LocalContentServer& server, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    std::string path;
    words >> command;
    // The path is read inside the condition, so a "script" without one matches no branch and is
    // answered as an unknown command. The same goes for "release" without a path and for
    // "page-size" without a number above zero.
    if (command == "script" && words >> path) {
        PathBehaviour behaviour;
        Calls calls = Calls::Next;
        std::string error;
        if (!parseBehaviour(words, behaviour, calls, error)) {
            std::cout << "ERROR " << error << std::endl;
            // Leaves before server.script(), so a line with one bad word sets up nothing at all.
            return;
        }
        server.script(path, behaviour, calls);
    } else if (command == "release" && words >> path) {
        server.release(path);
    } else if (command == "clear") {
        server.clearScripts();
    } else if (int size = 0; command == "page-size" && words >> size && size > 0) {
        server.setPageSize(size);
    } else if (command == "requests") {
        listRequests(server);
        return;
    } else {
        std::cout << "ERROR unknown command: " << line << std::endl;
        return;
    }
    std::cout << "OK" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    // Declared before the server so that it exists while the server's thread runs and is destroyed
    // after it. This thread never enters an event loop; it blocks on stdin below.
    QCoreApplication application(argc, argv);
    LocalContentServer::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that needs a value but stands last fails its own test and falls through to the
        // usage error. The branches take the value with ++i, so it is not read again as an option.
        const bool hasValue = i + 1 < argc;
        try {
            if (argument == "--help") {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (argument == "--fixtures" && hasValue) {
                options.fixtures = argv[++i];
            } else if (argument == "--port" && hasValue) {
                options.port = static_cast<quint16>(std::stoul(argv[++i]));
            } else if (argument == "--bind" && hasValue) {
                options.bind = QString::fromLocal8Bit(argv[++i]);
            } else if (argument == "--page-size" && hasValue) {
                options.pageSize = std::stoi(argv[++i]);
            } else {
                std::fprintf(stderr, "content-server: unknown or incomplete option %s\n\n%s",
                             argument.c_str(), kUsage);
                return 2;
            }
        } catch (const std::exception&) {
            // The name was copied before i moved on, so "--port abc" is reported as "--port needs
            // a number".
            std::fprintf(stderr, "content-server: %s needs a number\n", argument.c_str());
            return 2;
        }
    }

    LocalContentServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "content-server: cannot listen on %s:%u: %s\n",
                     options.bind.toLocal8Bit().constData(), options.port,
                     server.errorString().c_str());
        return 1;
    }
    // Uses the server's port and not options.port, which is still 0 when any free port was asked
    // for. The flush matters: a parent process waits for this line before it connects.
    std::cout << "READY " << server.port() << ' ' << server.origin() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        // An empty line gets no reply at all, so a client must not wait for one.
        if (!line.empty()) runCommand(server, line);
    }
    // Reached when stdin closes. The server's destructor then closes its connections and stops
    // listening.
    return 0;
}
