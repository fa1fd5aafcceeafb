#pragma once
// "拼音顺序": names in the order of their pinyin, as a Chinese locale sorts
// them. A name is read as a row of tokens: a run of decimal digits (by value,
// as the natural order reads it), another character (by code point under
// simple case folding), or a Chinese character (by its syllable, read by
// word). Digits come first, then other characters, then Chinese ones. Names
// compare by the syllables' letters first, then by their tones (1-4, then
// the neutral tone), then by the characters' strokes, then by their code
// points; equal keys are left to the caller (the bytes, the path).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/core/pinyin_readings.hpp"

namespace renaming {

struct PinyinSortKey {
    std::vector<std::uint32_t> letters;  // the tokens' first level, lexicographically
    std::vector<std::uint8_t> tones;
    std::vector<std::uint8_t> strokes;
    std::u32string han;
};

// The key of a name (UTF-8, ill-formed bytes as stand-ins) under `readings`.
PinyinSortKey pinyin_sort_key(std::string_view name, const rules::PinyinReadings& readings);
// <0, 0 or >0.
int compare(const PinyinSortKey& a, const PinyinSortKey& b);

}  // namespace renaming
