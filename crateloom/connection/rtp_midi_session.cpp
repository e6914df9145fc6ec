#include "crateloom/connection/app_common.h"

namespace crateloom::connection {

namespace {

// Stands in until the RTP-MIDI stack offers its session interface: no session can be opened.
class UnavailableSession : public NetworkMidiSession {
public:
    bool open(const std::string&, int32_t) override { return false; }
    void close() override {}
};

}  // namespace

std::shared_ptr<NetworkMidiSession> makeRtpMidiSession() {
    return std::make_shared<UnavailableSession>();
}

}  // namespace crateloom::connection
