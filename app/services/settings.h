#pragma once

// Deployment settings: the values that differ between installations (server addresses, project
// keys), never written into the code. Each has an empty default. A setting named "some_name"
// comes from the environment variable CRATELOOM_SOME_NAME when that is set, else from the
// member "some_name" of the JSON object in "settings.json" in the application's config folder.

#include <string>

namespace app::services {

std::string setting(const std::string& name);

// Where settings.json is looked for.
std::string settingsFilePath();

}  // namespace app::services
