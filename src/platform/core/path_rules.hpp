#pragma once
// How a path given relative to a folder becomes absolute, decided on the text
// alone: no file is looked at and links are not followed, as a shell's
// completion would not. Paths are lossless texts (platform/services/file_names.hpp).
// Both rule sets are pure functions, so either can be checked on any OS.
#include <string>
#include <string_view>

namespace platform {

// POSIX: `path` as it stands when it starts with "/", else below `folder`;
// then "." steps, repeated and trailing "/" go and ".." takes back a step
// (none above the root).
std::string posix_absolute_path(std::string_view path, std::string_view folder);

// Windows: "\" and "/" both separate and "\" is written. "C:\x" and
// "\\server\share\x" stand as they are, "\x" takes the folder's drive,
// "C:x" is below the folder when that is on drive C: and below C:'s root
// otherwise; then the same steps as on POSIX.
std::string windows_absolute_path(std::string_view path, std::string_view folder);

// The rules of the system the program is built for.
inline std::string absolute_path(std::string_view path, std::string_view folder) {
#ifdef _WIN32
    return windows_absolute_path(path, folder);
#else
    return posix_absolute_path(path, folder);
#endif
}

}  // namespace platform
