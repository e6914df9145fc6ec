#pragma once

#include <chrono>
#include <cstdint>

#include "crateloom/connection/file_client.h"
#include "crateloom/connection/wire.h"

namespace crateloom::connection {

// The connection layer's time-outs and ports. The program runs with the defaults; tests shorten
// the waits and point the file protocol at a keyboard simulator's port.
struct ConnectionSettings {
    Timing file;                                            // each reply: 5 s, twice
    std::chrono::milliseconds identityLeadPause{1000};      // after MSD mode off
    std::chrono::milliseconds identityTimeout{10000};
    std::chrono::milliseconds connectTimeout{3000};         // TCP connection of the file protocol
    // A keyboard that sent active sensing and then falls silent this long counts as gone.
    std::chrono::milliseconds activeSensingTimeout{1000};
    uint16_t filePort = zfp::kDefaultPort;
    // Bytes of file data in flight at once (`file.window` is not used): on TCP, and in System
    // Exclusive.
    size_t networkWindow = zfp::kDefaultWindow;
    size_t cableWindow = sysex::kDefaultWindow;
};

ConnectionSettings connectionSettings();
void setConnectionSettings(const ConnectionSettings& settings);

}  // namespace crateloom::connection
