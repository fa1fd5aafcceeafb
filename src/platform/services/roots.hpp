#pragma once
// The top-level places under "此电脑": drive letters on Windows; on Linux and
// macOS, which have none, the home folder, the file-system root and the
// mounted volumes.
#include <string>
#include <vector>

namespace platform {

struct RootFolder {
    std::string text;  // the node's label, readable
    std::string path;  // lossless path text (see file_names.hpp)
};

// The roots that exist now, in the order they are shown.
std::vector<RootFolder> root_folders();

#ifndef _WIN32
// Where the POSIX roots come from; the default overload reads the real system.
struct RootSources {
    std::string home;                        // lossless path text; empty: none
    std::vector<std::string> mount_parents;  // folders whose sub-folders are volumes
    // Shows a volume only where another file system is mounted, so stale empty
    // folders under /mnt stay out of the tree.
    bool only_mount_points = true;
};

// The folders that hold mounted volumes for a user, in the order they are searched:
// /media/<user>, /run/media/<user>, /mnt, and /Volumes on macOS.
std::vector<std::string> default_mount_parents(const std::string& user_name);

// "主文件夹 ({home})", "根目录 (/)", then "{name} ({path})" for each volume of
// each parent in turn (names ordered case-insensitively). A place already
// shown (the same folder reached again, say /Volumes/Macintosh HD -> /) is
// not repeated; a parent that is missing or unreadable adds nothing.
std::vector<RootFolder> root_folders(const RootSources& sources);
#endif

}  // namespace platform
