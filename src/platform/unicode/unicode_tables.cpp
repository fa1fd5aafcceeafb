/*
 * Answers case and digit questions by binary search in constant sorted tables. Pair tables map a
 * code point to another, while run tables hold ranges with both ends included. The full mappings
 * build a new string, trying a special expansion first, then the simple mapping, and otherwise
 * keeping the code point, so the result can be longer than the input. Lowercasing also looks at a
 * sigma's neighbours in the input.
 */
#include "platform/unicode/unicode_tables.hpp"

#include <algorithm>
#include <iterator>

namespace platform::unicode_tables {

namespace {

struct CodePointPair {
    char32_t first;
    char32_t second;
};

#include "platform/unicode/unicode_tables_data.inc"

template <std::size_t N>
const CodePointPair* find_key(const CodePointPair (&table)[N], char32_t cp) {
    // Needs the table in ascending order of first.
    auto it = std::lower_bound(std::begin(table), std::end(table), cp,
                               [](const CodePointPair& p, char32_t c) { return p.first < c; });
    return (it != std::end(table) && it->first == cp) ? it : nullptr;
}

// The run [first, second] holding cp, if any.
template <std::size_t N>
const CodePointPair* find_run(const CodePointPair (&runs)[N], char32_t cp) {
    // Finds the first run that starts after cp, so only the one before it can hold cp. This needs
    // sorted runs that do not overlap. With a run 0x30 to 0x39, both 0x35 and 0x3A arrive at it,
    // and the end check rejects 0x3A.
    auto it = std::upper_bound(std::begin(runs), std::end(runs), cp,
                               [](char32_t c, const CodePointPair& r) { return c < r.first; });
    if (it == std::begin(runs)) return nullptr;
    --it;
    return cp <= it->second ? it : nullptr;
}

// Appends the mapping of cp: its expansion from `special` when it has one,
// else its simple mapping from `simple`.
template <std::size_t N, std::size_t M>
void append_mapped(std::u32string& out, char32_t cp, const CodePointPair (&special)[N],
                   const CodePointPair (&simple)[M]) {
    auto it = std::lower_bound(std::begin(special), std::end(special), cp,
                               [](const CodePointPair& p, char32_t c) { return p.first < c; });
    if (it != std::end(special) && it->first == cp) {
        // An expansion takes one entry per output code point, all under the same key and side by
        // side; their order in the table is the order of the output.
        for (; it != std::end(special) && it->first == cp; ++it) out.push_back(it->second);
        return;
    }
    const CodePointPair* p = find_key(simple, cp);
    out.push_back(p ? p->second : cp);
}

constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kFinalSigma = 0x3C2;

// Whether a cased letter comes next in the direction `step`, case-ignorable
// characters skipped (the Final_Sigma condition).
bool cased_letter_beside(std::u32string_view text, std::size_t pos, int step) {
    // The index is signed so that a backward walk from position 0 reaches -1 and ends the loop.
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(pos) + step;
         i >= 0 && i < static_cast<std::ptrdiff_t>(text.size()); i += step) {
        char32_t c = text[static_cast<std::size_t>(i)];
        if (is_case_ignorable(c)) continue;
        return is_cased(c);
    }
    return false;
}

}  // namespace

char32_t simple_fold(char32_t cp) {
    const CodePointPair* p = find_key(kSimpleFold, cp);
    return p ? p->second : cp;
}

std::optional<int> decimal_digit_value(char32_t cp) {
    const CodePointPair* run = find_run(kDecimalDigitRuns, cp);
    if (!run) return std::nullopt;
    // The offset into the run is the digit's value, so a run has to start at a zero: U+0665 in a
    // run from U+0660 gives 5.
    return static_cast<int>(cp - run->first);
}

bool is_cased(char32_t cp) { return find_run(kCasedRuns, cp) != nullptr; }

bool is_case_ignorable(char32_t cp) { return find_run(kCaseIgnorableRuns, cp) != nullptr; }

std::u32string full_lower(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            out.push_back(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
            continue;
        }
        // In "ΟΔΟΣ" the last letter has a cased one before it and none after, so it becomes ς. A
        // lone Σ fails the first test and takes the table's mapping.
        if (cp == kCapitalSigma && cased_letter_beside(text, i, -1) && !cased_letter_beside(text, i, +1)) {
            out.push_back(kFinalSigma);
            continue;
        }
        append_mapped(out, cp, kSpecialLower, kSimpleLower);
    }
    return out;
}

std::u32string full_upper(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp < 0x80)
            out.push_back(cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
        else
            append_mapped(out, cp, kSpecialUpper, kSimpleUpper);
    }
    return out;
}

std::u32string full_title(char32_t cp) {
    std::u32string out;
    // ASCII has no shortcut here, so a plain letter changes only if the tables list it.
    append_mapped(out, cp, kSpecialTitle, kSimpleTitle);
    return out;
}

}  // namespace platform::unicode_tables
