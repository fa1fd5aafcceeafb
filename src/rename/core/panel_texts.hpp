#pragma once
// The advanced panel's free texts as the naming rules read them.
#include <cstdint>
#include <string>
#include <string_view>

namespace renaming {

// A "位置:" or "删除:" entry's number; 0 for anything that is not a whole number.
std::int64_t read_position_text(std::string_view text);
// A "日期格式:" text in the naming rules' tokens (YYYY MM DD hh mm ss); yyyy
// and dd are read as YYYY and DD.
std::string date_format_tokens(std::string_view format);

}  // namespace renaming
