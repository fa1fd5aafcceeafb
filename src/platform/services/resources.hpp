#pragma once
// Where the program finds its data files, and how it opens links.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/file_names.hpp"

namespace platform {

// The application icon's file: in the installed program's resource folder
// when there is one, else the bare file name (resolved against the working
// directory). Empty when no candidate exists.
std::string application_icon_path();
// True where the icon is a Windows .ico for `wm iconbitmap`; false where it
// is a picture for `wm iconphoto` (X11 cannot take an .ico).
bool icon_is_windows_icon_file();

// Shows the program file's own icon (its first icon group, resources/filora.rc)
// on the top-level window whose native frame is `frame` (Windows: the HWND
// of `wm frame`), in the sizes the window's DPI asks for. False where the
// program carries no icon or the window cannot take it (always on Linux,
// where the icon is a picture file).
bool show_program_icon(std::uintptr_t frame);

// The Tcl script library that travels with the program (lib/tcl8.6 beside
// the executable on Windows), as a path text for Tcl's tcl_library; empty
// when Tcl's own search applies (the installed Tcl on Linux).
std::string bundled_tcl_library();

// OpenCC's data (its configurations such as s2t.json and their .ocd2
// dictionaries): the system's on Linux (libopencc-data), share\opencc beside
// the executable on Windows. The folder may be missing.
Path opencc_data_folder();

// A data file the program reads at run time (the pinyin readings): in
// share/filora beside the executable when it is there (the build tree, the
// Windows zip and installation), or one folder up (the build tree's tests,
// an installation under a prefix); else the system's place on Linux,
// /usr/share/filora. The path may name no file: reading it then fails.
Path data_file_path(std::string_view name);

}  // namespace platform
