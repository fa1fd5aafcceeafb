/*
 * Turns the arguments into a CommandLine and supplies the help and version texts. Parsing goes
 * from left to right and stops at the first help, version or unknown option.
 */
#include "app/core/command_line.hpp"

#include "filora_version.hpp"
#include "platform/core/path_rules.hpp"

namespace app {

// Expects args without the program name, which would otherwise be taken as a path.
CommandLine parse_command_line(const std::vector<std::string>& args, const std::string& current_dir) {
    CommandLine out;
    bool options_ended = false;
    for (const auto& arg : args) {
        // A lone "-" counts as an unknown option too. After "--" this test is skipped, so "--
        // --gather" yields a path named "--gather".
        if (!options_ended && !arg.empty() && arg[0] == '-') {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "--help" || arg == "-h") {
                // A fresh result drops what was gathered so far: "a --help" asks for help with no
                // paths, and "--help --bogus" is still help.
                return CommandLine{CommandLine::Action::help, {}, {}};
            } else if (arg == "--version") {
                return CommandLine{CommandLine::Action::version, {}, {}};
            } else if (arg == "--gather") {
                out.gather = true;
            } else {
                return CommandLine{CommandLine::Action::bad_option, {}, arg};
            }
            continue;
        }
        // An empty argument adds no path, even after "--".
        if (arg.empty()) continue;
        // Relative to the current folder and without "." and ".." steps: the
        // folder is shown as the status line's "当前文件夹" and files are
        // matched to it by name.
        out.paths.push_back(platform::absolute_path(arg, current_dir));
    }
    return out;
}

// Keep in step with the options handled in parse_command_line().
std::string usage_text() {
    return "Usage: filora [--gather] [--] [FOLDER | FILE...]\n"
           "Opens 澄序·批量文件重命名工具 (Filora), a batch file renamer.\n"
           "  FOLDER     list this folder\n"
           "  FILE...    list the folder of the files, with these files selected\n"
           "  --gather   open these paths in one window with those of the other\n"
           "             --gather processes started at about the same time\n"
           "             (Explorer starts its menu entry once per selected item)\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::string version_text() { return std::string("filora ") + filora::kVersion + "\n"; }

}  // namespace app
