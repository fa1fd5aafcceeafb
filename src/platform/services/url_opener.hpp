#pragma once
// Hands a web or mail address, or a file, to the desktop's default handler.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// True for the addresses the program hands to the desktop: http:, https: and
// mailto: (any letter case), with no control characters. Anything else (a
// local file, a script scheme, a text that starts like an option) is refused.
bool is_openable_url(std::string_view url);

// Starts the desktop's handler for the address (xdg-open on Linux, open on
// macOS, the shell's default verb on Windows) and returns without waiting for
// it. The address travels as one argument; no shell and no command line is
// built. Returns false when the address is refused or no handler could be
// started; never throws.
bool open_url(const std::string& url) noexcept;

// Opens a file or folder with the desktop's program for it, as a double
// click in the file manager does. `path` is the lossless text of an absolute
// path (platform/services/file_names.hpp); it travels as one argument, never
// through a shell. Returns false for a path that is not absolute or holds a
// control character, or when nothing could be started; never throws.
bool open_file(const std::string& path) noexcept;

// Shows the folder of `files` (absolute path texts of one folder) in the
// file manager: Explorer opens it with the files selected; elsewhere the
// folder opens as open_file opens it. Same refusals as open_file.
bool show_in_folder(const std::vector<std::string>& files) noexcept;

}  // namespace platform
