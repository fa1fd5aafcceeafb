#pragma once
// The texts of the file details window: one line per fact, caption and value.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_details.hpp"

namespace browse {

struct DetailLine {
    std::string caption;
    std::string value;
};

// "1,234,567 字节（1.2 MB）": the exact count, then the list's own size text.
std::string byte_count_text(std::uint64_t bytes);
// "2025-03-07 14:05:09": the list's date with its seconds.
std::string detail_time_text(const std::tm& local);

// Name, full path, size, modification, access and creation time, read-only
// state, in that order. `name` and `path` come as they are to be shown.
std::vector<DetailLine> file_detail_lines(std::string_view name, std::string_view path,
                                          const core::FileDetails& details,
                                          std::tm (*local_time)(std::int64_t seconds));

}  // namespace browse
