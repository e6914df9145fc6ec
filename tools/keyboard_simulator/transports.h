#pragma once

// The roads on which the simulated keyboard listens: MIDI messages handed over in the same
// process (the cable road through the program's MIDI port), a local MIDI socket that another
// process opens as it would a USB MIDI device, and the Zfp file protocol on TCP.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "crateloom/connection/midi_port.h"
#include "tools/keyboard_simulator/keyboard_simulator.h"

namespace crateloom::tools {

// Takes the MIDI the program sends and answers on a thread of its own, as a cable keyboard
// does. Replies go to `toProgram` in packets of at most `maxPacket` bytes (0: whole messages).
class MidiEndpoint {
public:
    using Output = std::function<void(const uint8_t* bytes, size_t length)>;

    MidiEndpoint(KeyboardSimulator& keyboard, Output toProgram, size_t maxPacket = 0);
    ~MidiEndpoint();
    MidiEndpoint(const MidiEndpoint&) = delete;
    MidiEndpoint& operator=(const MidiEndpoint&) = delete;

    // MIDI bytes from the program; any thread.
    void fromProgram(const uint8_t* bytes, size_t length);
    // Sends active sensing (FE) every 100 ms while on, as many keyboards do.
    void setActiveSensing(bool on);

private:
    void run();

    KeyboardSimulator& keyboard_;
    Output toProgram_;
    size_t maxPacket_;
    KeyboardSimulator::Session session_;
    connection::SysExAssembler assembler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Bytes> inbox_;
    bool stopping_ = false;
    bool activeSensing_ = false;
    std::thread thread_;
};

// A listening socket served on a thread of its own: each connection it accepts goes to the
// handler, until stop().
class Listener {
public:
    Listener() = default;
    ~Listener() { stop(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Takes the listening socket; false (and it is closed) when the thread cannot be woken.
    bool start(int listenFd, std::function<void(int fd)> onAccept);
    bool listening() const { return listenFd_ >= 0; }
    // Ends the thread and closes the listening socket; accepted sockets are the handler's.
    void stop();

private:
    void loop();

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::function<void(int)> onAccept_;
    std::thread thread_;
};

// The keyboard's MIDI on a local socket, as a USB MIDI device offers it: the socket "<id>.midi"
// in `folder` beside "<id>.name" holding `deviceName` (midi_socket.h). Each connection is a cable
// of its own, with its own conversation. Destroying it unplugs the keyboard: the socket and its
// name go and open connections close.
class MidiSocketServer {
public:
    MidiSocketServer(KeyboardSimulator& keyboard, std::filesystem::path folder, std::string id,
                     std::string deviceName);
    ~MidiSocketServer();
    MidiSocketServer(const MidiSocketServer&) = delete;
    MidiSocketServer& operator=(const MidiSocketServer&) = delete;

    bool listening() const { return listener_.listening(); }
    const std::filesystem::path& socketPath() const { return socketPath_; }

private:
    struct Connection;
    void accept(int fd);
    void serve(Connection& connection);

    KeyboardSimulator& keyboard_;
    std::filesystem::path socketPath_;
    std::filesystem::path namePath_;
    std::mutex mutex_;
    std::list<Connection> connections_;
    bool stopped_ = false;
    Listener listener_;
};

// Serves the Zfp file protocol on TCP. Each connection has its own session.
class ZfpServer {
public:
    // Port 0 takes any free port; see port(). Listens on 127.0.0.1 unless told an address.
    ZfpServer(KeyboardSimulator& keyboard, uint16_t port = 0,
              const std::string& bindAddress = "127.0.0.1");
    ~ZfpServer();
    ZfpServer(const ZfpServer&) = delete;
    ZfpServer& operator=(const ZfpServer&) = delete;

    bool listening() const { return listener_.listening(); }
    uint16_t port() const { return port_; }
    void stop();

private:
    void accept(int fd);
    void serve(int fd);

    KeyboardSimulator& keyboard_;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::list<int> connections_;
    std::list<std::thread> workers_;
    bool stopped_ = false;
    Listener listener_;
};

}  // namespace crateloom::tools
