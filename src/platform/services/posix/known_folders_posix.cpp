#include "platform/services/known_folders.hpp"

#include <cstdlib>

#include "platform/services/file_system.hpp"

namespace platform {

std::optional<Path> downloads_dir() { return std::nullopt; }

Path app_state_dir() {
    // A relative value is invalid by the XDG rules and ignored.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') return Path(state) / "filora";
    return home_dir() / ".local" / "state" / "filora";
}

Path app_config_dir() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return Path(config) / "filora";
    return home_dir() / ".config" / "filora";
}

}  // namespace platform
