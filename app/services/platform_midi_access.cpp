// Which MIDI back end the program uses.

#include "app/services/alsa_midi_access.h"
#include "app/services/midi_device_access.h"
#include "app/services/midi_socket_access.h"
#include "app/services/settings.h"

namespace app::services {

std::shared_ptr<MidiDeviceAccess> makePlatformMidiAccess() {
    const auto sockets = setting("midi_sockets");
    if (!sockets.empty())
        return std::make_shared<MidiSocketAccess>(QString::fromStdString(sockets));
    return AlsaMidiAccess::open();
}

}  // namespace app::services
