/*
 * Turns bytes in Windows code page 936 into code points by way of UTF-16: one call measures, a
 * second converts, and surrogate pairs are then joined; a failed conversion gives nullopt.
 */
#include <windows.h>

#include <limits>

#include "core/text_codecs.hpp"

namespace core {

std::optional<std::u32string> decode_code_page_936(std::string_view bytes) {
    // MultiByteToWideChar fails on a length of 0, so empty input is answered here.
    if (bytes.empty()) return std::u32string();
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) return std::nullopt;
    const int in_size = static_cast<int>(bytes.size());
    // MB_ERR_INVALID_CHARS: fail on an unmapped or cut sequence instead of
    // writing a default character.
    int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), in_size, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring units(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), in_size, units.data(), n) != n)
        return std::nullopt;
    std::u32string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

}  // namespace core
