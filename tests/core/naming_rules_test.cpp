#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "rename/naming_rules.hpp"

namespace {

using renaming::compose_new_name;
using renaming::read_number_text;
using renaming::RenameRules;

std::tm stamp_2025_03_07_090501() {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 1;
    return t;
}

struct Case {
    const char* current;
    std::size_t index;
    std::function<void(RenameRules&)> inputs;  // changes from the opening state
    const char* expected;
};

void check(const std::vector<Case>& cases) {
    const std::tm stamp = stamp_2025_03_07_090501();
    for (const auto& c : cases) {
        RenameRules rules;
        if (c.inputs) c.inputs(rules);
        EXPECT_EQ(compose_new_name(c.current, c.index, rules, stamp), c.expected)
            << c.current << " at " << c.index;
    }
}

auto counter(const char* name, std::uint64_t start, std::uint64_t step, std::uint64_t digits) {
    return [=](RenameRules& r) {
        r.filename_text = name;
        r.use_counter = true;
        r.start = start;
        r.step = step;
        r.digits = digits;
    };
}

auto replace(const char* find, const char* with, bool case_sensitive = false, bool full = false) {
    return [=](RenameRules& r) {
        r.find_text = find;
        r.replace_text = with;
        r.case_sensitive = case_sensitive;
        r.fullname_replace = full;
    };
}

TEST(ComposeNewName, WorkedExamples) {
    check({
        {"IMG_0001.JPG", 0, nullptr, "IMG_0001.JPG"},
        {"IMG_0001.JPG", 0, counter("Trip_[C]", 1, 1, 3), "Trip_001.JPG"},
        {"IMG_0007.JPG", 3, counter("Trip_[C]", 1, 1, 3), "Trip_004.JPG"},
        {"c.txt", 2, counter("[C]-[C]", 10, 5, 1), "20-20.txt"},
        {"a.txt", 0, [](RenameRules& r) { r.filename_text = "photo_[C]"; }, "photo_[C].txt"},
        {"Scan[C].pdf", 4, counter("N", 1, 1, 2), "Scan05.pdf"},
        {"b", 0, [](RenameRules& r) { r.extension_text = "md"; }, "b.md"},
        {"a.txt", 0, [](RenameRules& r) { r.extension_text = ".tar.gz"; }, "a.tar.gz"},
        {"Report_OLD.docx", 0, replace("old", "new"), "Report_new.docx"},
        {"Report_OLD.docx", 0, replace("old", "new", true), "Report_OLD.docx"},
        {"Report_OLD.docx", 0, replace("old", ""), "Report_OLD.docx"},
        {"data.txt.bak", 0, replace(".bak", ".old", false, true), "data.txt.old"},
        {"photo.JPG", 0, replace("jpg", "png", false, true), "photo.png"},
        {"a.txt", 0, replace("a", "ab", false, true), "abb.txt"},
        {"a.txt", 0, [](RenameRules& r) { r.use_date = r.use_time = true; }, "20250307_090501_a.txt"},
        {"a.txt", 0, [](RenameRules& r) { r.use_time = true; }, "090501_a.txt"},
        {"IMG_0001.JPG", 0,
         [](RenameRules& r) {
             counter("Trip_[C]", 1, 1, 2)(r);
             replace("trip", "Tour")(r);
             r.extension_text = "jpeg";
             r.use_date = true;
         },
         "20250307_Tour_01.jpeg"},
    });
}

TEST(ComposeNewName, TemplatesAreRecognisedOnlyAsTheWholeCapitalLetter) {
    auto name = [](const char* t) { return [=](RenameRules& r) { r.filename_text = t; }; };
    auto ext = [](const char* t) { return [=](RenameRules& r) { r.extension_text = t; }; };
    check({
        {"a.txt", 0, name(""), "a.txt"},
        {"a.txt", 0, name("n"), "n.txt"},
        {"a.txt", 0, name("N_old"), "N_old.txt"},
        {"a.txt", 0, name("N "), "N .txt"},
        {"a.txt", 0, ext(""), "a.txt"},
        {"README", 0, ext("E"), "README"},
        {"a.txt", 0, ext("e"), "a.e"},
        {"a.txt", 0, ext("."), "a."},
        {"a.txt", 0, ext("  "), "a.  "},
        {".bashrc", 0, ext("md"), ".bashrc.md"},
        {"archive.tar.gz", 0, name("x"), "x.gz"},
    });
}

TEST(ComposeNewName, CounterValuesPaddingAndToken) {
    check({
        {"a.txt", 5, counter("[C]", 7, 0, 1), "7.txt"},        // step 0: every file gets start
        {"a.txt", 0, counter("[C]", 0, 1, 3), "000.txt"},      // start 0 allowed
        {"a.txt", 0, counter("[C]", 123, 1, 2), "123.txt"},    // never cut
        {"a.txt", 0, counter("[C]", 5, 1, 0), "5.txt"},        // 0 and 1 both mean no padding
        {"a.txt", 0, counter("x", 1, 1, 3), "x.txt"},          // no token: nothing to do
        {"a.txt", 0, counter("[c]", 1, 1, 3), "[c].txt"},      // lower case is no token
        {"a.[C]", 0, counter("N", 1, 1, 1), "a.[C]"},          // the suffix never gets it
        {"a.txt", 0, [](RenameRules& r) { counter("[C]", 1, 1, 1)(r); r.extension_text = "[C]"; },
         "1.[C]"},
        {"a.txt", 0, [](RenameRules& r) { counter("[C]_x", 7, 1, 1)(r); replace("7", "seven")(r); },
         "seven_x.txt"},  // the counter is in place before find-and-replace looks
        // The largest bounded values neither overflow nor wrap.
        {"a", 4'000'000'000ULL,
         counter("[C]", renaming::kMaxCounterNumber, renaming::kMaxCounterNumber, 1),
         "4000000001000000000"},
    });
    // A record made by hand beyond the bounds behaves like failed number text.
    check({{"a", 2, counter("[C]", 10'000'000'000ULL, 1, 1'000'000), "3"}});
    RenameRules r;
    counter("[C]", 1, 1, renaming::kMaxCounterDigits)(r);
    std::string name = compose_new_name("f", 0, r, {});
    EXPECT_EQ(name.size(), renaming::kMaxCounterDigits);
    EXPECT_EQ(name.back(), '1');
}

TEST(ComposeNewName, FindAndReplaceMatching) {
    check({
        {"aaa", 0, replace("aa", "X"), "Xa"},                          // no overlaps
        {"aaaa", 0, replace("a", "aa"), "aaaaaaaa"},                   // inserted text not searched
        {"x.y", 0, replace(".", "$&\\1", true), "x.y"},                // only the stem is searched
        {"a.b.c", 0, replace(".", "$&\\1", true), "a$&\\1b.c"},        // replacement is literal
        {"photo.jpg", 0, replace("jpg", "png"), "photo.jpg"},          // suffix only with full name
        {"straße.txt", 0, replace("SS", "x"), "straße.txt"},           // ß is not ss
        {"STRASSE.txt", 0, replace("ß", "x"), "STRASSE.txt"},
        {"Straße.txt", 0, replace("STRASSE", "x"), "Straße.txt"},
        {"Straße.txt", 0, replace("ẞ", "ss"), "Strasse.txt"},         // capital sharp s folds to ß
        {"Case.txt", 0, replace("\u212A", "K"), "Case.txt"},          // Kelvin sign...
        {"kilo.txt", 0, replace("\u212A", "K"), "Kilo.txt"},          // ...matches k
        {"\u212Ailo.txt", 0, replace("k", "m"), "milo.txt"},          // and k matches it
        {"\u212Ailo.txt", 0, replace("k", "m", true), "\u212Ailo.txt"},
        {"ΣΊΣΥΦΟΣ.txt", 0, replace("σίσυφος", "Sisyphus"), "Sisyphus.txt"},
        {"文件ABC文件", 0, replace("abc", "和"), "文件和文件"},
        {"文件abc", 0, replace("ABC", "x", true), "文件abc"},
        {"a.TXT", 0, replace("txt", "md", false, true), "a.md"},
        {"a.txt", 0, replace("a.t", "b-", false, true), "b-xt"},      // across stem and suffix
        {"ab.ab", 0, [](RenameRules& r) { replace("ab", "abab", false, true)(r); }, "abababab.abab"},
    });
}

TEST(ComposeNewName, PrefixComesLastAndIsNeverSearched) {
    check({
        {"2025-report.txt", 0, [](RenameRules& r) { replace("2025", "X")(r); r.use_date = true; },
         "20250307_X-report.txt"},
        {"a.txt", 0,
         [](RenameRules& r) { replace("0", "Z", false, true)(r); r.use_date = r.use_time = true; },
         "20250307_090501_a.txt"},
    });
}

TEST(ComposeNewName, BytesThatAreNotUtf8SurviveUntouchedParts) {
    // "\xED\xB2\x80" ... are the encoded stand-ins for raw bytes 0x80..0xFF of a
    // GBK name (platform/file_names.hpp). Untouched they must come out as is.
    const std::string gbk_stem = "\xED\xB3\x96\xED\xB3\x90\xED\xB3\x8E\xED\xB3\x84";  // 中文 in GBK
    const std::string name = gbk_stem + "_Old.txt";
    check({
        {name.c_str(), 0, nullptr, name.c_str()},
        {name.c_str(), 0, replace("old", "new"), (gbk_stem + "_new.txt").c_str()},
        {name.c_str(), 0, replace("OLD", "new", true), name.c_str()},
        {name.c_str(), 0, [](RenameRules& r) { r.extension_text = "md"; }, (gbk_stem + "_Old.md").c_str()},
        {(gbk_stem + "[C].txt").c_str(), 1, counter("N", 1, 1, 2), (gbk_stem + "02.txt").c_str()},
        {name.c_str(), 0, replace("_old", "\xED\xB2\x80", false, true),  // a stand-in as replacement
         (gbk_stem + "\xED\xB2\x80.txt").c_str()},
    });
    // A stand-in is one character: it matches itself and nothing else, in
    // either case mode, and a partial byte sequence never matches inside one.
    const std::string one = "\xED\xB3\x96";
    RenameRules r;
    replace(one.c_str(), "X")(r);
    EXPECT_EQ(compose_new_name(name, 0, r, {}), "X" + gbk_stem.substr(3) + "_Old.txt");
    r.case_sensitive = true;
    EXPECT_EQ(compose_new_name(name, 0, r, {}), "X" + gbk_stem.substr(3) + "_Old.txt");
    replace("\xB3", "X")(r);
    EXPECT_EQ(compose_new_name(name, 0, r, {}), name);
}

TEST(ReadNumberText, FollowsTheNumberRuleWithinItsBounds) {
    struct NumberCase {
        const char* text;
        std::uint64_t expected;
    } cases[] = {
        {"1", 1},          {"0", 0},
        {"007", 7},        {"42", 42},
        {"", 1},           {" 5", 1},
        {"5 ", 1},         {"-3", 1},
        {"+3", 1},         {"2.5", 1},
        {"1e3", 1},        {"x", 1},
        {"１２", 12},      {"０", 0},             // full-width digits
        {"٣", 3},          {"१०", 10},            // Arabic-Indic, Devanagari
        {"²", 1},          {"①", 1},              // superscript and circled: no
        {"1000000000", 1'000'000'000},            // the bound itself
        {"1000000001", 1},                        // above it
        {"00000000000000000000009", 9},           // leading zeros do not count
        {"99999999999999999999999999999", 1},     // far above it, no overflow
        {"12\xED\xB2\x80", 1},                    // a stand-in byte is no digit
    };
    for (const auto& c : cases) EXPECT_EQ(read_number_text(c.text), c.expected) << c.text;
    EXPECT_EQ(read_number_text("255", renaming::kMaxCounterDigits), 255u);
    EXPECT_EQ(read_number_text("256", renaming::kMaxCounterDigits), 1u);
}

TEST(GetCommonParts, SharedStemOrN) {
    struct PartsCase {
        std::vector<std::string> names;
        const char* prefix;
    } cases[] = {
        {{"a.txt"}, "a"},
        {{"a.txt", "a.jpg"}, "a"},
        {{"a.txt", "b.txt"}, "N"},
        {{}, "N"},
        {{"archive.tar.gz", "archive.tar.bz2"}, "archive.tar"},
        {{".bashrc"}, ".bashrc"},
        {{"A.txt", "a.txt"}, "N"},  // equal means equal, case included
    };
    for (const auto& c : cases) {
        auto parts = renaming::get_common_parts(c.names);
        EXPECT_EQ(parts.common_prefix, c.prefix);
        EXPECT_EQ(parts.common_ext, "E");
    }
}

}  // namespace
