#pragma once
// What the program was started with, as lossless path texts
// (platform/services/file_names.hpp): argv's bytes on POSIX, the wide command line on
// Windows, where argv holds the names in the ANSI code page and loses what it
// cannot spell.
#include <string>
#include <vector>

namespace platform {

// The arguments after the program's own name.
std::vector<std::string> command_line_args(int argc, char** argv);

// The folder relative paths of the command line are taken from.
std::string current_dir_text();

}  // namespace platform
