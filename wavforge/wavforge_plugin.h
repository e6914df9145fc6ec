#pragma once

#include "engine/plugin_registry.h"

// Registration entry of the WAV conversion plug-in: binds the method channel "wavforge" on the
// registrar's messenger.
void WavforgePluginRegisterWithRegistrar(engine::PluginRegistrar& registrar);
