#pragma once
// A find expression of the "替换" rule: PCRE2 with Unicode properties,
// matched around the stand-ins of a name that is not UTF-8, on a budget.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_match_data_8;  // pcre2_match_data of the 8-bit library

namespace rules {

// One name's matching may cost about this much backtracking before the
// name is given up as too complex: measured on `(a+)+$` over 255-character
// names, 500,000 is about 4-7 ms there (PCRE2's own default, 10,000,000,
// about 90-150 ms). The depth bounds the nesting of backtracking points,
// which a name of kMaxComposedBytes never needs more than a few thousand of.
inline constexpr std::uint32_t kMatchLimit = 500'000;
inline constexpr std::uint32_t kDepthLimit = 10'000;

enum class ReplaceResult { done, past_bound, too_complex };

// The match data of one thread's matching, kept by the caller from name to
// name (the compiled expression is shared by every worker). It grows to the
// largest group count asked for.
class MatchScratch {
public:
    MatchScratch() = default;
    MatchScratch(const MatchScratch&) = delete;
    MatchScratch& operator=(const MatchScratch&) = delete;
    ~MatchScratch();

private:
    friend class FindExpression;
    pcre2_real_match_data_8* at_least(std::uint32_t pairs);
    pcre2_real_match_data_8* data_ = nullptr;
    std::uint32_t pairs_ = 0;
};

class FindExpression {
public:
    // Compiles `pattern` (caseless unless case_sensitive) and reads
    // `replacement`: $0..$9 and ${n} put in a group, $$ is one $, any other $
    // stands for itself. On failure returns nothing and sets `error` to the
    // text shown under the find line.
    static std::shared_ptr<const FindExpression> compile(std::string_view pattern, bool case_sensitive,
                                                         std::string_view replacement, std::string& error);
    FindExpression(const FindExpression&) = delete;
    FindExpression& operator=(const FindExpression&) = delete;
    ~FindExpression();

    // Every match in `text` replaced, the result appended to `out`, as Perl's
    // s///g: after an empty match the next may not be empty at the same
    // place. Stand-ins match nothing and no match spans them, but `$` and `\z`
    // find the true end of a name that ends in one. Past `limit` bytes in
    // `out` it stops at a whole character (past_bound); a match that runs out
    // of its budget gives too_complex, `out` then unspecified.
    ReplaceResult replace(std::string& out, std::string_view text, std::size_t limit, MatchScratch& scratch) const;
    // The same with match data of its own, made for this call.
    ReplaceResult replace(std::string& out, std::string_view text, std::size_t limit) const;

    struct Piece {
        std::size_t from = 0, size = 0;  // literal text of the replacement
        int group = -1;                  // or a group, when >= 0
    };

private:
    FindExpression() = default;
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    std::string replacement_;  // literal pieces point into it
    std::vector<Piece> pieces_;
    std::uint32_t pairs_ = 1;  // the groups plus the whole match
};

// The pattern with each `\z` and `\Z` written as a non-multiline `$` at the
// end, which PCRE2 keeps from matching at the end of a stretch of UTF-8 that
// stand-ins follow (it takes that for the end of the subject).
std::string anchor_true_end(std::string_view pattern);

// Whether a replacement grew `out` past `limit` bytes: then it ends at the
// first whole character beyond it, the rest of its text left off.
bool stop_past_bound(std::string& out, std::size_t limit);

}  // namespace rules
