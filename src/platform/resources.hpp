#pragma once
// Where the program finds its data files, and how it opens links.
#include <string>
#include <vector>

namespace platform {

// The application icon's file: in the installed program's resource folder
// when there is one, else the bare file name (resolved against the working
// directory). Empty when no candidate exists.
std::string application_icon_path();
// True where the icon is a Windows .ico for `wm iconbitmap`; false where it
// is a picture for `wm iconphoto` (X11 cannot take an .ico).
bool icon_is_windows_icon_file();

}  // namespace platform
