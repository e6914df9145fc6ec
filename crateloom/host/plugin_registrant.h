#pragma once

#include "engine/plugin_registry.h"

namespace crateloom {

// Registers the engine's plug-ins in their fixed order, each under its key.
void registerGeneratedPlugins(engine::PluginRegistry& registry);

}  // namespace crateloom
