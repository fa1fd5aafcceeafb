/*
 * Turns the process's arguments, working folder and one environment setting into the program's
 * text and path types.
 */
#include "platform/services/command_line.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/services/file_names.hpp"

namespace platform {

std::vector<std::string> command_line_args(int argc, char** argv) {
    std::vector<std::string> args;
    // argv[0] is the program's own name, so the arguments start at 1.
    for (int i = 1; i < argc; ++i) args.push_back(native_name_to_text(argv[i]));
    return args;
}

std::string current_dir_text() {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    // A working folder that cannot be read, such as a deleted one, becomes the root.
    return ec ? std::string("/") : path_to_text(dir);
}

std::optional<Path> opened_paths_record() {
    const char* file = std::getenv("FILORA_RECORD_OPENED");
    // Set but empty counts as unset.
    if (!file || !*file) return std::nullopt;
    return Path(file);
}

}  // namespace platform
