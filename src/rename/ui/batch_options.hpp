#pragma once
// The batch options beside the rule list: "编号顺序:" offers these orders,
// "冲突编号格式:" these forms.
#include <cstddef>
#include <span>
#include <string_view>

#include "rename/core/naming_rules.hpp"

namespace renaming {

struct CounterOrderChoice {
    const char* key;   // as a preset keeps it
    const char* text;  // as the box shows it
    CounterOrder value;
};
inline constexpr CounterOrderChoice kCounterOrderChoices[] = {{"list", "列表顺序", CounterOrder::list},
                                                              {"natural", "自然顺序", CounterOrder::natural},
                                                              {"modified", "修改时间", CounterOrder::modified},
                                                              {"taken", "拍摄时间", CounterOrder::taken},
                                                              {"pinyin", "拼音顺序", CounterOrder::pinyin}};

struct ConflictStyleChoice {
    const char* key;   // as a preset keeps it
    const char* text;  // as the box shows it
    ConflictStyle value;
};
inline constexpr ConflictStyleChoice kConflictStyleChoices[] = {{"underscore", "_{n}", ConflictStyle::underscore},
                                                                {"parenthesized", " ({n})", ConflictStyle::parenthesized},
                                                                {"hyphen", "-{n}", ConflictStyle::hyphen}};

// The choice whose key (or text) is `value`; the list's first for any other.
template <typename Choice, std::size_t N>
const Choice& choice_where(const Choice (&choices)[N], const char* Choice::*field, std::string_view value) {
    for (const auto& c : choices)
        if (value == c.*field) return c;
    return choices[0];
}
inline const ConflictStyleChoice& conflict_style_by_key(std::string_view key) {
    return choice_where(kConflictStyleChoices, &ConflictStyleChoice::key, key);
}
inline const ConflictStyleChoice& conflict_style_by_text(std::string_view text) {
    return choice_where(kConflictStyleChoices, &ConflictStyleChoice::text, text);
}
inline const CounterOrderChoice& counter_order_by_key(std::string_view key) {
    return choice_where(kCounterOrderChoices, &CounterOrderChoice::key, key);
}
inline const CounterOrderChoice& counter_order_by_text(std::string_view text) {
    return choice_where(kCounterOrderChoices, &CounterOrderChoice::text, text);
}

}  // namespace renaming
