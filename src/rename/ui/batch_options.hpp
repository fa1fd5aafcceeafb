#pragma once
// The batch options beside the rule list: "编号顺序:" offers these orders,
// "冲突编号格式:" these forms.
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

inline const ConflictStyleChoice& conflict_style_by_key(std::string_view key) {
    for (const auto& c : kConflictStyleChoices)
        if (key == c.key) return c;
    return kConflictStyleChoices[0];
}
inline const ConflictStyleChoice& conflict_style_by_text(std::string_view text) {
    for (const auto& c : kConflictStyleChoices)
        if (text == c.text) return c;
    return kConflictStyleChoices[0];
}

// The choice of a key or of a text; the list's order for any other.
inline const CounterOrderChoice& counter_order_by_key(std::string_view key) {
    for (const auto& c : kCounterOrderChoices)
        if (key == c.key) return c;
    return kCounterOrderChoices[0];
}
inline const CounterOrderChoice& counter_order_by_text(std::string_view text) {
    for (const auto& c : kCounterOrderChoices)
        if (text == c.text) return c;
    return kCounterOrderChoices[0];
}

}  // namespace renaming
