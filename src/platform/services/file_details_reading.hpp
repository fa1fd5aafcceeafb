#pragma once
// A file's details as the system gives them now, following symbolic links.
#include "core/file_details.hpp"
#include "platform/services/file_names.hpp"

namespace platform {

// Throws std::system_error with the system's message when the path cannot be
// read (gone, say). The creation time is there where the system and the file
// system keep one: statx's birth time on Linux, the creation time on Windows.
// Read-only: on POSIX the user may not write it (access W_OK fails) or it has
// no write bit at all, which counts for root too; on Windows the attribute.
core::FileDetails file_details(const Path& path);

}  // namespace platform
