#pragma once
// The pinyin readings of characters and words, parsed from the bytes of
// pinyin.dat (written by scripts/gen_pinyin_data.py). A character reads as
// its Mainland reading; a run of characters is cut into the table's words so
// that polyphonic characters read by word (银行 yinhang, 行走 xingzou).
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace rules {

struct PinyinSyllable {
    std::string_view letters;  // a-z, "v" for ü: "lv"
    int tone = 5;              // 1-4, 5 for the neutral tone
};

// Buffers a reading reuses from text to text.
struct PinyinScratch {
    struct Best {
        std::uint32_t segments;
        std::uint32_t weight;
        std::uint32_t from;  // where the last segment starts
        std::int32_t word;   // its word, or -1 for one character
    };
    std::vector<Best> best;
};

class PinyinReadings {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;

    // The readings in `bytes`; nullptr for bytes that are not a whole,
    // well-formed file of the format.
    static std::unique_ptr<PinyinReadings> parse(std::span<const unsigned char> bytes);
    static std::unique_ptr<PinyinReadings> parse(std::string_view bytes);

    // One syllable per code point of `text` (kNone where it has no reading,
    // so for everything but Chinese characters), replacing `out`'s content.
    // Words are found by a cut into the fewest pieces, ties going to the
    // heavier words.
    void read(std::u32string_view text, std::vector<std::uint16_t>& out, PinyinScratch& scratch) const;

    bool has_reading(char32_t c) const { return char_at(c) != nullptr; }
    PinyinSyllable syllable(std::uint16_t id) const;
    // The rank of a syllable's letters in alphabetical order, tones aside.
    std::uint16_t letters_rank(std::uint16_t id) const { return syllables_[id].rank; }
    // The character's total strokes, 0 when not known.
    int strokes(char32_t c) const;
    std::size_t word_count() const { return words_.size(); }

private:
    struct Syllable {
        char letters[8];
        std::uint8_t length;
        std::uint8_t tone;
        std::uint16_t rank;
    };
    struct Char {
        std::uint16_t syllable = kNone;
        std::uint8_t strokes = 0;
        std::uint8_t longest_word = 0;  // of the words it starts
    };
    struct Word {
        std::uint32_t at;  // into word_chars_ / word_syllables_
        std::uint16_t length;
        std::uint16_t weight;
    };

    PinyinReadings() = default;
    const Char* char_at(char32_t c) const;
    Char* char_at(char32_t c) { return const_cast<Char*>(static_cast<const PinyinReadings*>(this)->char_at(c)); }
    std::int32_t find_word(std::u32string_view text) const;

    std::vector<Syllable> syllables_;
    std::vector<Char> bmp_;                        // by code point below U+10000
    std::vector<char32_t> far_codes_;              // above it, ascending
    std::vector<Char> far_chars_;
    std::vector<Word> words_;
    std::vector<char32_t> word_chars_;
    std::vector<std::uint16_t> word_syllables_;
    std::vector<std::int32_t> word_slots_;          // open addressing, -1 empty
};

}  // namespace rules
