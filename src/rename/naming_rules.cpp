#include "rename/naming_rules.hpp"

#include <array>
#include <charconv>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"

namespace renaming {

namespace {

constexpr std::string_view kCounterToken = "[C]";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Values from outside the number rule (a hand-made record) obey the same bounds.
std::uint64_t bounded(std::uint64_t value, std::uint64_t max) { return value > max ? 1 : value; }

// Writes value in decimal, zero-padded on the left to at least `digits`
// characters. Returns the length. buf must hold kMaxCounterDigits + 40 chars.
std::size_t format_counter(char* buf, unsigned __int128 value, std::uint64_t digits) {
    char tmp[40];
    std::size_t n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    std::size_t len = 0;
    for (std::size_t pad = n; pad < digits; ++pad) buf[len++] = '0';
    while (n > 0) buf[len++] = tmp[--n];
    return len;
}

// Appends a number of at least `width` digits (negative values keep their sign).
void append_padded(std::string& out, int value, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    auto len = static_cast<int>(end - buf);
    for (int i = len; i < width; ++i) out.push_back('0');
    out.append(buf, end);
}

// The one code point sequence of a text, folded or not, with the byte offset
// of each code point (plus the end), so unmatched bytes are copied untouched.
struct Decoded {
    std::vector<char32_t> cps;
    std::vector<std::size_t> offsets;

    void assign(std::string_view text, bool fold) {
        cps.clear();
        offsets.clear();
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp = 0;
            std::size_t n = core::decode_at(text, i, cp);
            cps.push_back(fold ? core::fold_case(cp) : cp);
            offsets.push_back(i);
            i += n;
        }
        offsets.push_back(text.size());
    }
};

void replace_ascii_folded(std::string& out, std::string_view text, std::string_view find,
                          std::string_view replacement) {
    const std::size_t m = find.size();
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i + m <= text.size()) {
        std::size_t k = 0;
        while (k < m && ascii_lower(text[i + k]) == ascii_lower(find[k])) ++k;
        if (k == m) {
            out.append(text, copied, i - copied);
            out.append(replacement);
            i += m;
            copied = i;
        } else {
            ++i;
        }
    }
    out.append(text, copied, std::string_view::npos);
}

void replace_exact_bytes(std::string& out, std::string_view text, std::string_view find,
                         std::string_view replacement) {
    std::size_t copied = 0;
    for (std::size_t at = text.find(find); at != std::string_view::npos;
         at = text.find(find, copied)) {
        out.append(text, copied, at - copied);
        out.append(replacement);
        copied = at + find.size();
    }
    out.append(text, copied, std::string_view::npos);
}

void replace_code_points(std::string& out, std::string_view text, std::string_view find,
                         std::string_view replacement, bool fold) {
    thread_local Decoded hay;
    thread_local Decoded needle;
    hay.assign(text, fold);
    needle.assign(find, fold);
    const std::size_t n = hay.cps.size();
    const std::size_t m = needle.cps.size();
    std::size_t copied = 0;  // byte offset
    std::size_t i = 0;       // code point index
    while (i + m <= n) {
        std::size_t k = 0;
        while (k < m && hay.cps[i + k] == needle.cps[k]) ++k;
        if (k == m) {
            out.append(text, copied, hay.offsets[i] - copied);
            out.append(replacement);
            i += m;
            copied = hay.offsets[i];
        } else {
            ++i;
        }
    }
    out.append(text, copied, std::string_view::npos);
}

}  // namespace

std::uint64_t read_number_text(std::string_view text, std::uint64_t max) {
    if (text.empty()) return 1;
    std::uint64_t value = 0;
    bool too_big = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = core::decode_at(text, i, cp);
        i += n;
        auto digit = core::decimal_digit_value(cp);
        if (!digit) return 1;
        if (!too_big) {
            value = value * 10 + static_cast<std::uint64_t>(*digit);
            too_big = value > max;  // checked per digit, so value never overflows
        }
    }
    return too_big ? 1 : value;
}

void append_replaced(std::string& out, std::string_view text, std::string_view find,
                     std::string_view replacement, bool case_sensitive) {
    if (find.empty()) {  // nothing to look for; never loop on an empty match
        out.append(text);
        return;
    }
    // An ASCII needle can only match ASCII bytes, which are always whole code
    // points, so plain byte search is exact there. Folding needs code points
    // unless both sides are ASCII: non-ASCII letters such as the Kelvin sign
    // fold onto ASCII ones.
    if (case_sensitive) {
        if (core::is_ascii(find))
            replace_exact_bytes(out, text, find, replacement);
        else
            replace_code_points(out, text, find, replacement, false);
    } else if (core::is_ascii(find) && core::is_ascii(text)) {
        replace_ascii_folded(out, text, find, replacement);
    } else {
        replace_code_points(out, text, find, replacement, true);
    }
}

std::string compose_new_name(std::string_view current_name, std::size_t index,
                             const RenameRules& rules, const std::tm& stamp) {
    // Scratch buffers keep their capacity between calls: no allocation per name
    // beyond the result itself.
    thread_local std::string counted;
    thread_local std::string replaced;
    thread_local std::string whole;

    // 1. Split.
    const core::NameParts parts = core::split_name(current_name);

    // 2. File-name template: only the whole text "N" (or nothing) keeps the stem.
    std::string_view stem = (rules.filename_text.empty() || rules.filename_text == "N")
                                ? parts.stem
                                : std::string_view(rules.filename_text);

    // 3. Extension template.
    std::string_view suffix = parts.suffix;
    bool dot_in_front = false;
    if (!rules.extension_text.empty() && rules.extension_text != "E") {
        suffix = rules.extension_text;
        dot_in_front = suffix.front() != '.';
    }

    // 4. Counter, in the stem only.
    if (rules.use_counter && stem.find(kCounterToken) != std::string_view::npos) {
        const std::uint64_t start = bounded(rules.start, kMaxCounterNumber);
        const std::uint64_t step = bounded(rules.step, kMaxCounterNumber);
        const std::uint64_t digits = bounded(rules.digits, kMaxCounterDigits);
        // 128 bits: start + index * step cannot overflow for any index.
        unsigned __int128 value = static_cast<unsigned __int128>(start) +
                                  static_cast<unsigned __int128>(index) * step;
        std::array<char, kMaxCounterDigits + 40> buf;
        std::string_view counter(buf.data(), format_counter(buf.data(), value, digits));
        counted.clear();
        replace_exact_bytes(counted, stem, kCounterToken, counter);
        stem = counted;
    }

    // 5. Find and replace in the stem.
    const bool replacing = !rules.find_text.empty() && !rules.replace_text.empty();
    if (replacing) {
        replaced.clear();
        append_replaced(replaced, stem, rules.find_text, rules.replace_text, rules.case_sensitive);
        stem = replaced;
    }

    std::string result;
    result.reserve(stem.size() + suffix.size() + 24);

    // 7 (written first, since it goes in front). Prefix from one stamp, never searched.
    if (rules.use_date || rules.use_time) {
        if (rules.use_date) {
            append_padded(result, stamp.tm_year + 1900, 4);
            append_padded(result, stamp.tm_mon + 1, 2);
            append_padded(result, stamp.tm_mday, 2);
        }
        if (rules.use_time) {
            if (rules.use_date) result.push_back('_');
            append_padded(result, stamp.tm_hour, 2);
            append_padded(result, stamp.tm_min, 2);
            append_padded(result, stamp.tm_sec, 2);
        }
        result.push_back('_');
    }

    // 6. Whole name, once more through the replacement when asked.
    if (replacing && rules.fullname_replace) {
        whole.assign(stem);
        if (dot_in_front) whole.push_back('.');
        whole.append(suffix);
        append_replaced(result, whole, rules.find_text, rules.replace_text, rules.case_sensitive);
    } else {
        result.append(stem);
        if (dot_in_front) result.push_back('.');
        result.append(suffix);
    }
    return result;
}

struct FindPattern {};

std::string prepare_rules(RenameRules& rules) {
    rules.pattern.reset();
    return {};
}

CommonParts get_common_parts(const std::vector<std::string>& names) {
    CommonParts parts{"N", "E"};
    if (names.empty()) return parts;
    const std::string_view first = core::split_name(names.front()).stem;
    for (const auto& name : names)
        if (core::split_name(name).stem != first) return parts;
    parts.common_prefix = std::string(first);
    return parts;
}

}  // namespace renaming
