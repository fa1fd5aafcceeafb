#pragma once
// Files dropped from the desktop through the system's own mechanism, where
// it has one a program can take without an extension: Explorer's drops on
// Windows. Elsewhere (X11 drops come through tkdnd in the shell) this takes
// nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class FileDropTarget {
public:
    // Called with the dropped paths as lossless texts (platform/services/file_names.hpp),
    // from inside the window's message handling: queue the work, do not run it there.
    using Handler = std::function<void(std::vector<std::string> paths)>;

    explicit FileDropTarget(Handler on_drop);
    // Lets go of the window, if it still exists.
    ~FileDropTarget();
    FileDropTarget(const FileDropTarget&) = delete;
    FileDropTarget& operator=(const FileDropTarget&) = delete;

    // Whether this system's drops can be taken this way at all.
    static bool available();

    // Takes drops on the native window whose handle is written as Tk writes
    // it ("0x1a2b"), letting go of the one taken before. Naming the window
    // taken now does nothing. False when the window cannot take them.
    bool attach(const std::string& native_window);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
