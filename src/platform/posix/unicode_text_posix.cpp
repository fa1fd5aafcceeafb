/*
 * Answers questions of case and decimal digits for UTF-32 text. Whole strings try map_ascii first
 * and, at a code point of 0x80 or above, go through map_full instead: to UTF-16, through ICU's
 * mapping and back. Apart from is_cased, the functions for one code point answer ASCII themselves
 * and ask ICU about the rest. The only state kept between calls is title_case's ICU case map, one
 * per thread.
 */
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>

#include <vector>

#include "core/unicode_text.hpp"

// The core's Unicode questions, answered by ICU.
namespace core {

namespace {

std::vector<UChar> to_utf16(std::u32string_view text) {
    std::vector<UChar> src;
    src.reserve(text.size() + 8);
    for (char32_t cp : text) {
        if (cp < 0x10000) {
            src.push_back(static_cast<UChar>(cp));
        } else {
            // Above U+FFFF a code point takes two units: U+1F600 becomes D83D DE00.
            src.push_back(U16_LEAD(cp));
            src.push_back(U16_TRAIL(cp));
        }
    }
    return src;
}

std::u32string from_utf16(const UChar* text, int32_t n) {
    std::u32string out;
    out.reserve(static_cast<std::size_t>(n));
    // U16_NEXT advances i itself, by two for a surrogate pair, so the loop header has no step.
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(text, i, n, cp);
        out.push_back(static_cast<char32_t>(cp));
    }
    return out;
}

using FullMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// A full mapping of the root locale ("") through ICU's string API. Lone
// surrogates, which the stand-ins are, come through unchanged.
std::u32string map_full(std::u32string_view text, FullMapping map, UChar32 (*simple)(UChar32)) {
    const std::vector<UChar> src = to_utf16(text);
    // Full mappings can lengthen text: ΐ (U+0390) uppercases to three units, hence the factor.
    std::vector<UChar> dst(src.size() * 3 + 8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = map(dst.data(), static_cast<int32_t>(dst.size()), src.data(), static_cast<int32_t>(src.size()), "",
                    &status);
    // The fallback maps each code point by itself, so the length stays the same and ß stays ß in
    // upper case.
    if (U_FAILURE(status)) {
        std::u32string out(text);
        for (auto& cp : out) cp = static_cast<char32_t>(simple(static_cast<UChar32>(cp)));
        return out;
    }
    return from_utf16(dst.data(), n);
}

// ASCII alone needs no ICU; returns false at the first other code point.
bool map_ascii(std::u32string_view text, std::u32string& out, char32_t from, char32_t to) {
    out.reserve(text.size());
    for (char32_t cp : text) {
        // The prefix already in out is of no use then; the callers start again from text.
        if (cp >= 0x80) return false;
        // The two cases of an ASCII letter differ in one bit: 'A' 0x41 ^ 0x20 is 'a' 0x61.
        out.push_back(cp >= from && cp <= to ? cp ^ 0x20 : cp);
    }
    return true;
}

}  // namespace

std::u32string to_lower(std::u32string_view text) {
    std::u32string out;
    if (map_ascii(text, out, 'A', 'Z')) return out;
    // Full mapping (İ becomes i + U+0307) goes through ICU's string API.
    return map_full(text, u_strToLower, u_tolower);
}

std::u32string to_upper(std::u32string_view text) {
    std::u32string out;
    if (map_ascii(text, out, 'a', 'z')) return out;
    return map_full(text, u_strToUpper, u_toupper);
}

std::u32string title_case(char32_t cp) {
    if (cp < 0x80) return std::u32string(1, cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
    // The whole one-letter text is titled as it stands: no word breaking, no
    // moving to a later letter, nothing lowered.
    thread_local struct Map {
        UCaseMap* map = nullptr;
        // Runs at a thread's first non-ASCII call; a failed open leaves map null for the rest of
        // that thread.
        Map() {
            UErrorCode status = U_ZERO_ERROR;
            map = ucasemap_open("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT | U_TITLECASE_NO_LOWERCASE,
                                &status);
            if (U_FAILURE(status)) map = nullptr;
        }
        ~Map() { ucasemap_close(map); }
    } title;
    const std::vector<UChar> src = to_utf16(std::u32string_view(&cp, 1));
    UChar dst[16];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = title.map ? ucasemap_toTitle(title.map, dst, 16, src.data(), static_cast<int32_t>(src.size()), &status)
                          : 0;
    // Without a working case map the one-to-one mapping answers: ß stays ß, where the full mapping
    // gives Ss.
    if (!title.map || U_FAILURE(status)) return std::u32string(1, static_cast<char32_t>(u_totitle(static_cast<UChar32>(cp))));
    return from_utf16(dst, n);
}

bool is_cased(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED); }

char32_t fold_case(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    // Simple folding returns one code point for one, so ß stays ß instead of becoming ss.
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

std::optional<int> decimal_digit_value(char32_t cp) {
    if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
    if (cp < 0x80) return std::nullopt;
    // Other numerals, such as ² or Ⅳ, fall outside this category and give nothing; the
    // Arabic-Indic ٣ gives 3.
    if (u_charType(static_cast<UChar32>(cp)) != U_DECIMAL_DIGIT_NUMBER) return std::nullopt;
    return u_charDigitValue(static_cast<UChar32>(cp));
}

}  // namespace core
