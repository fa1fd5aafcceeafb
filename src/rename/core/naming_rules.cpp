#include "rename/core/naming_rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"
#include "rules/core/find_expression.hpp"

namespace renaming {

namespace {

using rules::stop_past_bound;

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

// The code points of a text, folded or not, into `cps`, and the byte offset
// of each (plus the end) into `offsets`, so unmatched bytes are copied untouched.
void decode(std::string_view text, bool fold, std::vector<char32_t>& cps, std::vector<std::size_t>& offsets) {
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
                         std::string_view replacement, bool fold, std::size_t limit, rules::SearchScratch& scratch) {
    decode(text, fold, scratch.text, scratch.text_offsets);
    decode(find, fold, scratch.find, scratch.find_offsets);
    const std::vector<char32_t>& hay = scratch.text;
    const std::vector<char32_t>& needle = scratch.find;
    const std::vector<std::size_t>& offsets = scratch.text_offsets;
    const std::size_t n = hay.size();
    const std::size_t m = needle.size();
    std::size_t copied = 0;  // byte offset
    std::size_t i = 0;       // code point index
    while (i + m <= n) {
        std::size_t k = 0;
        while (k < m && hay[i + k] == needle[k]) ++k;
        if (k == m) {
            out.append(text, copied, offsets[i] - copied);
            out.append(replacement);
            if (stop_past_bound(out, limit)) return true;
            i += m;
            copied = offsets[i];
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

// How far a replacement over `text` may grow `out`: past the bound, unless
// the text itself was longer (a long template), which it may keep.
std::size_t growth_limit(const std::string& out, std::string_view text) {
    return out.size() + std::max(kMaxComposedBytes, text.size());
}

// The base rules into `result`. True when a replacement went past the bound;
// `whole` says whether the whole name went through the replacement, and
// `suffix_size` how much of the result is the suffix otherwise.
bool compose_base(std::string& result, std::string_view current_name, std::size_t index, const RenameRules& rules,
                  const std::tm& stamp, bool& whole_replaced, std::size_t& suffix_size, NameScratch& scratch) {
    std::string& replaced = scratch.replaced;
    std::string& whole = scratch.whole;
    rules::SearchScratch& search = scratch.steps.search;

    // 1-4. Split, templates, counter.
    auto [stem, suffix, dot_in_front] = templated_parts(current_name, index, rules, scratch.counted);

    // 5. Find and replace in the stem.
    const bool replacing = !rules.find_text.empty() && !rules.replace_text.empty();
    bool past_bound = false;
    if (replacing) {
        replaced.clear();
        past_bound = append_replaced(replaced, stem, rules.find_text, rules.replace_text, rules.case_sensitive,
                                     growth_limit(replaced, stem), search);
        stem = replaced;
    }

    result.clear();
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
    whole_replaced = replacing && rules.fullname_replace && !past_bound;
    suffix_size = (dot_in_front ? 1 : 0) + suffix.size();
    if (whole_replaced) {
        whole.assign(stem);
        if (dot_in_front) whole.push_back('.');
        whole.append(suffix);
        past_bound = append_replaced(result, whole, rules.find_text, rules.replace_text, rules.case_sensitive,
                                     growth_limit(result, whole), search);
    } else {
        result.append(stem);
        if (dot_in_front) result.push_back('.');
        result.append(suffix);
    }
    return past_bound;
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
    rules::SearchScratch scratch;
    return append_replaced(out, text, find, replacement, case_sensitive, limit, scratch);
}

bool append_replaced(std::string& out, std::string_view text, std::string_view find,
                     std::string_view replacement, bool case_sensitive, std::size_t limit,
                     rules::SearchScratch& scratch) {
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
        return replace_code_points(out, text, find, replacement, false, limit, scratch);
    }
    if (core::is_ascii(find) && core::is_ascii(text)) return replace_ascii_folded(out, text, find, replacement, limit);
    return replace_code_points(out, text, find, replacement, true, limit, scratch);
}

std::string compose_new_name(std::string_view current_name, std::size_t index, const RenameRules& rules,
                             const rules::Stamps& stamps, core::NameFault* fault) {
    NameScratch scratch;
    return compose_new_name(current_name, index, rules, stamps, scratch, fault);
}

std::string compose_new_name(std::string_view current_name, std::size_t index, const RenameRules& rules,
                             const rules::Stamps& stamps, NameScratch& scratch, core::NameFault* fault) {
    if (fault) *fault = core::NameFault::none;
    bool whole_replaced = false;
    std::size_t suffix_size = 0;
    // An empty list needs no preparing.
    if (!rules.advanced || (!rules.prepared && rules.rule_list.empty())) {
        std::string result;
        compose_base(result, current_name, index, rules, stamps.modified, whole_replaced, suffix_size, scratch);
        return result;
    }
    // A list that cannot be used names nothing, as an expression that does
    // not compile always has.
    if (!rules.prepared || !rules.prepared->error.empty()) return std::string(current_name);
    std::string& base = scratch.base;
    rules::NameParts& parts = scratch.parts;
    if (compose_base(base, current_name, index, rules, stamps.modified, whole_replaced, suffix_size, scratch))
        return base;
    if (whole_replaced) {
        const core::NameParts split = core::split_name(base);
        parts.stem.assign(split.stem);
        parts.suffix.assign(split.suffix);
    } else {
        parts.stem.assign(base, 0, base.size() - suffix_size);
        parts.suffix.assign(base, base.size() - suffix_size);
    }
    const rules::Context context{index, &stamps, &scratch.steps, current_name};
    switch (rules::run_list(*rules.prepared, parts, context)) {
    case rules::StepResult::too_complex:
        if (fault) *fault = core::NameFault::too_complex;
        return std::string(current_name);
    case rules::StepResult::no_dictionary:
        if (fault) *fault = core::NameFault::no_dictionary;
        return std::string(current_name);
    case rules::StepResult::done:
    case rules::StepResult::past_bound: break;
    }
    std::string result;
    result.reserve(parts.stem.size() + parts.suffix.size());
    result.append(parts.stem).append(parts.suffix);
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
    rules.prepared.reset();
    if (!rules.advanced) return {};
    auto prepared = std::make_shared<rules::PreparedList>(rules::prepare_list(rules.rule_list));
    std::string error = prepared->error;
    rules.prepared = std::move(prepared);
    return error;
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
