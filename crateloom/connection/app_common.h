#pragma once

// The network connector's façade: identifies the keyboard (identity request, then the model
// name, version and serial number queries), opens and drops the network MIDI session, and tells
// its listener what happened through notification texts.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <optional>
#include <string>

namespace crateloom::connection {

inline constexpr const char* kNotificationUpdateConnectedDevice =
    "MidiNetworkNotification_UpdateConnectedDevice";
inline constexpr const char* kNotificationUpdateConnectedDeviceName =
    "MidiNetworkNotification_UpdateConnectedDeviceName";
inline constexpr const char* kNotificationErrTimeoutIdentityReply =
    "MidiNetworkNotification_ErrTimeoutIdentityReply";
// The model name stored when a network session cannot be opened.
inline constexpr const char* kNotInstrument = "Not Instrument";

// A network MIDI session with one keyboard; while open, the MIDI port sends through it.
class NetworkMidiSession {
public:
    virtual ~NetworkMidiSession() = default;
    virtual bool open(const std::string& address, int32_t port) = 0;
    virtual void close() = 0;
};

// The RTP-MIDI session of the program.
std::shared_ptr<NetworkMidiSession> makeRtpMidiSession();

class AppCommon : public std::enable_shared_from_this<AppCommon> {
public:
    using Notification = std::function<void(const std::string& text)>;

    static std::shared_ptr<AppCommon> instance();

    // Called on the connector's own threads.
    void setNotification(Notification notification);

    // Leaves MSD mode, drops a network session, waits the lead pause, then asks for the identity
    // and the model texts over the current road.
    void sendIdentityRequest();
    // Opens the network session to the keyboard, then identifies it as above without dropping
    // the new session. A session that cannot be opened gives the model name "Not Instrument".
    void connectionAndSendIdentityRequestWithNetwork(const char* address, int32_t port);
    void sendMsdModeOff();
    // The App has opened the cable to a keyboard it knows: a network session still open is
    // dropped, so the transfers go over the cable; nothing is sent.
    void useCable();

    std::string modelName() const;
    std::string modelVersion() const;
    std::string modelSerialNumber() const;

private:
    struct Pending {
        uint64_t generation = 0;
        std::chrono::steady_clock::time_point requestedAt;
        bool identified = false;
        bool answered = false;
        std::optional<std::string> name, version, serial;
        uint32_t nameSeq = 0, versionSeq = 0, serialSeq = 0;
    };

    AppCommon();
    void identify();
    // After an identification: clears the model name when the keyboard's active sensing stops.
    void watchActiveSensing(uint64_t generation, std::chrono::steady_clock::time_point since);
    void dropNetworkSession();
    void onMessage(std::span<const uint8_t> message);
    void notify(const std::string& text);

    mutable std::mutex mutex_;
    Notification notification_;
    std::string modelName_, modelVersion_, modelSerialNumber_;
    Pending pending_;
    std::shared_ptr<NetworkMidiSession> session_;
    bool sessionOpen_ = false;
};

}  // namespace crateloom::connection
