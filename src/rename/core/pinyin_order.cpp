/*
 * Flattens a name into a row of numbers once, so that a sort compares keys without reading the
 * pinyin again. Each token starts with its kind's tag, which settles the order between unlike
 * kinds before any value is looked at. Two keys compare meaningfully only when both were made with
 * the same readings, since letters ranks come from them.
 */
#include "rename/core/pinyin_order.hpp"

#include <algorithm>

#include "core/unicode_text.hpp"

namespace renaming {

namespace {

// Tags that order the kinds of token before their values.
constexpr std::uint32_t kDigits = 1, kOther = 2, kHan = 3;

template <typename V>
int compare_rows(const V& a, const V& b) {
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // A row that is a prefix of the other is the smaller: "a" {2, 97} against "ab" {2, 97, 2, 98}
    // gives -1.
    if (x == a.end()) return y == b.end() ? 0 : -1;
    if (y == b.end()) return 1;
    return *x < *y ? -1 : 1;
}

}  // namespace

PinyinSortKey pinyin_sort_key(std::string_view name, const rules::PinyinReadings& readings) {
    PinyinSortKey key;
    const std::u32string text = core::to_code_points(name);
    std::vector<std::uint16_t> syllables;
    rules::PinyinScratch scratch;
    // The loop indexes syllables by code point, so it needs one entry for each of text.
    readings.read(text, syllables, scratch);
    std::vector<std::uint32_t> digits;
    for (std::size_t k = 0; k < text.size();) {
        const char32_t c = text[k];
        if (syllables[k] != rules::PinyinReadings::kNone) {
            const rules::PinyinSyllable s = readings.syllable(syllables[k]);
            key.units.insert(key.units.end(), {kHan, readings.letters_rank(syllables[k]), std::uint32_t(s.tone),
                                               std::uint32_t(readings.strokes(c)), std::uint32_t(c)});
            ++k;
            continue;
        }
        if (core::decimal_digit_value(c)) {
            // Its significant digits, the count first: the longer run is the larger.
            digits.clear();
            // A character with a syllable ends the run, leaving it to the kHan branch.
            for (; k < text.size() && syllables[k] == rules::PinyinReadings::kNone; ++k) {
                const auto d = core::decimal_digit_value(text[k]);
                if (!d) break;
                if (!(digits.empty() && *d == 0)) digits.push_back(static_cast<std::uint32_t>(*d));
            }
            key.units.push_back(kDigits);
            // "007" becomes {1, 1, 7} and "10" becomes {1, 2, 1, 0}, so 7 sorts first; "000"
            // becomes {1, 0}.
            key.units.push_back(static_cast<std::uint32_t>(digits.size()));
            key.units.insert(key.units.end(), digits.begin(), digits.end());
            continue;
        }
        key.units.push_back(kOther);
        key.units.push_back(core::fold_case(c));
        ++k;
    }
    return key;
}

int compare(const PinyinSortKey& a, const PinyinSortKey& b) { return compare_rows(a.units, b.units); }

}  // namespace renaming
