#pragma once
// The main window's settings for a benchmark: its silent update check stays
// out of the measurements and off the network.
#include <chrono>

#include "app/ui/file_rename_tool.hpp"

namespace bench {

inline app::FileRenameTool::Settings main_window_settings() {
    app::FileRenameTool::Settings settings;
    settings.update.base_url = "https://127.0.0.1:1";
    settings.update_check_delay = std::chrono::hours(24);
    return settings;
}

}  // namespace bench
