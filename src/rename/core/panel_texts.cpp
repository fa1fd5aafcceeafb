#include "rename/core/panel_texts.hpp"

#include "rename/core/naming_rules.hpp"

namespace renaming {

// A "位置:" or "删除:" entry: a whole number, a minus sign in front for one
// counted from the end; digits may be full-width. Anything else, or a value
// beyond any name's length, gives 0.
std::int64_t read_position_text(std::string_view text) {
    bool negative = false;
    if (text.starts_with("-")) {
        negative = true;
        text.remove_prefix(1);
    } else if (text.starts_with("\xEF\xBC\x8D")) {  // －
        negative = true;
        text.remove_prefix(3);
    }
    if (text.empty()) return 0;
    std::int64_t value = 0;
    while (!text.empty()) {
        int digit;
        if (text[0] >= '0' && text[0] <= '9') {
            digit = text[0] - '0';
            text.remove_prefix(1);
        } else if (text.size() >= 3 && text.substr(0, 2) == "\xEF\xBC" && static_cast<unsigned char>(text[2]) >= 0x90 &&
                   static_cast<unsigned char>(text[2]) <= 0x99) {  // ０..９
            digit = static_cast<unsigned char>(text[2]) - 0x90;
            text.remove_prefix(3);
        } else {
            return 0;
        }
        value = value * 10 + digit;
        if (value > static_cast<std::int64_t>(kMaxCounterNumber)) return 0;
    }
    return negative ? -value : value;
}

// "日期格式:" as the naming rules read it: the offered formats write the hour
// as HH and its minutes and seconds as MM SS, where the tokens are hh mm ss
// (MM being the month). So HH is the hour, and from it on MM and SS are
// minutes and seconds, until a YYYY or DD starts a date again. yyyy and dd,
// as many other programs write them, are YYYY and DD.
std::string date_format_tokens(std::string_view format) {
    std::string out;
    bool in_time = false;
    while (!format.empty()) {
        auto take = [&](std::string_view token, std::string_view as) {
            if (!format.starts_with(token)) return false;
            out += as;
            format.remove_prefix(token.size());
            return true;
        };
        if (take("YYYY", "YYYY") || take("yyyy", "YYYY") || take("DD", "DD") || take("dd", "DD")) {
            in_time = false;
        } else if (take("HH", "hh") || take("hh", "hh")) {
            in_time = true;
        } else if (in_time && (take("MM", "mm") || take("SS", "ss"))) {
        } else {
            // One whole character, so a multibyte one is never split.
            std::size_t n = 1;
            while (n < format.size() && (static_cast<unsigned char>(format[n]) & 0xC0) == 0x80) ++n;
            out += format.substr(0, n);
            format.remove_prefix(n);
        }
    }
    return out;
}

}  // namespace renaming
