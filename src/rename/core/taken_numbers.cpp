/*
 * Builds and parses numbered file names, and remembers for one batch where the search for a free
 * number should resume. numbered_name and split_numbered are inverses under the same
 * ConflictFormat, which freed relies on to trace a vacated name back to its target. The memory is
 * keyed by folder and case-folded name, with a separate entry for each exact spelling under that
 * key. Callers record a finished search with taken_below and report names that moved away with
 * freed; missing a freed call would leave free numbers skipped.
 */
#include "rename/core/taken_numbers.hpp"

#include <algorithm>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"

namespace renaming {

namespace {

std::string key_of(std::string_view folder, std::string_view name) {
    std::string key(folder);
    // The NUL keeps folder and name apart, so "ab" with "c" and "a" with "bc" get different keys.
    // The folder is not folded, so one folder must be spelled the same way in each call.
    key.push_back('\0');
    if (core::is_ascii(name)) {
        for (char c : name) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
        return key;
    }
    std::u32string cps = core::to_code_points(name);
    for (char32_t& cp : cps) cp = core::fold_case(cp);
    return key + core::to_utf8(cps);
}

}  // namespace

// With an empty folder the key starts with the NUL separator, which substr(1) drops.
std::string folded_name(std::string_view name) { return key_of({}, name).substr(1); }

bool same_folded_name(std::string_view a, std::string_view b) { return key_of({}, a) == key_of({}, b); }

namespace {

// What stands before and after the number.
std::pair<std::string_view, std::string_view> marks_of(ConflictStyle style) {
    switch (style) {
    case ConflictStyle::parenthesized: return {" (", ")"};
    case ConflictStyle::hyphen: return {"-", ""};
    case ConflictStyle::underscore: break;
    }
    return {"_", ""};
}

unsigned long long number_or_one(std::string_view text) {
    unsigned long long n = 0;
    // Every 19-digit number fits in 64 bits, while 20 digits may overflow, so longer texts count
    // as 1.
    if (text.empty() || text.size() > 19) return 1;
    for (char c : text) {
        if (c < '0' || c > '9') return 1;
        n = n * 10 + static_cast<unsigned long long>(c - '0');
    }
    return n;
}

}  // namespace

ConflictFormat conflict_format(ConflictStyle style, std::string_view digits, std::string_view start) {
    ConflictFormat f;
    f.style = style;
    // Digits "0" becomes 1 and "25" becomes 19. Start is raised from 0 to 1 below in the same way,
    // but has no upper bound beyond its 19 digits.
    f.digits = static_cast<unsigned>(std::clamp<unsigned long long>(number_or_one(digits), 1, kMaxConflictDigits));
    f.start = std::max<unsigned long long>(number_or_one(start), 1);
    return f;
}

std::string numbered_name(std::string_view name, unsigned long long n, const ConflictFormat& format) {
    const core::NameParts parts = core::split_name(name);
    const auto [open, close] = marks_of(format.style);
    const std::string number = std::to_string(n);
    std::string out(parts.stem);
    out += open;
    // The test also guards the unsigned subtraction, which would wrap for a number longer than the
    // digits asked. With 2 digits, 3 becomes "03" and 120 stays "120".
    if (number.size() < format.digits) out.append(format.digits - number.size(), '0');
    out += number;
    out += close;
    out += parts.suffix;
    return out;
}

// Peels off the parts in the reverse of the order numbered_name adds them: closing mark, digits,
// opening mark. Only the last number goes, so "photo_2_3.jpg" gives "photo_2.jpg" and 3.
std::optional<std::pair<std::string, unsigned long long>> split_numbered(std::string_view name,
                                                                          const ConflictFormat& format) {
    const core::NameParts parts = core::split_name(name);
    std::string_view stem = parts.stem;
    const auto [open, close] = marks_of(format.style);
    // The size test keeps the subtraction from wrapping. An empty closing mark, as with underscore
    // and hyphen, matches any stem and removes nothing.
    if (stem.size() < close.size() || stem.substr(stem.size() - close.size()) != close) return std::nullopt;
    stem.remove_suffix(close.size());
    std::size_t k = stem.size();
    while (k > 0 && stem[k - 1] >= '0' && stem[k - 1] <= '9') --k;
    const std::string_view digits = stem.substr(k);
    // At most 19 digits always fit; longer ones are never built by a batch.
    if (digits.empty() || digits.size() > kMaxConflictDigits) return std::nullopt;
    // Zeros lead only as padding up to the digits asked for.
    if (digits[0] == '0' && (digits.size() > format.digits || digits.size() == 1)) return std::nullopt;
    // With 2 digits, "a_5.txt" is refused here and "a_005.txt" by the test above, while "a_05.txt"
    // and "a_123.txt" pass.
    if (digits.size() < format.digits) return std::nullopt;
    stem.remove_suffix(digits.size());
    if (stem.size() < open.size() || stem.substr(stem.size() - open.size()) != open) return std::nullopt;
    stem.remove_suffix(open.size());
    unsigned long long n = 0;
    for (char c : digits) n = n * 10 + static_cast<unsigned long long>(c - '0');
    // Padding alone, such as "00" with 2 digits, gets past the zero test above, but numbering
    // starts at 1 or later.
    if (n == 0) return std::nullopt;
    std::string base(stem);
    base += parts.suffix;
    return std::make_pair(std::move(base), n);
}

unsigned long long TakenNumbers::first_untried(std::string_view folder, std::string_view name) const {
    auto found = known_.find(key_of(folder, name));
    if (found == known_.end()) return format_.start;
    // The key is folded but the spelling must match exactly, so "A.txt" does not inherit what was
    // learnt for "a.txt". max is needed because freed can lower next below the start.
    for (const Known& k : found->second)
        if (k.name == name) return std::max(k.next, format_.start);
    return format_.start;
}

void TakenNumbers::taken_below(std::string_view folder, std::string_view name, unsigned long long next) {
    auto& spellings = known_[key_of(folder, name)];
    for (Known& k : spellings)
        if (k.name == name) {
            k.next = next;
            return;
        }
    spellings.push_back({std::string(name), next});
}

// Lowers every spelling under the folded key, as a case-ignoring disk frees the number for all of
// them. If next is 5, freeing "photo_2.jpg" sets it to 2, and freeing "photo_7.jpg" leaves 5. A
// name not in the batch's format, or with an unrecorded target, changes nothing.
void TakenNumbers::freed(std::string_view folder, std::string_view name) {
    if (known_.empty()) return;
    auto numbered = split_numbered(name, format_);
    if (!numbered) return;
    auto found = known_.find(key_of(folder, numbered->first));
    if (found == known_.end()) return;
    for (Known& k : found->second) k.next = std::min(k.next, numbered->second);
}

}  // namespace renaming
