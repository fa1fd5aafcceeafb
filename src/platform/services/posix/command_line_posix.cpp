#include "platform/services/command_line.hpp"

#include <filesystem>
#include <system_error>

#include "platform/services/file_names.hpp"

namespace platform {

std::vector<std::string> command_line_args(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(native_name_to_text(argv[i]));
    return args;
}

std::string current_dir_text() {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return ec ? std::string("/") : path_to_text(dir);
}

}  // namespace platform
