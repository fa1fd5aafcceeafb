#pragma once
// Unicode case and digit data as plain tables, generated from ICU (see
// scripts/gen_unicode_tables.cpp). The Windows build answers the core's text
// questions from them; on Linux ICU answers and a test holds the two equal.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::unicode_tables {

char32_t simple_fold(char32_t cp);
std::optional<int> decimal_digit_value(char32_t cp);
bool is_cased(char32_t cp);
bool is_case_ignorable(char32_t cp);

// Full lower-case mapping of a text as ICU's root locale does it: U+0130
// becomes i + U+0307, and a capital sigma at the end of a word becomes the
// final form ς.
std::u32string full_lower(std::u32string_view text);

// Full upper-case mapping, root locale, which needs no context: ß becomes SS.
std::u32string full_upper(std::u32string_view text);

// Full title-case mapping of one code point: ß becomes Ss.
std::u32string full_title(char32_t cp);

// Break rules over tables of ICU's character classes
// (unicode_tables_breaks.cpp): ICU's grapheme cluster rules and its word
// rules of the root locale without dictionaries, stand-ins counted as letters.
// Each gives code-point indices from 0 to the text's size.
std::vector<std::size_t> grapheme_breaks(std::u32string_view text);
std::vector<std::size_t> word_breaks(std::u32string_view text);
bool is_space_or_punctuation(char32_t cp);

}  // namespace platform::unicode_tables
