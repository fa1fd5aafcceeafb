#pragma once
// A list of names read from a file the user chose ("打开文件…"), and the
// preview written out ("导出预览…").
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services/file_names.hpp"

namespace rules {

// No list of names comes near this: a larger file is not read at all.
inline constexpr std::uint64_t kListFileLimit = 64u << 20;

struct ListFile {
    std::string text;   // decoded (decode_list_text): UTF-8, "\n" line ends
    std::string error;  // why it could not be read: "" when it was
};
// A regular file (links followed) within kListFileLimit, decoded.
ListFile read_list_file(const platform::Path& file);

// `data` as the whole of `file`, through a link there, on the disk before it
// replaces what was there. Throws std::system_error.
void write_list_file(const platform::Path& file, std::string_view data);

}  // namespace rules
