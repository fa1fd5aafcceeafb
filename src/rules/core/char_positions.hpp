#pragma once
// Positions of "插入" and "删除": counted in characters as users see them
// (extended grapheme clusters); 0 is before the first, -k is k before the end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/unicode_text.hpp"

namespace rules {

// Where each character of `text` begins, then its size, into `bounds`. ASCII
// without a carriage return is one character per byte, found without asking.
inline void character_bounds(std::string_view text, std::vector<std::size_t>& bounds) {
    if (core::is_ascii(text) && text.find('\r') == std::string_view::npos) {
        bounds.resize(text.size() + 1);
        for (std::size_t i = 0; i <= text.size(); ++i) bounds[i] = i;
        return;
    }
    bounds = core::grapheme_bounds(text);
}

// A position entry as a character offset into a text of `length` characters;
// positions beyond either end stop there.
inline std::size_t resolve_position(std::int64_t at, std::size_t length) {
    if (at >= 0) return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(at), length));
    const std::uint64_t back = 0 - static_cast<std::uint64_t>(at);  // INT64_MIN too
    return back >= length ? 0 : length - static_cast<std::size_t>(back);
}

}  // namespace rules
