/*
 * Rewrites names with a PCRE2 pattern and a replacement text. compile() checks the pattern as
 * written, splits the replacement into literal and group pieces, and keeps the form of the pattern
 * that anchor_true_end() gives. replace() then walks the matches from left to right, appending the
 * text between them and the pieces to the caller's `out`. A compiled expression is only read while
 * matching, so threads can share it; what a match writes goes into a MatchScratch, which two
 * threads must not use at once.
 */
#include "rules/core/find_expression.hpp"

#include <pcre2.h>

#include <algorithm>
#include <new>

#include "core/unicode_text.hpp"

namespace rules {

// Owns both PCRE2 handles. Either may still be null, since PCRE2's free functions accept null, so
// compile() can return early without leaking.
struct FindExpression::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

namespace {

// Counts code points, not the grapheme clusters users see: a letter followed by a combining mark
// counts as two.
std::size_t count_characters(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        char32_t cp = 0;
        i += core::decode_at(text, i, cp);
    }
    return n;
}

// These are low surrogates, which valid UTF-8 never encodes, so PCRE2 takes their bytes for
// invalid text.
bool is_stand_in(char32_t cp) { return cp >= 0xDC80 && cp <= 0xDCFF; }

// Whether the text's last character is a stand-in: PCRE2 then never tries
// the empty stretch at its end.
bool ends_in_stand_in(std::string_view text) {
    if (text.empty()) return false;
    std::size_t at = text.size() - 1;
    // A UTF-8 character has at most three continuation bytes, so three steps back reach its first
    // byte. For ED B2 80 (U+DC80) it takes two steps, from 80 to ED.
    for (int k = 0; k < 3 && at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++k) --at;
    char32_t cp = 0;
    const std::size_t n = core::decode_at(text, at, cp);
    return at + n != text.size() || is_stand_in(cp);  // a stray byte, or a stand-in
}

// Tells a spent budget from a plain failure to match. No heap limit is set in this code, so that
// one is PCRE2's default.
bool out_of_budget(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT;
}

}  // namespace

// Follows just enough syntax to know where `\z` is an anchor; quoted text, classes, comments and
// verbs are copied unchanged. `a\z` becomes `a(?:(?-m:$)(?!(?s:.)))`. A pattern without such
// anchors comes back equal, which compile() takes as the sign that one compilation is enough.
std::string anchor_true_end(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 16);
    bool in_class = false;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            // Checked before in_class because quoting works inside a class too: a ] between \Q and
            // \E does not close it.
            if (next == 'Q') {  // quoted up to \E
                const std::size_t end = pattern.find("\\E", i + 2);
                const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 2;
                out.append(pattern.substr(i, stop - i));
                i = stop;
                continue;
            }
            // A plain $ also matches before a final newline. `\Z` allows that, but `\z` does not,
            // so it adds a lookahead that refuses any further character, newline included. (?-m:)
            // keeps an earlier (?m) from letting $ match at every line.
            if (!in_class && next == 'z') out += "(?:(?-m:$)(?!(?s:.)))";
            else if (!in_class && next == 'Z') out += "(?:(?-m:$))";
            else out.append(pattern.substr(i, 2));
            // Escapes are consumed in pairs, so in `\\z` the z follows an escaped backslash and is
            // not taken for an anchor.
            i += 2;
            continue;
        }
        if (in_class) {
            // The ] of [:alpha:] must not end the class, so the whole name is copied at once.
            if (c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {  // [:alpha:]
                const std::size_t end = pattern.find(":]", i + 2);
                if (end != std::string_view::npos) {
                    out.append(pattern.substr(i, end + 2 - i));
                    i = end + 2;
                    continue;
                }
            }
            if (c == ']') in_class = false;
            out.push_back(c);
            ++i;
            continue;
        }
        if (c == '[') {
            in_class = true;
            out.push_back(c);
            ++i;
            // A ] right after [ or [^ is a member.
            if (i < pattern.size() && pattern[i] == '^') out.push_back(pattern[i++]);
            if (i < pattern.size() && pattern[i] == ']') out.push_back(pattern[i++]);
            continue;
        }
        // Nothing may be rewritten in here: the parentheses put in for a `\z` would end a comment
        // early.
        if (pattern.substr(i).starts_with("(?#") || pattern.substr(i).starts_with("(*")) {  // up to its )
            const std::size_t end = pattern.find(')', i);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 1;
            out.append(pattern.substr(i, stop - i));
            i = stop;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

// The pattern is compiled before the replacement is read, because the group count decides which
// references are valid. `error` is emptied first, so it holds text only after a failure.
std::shared_ptr<const FindExpression> FindExpression::compile(std::string_view pattern, bool case_sensitive,
                                                              std::string_view replacement, std::string& error) {
    error.clear();
    // UCP makes \w, \d and the like go by Unicode properties. MATCH_INVALID_UTF lets a name with
    // broken bytes be matched around them instead of being refused.
    const std::uint32_t options =
        PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | (case_sensitive ? 0 : PCRE2_CASELESS);
    auto compile_text = [&](std::string_view text, int& code, PCRE2_SIZE& offset) {
        return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, &code, &offset,
                             nullptr);
    };
    int code = 0;
    PCRE2_SIZE offset = 0;
    // The expression as written says where an error is; the one matched is
    // the same but for its true ends.
    pcre2_code* as_written = compile_text(pattern, code, offset);
    if (!as_written) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(code, message, sizeof message) < 0) message[0] = 0;
        // The offset is in bytes; the entry counts characters.
        const std::size_t at = count_characters(pattern.substr(0, std::min<std::size_t>(offset, pattern.size())));
        error = "正则表达式错误: " + std::string(reinterpret_cast<const char*>(message)) + "（位置 " +
                std::to_string(at) + "）";
        return nullptr;
    }
    std::uint32_t groups = 0;
    pcre2_pattern_info(as_written, PCRE2_INFO_CAPTURECOUNT, &groups);

    std::shared_ptr<FindExpression> made(new FindExpression);
    made->replacement_.assign(replacement);
    const std::string_view r = made->replacement_;
    // Start of the literal text not yet stored as a piece. "a$1b" gives three pieces: the literal
    // at 0 of size 1, group 1, and the literal at 3 of size 1.
    std::size_t literal = 0;
    auto flush = [&](std::size_t end) {
        if (end > literal) made->pieces_.push_back({literal, end - literal, -1});
    };
    for (std::size_t i = 0; i < r.size();) {
        if (r[i] != '$' || i + 1 >= r.size()) {
            ++i;
            continue;
        }
        std::size_t end = i;
        long long group = -1;
        // Without braces only one digit is read: $12 is group 1 followed by a literal 2, while
        // ${12} is group 12.
        if (r[i + 1] >= '0' && r[i + 1] <= '9') {
            group = r[i + 1] - '0';
            end = i + 2;
        } else if (r[i + 1] == '{') {
            std::size_t k = i + 2;
            // Reading stops once the value passes 65535, so a long run of digits cannot overflow
            // it.
            long long value = 0;
            while (k < r.size() && r[k] >= '0' && r[k] <= '9' && value <= 65535) value = value * 10 + (r[k++] - '0');
            // ${} and ${1x} fail here and leave group at -1, so their $ stays literal.
            if (k > i + 2 && k < r.size() && r[k] == '}') {
                group = value;
                end = k + 1;
            }
        } else if (r[i + 1] == '$') {
            flush(i + 1);  // the first $ stays, the second goes
            literal = i + 2;
            i += 2;
            continue;
        }
        if (group < 0) {
            ++i;
            continue;
        }
        // as_written is still a bare pointer at this point, owned by nothing, so it has to be
        // freed by hand before returning.
        if (group > static_cast<long long>(groups)) {
            pcre2_code_free(as_written);
            error = "替换中引用了不存在的分组 " + std::string(r.substr(i, end - i));
            return nullptr;
        }
        flush(i);
        made->pieces_.push_back({0, 0, static_cast<int>(group)});
        literal = i = end;
    }
    flush(r.size());
    made->pairs_ = groups + 1;

    made->compiled_ = std::make_unique<Compiled>();
    const std::string anchored = anchor_true_end(pattern);
    // With nothing rewritten, Compiled takes over the code already built; otherwise that code is
    // freed before the second compilation.
    if (anchored == pattern) {
        made->compiled_->code = as_written;
    } else {
        pcre2_code_free(as_written);
        made->compiled_->code = compile_text(anchored, code, offset);
        if (!made->compiled_->code) {  // never, but a rewrite must not cost a name
            made->compiled_->code = compile_text(pattern, code, offset);
            if (!made->compiled_->code) {
                error = "正则表达式错误";
                return nullptr;
            }
        }
    }
    // No JIT: around bytes that are not UTF-8 it finds other empty matches
    // than the interpreter does, and a name must come out alike on every
    // build; the interpreter is fast enough for names.
    made->compiled_->context = pcre2_match_context_create(nullptr);
    // PCRE2 applies these limits to each pcre2_match call, so the search for the next match in a
    // name starts with a full budget.
    pcre2_set_match_limit(made->compiled_->context, kMatchLimit);
    pcre2_set_depth_limit(made->compiled_->context, kDepthLimit);
    return made;
}

// Defined here because unique_ptr needs the complete Compiled to delete it, and the header only
// declares that type.
FindExpression::~FindExpression() = default;

MatchScratch::~MatchScratch() { pcre2_match_data_free(data_); }

// Growing frees the old block, so earlier pointers and match results are lost. If the allocation
// fails, pairs_ goes back to 0 and the next call tries again.
pcre2_match_data* MatchScratch::at_least(std::uint32_t pairs) {
    if (pairs > pairs_) {
        pcre2_match_data_free(data_);
        pairs_ = std::max<std::uint32_t>(pairs, 10);
        data_ = pcre2_match_data_create(pairs_, nullptr);
        if (!data_) {
            pairs_ = 0;
            throw std::bad_alloc();
        }
    }
    return data_;
}

// Allocates match data on each call; a loop over many names does better with a scratch of its own.
ReplaceResult FindExpression::replace(std::string& out, std::string_view text, std::size_t limit) const {
    MatchScratch scratch;
    return replace(out, text, limit, scratch);
}

// `copied` is the end of the text already dealt with and `pos` is where the next search starts.
// Replacing a* by - in "ab" gives "--b-": one for "a", one for the empty match before b, one at
// the end. `limit` covers all of `out`, including what it held before the call.
ReplaceResult FindExpression::replace(std::string& out, std::string_view text, std::size_t limit,
                                      MatchScratch& scratch) const {
    pcre2_match_data* data = scratch.at_least(pairs_);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const bool try_end = ends_in_stand_in(text);
    std::size_t copied = 0;
    std::size_t pos = 0;
    std::uint32_t options = 0;
    while (pos <= text.size()) {
        int rc = pcre2_match(compiled_->code, subject, text.size(), pos, options, data, compiled_->context);
        if (rc == PCRE2_ERROR_NOMATCH && try_end && pos < text.size()) {
            // The end right after a stand-in, which PCRE2 steps over.
            pos = text.size();
            // No earlier match ended at this later position, so an empty one is allowed again.
            options = 0;
            rc = pcre2_match(compiled_->code, subject, text.size(), pos, options, data, compiled_->context);
        }
        if (out_of_budget(rc)) return ReplaceResult::too_complex;
        if (rc < 0) break;  // no match: the rest stays as it is
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        const std::size_t begin = ov[0], end = ov[1];
        // With \K a match can begin before `copied` or after its own end; the unsigned subtraction
        // below would then wrap around.
        if (begin < copied || end < begin || end > text.size()) break;  // \K games
        out.append(text, copied, begin - copied);
        // rc 0: more groups than pairs, every pair is filled in.
        const std::uint32_t set_pairs = rc == 0 ? pcre2_get_ovector_count(data) : static_cast<std::uint32_t>(rc);
        for (const Piece& piece : pieces_) {
            if (piece.group < 0) {
                out.append(replacement_, piece.from, piece.size);
                continue;
            }
            const auto g = static_cast<std::uint32_t>(piece.group);
            // A group that took no part adds nothing. For (a)|(b) on "a", rc is 2, so group 2 lies
            // beyond the pairs set.
            if (g < set_pairs && ov[2 * g] != PCRE2_UNSET && ov[2 * g] <= ov[2 * g + 1] && ov[2 * g + 1] <= text.size())
                out.append(text.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
            // "$0" written a thousand times must not cost a thousand copies of the name.
            if (out.size() > limit) break;
        }
        if (stop_past_bound(out, limit)) return ReplaceResult::past_bound;
        copied = pos = end;
        // Without this flag an empty match would be found at the same place forever.
        options = begin == end ? PCRE2_NOTEMPTY_ATSTART : 0;
        if (begin == end && end == text.size()) break;
    }
    out.append(text, copied, std::string_view::npos);
    return stop_past_bound(out, limit) ? ReplaceResult::past_bound : ReplaceResult::done;
}

// The cut text is still longer than `limit`, so it can be told from one that fits. With limit 4,
// "ab中中" (8 bytes) is cut to the 5 bytes of "ab中".
bool stop_past_bound(std::string& out, std::size_t limit) {
    if (out.size() <= limit) return false;
    std::size_t end = limit + 1;
    while (end < out.size() && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) ++end;
    out.resize(end);
    return true;
}

}  // namespace rules
