#pragma once
// The naming rules: how one file's current name becomes its new name.
//
// Texts are UTF-8 in which the stand-ins U+DC80..U+DCFF (platform/services/file_names.hpp)
// carry the bytes of a name that are not UTF-8. Every step treats them as
// ordinary characters, so the parts of a name a rule does not touch keep their
// exact bytes.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rename/core/taken_numbers.hpp"
#include "core/name_fault.hpp"
#include "rules/core/rule_list.hpp"

namespace renaming {

// Bounds of the number entries. A value above its bound is treated like text
// that is no number (it gives 1), so the counter can neither overflow nor grow
// absurdly long: a counter text is at most 255 characters, about the longest
// name a file system takes anyway.
inline constexpr std::uint64_t kMaxCounterNumber = 1'000'000'000;  // start and step
inline constexpr std::uint64_t kMaxCounterDigits = 255;            // digits

// Past this many bytes a text is longer than any file system takes for a name
// (255 bytes, or 255 UTF-16 units of at most four bytes each): a replacement
// that grows a name beyond it stops there, so a replacement such as "$0"
// written hundreds of times costs no more than a name that is too long.
inline constexpr std::size_t kMaxComposedBytes = 4 * 256;

// "文件名大小写:" / "扩展名大小写:" (the extension offers neither
// `capitalized` nor `words`).
enum class LetterCase { keep, lower, upper, capitalized, words };
// "日期来源:": which moment the date/time text shows.
enum class DateSource { modified, taken, now };
enum class DatePosition { prefix, suffix };
// "编号顺序:": the order in which the counter's values are given out.
enum class CounterOrder { list, natural, modified, taken, pinyin };

// A snapshot of the rename dialog's inputs, taken once per recomputation.
struct RenameRules {
    std::string filename_text = "N";   // "N" or empty keeps the current stem
    std::string extension_text = "E";  // "E" or empty keeps the current suffix
    std::string find_text;
    std::string replace_text;          // empty switches find-and-replace off
    bool case_sensitive = false;
    bool fullname_replace = false;
    bool use_counter = false;
    std::uint64_t start = 1;
    std::uint64_t step = 1;
    std::uint64_t digits = 1;
    bool use_date = false;
    bool use_time = false;
    // "[高级规则]": the rule list runs after the rules above, which work as
    // they do without it; the batch options below count only with it.
    bool advanced = false;
    rules::RuleList rule_list;
    CounterOrder counter_order = CounterOrder::list;
    bool as_previewed = false;  // "[按预览执行]": chains and swaps end as previewed
    ConflictFormat conflict;    // "冲突编号格式:", "位数:", "起始:"
    std::int64_t now = 0;       // "当前时间": seconds since the epoch, taken with the snapshot
    // New names typed into the preview, by the file's full path (lossless
    // texts): such a file gets its name as typed whatever the rules give, and
    // its counter value stays given out, so the other files keep theirs.
    std::map<std::string, std::string, std::less<>> hand_names;
    // Made by prepare_rules when advanced; its error set when a rule cannot
    // be used (every name then stays as it is).
    std::shared_ptr<const rules::PreparedList> prepared;
};

// Makes the rule list ready once per snapshot (its expressions compiled), so
// call it after the last change to the rules. Returns the first error text
// to show ("正则表达式错误: ...（位置 n）", n in characters), or "" when all
// is well.
std::string prepare_rules(RenameRules& rules);

// The date/time text of `format`: YYYY, MM, DD, hh, mm and ss (as written,
// case included) from `stamp`, everything else as it stands.
std::string format_date_text(std::string_view format, const std::tm& stamp);

// Reads a number entry's text: every character a Unicode decimal digit
// (ASCII 0-9, full-width ０-９, Arabic-Indic and the like; leading zeros allowed)
// gives its value; anything else (empty, blanks, signs, superscripts, circled
// digits) and any value above `max` give 1.
std::uint64_t read_number_text(std::string_view text, std::uint64_t max = kMaxCounterNumber);

// The new name of the file called `current_name` at position `index` of the
// counter's order. `stamps` are read only for date texts: the base rules'
// date and time prefix is the modification time. Pure: touches neither the
// file system nor the clock.
//
// The base rules:
//  1. split, the file-name template (only "N" or nothing keeps the stem), the
//     extension template, the counter in the stem;
//  2. find and replace in the stem, then over the whole name with
//     fullname_replace, literal; an empty replacement switches it off;
//  3. the date and time prefix ("YYYYMMDD_hhmmss_"), never searched.
// With `advanced`, then the prepared rule list on the stem and suffix as the
// base rules left them (split again after a whole-name replacement); a list
// that cannot be used, or was never prepared, leaves every name as it is.
//
// A replacement that grows its text past kMaxComposedBytes (or past the
// text's own length, when that was longer) stops there, and the name is that
// text (plus the suffix when only the stem was searched), longer than
// kMaxComposedBytes: none of the later steps runs on it, since no step may
// turn a cut text into a name that seems valid.
//
// A name whose expression ran out of its budget stays as it is and `fault`,
// when given, says core::NameFault::too_complex or no_dictionary (else none).
std::string compose_new_name(std::string_view current_name, std::size_t index, const RenameRules& rules,
                             const rules::Stamps& stamps, core::NameFault* fault = nullptr);

// Buffers compose_new_name reuses from name to name. Whoever composes many
// names keeps one per thread across its loop, so that a name costs no
// allocation beyond its result once the buffers have grown.
struct NameScratch {
    std::string counted, replaced, whole, base;
    rules::NameParts parts;
    rules::Scratch steps;
};
// The same, with the caller's buffers (the overload above makes its own).
std::string compose_new_name(std::string_view current_name, std::size_t index, const RenameRules& rules,
                             const rules::Stamps& stamps, NameScratch& scratch, core::NameFault* fault = nullptr);

// Every non-overlapping occurrence of `find` in `text`, left to right, replaced
// by `replacement` taken literally; the result is appended to `out`. Without
// case sensitivity characters match under simple case folding, one code point
// for one (ß does not match ss; the Kelvin sign matches k). An empty `find`
// replaces nothing. Once `out` holds more than `limit` bytes the rest is left
// off, `out` ends at the first whole character past `limit`, and the result
// is true.
bool append_replaced(std::string& out, std::string_view text, std::string_view find,
                     std::string_view replacement, bool case_sensitive, std::size_t limit = std::string::npos);
// The same, with the caller's buffers for a search by code points.
bool append_replaced(std::string& out, std::string_view text, std::string_view find,
                     std::string_view replacement, bool case_sensitive, std::size_t limit,
                     rules::SearchScratch& scratch);

// The opening templates of the rename dialog.
struct CommonParts {
    std::string common_prefix;  // the shared stem, or "N"
    std::string common_ext;     // always "E"
};
// `names` are file names (last path components). All stems equal -> that stem.
CommonParts get_common_parts(const std::vector<std::string>& names);

}  // namespace renaming
