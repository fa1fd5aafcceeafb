#pragma once
// What the command line asks of the program: `filora [--gather] [--] [FOLDER | FILE...]`.
#include <string>
#include <vector>

namespace app {

struct CommandLine {
    enum class Action { open, help, version, bad_option };
    Action action = Action::open;
    // The paths to open, absolute (relative ones taken from the current
    // folder), lossless texts; empty: just the window.
    std::vector<std::string> paths;
    // The option that was not understood (for bad_option).
    std::string bad_option;
    // --gather: the paths go to one window with those of the other processes
    // started the same way at about the same time (Explorer starts its menu
    // entry once per selected item).
    bool gather = false;
};

// `args` are the arguments after the program's name; `current_dir` is where
// relative paths start. "--" ends the options; "--help"/"-h" and "--version"
// win where they stand; "--gather" may stand anywhere before "--"; any other word starting with "-" is a bad option.
CommandLine parse_command_line(const std::vector<std::string>& args, const std::string& current_dir);

// What --help and --version print.
std::string usage_text();
std::string version_text();

}  // namespace app
