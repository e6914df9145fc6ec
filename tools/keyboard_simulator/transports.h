#pragma once

// The roads on which the simulated keyboard listens: MIDI messages handed over in the same
// process (the cable road through the program's MIDI port), a local MIDI socket that another
// process opens as it would a USB MIDI device, and the Zfp file protocol on TCP.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "crateloom/connection/midi_port.h"
#include "tools/keyboard_simulator/keyboard_simulator.h"
#include "tools/keyboard_simulator/link_model.h"

namespace crateloom::tools {

// Takes the MIDI the program sends and answers on a thread of its own, as a cable keyboard
// does; both ways pass through a modelled link. Replies go to `toProgram` in packets of at most
// `maxPacket` bytes (0: whole messages), on a thread of the endpoint's.
class MidiEndpoint {
public:
    using Output = std::function<void(const uint8_t* bytes, size_t length)>;

    MidiEndpoint(KeyboardSimulator& keyboard, Output toProgram, size_t maxPacket = 0, LinkModel link = {});
    ~MidiEndpoint();
    MidiEndpoint(const MidiEndpoint&) = delete;
    MidiEndpoint& operator=(const MidiEndpoint&) = delete;

    // MIDI bytes from the program; any thread. Waits while the link holds what it can.
    void fromProgram(const uint8_t* bytes, size_t length);
    // Sends active sensing (FE) every 100 ms while on, as many keyboards do.
    void setActiveSensing(bool on);
    // A fresh link under this model from now on; a lost link is plugged in again.
    void setLinkModel(LinkModel model);
    // Nothing the program sent is still on its way in or being answered (unless `holding`: the
    // keyboard holds its answer back on purpose), and every reply has left for the program.
    // Read from any thread; tests wait for it before their virtual time moves on.
    bool atRest(bool holding) const;

private:
    void run();
    void deliver();
    // What was on a lost link is gone, answered or not.
    void forgetLinkContents();
    // Waits while the link is lost; false when the endpoint stops.
    bool waitWhileLost();

    KeyboardSimulator& keyboard_;
    Output toProgram_;
    size_t maxPacket_;
    ModelledLink link_;
    std::unique_ptr<KeyboardSimulator::Session> session_;
    connection::SysExAssembler assembler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool activeSensing_ = false;
    // Bytes put on each way and bytes done with (answered, delivered or lost); each way's done
    // count grows only after what follows from its bytes has been counted on the next stage.
    std::atomic<uint64_t> inPut_{0}, inDone_{0}, outPut_{0}, outDone_{0};
    std::thread thread_;
    std::thread writer_;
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
    // Each connection's MIDI passes through a link of `link`'s model.
    MidiSocketServer(KeyboardSimulator& keyboard, std::filesystem::path folder, std::string id,
                     std::string deviceName, LinkModel link = {});
    ~MidiSocketServer();
    MidiSocketServer(const MidiSocketServer&) = delete;
    MidiSocketServer& operator=(const MidiSocketServer&) = delete;

    bool listening() const { return listener_.listening(); }
    const std::filesystem::path& socketPath() const { return socketPath_; }
    // No byte of any connection is on its way, either way, in the socket or the keyboard
    // (see MidiEndpoint::atRest); the program's end has read every reply.
    bool atRest(bool holding);

private:
    struct Connection;
    void accept(int fd);
    void serve(Connection& connection);

    KeyboardSimulator& keyboard_;
    LinkModel link_;
    std::filesystem::path socketPath_;
    std::filesystem::path namePath_;
    std::mutex mutex_;
    std::list<Connection> connections_;
    bool stopped_ = false;
    Listener listener_;
};

// Serves the Zfp file protocol on TCP. Each connection has its own session and its own modelled
// link: the socket is read and written on threads of their own, so requests are taken while
// replies are still on the way.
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
    // The link each connection from now on passes through (each counts its own bytes).
    void setLinkModel(LinkModel model);

private:
    void accept(int fd);
    void serve(int fd);

    KeyboardSimulator& keyboard_;
    uint16_t port_ = 0;
    LinkModel linkModel_;  // under mutex_
    std::mutex mutex_;
    std::list<int> connections_;
    std::list<std::thread> workers_;
    bool stopped_ = false;
    Listener listener_;
};

}  // namespace crateloom::tools
