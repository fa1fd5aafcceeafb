// ICU's grapheme cluster and word break rules, applied pair by pair to the
// classes ICU's rule source names (generated into unicode_tables_breaks.inc).
// A test on Linux holds them equal to ICU's own iterators.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/unicode/unicode_tables.hpp"

namespace platform::unicode_tables {

namespace {

// Both ends are included. The runs of a table must be sorted by first and must not overlap, since
// value_of picks a single candidate by binary search.
struct PropertyRun {
    char32_t first;
    char32_t last;
    std::uint32_t value;
};

#include "platform/unicode/unicode_tables_breaks.inc"

template <std::size_t N>
std::uint32_t value_of(const PropertyRun (&runs)[N], char32_t cp) {
    // The search gives the first run that starts after cp, so the run before it is the one that
    // could hold cp. With runs 10 to 20 and 30 to 40, 25 steps back to the first run, is past its
    // end and gives 0, the value for a code point in no run.
    auto it = std::upper_bound(std::begin(runs), std::end(runs), cp,
                               [](char32_t c, const PropertyRun& r) { return c < r.first; });
    if (it == std::begin(runs)) return 0;
    --it;
    return cp <= it->last ? it->value : 0;
}

// Grapheme classes: Grapheme_Cluster_Break in the low bits, then flags.
enum Gcb : std::uint32_t {
    // These numbers are compared with the low four bits of the table values, so they must agree
    // with the generated table and stay below 16.
    kOther, kCR, kLF, kControl, kExtend, kZWJ, kRegional, kPrepend, kSpacingMark, kL, kV, kT, kLV, kLVT
};
constexpr std::uint32_t kGcbMask = 0x0F;
constexpr std::uint32_t kExtPict = 0x10;
constexpr std::uint32_t kVirama = 0x20;
constexpr std::uint32_t kLinkingConsonant = 0x40;
constexpr std::uint32_t kExtCccZwj = 0x80;

// Needs 1 <= i < g.size(). The first rule that matches decides, so their order matters: the line
// break test comes before the one for marks, and a mark after a line feed therefore starts a
// cluster of its own.
bool grapheme_break_before(const std::vector<std::uint32_t>& g, std::size_t i) {
    const std::uint32_t a = g[i - 1] & kGcbMask, b = g[i] & kGcbMask;
    if (a == kCR && b == kLF) return false;
    if (a == kCR || a == kLF || a == kControl || b == kCR || b == kLF || b == kControl) return true;
    if (a == kL && (b == kL || b == kV || b == kLV || b == kLVT)) return false;
    if ((a == kLV || a == kV) && (b == kV || b == kT)) return false;
    if ((a == kLVT || a == kT) && b == kT) return false;
    if (b == kExtend || b == kZWJ || b == kSpacingMark || a == kPrepend) return false;
    // An Indic conjunct: consonant, marks with a virama among them, consonant.
    if (g[i] & kLinkingConsonant) {
        std::size_t j = i;
        int viramas = 0, bare_viramas = 0;
        // Walks back over the marks to the consonant before them. For consonant, virama, consonant
        // with i = 2, j stops at 1 with one virama counted, g[0] is a consonant and the three stay
        // together.
        while (j > 0 && (g[j - 1] & (kExtCccZwj | kVirama))) {
            --j;
            if (g[j] & kVirama) {
                ++viramas;
                if (!(g[j] & kExtCccZwj)) ++bare_viramas;
            }
        }
        if (j > 0 && j < i && (g[j - 1] & kLinkingConsonant) && viramas > 0 && bare_viramas <= 1) return false;
    }
    // An emoji ZWJ sequence.
    if (a == kZWJ && (g[i] & kExtPict)) {
        std::size_t j = i - 1;
        while (j > 0 && (g[j - 1] & kGcbMask) == kExtend) --j;
        if (j > 0 && (g[j - 1] & kExtPict)) return false;
    }
    // Flags: regional indicators pair up from the first.
    if (a == kRegional && b == kRegional) {
        // Counts the indicators right before i. Of four in a row, index 1 sees one and joins,
        // index 2 sees two and breaks, index 3 sees three and joins, which leaves two pairs.
        std::size_t run = 0;
        for (std::size_t j = i; j > 0 && (g[j - 1] & kGcbMask) == kRegional; --j) ++run;
        return run % 2 == 0;
    }
    return true;
}

// Word classes, one bit per set of ICU's word rules (the generator's order).
enum WordBit : std::uint32_t {
    kWCR = 1u << 0,
    kWLF = 1u << 1,
    kNewline = 1u << 2,
    kWExtend = 1u << 3,
    kWZWJ = 1u << 4,
    kWRegional = 1u << 5,
    kFormat = 1u << 6,
    kKatakana = 1u << 7,
    kHebrew = 1u << 8,
    kALetter = 1u << 9,
    kSingleQuote = 1u << 10,
    kDoubleQuote = 1u << 11,
    kMidNumLet = 1u << 12,
    kMidLetter = 1u << 13,
    kMidNum = 1u << 14,
    kNumeric = 1u << 15,
    kExtendNumLet = 1u << 16,
    kWSegSpace = 1u << 17,
    kWExtPict = 1u << 18,
    kHangulSyllable = 1u << 19,
    kKanaKanji = 1u << 20,
};
constexpr std::uint32_t kExFm = kWExtend | kFormat | kWZWJ;
constexpr std::uint32_t kNewlines = kWCR | kWLF | kNewline;
constexpr std::uint32_t kAHLetter = kALetter | kHebrew;
constexpr std::uint32_t kMidNumLetQ = kMidNumLet | kSingleQuote;

struct WordText {
    const std::vector<std::uint32_t>& w;

    // The class at k with the marks and formats after a character folded
    // into it: the index of the character before k, skipping them, or npos.
    std::size_t before(std::size_t k) const {
        // For letter, mark, letter, before(2) skips the mark and gives 0. npos comes back only for
        // k = 0; a mark that stands alone is returned itself, and word_break_before knows it by
        // its kExFm bits.
        while (k > 0) {
            --k;
            if (!(w[k] & kExFm)) return k;
            // A run of them after a line break or at the start stands alone.
            if (k == 0 || (w[k - 1] & kNewlines)) return k;
        }
        return npos;
    }
    std::size_t after(std::size_t k) const {
        for (++k; k < w.size(); ++k)
            if (!(w[k] & kExFm)) return k;
        return npos;
    }
    // Takes npos as no match, so the rules that look one character further need no test for the
    // ends of the text.
    bool is(std::size_t k, std::uint32_t bits) const { return k != npos && (w[k] & bits) != 0; }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

bool word_break_before(const std::vector<std::uint32_t>& w, std::size_t i) {
    // These are the direct neighbours, for the rules that hold only side by side. The later rules
    // use pa, the character before i with its marks skipped.
    const std::uint32_t a = w[i - 1], b = w[i];
    if ((a & kWCR) && (b & kWLF)) return false;
    if ((a & kNewlines) || (b & kNewlines)) return true;
    if ((a & kWZWJ) && (b & kWExtPict)) return false;
    if ((a & kWSegSpace) && (b & kWSegSpace)) return false;
    if (b & kExFm) return false;
    // Hangul syllables and kana/kanji join only when side by side.
    if ((a & kHangulSyllable) && (b & kHangulSyllable)) return false;
    if ((a & kKanaKanji) && (b & kKanaKanji)) return false;
    const WordText t{w};
    const std::size_t p = t.before(i);
    if (p == WordText::npos || (w[p] & kExFm)) return true;
    const std::uint32_t pa = w[p];
    const std::size_t pp = t.before(p);
    const std::size_t n = t.after(i);
    if ((pa & kAHLetter) && (b & kAHLetter)) return false;
    // This rule and the next are two halves: for letter, quote, letter the first joins the quote
    // to the letter before it by looking ahead, the second joins the last letter by looking back.
    // With one of them alone the word would split beside the quote.
    if ((pa & kAHLetter) && (b & (kMidLetter | kMidNumLetQ)) && t.is(n, kAHLetter)) return false;
    if ((pa & (kMidLetter | kMidNumLetQ)) && (b & kAHLetter) && t.is(pp, kAHLetter)) return false;
    if ((pa & kHebrew) && (b & kSingleQuote)) return false;
    if ((pa & kHebrew) && (b & kDoubleQuote) && t.is(n, kHebrew)) return false;
    if ((pa & kDoubleQuote) && (b & kHebrew) && t.is(pp, kHebrew)) return false;
    if ((pa & (kNumeric | kAHLetter)) && (b & kNumeric)) return false;
    if ((pa & kNumeric) && (b & kAHLetter)) return false;
    if ((pa & (kMidNum | kMidNumLetQ)) && (b & kNumeric) && t.is(pp, kNumeric)) return false;
    if ((pa & kNumeric) && (b & (kMidNum | kMidNumLetQ)) && t.is(n, kNumeric)) return false;
    if ((pa & kKatakana) && (b & kKatakana)) return false;
    if ((pa & (kAHLetter | kNumeric | kKatakana | kExtendNumLet)) && (b & kExtendNumLet)) return false;
    if ((pa & kExtendNumLet) && (b & (kAHLetter | kNumeric | kKatakana))) return false;
    if ((pa & kWRegional) && (b & kWRegional)) {
        std::size_t run = 0;
        // Counts from p backwards with marks skipped, so a mark between two indicators does not
        // disturb the pairing.
        for (std::size_t k = p; k != WordText::npos && (w[k] & kWRegional); k = t.before(k)) ++run;
        return run % 2 == 0;
    }
    return true;
}

// Classifies each code point once, then asks the rule about each inner position. Index 0 is a
// break even for an empty text, which gives just {0}; a text of one code point gives {0, 1}.
template <typename Classes, typename Rule>
std::vector<std::size_t> breaks(std::u32string_view text, Classes classes, Rule break_before) {
    std::vector<std::uint32_t> c(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) c[k] = classes(text[k]);
    std::vector<std::size_t> out{0};
    for (std::size_t i = 1; i < text.size(); ++i)
        if (break_before(c, i)) out.push_back(i);
    if (!text.empty()) out.push_back(text.size());
    return out;
}

}  // namespace

std::vector<std::size_t> grapheme_breaks(std::u32string_view text) {
    return breaks(text, [](char32_t cp) { return value_of(kGraphemeRuns, cp); }, grapheme_break_before);
}

std::vector<std::size_t> word_breaks(std::u32string_view text) {
    return breaks(text, [](char32_t cp) { return value_of(kWordRuns, cp); }, word_break_before);
}

bool is_space_or_punctuation(char32_t cp) { return value_of(kSpaceOrPunctuationRuns, cp) != 0; }

}  // namespace platform::unicode_tables
