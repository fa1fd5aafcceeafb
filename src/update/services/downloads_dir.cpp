#include "update/services/downloads_dir.hpp"

#include <iostream>
#include <system_error>

#include "platform/services/error_text.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/known_folders.hpp"

namespace update {

platform::Path get_downloads_dir() {
    // Where the desktop keeps a download folder of its own (Windows lets the
    // user move it), that one; else home/Downloads.
    platform::Path dir = platform::downloads_dir().value_or(platform::text_to_path(
        platform::join_path_text(platform::path_to_text(platform::home_dir()), "Downloads")));
    if (!platform::exists(dir)) {
        try {
            platform::create_directories(dir);
        } catch (const std::system_error& e) {
            std::cout << "无法创建下载目录: " << platform::error_text(e.code()) << ": "
                      << platform::display_text(platform::path_to_text(dir)) << std::endl;
            return platform::temp_dir();
        }
    }
    return dir;
}

}  // namespace update
