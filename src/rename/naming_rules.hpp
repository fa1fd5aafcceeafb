#pragma once
// The naming rules: how one file's current name becomes its new name.
//
// Texts are UTF-8 in which the stand-ins U+DC80..U+DCFF (platform/file_names.hpp)
// carry the bytes of a name that are not UTF-8. Every step treats them as
// ordinary characters, so the parts of a name a rule does not touch keep their
// exact bytes.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace renaming {

// Bounds of the number entries. A value above its bound is treated like text
// that is no number (it gives 1), so the counter can neither overflow nor grow
// absurdly long: a counter text is at most 255 characters, about the longest
// name a file system takes anyway.
inline constexpr std::uint64_t kMaxCounterNumber = 1'000'000'000;  // start and step
inline constexpr std::uint64_t kMaxCounterDigits = 255;            // digits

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
};

// Reads a number entry's text: every character a Unicode decimal digit
// (ASCII 0-9, full-width ０-９, Arabic-Indic and the like; leading zeros allowed)
// gives its value; anything else (empty, blanks, signs, superscripts, circled
// digits) and any value above `max` give 1.
std::uint64_t read_number_text(std::string_view text, std::uint64_t max = kMaxCounterNumber);

// The new name of the file called `current_name` at position `index` of the
// dialog's list. `stamp` (local time) is read only for the date/time prefix.
// Pure: touches neither the file system nor the clock.
std::string compose_new_name(std::string_view current_name, std::size_t index,
                             const RenameRules& rules, const std::tm& stamp);

// Every non-overlapping occurrence of `find` in `text`, left to right, replaced
// by `replacement` taken literally; the result is appended to `out`. Without
// case sensitivity characters match under simple case folding, one code point
// for one (ß does not match ss; the Kelvin sign matches k). `find` must not be
// empty.
void append_replaced(std::string& out, std::string_view text, std::string_view find,
                     std::string_view replacement, bool case_sensitive);

// The opening templates of the rename dialog.
struct CommonParts {
    std::string common_prefix;  // the shared stem, or "N"
    std::string common_ext;     // always "E"
};
// `names` are file names (last path components). All stems equal -> that stem.
CommonParts get_common_parts(const std::vector<std::string>& names);

}  // namespace renaming
