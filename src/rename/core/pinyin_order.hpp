#pragma once
// "拼音顺序": names in the order of their pinyin, as a Chinese locale sorts
// them. A name is read as a row of tokens: a run of decimal digits (by value,
// as the natural order reads it), another character (by code point under
// simple case folding), or a Chinese character (by its syllable, read by
// word). Digits come first, then other characters, then Chinese ones, and
// rows compare token by token. Chinese characters go as the Chinese locale's
// collation orders them: by the syllable's letters, then its tone (1-4, then
// the neutral tone), then by strokes, then by code point, so 八月 comes
// before 拔河. Equal keys are left to the caller (the bytes, the path).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/core/pinyin_readings.hpp"

namespace renaming {

// Compared lexicographically; the same key serves any sort of names.
struct PinyinSortKey {
    std::vector<std::uint32_t> units;
};

// The key of a name (UTF-8, ill-formed bytes as stand-ins) under `readings`.
PinyinSortKey pinyin_sort_key(std::string_view name, const rules::PinyinReadings& readings);
// <0, 0 or >0.
int compare(const PinyinSortKey& a, const PinyinSortKey& b);

}  // namespace renaming
