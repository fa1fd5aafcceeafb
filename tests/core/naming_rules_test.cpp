#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "rename/core/naming_rules.hpp"
#include "rename/core/rename_presets.hpp"

namespace {

using renaming::read_number_text;
using renaming::RenameRules;

std::string compose(std::string_view name, std::size_t index, const RenameRules& rules,
                             const std::tm& stamp) {
    return renaming::compose_new_name(name, index, rules, rules::Stamps{stamp, std::nullopt, stamp});
}

// The inputs of the former advanced panel, which the tables below were
// written for: they reach the rule list as a preset of the panel does
// (migrate_panel_inputs), and every name must come out as the panel made it.
struct Panel {
    bool regex = false;
    std::string insert_text;
    std::int64_t insert_at = 0;
    std::uint64_t delete_count = 0;
    std::int64_t delete_at = 0;
    const char* stem_case = "keep";
    const char* extension_case = "keep";
    std::string date_format = "YYYYMMDD";
    const char* date_position = "prefix";
};
struct PanelRules : RenameRules {
    Panel adv;
};

// The rules and panel as the list they stand for, made ready.
std::string with_list(PanelRules& s) {
    const auto on = [](bool b) { return std::string(b ? "1" : "0"); };
    const auto migrated = renaming::migrate_panel_inputs({
        {"advanced", on(s.advanced)},
        {"find", s.find_text},
        {"replace", s.replace_text},
        {"case_sensitive", on(s.case_sensitive)},
        {"fullname_replace", on(s.fullname_replace)},
        {"use_date", on(s.use_date)},
        {"use_time", on(s.use_time)},
        {"regex", on(s.adv.regex)},
        {"insert", s.adv.insert_text},
        {"insert_at", std::to_string(s.adv.insert_at)},
        {"delete", std::to_string(s.adv.delete_count)},
        {"delete_at", std::to_string(s.adv.delete_at)},
        {"stem_case", s.adv.stem_case},
        {"extension_case", s.adv.extension_case},
        {"date_format", s.adv.date_format},
        {"date_position", s.adv.date_position},
    });
    s.rule_list = migrated.rules;
    if (migrated.inputs.at("find").empty()) s.find_text.clear(), s.replace_text.clear();
    s.use_date = migrated.inputs.at("use_date") == "1";
    s.use_time = migrated.inputs.at("use_time") == "1";
    return renaming::prepare_rules(s);
}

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
    std::function<void(PanelRules&)> inputs;  // changes from the opening state
    const char* expected;
};

// Every table checked here holds as well with "[高级规则]" on and an empty
// rule list: the base rules work as they do without it.
void check(const std::vector<Case>& cases) {
    const std::tm stamp = stamp_2025_03_07_090501();
    for (const auto& c : cases) {
        PanelRules rules;
        if (c.inputs) c.inputs(rules);
        EXPECT_EQ(compose(c.current, c.index, rules, stamp), c.expected)
            << c.current << " at " << c.index;
        rules.advanced = true;
        EXPECT_EQ(renaming::prepare_rules(rules), "");
        EXPECT_EQ(compose(c.current, c.index, rules, stamp), c.expected)
            << c.current << " at " << c.index << ", advanced";
    }
}

// As check, with the panel's inputs turned into the rule list.
void check_advanced(const std::vector<Case>& cases) {
    const std::tm stamp = stamp_2025_03_07_090501();
    for (const auto& c : cases) {
        PanelRules rules;
        rules.advanced = true;
        if (c.inputs) c.inputs(rules);
        EXPECT_EQ(with_list(rules), "") << rules.find_text;
        EXPECT_EQ(compose(c.current, c.index, rules, stamp), c.expected)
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
    std::string name = compose("f", 0, r, {});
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
    // GBK name (platform/services/file_names.hpp). Untouched they must come out as is.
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
    EXPECT_EQ(compose(name, 0, r, {}), "X" + gbk_stem.substr(3) + "_Old.txt");
    r.case_sensitive = true;
    EXPECT_EQ(compose(name, 0, r, {}), "X" + gbk_stem.substr(3) + "_Old.txt");
    replace("\xB3", "X")(r);
    EXPECT_EQ(compose(name, 0, r, {}), name);
}

auto regex(const char* find, const char* with, bool case_sensitive = false, bool full = false) {
    return [=](PanelRules& r) {
        replace(find, with, case_sensitive, full)(r);
        r.adv.regex = true;
    };
}

// "\xED\xB3\x96" ... are stand-ins for the bytes of 中文 in GBK.
const std::string kGbk = "\xED\xB3\x96\xED\xB3\x90\xED\xB3\x8E\xED\xB3\x84";

TEST(ComposeAdvanced, ExpressionReplacement) {
    const std::string gbk_old = kGbk + "_Old.txt";
    check_advanced({
        {"IMG_0001.JPG", 0, regex("([a-z]+)_(\\d+)", "$2-$1"), "0001-IMG.JPG"},
        {"abc.txt", 0, regex("b", "[$0]"), "a[b]c.txt"},
        {"abc.txt", 0, regex("b", "$$1"), "a$1c.txt"},             // $$ is one $
        {"abc.txt", 0, regex("b", "$x$"), "a$x$c.txt"},            // any other $ is itself
        {"a-b.txt", 0, regex("(x)?-", "[$1]"), "a[]b.txt"},        // unset group: empty
        {"abc.txt", 0, regex("b", "\\1&"), "a\\1&c.txt"},          // no other escapes
        {"Photo.txt", 0, regex("photo", "pic"), "pic.txt"},        // caseless by default
        {"Photo.txt", 0, regex("photo", "pic", true), "Photo.txt"},
        {"ÄRGER.txt", 0, regex("ärger", "x"), "x.txt"},            // caseless beyond ASCII
        {"Ärger_2024.txt", 0, regex("\\p{Lu}", "#", true), "#rger_2024.txt"},
        {"中文 abc.txt", 0, regex("\\w+", "X"), "X X.txt"},        // \w knows Unicode
        {"aaa.txt", 0, regex("a", "aa"), "aaaaaa.txt"},            // replaced text not searched again
        {"a.txt", 0, regex("\\.txt$", ".md", false, true), "a.md"},
        {"a.txt", 0, regex("t", "T"), "a.txt"},                    // the suffix only with the whole name
        {"a.txt", 0, regex("", "X"), "a.txt"},                     // no find text: nothing replaced
        // The stand-ins of a name that is not UTF-8 keep their bytes and
        // matching goes on around them.
        {gbk_old.c_str(), 0, regex("old", "new"), (kGbk + "_new.txt").c_str()},
        {gbk_old.c_str(), 0, regex("\\w+", "W"), (kGbk + "W.txt").c_str()},
        {gbk_old.c_str(), 0, regex("^.", "X"), gbk_old.c_str()},
        {gbk_old.c_str(), 0, regex(".$", "X"), (kGbk + "_OlX.txt").c_str()},
    });
}

TEST(ComposeAdvanced, EmptyMatchesAdvanceOneCharacter) {
    check_advanced({
        {"bab", 0, regex("a*", "X"), "XbXXbX"},
        {"abc", 0, regex("x*", "-"), "-a-b-c-"},
        {"中文", 0, regex("", "-"), "中文"},  // empty find text: off
        {"中文", 0, regex("(?=文)|$", "-"), "中-文-"},
        {"ab", 0, regex("\\b", "|"), "|ab|"},
        // Bytes that are not UTF-8 are stepped over whole, never split: a
        // run of them is one barrier; the end of a name right after one is
        // its end, as anywhere.
        {(kGbk + "a").c_str(), 0, regex("x*", "-"), ("-" + kGbk + "-a-").c_str()},
        {("a" + kGbk).c_str(), 0, regex("x*", "-"), ("-a-" + kGbk + "-").c_str()},
    });
}

TEST(ComposeAdvanced, EmptyReplacementRemovesWhatIsFound) {
    check_advanced({
        {"a_OLD.txt", 0, replace("_old", ""), "a.txt"},
        {"a_OLD.txt", 0, replace("_old", "", true), "a_OLD.txt"},
        {"a_1_22.txt", 0, regex("_\\d+", ""), "a.txt"},
        {"a.txt.bak", 0, replace(".bak", "", false, true), "a.txt"},
    });
}

TEST(ComposeAdvanced, InvalidExpressionLeavesEveryNameAsItIs) {
    const struct {
        const char* find;
        const char* error;  // the end of the text: where, in characters
    } cases[] = {
        {"(", "（位置 1）"},
        {"中文[", "（位置 3）"},
        {"a{2,1}", "（位置 5）"},
        {"\xED\xB3\x96", "（位置 0）"},  // a stand-in is no UTF-8 for an expression
    };
    for (const auto& c : cases) {
        PanelRules rules;
        rules.advanced = true;
        regex(c.find, "x")(rules);
        counter("N_[C]", 1, 1, 2)(rules);
        const std::string error = with_list(rules);
        EXPECT_TRUE(error.starts_with("正则表达式错误: ")) << error;
        EXPECT_TRUE(error.ends_with(c.error)) << error;
        EXPECT_EQ(rules.prepared->error, error);
        EXPECT_TRUE(rules.prepared->steps.empty());
        EXPECT_EQ(compose("a[C](.txt", 3, rules, {}), "a[C](.txt");
    }
    // The same text, no expression: no error, and literal replacing.
    PanelRules rules;
    rules.advanced = true;
    replace("(", "x")(rules);
    EXPECT_EQ(with_list(rules), "");
    EXPECT_EQ(compose("a(.txt", 0, rules, {}), "ax.txt");
}

TEST(ComposeAdvanced, TheListIsPreparedOnlyWhenItRuns) {
    PanelRules rules;
    rules.advanced = true;
    regex("(a)", "b")(rules);
    EXPECT_EQ(with_list(rules), "");
    ASSERT_NE(rules.prepared, nullptr);
    EXPECT_EQ(rules.prepared->steps.size(), 1u);
    EXPECT_TRUE(rules.prepared->may_be_slow);
    rules.rule_list[0].enabled = false;  // a rule switched off is left out
    EXPECT_EQ(renaming::prepare_rules(rules), "");
    EXPECT_TRUE(rules.prepared->steps.empty());
    EXPECT_FALSE(rules.prepared->may_be_slow);
    rules.advanced = false;
    EXPECT_EQ(renaming::prepare_rules(rules), "");
    EXPECT_EQ(rules.prepared, nullptr);
    // A list that was never prepared names nothing.
    rules.advanced = true;
    rules.prepared.reset();
    EXPECT_EQ(compose("a.txt", 0, rules, {}), "a.txt");
}

auto edit(std::uint64_t count, std::int64_t at, const char* text = "", std::int64_t insert_at = 0) {
    return [=](PanelRules& r) {
        r.adv.delete_count = count;
        r.adv.delete_at = at;
        r.adv.insert_text = text;
        r.adv.insert_at = insert_at;
    };
}
auto insert(const char* text, std::int64_t at) { return edit(0, 0, text, at); }

TEST(ComposeAdvanced, InsertAndDeletePositions) {
    check_advanced({
        {"abcdef.txt", 0, insert("X", 0), "Xabcdef.txt"},
        {"abcdef.txt", 0, insert("X", 2), "abXcdef.txt"},
        {"abcdef.txt", 0, insert("X", 6), "abcdefX.txt"},
        {"abcdef.txt", 0, insert("X", 100), "abcdefX.txt"},
        {"abcdef.txt", 0, insert("X", -1), "abcdeXf.txt"},  // before the last character
        {"abcdef.txt", 0, insert("X", -6), "Xabcdef.txt"},
        {"abcdef.txt", 0, insert("X", -100), "Xabcdef.txt"},
        {"abcdef.txt", 0, insert("X", -1'000'000'000), "Xabcdef.txt"},  // the entry's bounds
        {"abcdef.txt", 0, insert("X", 1'000'000'000), "abcdefX.txt"},
        {"abcdef.txt", 0, edit(2, 0), "cdef.txt"},
        {"abcdef.txt", 0, edit(2, -2), "abcd.txt"},
        {"abcdef.txt", 0, edit(2, -1), "abcde.txt"},
        {"abcdef.txt", 0, edit(100, 3), "abc.txt"},
        {"abcdef.txt", 0, edit(1, 100), "abcdef.txt"},
        {"abcdef.txt", 0, edit(3, -100), "def.txt"},
        {"abcdef.txt", 0, edit(1'000'000'000, 1), "a.txt"},
        {"a.txt", 0, edit(5, 0), ".txt"},                         // the suffix is not the stem's
        // Deleting comes first; the insert position counts on what is left.
        {"abcdef.txt", 0, edit(2, 0, "X", 1), "cXdef.txt"},
        {"abcdef.txt", 0, edit(1, -1, "X", -1), "abcdXe.txt"},
        // Characters are what a reader counts (grapheme clusters); a stand-in is one.
        {"中文ab.txt", 0, insert("-", 1), "中-文ab.txt"},
        {"中文ab.txt", 0, edit(1, -3), "中ab.txt"},
        {"e\xCC\x81t\xC3\xA9.txt", 0, insert("-", 1), "e\xCC\x81-t\xC3\xA9.txt"},
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7x.txt", 0, edit(1, 0),
         "x.txt"},  // a family emoji is one character
        {(kGbk + ".txt").c_str(), 0, edit(1, 1, "-", -1), (kGbk.substr(0, 3) + kGbk.substr(6, 3) + "-" +
                                                          kGbk.substr(9, 3) + ".txt").c_str()},
    });
}

// The panel's letter cases by their keys.
namespace L {
constexpr const char* keep = "keep";
constexpr const char* lower = "lower";
constexpr const char* upper = "upper";
constexpr const char* capitalized = "capitalized";
}  // namespace L

auto cases(const char* stem, const char* ext = "keep") {
    return [=](PanelRules& r) {
        r.adv.stem_case = stem;
        r.adv.extension_case = ext;
    };
}

TEST(ComposeAdvanced, LetterCaseAcrossScripts) {
    check_advanced({
        {"Photo Trip.JPG", 0, cases(L::lower, L::lower), "photo trip.jpg"},
        {"Photo Trip.jpg", 0, cases(L::upper, L::upper), "PHOTO TRIP.JPG"},
        {"pHOTO tRIP.jpg", 0, cases(L::capitalized), "Photo trip.jpg"},  // one letter for the whole name
        {"Straße.txt", 0, cases(L::upper), "STRASSE.txt"},
        {"ßa.txt", 0, cases(L::capitalized), "Ssa.txt"},
        {"\xC5\x89" "a.txt", 0, cases(L::upper), "\xCA\xBCNA.txt"},  // ŉ: ʼN
        {"İSTANBUL.txt", 0, cases(L::lower), "i\xCC\x87stanbul.txt"},
        {"istanbul ılık.txt", 0, cases(L::upper), "ISTANBUL ILIK.txt"},  // root, not Turkish
        {"ΟΔΟΣ ΣΑ.txt", 0, cases(L::lower), "οδος σα.txt"},
        {"ΟΔΟΣ.txt", 0, cases(L::capitalized), "Οδος.txt"},            // the final sigma sees the first letter
        {"ΣΑ.txt", 0, cases(L::capitalized), "Σα.txt"},
        {"\xD6\x87.txt", 0, cases(L::upper), "\xD4\xB5\xD5\x92.txt"},         // Armenian ligature: ԵՒ
        {"\xD6\x87" "A.txt", 0, cases(L::capitalized), "\xD4\xB5\xD6\x82" "a.txt"},  // Եւa
        {"ǆemal.txt", 0, cases(L::capitalized), "ǅemal.txt"},
        {"123 éCLAIR.txt", 0, cases(L::capitalized), "123 éclair.txt"},  // raised only after spaces and punctuation
        {"(éCLAIR).txt", 0, cases(L::capitalized), "(Éclair).txt"},
        {"中文ab.txt", 0, cases(L::capitalized), "中文ab.txt"},
        {"中文.TXT", 0, cases(L::upper, L::lower), "中文.txt"},
        {"照片.ＪＰＧ", 0, cases(L::keep, L::lower), "照片.ｊｐｇ"},
        {"a.tar.GZ", 0, cases(L::keep, L::lower), "a.tar.gz"},
        {"README", 0, cases(L::lower, L::lower), "readme"},
        {".Bashrc", 0, cases(L::keep, L::upper), ".Bashrc"},  // no suffix there
        {"Notes.", 0, cases(L::keep, L::upper), "Notes."},
        {(kGbk + "ab.Txt").c_str(), 0, cases(L::upper, L::upper), (kGbk + "AB.TXT").c_str()},
        {(kGbk + "AB.txt").c_str(), 0, cases(L::capitalized), (kGbk + "ab.txt").c_str()},  // as 中文ab
        {(kGbk + ".txt").c_str(), 0, cases(L::lower), (kGbk + ".txt").c_str()},
    });
}

enum class P { prefix, suffix };
auto dated(const char* format, P at, bool date = true, bool time = false) {
    return [=](PanelRules& r) {
        r.use_date = date;
        r.use_time = time;
        r.adv.date_format = format;
        r.adv.date_position = at == P::prefix ? "prefix" : "suffix";
    };
}

TEST(ComposeAdvanced, DateTextFormatsAndPositions) {
    check_advanced({
        {"a.txt", 0, dated("YYYYMMDD", P::prefix), "20250307_a.txt"},
        {"a.txt", 0, dated("YYYY-MM-DD", P::prefix), "2025-03-07_a.txt"},
        {"a.txt", 0, dated("hhmmss", P::suffix), "a_090501.txt"},
        {"a.txt", 0, dated("YYYYMMDD", P::prefix, false, true), "20250307_a.txt"},  // either box shows the format
        {"a.txt", 0, dated("YYYYMMDD", P::prefix, false, false), "a.txt"},
        {"a.txt", 0, dated("DD.MM.YYYY hh:mm", P::prefix), "07.03.2025 09:05_a.txt"},
        {"a.txt", 0, dated("MMM YYYYY", P::prefix), "03M 2025Y_a.txt"},
        {"a.txt", 0, dated("照片YYYY年MM月", P::prefix), "照片2025年03月_a.txt"},
        {"a.txt", 0, dated("", P::prefix), "a.txt"},
        {"README", 0, dated("YYYYMMDD", P::suffix), "README_20250307"},
        {"a.tar.gz", 0, dated("YYYY", P::suffix), "a.tar_2025.gz"},
        {"a.txt", 0, [](PanelRules& r) { r.extension_text = "md"; dated("YYYY", P::suffix)(r); }, "a_2025.md"},
    });
    std::tm early{};
    early.tm_year = 5 - 1900;  // year 5: padded to four digits
    early.tm_mon = 0;
    early.tm_mday = 1;
    EXPECT_EQ(renaming::format_date_text("YYYY/MM/DD hh", early), "0005/01/01 00");
    // The tokens are case as written; the entry's HH MM SS become them first.
    EXPECT_EQ(renaming::format_date_text("yyyy-dd HH:MM:SS", stamp_2025_03_07_090501()), "yyyy-dd HH:03:SS");
}

TEST(ComposeAdvanced, StepsRunInOrder) {
    auto all = [](std::initializer_list<std::function<void(PanelRules&)>> steps) {
        return [steps](PanelRules& r) {
            for (const auto& s : steps) s(r);
        };
    };
    check_advanced({
        // The counter is written before the expression looks.
        {"a.txt", 0, all({counter("P[C]", 7, 1, 1), regex("7", "seven")}), "Pseven.txt"},
        // Replacing comes before deleting and inserting.
        {"abc.txt", 0, all({replace("b", "XY"), insert("-", 2)}), "aX-Yc.txt"},
        {"abc.txt", 0, all({regex("^a", ""), edit(1, 0)}), "c.txt"},
        // Inserted text is cased with the stem.
        {"abc.txt", 0, all({insert("x-", 0), cases(L::upper)}), "X-ABC.txt"},
        {"abc.txt", 0, all({insert("x-", 0), cases(L::capitalized)}), "X-abc.txt"},
        // The whole name is split again after its replacement: the stem and
        // the suffix it ends up with are what the edits and the cases see.
        {"a.txt", 0, all({replace(".txt", "_old.md", false, true), insert("!", 100)}), "a_old!.md"},
        {"photo.jpeg", 0, all({regex("\\.jpe?g$", ".JPG", false, true), cases(L::keep, L::lower)}), "photo.jpg"},
        {"a.b", 0, all({regex("\\.b$", "", false, true), cases(L::keep, L::upper)}), "a"},
        {"a.b", 0, all({regex("\\.", "_x.", false, true), insert("-", -1)}), "a_-x.b"},
        // The date text is neither searched nor cased, and comes last.
        {"2025-report.txt", 0, all({replace("2025", "X"), dated("YYYY AB", P::prefix), cases(L::lower)}),
         "2025 AB_x-report.txt"},
        {"a.txt", 0, all({replace("0", "Z", false, true), dated("hhmmss", P::suffix)}), "a_090501.txt"},
        {"a.txt", 0, all({dated("YYYY", P::prefix), insert("X", 0)}), "2025_Xa.txt"},
    });
}

// The text each character of `name` becomes when written `times` times over.
std::string each_repeated(std::string_view name, std::size_t times, std::string_view suffix) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        std::size_t n = 1;
        while (i + n < name.size() && (static_cast<unsigned char>(name[i + n]) & 0xC0) == 0x80) ++n;
        for (std::size_t k = 0; k < times; ++k) out.append(name.substr(i, n));
        i += n;
    }
    return out.append(suffix);
}

// A replacement that grows a name past any file system's limit stops soon
// after the bound, at a whole character, and later steps do not bring the
// cut text back under it; up to the bound every name is exact.
TEST(ComposeAdvanced, AReplacementStopsGrowingPastTheBound) {
    const std::size_t bound = renaming::kMaxComposedBytes;
    std::string dollars;
    for (int k = 0; k < 400; ++k) dollars += "$0";
    const std::string ys = std::string(600, 'y');
    const std::string stem = "中文" + kGbk + std::string(200, 'x');
    auto all = [](std::initializer_list<std::function<void(PanelRules&)>> list) {
        return [steps = std::vector(list)](PanelRules& r) {
            for (const auto& s : steps) s(r);
        };
    };
    const struct {
        const char* title;
        std::function<void(PanelRules&)> inputs;
        std::string unbounded;  // what the replacement alone would make of the stem
    } cases[] = {
        {"every character 400 times", regex(".", dollars.c_str()), each_repeated(stem, 400, "")},
        {"the whole name once more", regex(".", dollars.c_str(), false, true), each_repeated(stem, 400, "")},
        {"a literal replacement over the whole name", replace("x", ys.c_str(), false, true),
         "中文" + kGbk + std::string(200 * ys.size(), 'y')},
        {"later steps keep it past the bound", all({regex(".", dollars.c_str()), edit(100000, 0), insert("!", 0)}),
         each_repeated(stem, 400, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        PanelRules rules;
        rules.advanced = true;
        c.inputs(rules);
        ASSERT_EQ(with_list(rules), "");
        const std::string name = compose(stem + ".txt", 0, rules, {});
        EXPECT_GT(name.size(), bound);
        EXPECT_LE(name.size(), bound + 8);
        EXPECT_EQ(name.substr(0, bound), c.unbounded.substr(0, bound));
        // Never a piece of a character: a stand-in or 中 is whole or absent.
        const std::size_t cut = name.size() - (name.ends_with(".txt") ? 4 : 0);
        ASSERT_LT(cut, c.unbounded.size());
        EXPECT_NE(static_cast<unsigned char>(c.unbounded[cut]) & 0xC0, 0x80) << cut;
    }
    // Without the advanced panel a replacement is bounded the same way.
    RenameRules plain;
    replace("x", ys.c_str(), false, true)(plain);
    const std::string name = compose(stem + ".txt", 0, plain, {});
    EXPECT_GT(name.size(), bound);
    EXPECT_LE(name.size(), bound + 8);
    EXPECT_EQ(name.substr(0, bound), cases[2].unbounded.substr(0, bound));

    // A replacement that makes exactly the bound is whole, and the later steps work on it.
    const std::string up_to = std::string(bound - 1, 'y');
    const std::string exact = "a" + up_to + ".txt";
    check({{"ab.txt", 0, replace("b", up_to.c_str()), exact.c_str()}});
    check_advanced({
        {"ab.txt", 0, regex("b", up_to.c_str(), false, true), exact.c_str()},
        {"ab.txt", 0, all({regex("b", up_to.c_str()), edit(bound, 0)}), ".txt"},
    });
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
