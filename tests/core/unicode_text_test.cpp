// The Unicode answers the core relies on, one table each. The same tables run
// on Linux (ICU) and on Windows (generated tables), so the two builds sort,
// search and count alike.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/unicode_text.hpp"
#include "platform/unicode/unicode_tables.hpp"
#include "update/core/body_decoding.hpp"

namespace {

struct LowerCase {
    const char* in;
    const char* out;
};

TEST(UnicodeText, LowerCasesWholeTexts) {
    const LowerCase cases[] = {
        {"Photo_ABC.JPG", "photo_abc.jpg"},
        {"ÄÖÜ Straße", "äöü straße"},
        {"ΑΒΓ", "αβγ"},
        {"İstanbul", "i\xCC\x87stanbul"},      // U+0130 keeps its dot as U+0307
        {"ΟΔΟΣ", "οδος"},                     // capital sigma ending a word: final form
        {"ΟΔΟΣ ΣΑ", "οδος σα"},
        {"Σ", "σ"},                           // alone it is no word end
        {"ΑΣ'Β", "ασ'β"},                     // apostrophe is case-ignorable: a letter follows
        {"ǅ", "ǆ"},                           // title-case digraph
        {"ᎠᎡ", "ꭰꭱ"},                         // Cherokee lower-cases to U+AB70..
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret, beyond U+FFFF
        {"\xE2\x84\xAA", "k"},                // Kelvin sign
        {"中文ＡＢ", "中文ａｂ"},
        {"\xED\xB2\x80X", "\xED\xB2\x80x"},   // a byte stand-in stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(core::to_lower_utf8(c.in), c.out) << c.in;
}

TEST(UnicodeText, UpperCasesWholeTextsInTheRootLocale) {
    const LowerCase cases[] = {
        {"photo_abc.jpg", "PHOTO_ABC.JPG"},
        {"straße", "STRASSE"},                  // ß expands
        {"\xC5\x89", "\xCA\xBCN"},              // ŉ: ʼN
        {"istanbul ı", "ISTANBUL I"},           // no Turkish dotted capital
        {"ὀδός ς", "ὈΔΌΣ Σ"},
        {"\xEF\xAC\x80", "FF"},                 // the ﬀ ligature
        {"\xD6\x87", "\xD4\xB5\xD5\x92"},       // Armenian և: ԵՒ
        {"ǆ ǅ", "Ǆ Ǆ"},
        {"ꭰ", "Ꭰ"},                            // Cherokee small letters go up
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},  // Deseret, beyond U+FFFF
        {"中文ａｂ", "中文ＡＢ"},
        {"\xED\xB2\x80x", "\xED\xB2\x80X"},     // a byte stand-in stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(core::to_upper_utf8(c.in), c.out) << c.in;
}

TEST(UnicodeText, CapitalizesTheFirstLetterOnlyAfterSpacesAndPunctuation) {
    const LowerCase cases[] = {
        {"hELLO wORLD", "Hello world"},
        {"123 abc", "123 abc"},                 // a digit comes first: nothing is raised
        {"2nd_album", "2nd_album"},
        {"2ND_ALBUM", "2nd_album"},
        {"(the beatles)", "(The beatles)"},
        {"  __hello", "  __Hello"},
        {"\thello", "\tHello"},
        {"$money", "$money"},                   // a symbol is no punctuation
        {"「hello」", "「Hello」"},
        {"¿QUÉ?", "¿Qué?"},
        {"…and", "…And"},
        {"\xE3\x80\x80" "abc", "\xE3\x80\x80" "Abc"},   // ideographic space
        {"ｈｅｌｌｏ", "Ｈｅｌｌｏ"},
        {"ⓐBC", "Ⓐbc"},                         // a cased symbol letter is raised
        {"\xCC\x81" "abc", "\xCC\x81" "abc"},          // a lone mark stands before it
        {"ßen", "Ssen"},                        // full title-case mapping
        {"ǆEMAL", "ǅemal"},                     // the digraph's title form, not its capital
        {"\xD6\x87" "A", "\xD4\xB5\xD6\x82" "a"},   // Armenian և: Եւ
        {"ΟΔΟΣ", "Οδος"},                       // final sigma, context kept
        {"ΣΑΣ ΣΑΣ", "Σας σας"},
        {"İSTANBUL", "İstanbul"},
        {"ISTANBUL", "Istanbul"},
        {"'élan", "'Élan"},
        {"中文ab", "中文ab"},                   // a letter without case comes first
        {"\xED\xB2\x80xY", "\xED\xB2\x80xy"},     // so does a stand-in
        {"", ""},
        {"123", "123"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::to_capitalized_utf8(c.in), c.out) << c.in;
    // ASCII and caseless text take a shortcut that must agree with the whole rule.
    for (int c = 0; c < 0x80; ++c) {
        for (const std::string rest : {"aB", "中b", "\xED\xB2\x80" "b"}) {
            const std::string in = std::string(1, static_cast<char>(c)) + rest;
            EXPECT_EQ(core::to_capitalized_utf8(in), core::to_utf8(core::to_capitalized(core::to_code_points(in))))
                << c;
        }
    }
}

TEST(UnicodeText, CapitalizesEachWordAfterItsSpacesAndPunctuation) {
    const LowerCase cases[] = {
        {"2nd album (live)", "2nd Album (Live)"},
        {"the BEATLES - let it be", "The Beatles - Let It Be"},
        {"don't stop", "Don't Stop"},           // an apostrophe inside a word
        {"my_holiday_photo", "My_holiday_photo"},  // _ joins words, as ICU's rules say
        {"e-mail a.b.c", "E-Mail A.b.c"},
        {"user@MAIL.com x", "User@mail.com X"},
        {"中文abc 照片", "中文Abc 照片"},        // Chinese and Latin are words of their own
        {"ไทยabc def", "ไทยabc Def"},           // Thai and Latin are not
        {"カ_abc", "カ_abc"},
        {"ΟΔΟΣ ΣΑΣ", "Οδος Σας"},               // final sigmas in context
        {"ǆEMAL ǆ", "ǅemal ǅ"},
        {"ßen İSTANBUL", "Ssen İstanbul"},
        {"１st ｐｌａｃｅ", "１st Ｐｌａｃｅ"},
        {"d\xED\xB3\xA9j\xED\xB3\xA0 VU", "D\xED\xB3\xA9j\xED\xB3\xA0 Vu"},  // stand-ins inside a word
        {"\xED\xB3\xA9" "cole", "\xED\xB3\xA9" "cole"},
        {"🇨🇳china", "🇨🇳China"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::to_word_capitalized_utf8(c.in), c.out) << c.in;
}

struct Bounds {
    const char* in;
    std::vector<std::size_t> bounds;
};

TEST(UnicodeText, GraphemeBoundsAreTheCharactersUsersSee) {
    const Bounds cases[] = {
        {"", {0}},
        {"abc", {0, 1, 2, 3}},
        {"a\r\nb", {0, 1, 3, 4}},                                     // CR LF is one
        {"e\xCC\x81x", {0, 3, 4}},                                     // e + combining acute
        {"a\xCC\x81\xCC\xA7\xCD\x9C", {0, 7}},                          // several marks
        {"👨\u200D👩\u200D👧!", {0, 18, 19}},                          // a family
        {"👍🏽", {0, 8}},                                               // a skin tone
        {"❤\xEF\xB8\x8F", {0, 6}},                                    // a presentation selector
        {"🇨🇳🇫🇷🇩", {0, 8, 16, 20}},                                  // flags pair up
        {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB한a", {0, 9, 12, 13}},    // Hangul jamo, a syllable
        {"क्षि", {0, 12}},                                             // a Devanagari conjunct
        {"नमस्ते", {0, 3, 6, 18}},
        {"\xED\xB2\x80\xCC\x81" "a", {0, 3, 5, 6}},                       // a stand-in is alone
        {"x\xE9\xCC\x81", {0, 1, 2, 4}},                               // so is a raw byte
        {"\xD8\x80\xD9\xA1", {0, 4}},                                  // a prepended mark
    };
    for (const auto& c : cases) EXPECT_EQ(core::grapheme_bounds(c.in), c.bounds) << c.in;
}

TEST(UnicodeText, WordBreaksFollowTheRulesOfWords) {
    const Bounds cases[] = {
        {"", {0}},
        {"don't stop", {0, 5, 6, 10}},
        {"3.5mm x", {0, 5, 6, 7}},
        {"a:b", {0, 1, 2, 3}},              // no colon inside a word
        {"照片文件abc", {0, 4, 7}},          // a run of Chinese stays whole
        {"🇨🇳🇫🇷", {0, 2, 4}},
        {"a\u200D😀 b", {0, 3, 4, 5}},
        {"x\xED\xB2\x80y z", {0, 3, 4, 5}}, // a stand-in is a letter
    };
    for (const auto& c : cases) EXPECT_EQ(core::word_breaks(core::to_code_points(c.in)), c.bounds) << c.in;
}

// The blocks the UTF-8 mappings copy without asking have no case at all.
TEST(UnicodeText, CaselessBlocksHaveNoCase) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (!core::is_caseless_block(cp)) continue;
        const std::u32string one(1, cp);
        if (core::is_cased(cp) || core::to_lower(one) != one || core::to_upper(one) != one ||
            core::title_case(cp) != one) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << " has case";
            break;
        }
    }
}

TEST(UnicodeText, FoldsCaseOneCodePointForOne) {
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'a'},       {U'ß', U'ß'},       {0x1E9E, U'ß'},     {0x212A, U'k'},    {U'Σ', U'σ'},
        {U'ς', U'σ'},       {0x17F, U's'},      {0x13F8, 0x13F0},   {0xAB70, 0x13A0},  {0x10400, 0x10428},
        {U'中', U'中'},     {U'İ', U'İ'},       {0xDC80, 0xDC80},   {U'7', U'7'},
    };
    for (auto [in, out] : cases) EXPECT_EQ(core::fold_case(in), out) << std::hex << static_cast<unsigned>(in);
}

TEST(UnicodeText, DecimalDigitsAreExactlyCategoryNd) {
    const std::pair<char32_t, std::optional<int>> cases[] = {
        {U'0', 0},          {U'9', 9},          {0x663, 3},         {0x96B, 5},          {0xFF19, 9},
        {0x1D7D7, 9},       {0x1E950, 0},       {0x1FBF5, 5},       {0x1369, std::nullopt},  // Ethiopic: No
        {0xB2, std::nullopt},  {0x2163, std::nullopt}, {U'五', std::nullopt}, {U'a', std::nullopt},
        {0x2460, std::nullopt}, {0xDC80, std::nullopt},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(core::decimal_digit_value(in), out) << std::hex << static_cast<unsigned>(in);
}

TEST(UnicodeText, DecodesCodePage936Strictly) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"\xD6\xD0\xCE\xC4", "中文"},
        {"v1.0 \xD0\xDE\xB8\xB4", "v1.0 修复"},
        {"\xA1\xA4", "·"},
        {"\x81\x40", "丂"},              // GBK's extension beyond GB2312
        {"", ""},
        {"\x80", std::nullopt},          // the euro of code page 936 is no GBK
        {"\xAA\xA1", std::nullopt},      // user-defined area
        {"\xD6", std::nullopt},          // cut short
        {"\xFF\xFF", std::nullopt},
        {"\xD6\x7F", std::nullopt},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(update::decode_gbk_strict(in), out) << in;
}

#ifndef _WIN32
// On Linux the core asks ICU; the generated tables that Windows uses must
// give the same answer for every code point, and the same lower-case text.
TEST(UnicodeText, GeneratedTablesMatchIcuEverywhere) {
    namespace tables = platform::unicode_tables;
    int mismatches = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const bool lower_ok = tables::full_lower(std::u32string(1, cp)) == core::to_lower(std::u32string(1, cp));
        const bool fold_ok = tables::simple_fold(cp) == core::fold_case(cp);
        const bool digit_ok = tables::decimal_digit_value(cp) == core::decimal_digit_value(cp);
        const bool upper_ok = tables::full_upper(std::u32string(1, cp)) == core::to_upper(std::u32string(1, cp));
        const bool title_ok = tables::full_title(cp) == core::title_case(cp);
        const bool cased_ok = tables::is_cased(cp) == core::is_cased(cp);
        if (!(lower_ok && fold_ok && digit_ok && upper_ok && title_ok && cased_ok) && ++mismatches <= 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp) << " lower " << lower_ok << " fold "
                          << fold_ok << " digit " << digit_ok << " upper " << upper_ok << " title " << title_ok
                          << " cased " << cased_ok;
    }
    EXPECT_EQ(mismatches, 0);

    // The final-sigma context over case-ignorable marks, both directions.
    const char* texts[] = {"ΣΑΣ", "Α\xCC\x81Σ", "ΑΣ\xCC\x81", "ΑΣ\xCC\x81Β", "'Σ'", "Α'Σ'", "1Σ", "ΑΣ1",
                           "ΑΣ.Β", "ΑΣ\xE2\x80\x8B", "Σ\xCD\x85", "ǅΣ", "ΑΣΣ", "ꭰΣ"};
    for (const char* t : texts) {
        auto cps = core::to_code_points(t);
        EXPECT_EQ(tables::full_lower(cps), core::to_lower(cps)) << t;
    }
}

// The break tables against ICU's iterators. Every code point meets, in one
// text, each class it can pair with and the contexts of the rules that look
// further (conjuncts, emoji sequences, flags, letters around a middle
// character); texts drawn at random from one character of each class then
// try longer mixtures.
TEST(UnicodeText, BreakTablesMatchIcu) {
    namespace tables = platform::unicode_tables;
    const std::u32string grapheme_probes = U"a\r\n\u0001\u0301\u0300\u200D\U0001F1E6\u0600\u0903\u1100\u1161\u11A8"
                                           U"\uAC00\uAC01\U0001F600\u0915\u094D\u093C\u0C15\u0C4D\u0D4D";
    const std::u32string word_probes = U"a1.'\":,;_ @\u05D0\u30A2\u3042\u4E2D\uAC00\u1100\u0E01\u0301\u200D\u00AD"
                                       U"\U0001F1E6\U0001F600\u2139\r\n\u000B\u0085\u0661\u3000\uFF1A\u02BC";
    auto grapheme_text = [&](char32_t c) {
        std::u32string t;
        for (char32_t p : grapheme_probes) t += {p, c, p, 0x1};
        const std::u32string contexts[] = {{0x915, 0x94D, c}, {0x915, c, 0x915}, {0x915, 0x94D, c, 0x915},
                                           {0x1F600, c, 0x1F600}, {0x1F600, 0x200D, c}, {0x1F600, 0x301, c, 0x1F600},
                                           {0x1F1E6, 0x1F1E6, c}, {c, 0x1F1E6, 0x1F1E6}, {c, c, c}};
        for (const auto& ctx : contexts) t += ctx + U"\u0001";
        return t;
    };
    auto word_text = [&](char32_t c) {
        std::u32string t;
        for (char32_t p : word_probes) t += {p, c, p, U'\n'};
        const std::u32string contexts[] = {{'a', '.', c}, {c, '.', 'a'}, {'1', ',', c}, {c, ',', '1'},
                                           {0x5D0, '"', c}, {c, '"', 0x5D0}, {0x1F1E6, 0x1F1E6, c}, {c, 0x301, c},
                                           {c, 0x200D, 0x1F600}, {c, c, c}, {'a', c, 0x301, 'a'}};
        for (const auto& ctx : contexts) t += ctx + U"\n";
        return t;
    };
    int mismatches = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF && !(c >= 0xDC80 && c <= 0xDCFF)) continue;
        // Planes 4 to 13 are unassigned throughout: a sample of them.
        if (c >= 0x40000 && c < 0xE0000 && c % 97 != 0) continue;
        const std::u32string g = grapheme_text(c), w = word_text(c);
        const bool grapheme_ok = tables::grapheme_breaks(g) == core::grapheme_breaks(g);
        const bool word_ok = tables::word_breaks(w) == core::word_breaks(w);
        const bool space_ok = tables::is_space_or_punctuation(c) == core::is_space_or_punctuation(c);
        if (!(grapheme_ok && word_ok && space_ok) && ++mismatches <= 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " graphemes " << grapheme_ok
                          << " words " << word_ok << " space or punctuation " << space_ok;
    }
    EXPECT_EQ(mismatches, 0);

    const std::u32string pool = grapheme_probes + word_probes +
                                U"\U0001F3FD\uFE0F\u0995\u09CD\u09B7\u0A95\u0ACD\u0B15\u0B4D\u0D15\u0D3B\u0E31"
                                U"\u0E46\u30FC\uFF76\uFF9E\u05F3\u05F4\u2060\u01BB\u03A3\u0130\u00DF"
                                U"\uFF10\u0966\uFF21\u3001\u200B\u2028\u0009\u00A0\u1F88\U00016FF0\u3005\u3007"
                                U"\U0001F469\U0001F467\U0001F3F4\U000E0067\U000E007F\u0E50" + std::u32string{0xDC80, 0xDCFF};
    std::mt19937 random(29);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1), length(1, 10);
    int random_mismatches = 0;
    for (int n = 0; n < 200000; ++n) {
        std::u32string t(length(random), U' ');
        for (auto& c : t) c = pool[pick(random)];
        if (tables::grapheme_breaks(t) == core::grapheme_breaks(t) && tables::word_breaks(t) == core::word_breaks(t))
            continue;
        if (++random_mismatches <= 10) {
            std::string shown;
            for (char32_t c : t) shown += " " + std::to_string(static_cast<unsigned>(c));
            ADD_FAILURE() << "text" << shown;
        }
    }
    EXPECT_EQ(random_mismatches, 0);
}
#endif

}  // namespace
