#pragma once
// Folders the desktop itself names for the user.
#include <optional>

#include "platform/services/file_names.hpp"

namespace platform {

// The user's download folder where the system keeps a setting for it (on
// Windows the known folder "Downloads", which the user may have moved to
// another drive); nothing where the rule home/Downloads applies.
std::optional<Path> downloads_dir();

// Where the program keeps what it writes for itself between runs (the rename
// journal): $XDG_STATE_HOME/filora, else ~/.local/state/filora; on Windows
// %LOCALAPPDATA%\Filora. Not created here.
Path app_state_dir();

// Where the user's settings for the program go (saved rename presets):
// $XDG_CONFIG_HOME/filora, else ~/.config/filora; on Windows
// %APPDATA%\Filora. Not created here.
Path app_config_dir();

}  // namespace platform
