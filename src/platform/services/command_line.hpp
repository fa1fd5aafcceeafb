#pragma once
// What the program was started with, as lossless path texts
// (platform/services/file_names.hpp): argv's bytes on POSIX, the wide command line on
// Windows, where argv holds the names in the ANSI code page and loses what it
// cannot spell.
#include <optional>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"

namespace platform {

// The arguments after the program's own name.
std::vector<std::string> command_line_args(int argc, char** argv);

// The folder relative paths of the command line are taken from.
std::string current_dir_text();

// For tests of what starts the program (shortcuts, Explorer's entries): the
// folder that FILORA_RECORD_OPENED names, in which the program makes a new
// file holding the paths it would open, one a line, in place of its window.
std::optional<Path> opened_paths_record();

}  // namespace platform
