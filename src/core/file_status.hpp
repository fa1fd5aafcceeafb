#pragma once
// What the tool knows of a file without opening it: a value the core can
// take as input, read by the platform layer.
#include <cstdint>

namespace core {

struct FileStatus {
    std::uint64_t size = 0;
    std::int64_t mtime = 0;  // seconds since the epoch
    bool is_regular = false;
    bool is_directory = false;
};

}  // namespace core
