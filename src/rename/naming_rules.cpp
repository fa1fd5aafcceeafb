#include "rename/naming_rules.hpp"

#include <pcre2.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"

namespace renaming {

struct FindPattern {
    pcre2_code* code = nullptr;
    FindPattern() = default;
    FindPattern(const FindPattern&) = delete;
    FindPattern& operator=(const FindPattern&) = delete;
    ~FindPattern() { pcre2_code_free(code); }
};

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

// Whether a replacement grew `out` past the bound: then it ends at the first
// whole character beyond it, the rest of its text left off.
bool stop_past_bound(std::string& out, std::size_t limit) {
    if (out.size() <= limit) return false;
    std::size_t end = limit + 1;
    while (end < out.size() && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) ++end;
    out.resize(end);
    return true;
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

bool replace_ascii_folded(std::string& out, std::string_view text, std::string_view find,
                          std::string_view replacement, std::size_t limit) {
    const std::size_t m = find.size();
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i + m <= text.size()) {
        std::size_t k = 0;
        while (k < m && ascii_lower(text[i + k]) == ascii_lower(find[k])) ++k;
        if (k == m) {
            out.append(text, copied, i - copied);
            out.append(replacement);
            if (stop_past_bound(out, limit)) return true;
            i += m;
            copied = i;
        } else {
            ++i;
        }
    }
    out.append(text, copied, std::string_view::npos);
    return stop_past_bound(out, limit);
}

bool replace_exact_bytes(std::string& out, std::string_view text, std::string_view find,
                         std::string_view replacement, std::size_t limit = std::string::npos) {
    std::size_t copied = 0;
    for (std::size_t at = text.find(find); at != std::string_view::npos;
         at = text.find(find, copied)) {
        out.append(text, copied, at - copied);
        out.append(replacement);
        if (stop_past_bound(out, limit)) return true;
        copied = at + find.size();
    }
    out.append(text, copied, std::string_view::npos);
    return stop_past_bound(out, limit);
}

bool replace_code_points(std::string& out, std::string_view text, std::string_view find,
                         std::string_view replacement, bool fold, std::size_t limit) {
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
            if (stop_past_bound(out, limit)) return true;
            i += m;
            copied = hay.offsets[i];
        } else {
            ++i;
        }
    }
    out.append(text, copied, std::string_view::npos);
    return stop_past_bound(out, limit);
}


struct TemplatedParts {
    std::string_view stem;
    std::string_view suffix;
    bool dot_in_front;  // the suffix is an extension text that brings no dot
};

// Split, the two templates and the counter; `counted` holds the stem when
// the counter was written into it.
TemplatedParts templated_parts(std::string_view current_name, std::size_t index, const RenameRules& rules,
                               std::string& counted) {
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
    return {stem, suffix, dot_in_front};
}

// Match data is per thread: the preview composes on workers, all sharing one
// compiled pattern. Ten pairs: $0..$9 are all a replacement can ask for.
struct MatchData {
    pcre2_match_data* data = pcre2_match_data_create(10, nullptr);
    ~MatchData() { pcre2_match_data_free(data); }
};

// Stops once `out` holds more than `limit` bytes: "$0" written a thousand
// times must not cost a thousand copies of the name.
void append_expanded(std::string& out, std::string_view text, std::string_view replacement, int rc,
                     pcre2_match_data* data, std::size_t limit) {
    if (replacement.find('$') == std::string_view::npos) {
        out.append(replacement);
        return;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    const std::uint32_t pairs = pcre2_get_ovector_count(data);
    for (std::size_t i = 0; i < replacement.size() && out.size() <= limit; ++i) {
        const char c = replacement[i];
        const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (c == '$' && next >= '0' && next <= '9') {
            const auto g = static_cast<std::uint32_t>(next - '0');
            // rc 0: more groups than pairs, every pair is filled in.
            const bool set = g < pairs && (rc == 0 || g < static_cast<std::uint32_t>(rc)) && ov[2 * g] != PCRE2_UNSET &&
                             ov[2 * g] <= ov[2 * g + 1] && ov[2 * g + 1] <= text.size();
            if (set) out.append(text.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
            ++i;
        } else if (c == '$' && next == '$') {
            out.push_back('$');
            ++i;
        } else {
            out.push_back(c);
        }
    }
}

// Global replacement as Perl's s///g: after an empty match the next one may
// not be empty at the same place, so "a*" over "bab" gives "XbXXbX".
bool replace_expression(std::string& out, std::string_view text, const FindPattern& pattern,
                        std::string_view replacement, std::size_t limit) {
    thread_local MatchData match;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::size_t copied = 0;
    std::size_t pos = 0;
    std::uint32_t options = 0;
    while (pos <= text.size()) {
        const int rc = pcre2_match(pattern.code, subject, text.size(), pos, options, match.data, nullptr);
        if (rc < 0) break;  // no match, or a limit: the rest stays as it is
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match.data);
        const std::size_t begin = ov[0], end = ov[1];
        if (begin < copied || end < begin || end > text.size()) break;  // \K games
        out.append(text, copied, begin - copied);
        append_expanded(out, text, replacement, rc, match.data, limit);
        if (stop_past_bound(out, limit)) return true;
        copied = pos = end;
        options = begin == end ? PCRE2_NOTEMPTY_ATSTART : 0;
    }
    out.append(text, copied, std::string_view::npos);
    return stop_past_bound(out, limit);
}

// How far a replacement over `text` may grow `out`: past the bound, unless
// the text itself was longer (a long template), which it may keep.
std::size_t growth_limit(const std::string& out, std::string_view text) {
    return out.size() + std::max(kMaxComposedBytes, text.size());
}

// Find and replace of the advanced panel: literal or an expression, and an
// empty replacement removes what is found. True when it went past the bound.
bool replace_advanced(std::string& out, std::string_view text, const RenameRules& rules) {
    const std::size_t limit = growth_limit(out, text);
    if (rules.adv.regex) return replace_expression(out, text, *rules.pattern, rules.replace_text, limit);
    return append_replaced(out, text, rules.find_text, rules.replace_text, rules.case_sensitive, limit);
}

std::size_t count_characters(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        char32_t cp = 0;
        i += core::decode_at(text, i, cp);
    }
    return n;
}

// Byte offset of character `at` (at most the number of characters).
std::size_t byte_offset(std::string_view text, std::size_t at) {
    std::size_t i = 0;
    for (; at > 0 && i < text.size(); --at) {
        char32_t cp = 0;
        i += core::decode_at(text, i, cp);
    }
    return i;
}

// A position entry as a character offset into a text of `length` characters.
std::size_t resolve_position(std::int64_t at, std::size_t length) {
    if (at >= 0) return static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(at), length));
    const std::uint64_t back = 0 - static_cast<std::uint64_t>(at);  // INT64_MIN too
    return back >= length ? 0 : length - static_cast<std::size_t>(back);
}

void delete_and_insert(std::string& stem, const AdvancedRules& adv) {
    if (adv.delete_count > 0 && !stem.empty()) {
        const std::size_t length = count_characters(stem);
        const std::size_t from = resolve_position(adv.delete_at, length);
        const std::size_t to = from + static_cast<std::size_t>(std::min<std::uint64_t>(adv.delete_count, length - from));
        const std::size_t begin = byte_offset(stem, from);
        const std::size_t end = begin + byte_offset(std::string_view(stem).substr(begin), to - from);
        stem.erase(begin, end - begin);
    }
    if (!adv.insert_text.empty()) {
        const std::size_t at = resolve_position(adv.insert_at, count_characters(stem));
        stem.insert(byte_offset(stem, at), adv.insert_text);
    }
}

std::string letter_case(std::string_view text, LetterCase to) {
    switch (to) {
    case LetterCase::lower: return core::to_lower_utf8(text);
    case LetterCase::upper: return core::to_upper_utf8(text);
    case LetterCase::capitalized: return core::to_capitalized_utf8(text);
    case LetterCase::keep: break;
    }
    return std::string(text);
}

std::string compose_advanced(std::string_view current_name, std::size_t index, const RenameRules& rules,
                             const std::tm& stamp) {
    const AdvancedRules& adv = rules.adv;
    const bool replacing = !rules.find_text.empty();
    if (replacing && adv.regex && !rules.pattern) return std::string(current_name);

    thread_local std::string counted;
    thread_local std::string stem;
    thread_local std::string suffix;
    thread_local std::string scratch;

    const auto parts = templated_parts(current_name, index, rules, counted);
    suffix.clear();
    if (parts.dot_in_front) suffix.push_back('.');
    suffix.append(parts.suffix);

    if (replacing) {
        stem.clear();
        // Past the bound the name is past any possible name: what the steps
        // below would do to it no longer matters.
        if (replace_advanced(stem, parts.stem, rules)) return stem + suffix;
        if (rules.fullname_replace) {
            scratch.assign(stem).append(suffix);
            stem.clear();
            if (replace_advanced(stem, scratch, rules)) return stem;
            // The whole name is split again: the edits below work on its stem.
            scratch.swap(stem);
            const core::NameParts split = core::split_name(scratch);
            stem.assign(split.stem);
            suffix.assign(split.suffix);
        }
    } else {
        stem.assign(parts.stem);
    }

    delete_and_insert(stem, adv);

    if (adv.stem_case != LetterCase::keep) stem = letter_case(stem, adv.stem_case);
    if (adv.extension_case != LetterCase::keep && suffix.size() > 1)
        suffix = suffix.substr(0, 1) + letter_case(std::string_view(suffix).substr(1), adv.extension_case);

    std::string date;
    if (rules.use_date || rules.use_time) date = format_date_text(adv.date_format, stamp);

    std::string result;
    result.reserve(stem.size() + suffix.size() + date.size() + 2);
    if (!date.empty() && adv.date_position == DatePosition::prefix) result.append(date).push_back('_');
    result.append(stem);
    if (!date.empty() && adv.date_position == DatePosition::suffix) result.append("_").append(date);
    result.append(suffix);
    return result;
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

bool append_replaced(std::string& out, std::string_view text, std::string_view find,
                     std::string_view replacement, bool case_sensitive, std::size_t limit) {
    if (find.empty()) {  // nothing to look for; never loop on an empty match
        out.append(text);
        return out.size() > limit;
    }
    // An ASCII needle can only match ASCII bytes, which are always whole code
    // points, so plain byte search is exact there. Folding needs code points
    // unless both sides are ASCII: non-ASCII letters such as the Kelvin sign
    // fold onto ASCII ones.
    if (case_sensitive) {
        if (core::is_ascii(find)) return replace_exact_bytes(out, text, find, replacement, limit);
        return replace_code_points(out, text, find, replacement, false, limit);
    }
    if (core::is_ascii(find) && core::is_ascii(text)) return replace_ascii_folded(out, text, find, replacement, limit);
    return replace_code_points(out, text, find, replacement, true, limit);
}

std::string compose_new_name(std::string_view current_name, std::size_t index,
                             const RenameRules& rules, const std::tm& stamp) {
    // Scratch buffers keep their capacity between calls: no allocation per name
    // beyond the result itself.
    thread_local std::string counted;
    thread_local std::string replaced;
    thread_local std::string whole;
    if (rules.advanced) return compose_advanced(current_name, index, rules, stamp);

    // 1-4. Split, templates, counter.
    auto [stem, suffix, dot_in_front] = templated_parts(current_name, index, rules, counted);

    // 5. Find and replace in the stem.
    const bool replacing = !rules.find_text.empty() && !rules.replace_text.empty();
    bool past_bound = false;
    if (replacing) {
        replaced.clear();
        past_bound = append_replaced(replaced, stem, rules.find_text, rules.replace_text, rules.case_sensitive,
                                     growth_limit(replaced, stem));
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
    // A stem past the bound is past any possible name already.
    if (replacing && rules.fullname_replace && !past_bound) {
        whole.assign(stem);
        if (dot_in_front) whole.push_back('.');
        whole.append(suffix);
        append_replaced(result, whole, rules.find_text, rules.replace_text, rules.case_sensitive,
                        growth_limit(result, whole));
    } else {
        result.append(stem);
        if (dot_in_front) result.push_back('.');
        result.append(suffix);
    }
    return result;
}

std::string format_date_text(std::string_view format, const std::tm& stamp) {
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const std::string_view rest = format.substr(i);
        if (rest.starts_with("YYYY")) {
            append_padded(out, stamp.tm_year + 1900, 4);
            i += 4;
            continue;
        }
        struct Token {
            std::string_view text;
            int value;
        };
        const Token tokens[] = {{"MM", stamp.tm_mon + 1}, {"DD", stamp.tm_mday}, {"hh", stamp.tm_hour},
                                {"mm", stamp.tm_min},     {"ss", stamp.tm_sec}};
        bool token = false;
        for (const auto& t : tokens) {
            if (rest.starts_with(t.text)) {
                append_padded(out, t.value, 2);
                i += 2;
                token = true;
                break;
            }
        }
        if (!token) out.push_back(format[i++]);
    }
    return out;
}

std::string prepare_rules(RenameRules& rules) {
    rules.pattern.reset();
    if (!rules.advanced || !rules.adv.regex || rules.find_text.empty()) return {};
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::uint32_t options =
        PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | (rules.case_sensitive ? 0 : PCRE2_CASELESS);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rules.find_text.data()), rules.find_text.size(),
                                     options, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(error, message, sizeof message) < 0) message[0] = 0;
        // The offset is in bytes; the entry counts characters.
        const std::size_t at = count_characters(
            std::string_view(rules.find_text).substr(0, std::min<std::size_t>(offset, rules.find_text.size())));
        return "正则表达式错误: " + std::string(reinterpret_cast<const char*>(message)) + "（位置 " +
               std::to_string(at) + "）";
    }
    // No JIT: around bytes that are not UTF-8 it finds other empty matches
    // than the interpreter does, and a name must come out alike on every
    // build; the interpreter is fast enough for names.
    auto pattern = std::make_shared<FindPattern>();
    pattern->code = code;
    rules.pattern = std::move(pattern);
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
