#pragma once
// What one batch has learnt about the numbered forms ("{stem}_{n}{suffix}",
// or the batch's own conflict format) of its targets, so that many files given one name do not each search from
// "_1" again: the batch stays linear instead of quadratic.
//
// Knowledge only ever says "every number from the start below k is taken"; a name that the
// batch frees lowers k again, so a search that starts at k finds what the
// search from 1 would have found, as long as only the batch changes the folder.
// Names compare under simple case folding where it matters for freeing (a
// case-ignoring disk frees "A_1.txt" when "a_1.txt" moves away), and exactly
// where it matters for taking (a case-keeping disk has "A.txt" beside "a.txt").
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace renaming {

// "冲突编号格式:": how a taken name is numbered.
enum class ConflictStyle {
    underscore,     // "_{n}", the default
    parenthesized,  // " ({n})", as Windows Explorer names copies
    hyphen,         // "-{n}"
};

struct ConflictFormat {
    ConflictStyle style = ConflictStyle::underscore;
    unsigned digits = 1;              // "位数:": 2 writes 1 as "01"; a longer number keeps its digits
    unsigned long long start = 1;     // "起始:": the first number tried
    bool operator==(const ConflictFormat&) const = default;
};

inline constexpr unsigned kMaxConflictDigits = 19;

// The format as given by its texts ("位数:" and "起始:"): digits 1-19, start
// at least 1 (0 would not tell a numbered name from the target itself); a
// text that is no number counts as 1.
ConflictFormat conflict_format(ConflictStyle style, std::string_view digits, std::string_view start);

// The numbered form n of a name, always built from the whole name given:
// "photo.jpg", 2 -> "photo_2.jpg"; "README", 1 -> "README_1"; " ({n})" with
// "a (1).txt", 1 -> "a (1) (1).txt".
std::string numbered_name(std::string_view name, unsigned long long n, const ConflictFormat& format = {});

// The name and number a numbered form was built from ("photo_2.jpg" ->
// "photo.jpg", 2), when it is one of `format`: the number written as
// numbered_name writes it (no leading zeros beyond the digits asked).
std::optional<std::pair<std::string, unsigned long long>> split_numbered(std::string_view name,
                                                                          const ConflictFormat& format = {});

// A name under simple case folding, as a key: equal for names that a
// case-ignoring disk takes for one.
std::string folded_name(std::string_view name);

// Whether two names are equal under simple case folding.
bool same_folded_name(std::string_view a, std::string_view b);

class TakenNumbers {
public:
    explicit TakenNumbers(ConflictFormat format = {}) : format_(format) {}
    const ConflictFormat& format() const { return format_; }
    // The first number worth trying beside `name` in `folder` (at least the format's start).
    unsigned long long first_untried(std::string_view folder, std::string_view name) const;
    // Every number below `next` is now known taken beside `name`.
    void taken_below(std::string_view folder, std::string_view name, unsigned long long next);
    // An entry of `folder` called `name` has moved away.
    void freed(std::string_view folder, std::string_view name);
    bool empty() const { return known_.empty(); }

private:
    struct Known {
        std::string name;  // exact spelling of the target
        unsigned long long next;
    };
    ConflictFormat format_;
    std::unordered_map<std::string, std::vector<Known>> known_;  // by folder and folded name
};

}  // namespace renaming
