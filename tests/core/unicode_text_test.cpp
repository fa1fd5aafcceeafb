// The Unicode answers the core relies on, one table each. The same tables run
// on Linux (ICU) and on Windows (generated tables), so the two builds sort,
// search and count alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/unicode_text.hpp"
#include "platform/unicode_tables.hpp"
#include "update/body_decoding.hpp"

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

TEST(UnicodeText, CapitalizesOnlyTheFirstCasedLetter) {
    const LowerCase cases[] = {
        {"hELLO wORLD", "Hello world"},
        {"123 abc", "123 Abc"},
        {"ßen", "Ssen"},                        // full title-case mapping
        {"ǆEMAL", "ǅemal"},                     // the digraph's title form, not its capital
        {"\xD6\x87" "A", "\xD4\xB5\xD6\x82" "a"},   // Armenian և: Եւ
        {"ΟΔΟΣ", "Οδος"},                       // final sigma, context kept
        {"ΣΑΣ ΣΑΣ", "Σας σας"},
        {"İSTANBUL", "İstanbul"},
        {"ISTANBUL", "Istanbul"},
        {"'élan", "'Élan"},
        {"中文ab", "中文Ab"},
        {"\xED\xB2\x80xY", "\xED\xB2\x80Xy"},
        {"", ""},
        {"123", "123"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::to_capitalized_utf8(c.in), c.out) << c.in;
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
#endif

}  // namespace
