#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/messenger.h"

namespace engine {

// What a plug-in gets to register itself: the messenger on which it creates its channels.
class PluginRegistrar {
public:
    PluginRegistrar(std::string key, BinaryMessenger& messenger)
        : key_(std::move(key)), messenger_(messenger) {}

    const std::string& key() const { return key_; }
    BinaryMessenger& messenger() const { return messenger_; }

private:
    std::string key_;
    BinaryMessenger& messenger_;
};

// Plug-ins by key. Asking twice for the same key gives the same registrar.
class PluginRegistry {
public:
    explicit PluginRegistry(BinaryMessenger& messenger) : messenger_(messenger) {}

    PluginRegistrar& registrarForPlugin(const std::string& key);
    bool hasPlugin(const std::string& key) const { return registrars_.count(key) != 0; }

private:
    BinaryMessenger& messenger_;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace engine
