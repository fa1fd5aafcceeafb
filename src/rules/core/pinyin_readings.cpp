/*
 * Turns one binary table into lookups for syllables, characters and words, then uses them to give
 * each code point of a text a syllable id. The parser rejects damaged input as a whole and
 * establishes what the lookups rely on: ids in range, ascending codes and a hash table with empty
 * slots. Reading starts from each character's own syllable and, where some character can start a
 * word, finds the best cut into words and overwrites the syllables inside them. The working state
 * of a reading lives in the caller's scratch.
 */
#include "rules/core/pinyin_readings.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

namespace rules {

namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::uint32_t kVersion = 1;
// Also bounds the inner loop of read() and lets a word's length fit the one byte of
// Char::longest_word.
constexpr std::size_t kMaxWordLength = 16;
// Far more than the real file holds: a header that claims more is damaged,
// and the arrays it would size are never made.
constexpr std::uint32_t kMaxSyllables = 0xFFFE;
constexpr std::uint32_t kMaxChars = 0x110000;
constexpr std::uint32_t kMaxWords = 4'000'000;
constexpr std::uint32_t kMaxWordChars = 16'000'000;

// Reads little-endian numbers byte by byte, so neither alignment nor the machine's byte order
// matters. Nothing here checks bounds: parse() compares the exact size before it reads past the
// header.
class Bytes {
public:
    explicit Bytes(std::span<const unsigned char> b) : b_(b) {}
    std::uint32_t u32(std::size_t at) const {
        return std::uint32_t(b_[at]) | std::uint32_t(b_[at + 1]) << 8 | std::uint32_t(b_[at + 2]) << 16 |
               std::uint32_t(b_[at + 3]) << 24;
    }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(b_[at] | b_[at + 1] << 8); }
    unsigned char at(std::size_t k) const { return b_[k]; }

private:
    std::span<const unsigned char> b_;
};

bool is_code_point(std::uint32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// The table's mask keeps only low bits, so the last step folds higher bits into them. parse()
// places words by this hash and find_word() looks them up by it, so both must use the same one.
std::uint64_t hash_of(std::u32string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char32_t c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

}  // namespace

std::unique_ptr<PinyinReadings> PinyinReadings::parse(std::string_view bytes) {
    return parse(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// Everything kept is copied out of `data`, which need not outlive the call. Any failed check
// returns nullptr, and the partly filled object is freed with it.
std::unique_ptr<PinyinReadings> PinyinReadings::parse(std::span<const unsigned char> data) {
    if (data.size() < kHeaderSize || std::memcmp(data.data(), "FLPY", 4) != 0) return nullptr;
    const Bytes b(data);
    if (b.u32(4) != kVersion) return nullptr;
    const std::uint32_t n_syllables = b.u32(8), n_chars = b.u32(12), n_words = b.u32(16), n_word_chars = b.u32(20);
    if (n_syllables == 0 || n_syllables > kMaxSyllables || n_chars > kMaxChars || n_words > kMaxWords ||
        n_word_chars > kMaxWordChars)
        return nullptr;
    // Five arrays follow the header back to back: syllables, characters and words of 8 bytes each,
    // then 4-byte word characters and their 2-byte syllables. The count limits above keep these
    // sums far from overflow.
    const std::size_t syllables_at = kHeaderSize;
    const std::size_t chars_at = syllables_at + std::size_t(n_syllables) * 8;
    const std::size_t words_at = chars_at + std::size_t(n_chars) * 8;
    const std::size_t word_chars_at = words_at + std::size_t(n_words) * 8;
    const std::size_t word_syllables_at = word_chars_at + std::size_t(n_word_chars) * 4;
    const std::size_t end = word_syllables_at + std::size_t(n_word_chars) * 2;
    // Too long is refused as well as too short. From here on, each offset computed from a checked
    // count lies inside the data.
    if (data.size() != end) return nullptr;

    std::unique_ptr<PinyinReadings> r(new PinyinReadings);
    r->syllables_.resize(n_syllables);
    for (std::uint32_t k = 0; k < n_syllables; ++k) {
        Syllable& s = r->syllables_[k];
        const std::size_t at = syllables_at + std::size_t(k) * 8;
        std::size_t length = 0;
        while (length < 7 && b.at(at + length) != 0) ++length;
        if (length == 0) return nullptr;
        // Letters must be a-z and the rest of the seven bytes zero: "lv" is followed by five
        // zeros, and a letter after the first zero fails the file.
        for (std::size_t i = 0; i < 7; ++i) {
            const unsigned char c = b.at(at + i);
            if (i < length ? (c < 'a' || c > 'z') : c != 0) return nullptr;
            s.letters[i] = static_cast<char>(c);
        }
        s.letters[7] = 0;
        s.length = static_cast<std::uint8_t>(length);
        s.tone = b.at(at + 7);
        if (s.tone < 1 || s.tone > 5) return nullptr;
    }
    // Each syllable's letters ranked alphabetically, equal letters one rank.
    std::vector<std::uint16_t> order(n_syllables);
    std::iota(order.begin(), order.end(), std::uint16_t{0});
    auto letters = [&](std::uint16_t k) {
        return std::string_view(r->syllables_[k].letters, r->syllables_[k].length);
    };
    std::sort(order.begin(), order.end(), [&](std::uint16_t x, std::uint16_t y) { return letters(x) < letters(y); });
    std::uint16_t rank = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        // The rank rises only when the letters change: sorted "ma", "ma", "man" get 0, 0, 1. Equal
        // letters share a rank, so it does not matter that the sort may leave them in either
        // order.
        if (k > 0 && letters(order[k]) != letters(order[k - 1])) ++rank;
        r->syllables_[order[k]].rank = rank;
    }

    // One entry for every code below U+10000, so char_at() can index without a check; entries not
    // filled below keep kNone.
    r->bmp_.resize(0x10000);
    std::uint32_t previous = 0;
    for (std::uint32_t k = 0; k < n_chars; ++k) {
        const std::size_t at = chars_at + std::size_t(k) * 8;
        const std::uint32_t code = b.u32(at);
        const std::uint16_t syllable = b.u16(at + 4);
        // Codes must strictly ascend, which rules out duplicates and keeps far_codes_ sorted for
        // the binary search in char_at().
        if (!is_code_point(code) || (k > 0 && code <= previous) || syllable >= n_syllables) return nullptr;
        previous = code;
        Char c;
        c.syllable = syllable;
        c.strokes = static_cast<std::uint8_t>(std::min<std::uint16_t>(b.u16(at + 6), 255));
        if (code < 0x10000) {
            r->bmp_[code] = c;
        } else {
            r->far_codes_.push_back(code);
            r->far_chars_.push_back(c);
        }
    }

    r->word_chars_.resize(n_word_chars);
    r->word_syllables_.resize(n_word_chars);
    for (std::uint32_t k = 0; k < n_word_chars; ++k) {
        const std::uint32_t code = b.u32(word_chars_at + std::size_t(k) * 4);
        const std::uint16_t syllable = b.u16(word_syllables_at + std::size_t(k) * 2);
        if (!is_code_point(code) || syllable >= n_syllables) return nullptr;
        r->word_chars_[k] = code;
        r->word_syllables_[k] = syllable;
    }
    r->words_.reserve(n_words);
    for (std::uint32_t k = 0; k < n_words; ++k) {
        const std::size_t at = words_at + std::size_t(k) * 8;
        Word w{b.u32(at), b.u16(at + 4), b.u16(at + 6)};
        // The start is checked before the subtraction, which would otherwise wrap around. With 10
        // word characters, a word at 8 of length 4 fails because 4 > 2.
        if (w.length < 2 || w.length > kMaxWordLength || w.at > n_word_chars || w.length > n_word_chars - w.at)
            return nullptr;
        // A word of characters the table cannot read alone could never be
        // told from other text; such a file is not ours.
        for (std::uint32_t i = 0; i < w.length; ++i)
            if (!r->char_at(r->word_chars_[w.at + i])) return nullptr;
        r->words_.push_back(w);
    }

    // A power of two, so that a mask can replace the modulo, and at least twice the word count: 9
    // words get 32 slots. The empty slots are what ends a probe in find_word().
    std::size_t slots = 16;
    while (slots < std::size_t(n_words) * 2) slots *= 2;
    r->word_slots_.assign(slots, -1);
    for (std::uint32_t k = 0; k < n_words; ++k) {
        const Word& w = r->words_[k];
        const std::u32string_view text(r->word_chars_.data() + w.at, w.length);
        // This searches the table while it is still being filled. A later duplicate stays in
        // words_ and counts in word_count(), but gets no slot and is never found.
        if (r->find_word(text) >= 0) continue;  // the first of equal words stands
        std::size_t slot = hash_of(text) & (slots - 1);
        while (r->word_slots_[slot] >= 0) slot = (slot + 1) & (slots - 1);
        r->word_slots_[slot] = static_cast<std::int32_t>(k);
        // Not null: the loop above refused any word with a character that has no entry.
        Char* first = r->char_at(text[0]);
        first->longest_word = static_cast<std::uint8_t>(std::max<std::size_t>(first->longest_word, w.length));
    }
    return r;
}

const PinyinReadings::Char* PinyinReadings::char_at(char32_t c) const {
    if (c < 0x10000) {
        const Char& ch = bmp_[c];
        return ch.syllable == kNone ? nullptr : &ch;
    }
    const auto it = std::lower_bound(far_codes_.begin(), far_codes_.end(), c);
    if (it == far_codes_.end() || *it != c) return nullptr;
    return &far_chars_[static_cast<std::size_t>(it - far_codes_.begin())];
}

// Probes from the hash's slot, wrapping at the end, until the word or an empty slot turns up.
// Slots are never cleared, so an empty one proves the word absent.
std::int32_t PinyinReadings::find_word(std::u32string_view text) const {
    const std::size_t mask = word_slots_.size() - 1;
    for (std::size_t slot = hash_of(text) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t k = word_slots_[slot];
        if (k < 0) return -1;
        const Word& w = words_[static_cast<std::size_t>(k)];
        if (w.length == text.size() && std::u32string_view(word_chars_.data() + w.at, w.length) == text) return k;
    }
}

// A shortest-path pass over the positions 0 to n: each piece is a step forward, and best[i] holds
// the best way found to reach i. The pieces are then recovered by walking back from n.
void PinyinReadings::read(std::u32string_view text, std::vector<std::uint16_t>& out, PinyinScratch& scratch) const {
    const std::size_t n = text.size();
    out.assign(n, kNone);
    auto& best = scratch.best;
    bool any_word = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (const Char* c = char_at(text[i])) {
            out[i] = c->syllable;
            any_word = any_word || c->longest_word > 0;
        }
    }
    if (!any_word) return;
    // best[i]: the cut of text[0, i) into the fewest pieces (a word or one
    // character each), the heaviest words among equals.
    best.assign(n + 1, {0, 0, 0, -1});
    // Starts with the cut into single characters: i pieces and no weight, so every position is
    // reachable before any word is tried.
    for (std::size_t i = 1; i <= n; ++i) best[i] = {best[i - 1].segments + 1, best[i - 1].weight, std::uint32_t(i - 1), -1};
    // Steps only lead forward, so best[i] is final once its single-character step from i-1 has
    // been weighed. For ABC with words AB (weight 5) and BC (weight 9), both cuts have two pieces;
    // A|BC sets best[3] to weight 9, and AB|C with 5 does not replace it.
    for (std::size_t i = 0; i < n; ++i) {
        const Char* c = out[i] == kNone ? nullptr : char_at(text[i]);
        if (i > 0) {
            // The single-character step to i+1 may now have a better start.
            const auto& from = best[i];
            auto& to = best[i + 1];
            if (from.segments + 1 < to.segments || (from.segments + 1 == to.segments && from.weight > to.weight))
                to = {from.segments + 1, from.weight, std::uint32_t(i), -1};
        }
        if (!c || c->longest_word == 0) continue;
        const std::size_t longest = std::min<std::size_t>(c->longest_word, n - i);
        for (std::size_t length = 2; length <= longest; ++length) {
            // Every character of a table word has a reading, so no longer word can match across
            // this one.
            if (out[i + length - 1] == kNone) break;
            const std::int32_t k = find_word(text.substr(i, length));
            if (k < 0) continue;
            const auto& from = best[i];
            auto& to = best[i + length];
            const std::uint32_t weight = from.weight + words_[static_cast<std::size_t>(k)].weight;
            if (from.segments + 1 < to.segments || (from.segments + 1 == to.segments && weight > to.weight))
                to = {from.segments + 1, weight, std::uint32_t(i), k};
        }
    }
    // Each `from` lies before its `end`, so the walk reaches 0. Single-character pieces keep the
    // syllable already in `out`; only words overwrite theirs.
    for (std::size_t end = n; end > 0;) {
        const auto& step = best[end];
        if (step.word >= 0) {
            const Word& w = words_[static_cast<std::size_t>(step.word)];
            std::copy_n(word_syllables_.begin() + w.at, w.length, out.begin() + step.from);
        }
        end = step.from;
    }
}

// `id` must come from this table; kNone is out of range. The letters returned are a view into this
// object and last only as long as it does.
PinyinSyllable PinyinReadings::syllable(std::uint16_t id) const {
    const Syllable& s = syllables_[id];
    return {std::string_view(s.letters, s.length), s.tone};
}

int PinyinReadings::strokes(char32_t c) const {
    const Char* ch = char_at(c);
    return ch ? ch->strokes : 0;
}

}  // namespace rules
