/*
 * Creates a plug-in's registrar on the first request for its key and then reuses it.
 */
#include "engine/plugin_registry.h"

namespace engine {

PluginRegistrar& PluginRegistry::registrarForPlugin(const std::string& key) {
    auto& registrar = registrars_[key];
    if (!registrar) registrar = std::make_unique<PluginRegistrar>(key, messenger_);
    return *registrar;
}

}  // namespace engine
