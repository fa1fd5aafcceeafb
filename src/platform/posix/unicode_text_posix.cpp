#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "core/unicode_text.hpp"

// The core's Unicode questions, answered by ICU.
namespace core {

std::u32string to_lower(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    bool plain = true;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
        } else {
            plain = false;
            break;
        }
    }
    if (plain) return out;

    // Full mapping (İ becomes i + U+0307) goes through ICU's string API.
    std::vector<UChar> src;
    src.reserve(text.size() + 8);
    for (char32_t cp : text) {
        if (cp < 0x10000) {
            src.push_back(static_cast<UChar>(cp));
        } else {
            src.push_back(U16_LEAD(cp));
            src.push_back(U16_TRAIL(cp));
        }
    }
    std::vector<UChar> dst(src.size() * 3 + 8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = u_strToLower(dst.data(), static_cast<int32_t>(dst.size()), src.data(),
                             static_cast<int32_t>(src.size()), "", &status);
    if (U_FAILURE(status)) {
        out.assign(text);
        for (auto& cp : out) cp = static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
        return out;
    }
    out.clear();
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(dst.data(), i, n, cp);
        out.push_back(static_cast<char32_t>(cp));
    }
    return out;
}

char32_t fold_case(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

std::optional<int> decimal_digit_value(char32_t cp) {
    if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
    if (cp < 0x80) return std::nullopt;
    if (u_charType(static_cast<UChar32>(cp)) != U_DECIMAL_DIGIT_NUMBER) return std::nullopt;
    return u_charDigitValue(static_cast<UChar32>(cp));
}

}  // namespace core
