#pragma once
// File names cross between the OS's own form (bytes on POSIX, UTF-16 on
// Windows) and the text the rest of the program works on. The conversion is
// lossless: a byte that is not part of valid UTF-8 becomes one stand-in code
// point U+DC80..U+DCFF and turns back into the same byte, so a rename that
// leaves part of a name alone leaves those bytes alone.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

using Path = std::filesystem::path;

// Native path -> text (UTF-8, stand-ins encoded as their three-byte form).
std::string path_to_text(const Path& path);
// The same for a bare native name (bytes on POSIX).
std::string native_name_to_text(const Path::string_type& name);
// Text -> native path; the exact inverse of path_to_text.
Path text_to_path(std::string_view text);

// The readable form of a text for the screen: stand-ins shown as U+FFFD.
std::string display_text(std::string_view text);

// The last component of a path, as text.
std::string file_name_text(const Path& path);

// Joins a folder and a name with the platform's separator, adding none after
// a folder that already ends in one (a root such as "/" or "C:\").
std::string join_path_text(std::string_view folder, std::string_view name);

// The folder part of a path text (everything before the last separator; a
// root keeps its separator).
std::string parent_path_text(std::string_view path);

// The platform's path separator.
char path_separator();

// A path text in the platform's own spelling: Tk's directory chooser answers
// "C:/Users/..." on Windows, where the program writes "C:\Users\...".
// Unchanged on POSIX.
std::string native_path_text(std::string_view text);

}  // namespace platform
