#include "update/download_naming.hpp"

#include <iostream>
#include <system_error>

#include "core/file_name_parts.hpp"
#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"

namespace update {

std::string file_name_safe_version(std::string_view version) {
    std::string out;
    out.reserve(version.size());
    for (char c : version) {
        auto b = static_cast<unsigned char>(c);
        bool forbidden = b < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
                         c == '"' || c == '<' || c == '>' || c == '|';
        out.push_back(forbidden ? '_' : c);  // multi-byte UTF-8 never holds these bytes
    }
    return out;
}

std::string archive_file_name(std::string_view version, unsigned long counter) {
    std::string first = "Filora_Tool_" + file_name_safe_version(version) + ".zip";
    if (counter == 0) return first;
    auto parts = core::split_name(first);
    return std::string(parts.stem) + "_" + std::to_string(counter) + std::string(parts.suffix);
}

platform::Path choose_archive_path(const platform::Path& folder, std::string_view version,
                                   const NameTaken& taken) {
    auto is_taken = [&](const platform::Path& p) {
        return taken ? taken(p) : platform::exists(p);
    };
    const std::string folder_text = platform::path_to_text(folder);
    for (unsigned long counter = 0;; ++counter) {
        platform::Path candidate = platform::text_to_path(
            platform::join_path_text(folder_text, archive_file_name(version, counter)));
        if (!is_taken(candidate)) return candidate;
    }
}

platform::Path get_downloads_dir() {
    // Where the desktop keeps a download folder of its own (Windows lets the
    // user move it), that one; else home/Downloads.
    platform::Path dir = platform::downloads_dir().value_or(platform::text_to_path(
        platform::join_path_text(platform::path_to_text(platform::home_dir()), "Downloads")));
    if (!platform::exists(dir)) {
        try {
            platform::create_directories(dir);
        } catch (const std::system_error& e) {
            std::cout << "无法创建下载目录: " << e.code().message() << ": "
                      << platform::display_text(platform::path_to_text(dir)) << std::endl;
            return platform::temp_dir();
        }
    }
    return dir;
}

}  // namespace update
