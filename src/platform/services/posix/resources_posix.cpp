/*
 * Finds the program's files by trying paths built from the executable's own folder, then a fixed
 * fallback. The icon lookup checks its fallback as well and may come back empty, while the data
 * lookup returns its fallback unchecked. The other public functions give constant answers.
 */
#include "platform/services/resources.hpp"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr const char* kIconName = "filora.png";

// Empty where the /proc link cannot be read; callers then skip the candidates that depend on this
// folder.
std::filesystem::path executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::string application_icon_path() {
    std::vector<std::filesystem::path> candidates;
    if (auto dir = executable_dir(); !dir.empty()) {
        candidates.push_back(dir / "../share/icons/hicolor/256x256/apps" / kIconName);  // installed
        candidates.push_back(dir / "resources" / kIconName);        // unpacked beside the program
    }
    candidates.push_back(kIconName);  // bare name: the working directory
    std::error_code ec;
    for (const auto& c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c.string();
    return {};
}

bool icon_is_windows_icon_file() { return false; }

bool show_program_icon(std::uintptr_t) { return false; }

std::string bundled_tcl_library() { return {}; }

Path opencc_data_folder() { return "/usr/share/opencc"; }

Path data_file_path(std::string_view name) {
    std::error_code ec;
    if (auto dir = executable_dir(); !dir.empty()) {
        // For a program in /usr/bin this tries /usr/bin/share/filora, then /usr/share/filora.
        for (const auto& candidate : {dir / "share/filora" / name, dir.parent_path() / "share/filora" / name})
            if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::filesystem::path("/usr/share/filora") / name;
}

}  // namespace platform
