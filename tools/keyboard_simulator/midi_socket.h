#pragma once

// The simulated keyboards' local MIDI sockets, seen from either end: a folder in which each
// keyboard is a Unix-domain stream socket "<id>.midi" beside a file "<id>.name" that holds the
// device name the keyboard shows (such as "Digital Keyboard"), and frames that carry MIDI packets
// both ways. Test equipment, not a keyboard format (README.md beside this file). This code knows
// nothing of the simulator, so a program that only wants to open such a socket like a USB MIDI
// device links this alone.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace crateloom::midisocket {

using Packet = std::vector<uint8_t>;

inline constexpr char kSocketExtension[] = ".midi";
inline constexpr char kNameExtension[] = ".name";
// A frame is a big-endian u16 length, then that many bytes of MIDI (one packet, never empty).
inline constexpr size_t kFrameHeaderSize = 2;
inline constexpr size_t kMaxPacket = 0xFFFF;

struct Device {
    std::string id;    // the socket's file name without ".midi"; unique in its folder
    std::string name;  // the device name the keyboard shows
    std::filesystem::path socket;

    bool operator==(const Device&) const = default;
};

std::filesystem::path socketPath(const std::filesystem::path& folder, const std::string& id);
std::filesystem::path namePath(const std::filesystem::path& folder, const std::string& id);

// The keyboards in the folder, by id: every socket "<id>.midi" whose name file can be read.
// A folder that does not exist holds none.
std::vector<Device> listDevices(const std::filesystem::path& folder);

// The frame of one packet; nothing for an empty packet or one longer than kMaxPacket.
std::optional<std::vector<uint8_t>> encodeFrame(std::span<const uint8_t> packet);

// Cuts a byte stream into the packets of its frames, however the stream was split.
class FrameReader {
public:
    std::vector<Packet> feed(std::span<const uint8_t> bytes);

private:
    std::vector<uint8_t> pending_;
};

// One open socket of a keyboard, as a program opens a USB MIDI device.
class Connection {
public:
    // Connects to the socket; check isOpen().
    explicit Connection(const std::filesystem::path& socket);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when the socket could not be opened, and once the keyboard has gone.
    bool isOpen() const { return fd_ >= 0; }
    // For an event loop that watches the socket; -1 when closed.
    int fd() const { return fd_; }
    bool send(std::span<const uint8_t> packet);
    // The packets that have arrived, waiting at most `timeout` for the first. Nothing when none
    // came in time; when the keyboard has gone the connection closes (isOpen() turns false).
    std::vector<Packet> receive(std::chrono::milliseconds timeout);
    void close();

private:
    int fd_ = -1;
    FrameReader reader_;
};

}  // namespace crateloom::midisocket
