/*
 * Builds the archive's file name from a version text and finds a free path for it.
 * choose_archive_path tries the names of archive_file_name one after another, and each has had its
 * version cleaned by file_name_safe_version, so a separator in the version cannot add a folder to
 * the path. get_downloads_dir works on its own and yields a folder that can be searched this way.
 */
#include "update/download_naming.hpp"

#include <iostream>
#include <system_error>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"
#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"

namespace update {

namespace {

// Marks that change how a name reads without showing: "v1.0.8\u202Egpj.exe"
// would read as "v1.0.8exe.jpg" in the completion box.
bool is_format_control(char32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
           cp == 0xFEFF;
}

}  // namespace

std::string file_name_safe_version(std::string_view version) {
    std::string out;
    out.reserve(version.size());
    for (std::size_t i = 0; i < version.size();) {
        const char c = version[i];
        char32_t cp = 0;
        // n is the character's length in bytes, so a three-byte mark such as U+202E becomes a
        // single "_", and "1.0/2" becomes "1.0_2". The loop needs n to be at least 1 to end.
        const std::size_t n = core::decode_at(version, i, cp);
        const bool forbidden = cp < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
                               c == '<' || c == '>' || c == '|' || is_format_control(cp);
        if (forbidden)
            out.push_back('_');
        else
            out.append(version.substr(i, n));
        i += n;
    }
    return out;
}

std::string archive_file_name(std::string_view version, unsigned long counter) {
    std::string first = "Filora_Tool_" + file_name_safe_version(version) + ".zip";
    if (counter == 0) return first;
    // With version 1.0.8 and counter 2 the name splits before ".zip" and becomes
    // "Filora_Tool_1.0.8_2.zip"; the dots inside the version stay in the stem.
    auto parts = core::split_name(first);
    return std::string(parts.stem) + "_" + std::to_string(counter) + std::string(parts.suffix);
}

platform::Path choose_archive_path(const platform::Path& folder, std::string_view version,
                                   const NameTaken& taken) {
    auto is_taken = [&](const platform::Path& p) {
        return taken ? taken(p) : platform::exists(p);
    };
    const std::string folder_text = platform::path_to_text(folder);
    // A free name is the only way out, so `taken` must say false at some point. The name is only
    // looked up, not reserved.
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
            // Only a system_error leads to this fallback; other exceptions reach the caller.
            return platform::temp_dir();
        }
    }
    return dir;
}

}  // namespace update
