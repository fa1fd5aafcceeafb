#pragma once
// What Explorer does on a drop of files onto a window (Windows only): it
// hands the window a WM_DROPFILES message whose HDROP holds the wide paths.
#ifdef _WIN32
#include <string>
#include <vector>

namespace testsupport {

// Sends the drop of the given paths (lossless texts) to the native window
// written as Tk writes it ("0x1a2b"); the receiver frees the HDROP.
void send_explorer_drop(const std::string& native_window, const std::vector<std::string>& paths);

}  // namespace testsupport
#endif
