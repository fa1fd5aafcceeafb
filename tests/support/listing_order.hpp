#pragma once
// Places a sub-folder at a chosen position of a folder's listing, for tests
// about what the listing order must not decide.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// Fills `folder` with `files` empty files and one sub-folder (holding a folder
// of its own) that the listing returns at a position in [lo, hi], counted from
// 0. Returns the sub-folder's name, or nothing when no name landed there.
std::optional<std::string> subfolder_at(const std::filesystem::path& folder, int files, std::size_t lo,
                                        std::size_t hi);

}  // namespace testsupport
