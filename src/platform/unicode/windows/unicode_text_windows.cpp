#include "core/unicode_text.hpp"
#include "platform/unicode/unicode_tables.hpp"

// The core's Unicode questions, answered from tables generated from ICU: the
// Windows APIs do not match (LCMapStringEx lower-cases without the special
// and final-sigma rules, and has no simple case folding).
namespace core {

std::u32string to_lower(std::u32string_view text) { return platform::unicode_tables::full_lower(text); }

std::u32string to_upper(std::u32string_view text) { return platform::unicode_tables::full_upper(text); }

std::u32string title_case(char32_t cp) { return platform::unicode_tables::full_title(cp); }

bool is_cased(char32_t cp) { return platform::unicode_tables::is_cased(cp); }

char32_t fold_case(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return platform::unicode_tables::simple_fold(cp);
}

std::vector<std::size_t> grapheme_breaks(std::u32string_view text) {
    return platform::unicode_tables::grapheme_breaks(text);
}

std::vector<std::size_t> word_breaks(std::u32string_view text) { return platform::unicode_tables::word_breaks(text); }

bool is_space_or_punctuation(char32_t cp) { return platform::unicode_tables::is_space_or_punctuation(cp); }

std::optional<int> decimal_digit_value(char32_t cp) {
    if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
    if (cp < 0x80) return std::nullopt;
    return platform::unicode_tables::decimal_digit_value(cp);
}

}  // namespace core
