#include "crateloom/host/plugin_registrant.h"

#include "wavforge/wavforge_plugin.h"

namespace crateloom {
namespace {

struct Plugin {
    const char* key;
    void (*registerWithRegistrar)(engine::PluginRegistrar& registrar);
};

// The other platform services the UI app uses (MIDI devices, preferences, window, audio
// playback, service discovery ...) are reached through Qt directly and need no registration.
constexpr Plugin kPlugins[] = {
    {"WavforgePlugin", WavforgePluginRegisterWithRegistrar},
};

}  // namespace

void registerGeneratedPlugins(engine::PluginRegistry& registry) {
    for (const Plugin& plugin : kPlugins) {
        plugin.registerWithRegistrar(registry.registrarForPlugin(plugin.key));
    }
}

}  // namespace crateloom
