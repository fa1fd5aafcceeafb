// The "列表" rule and the texts it reads: list files in the encodings and
// line endings people save them in, CSV as spreadsheets write it, and the
// preview's export read back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "rename/core/naming_rules.hpp"
#include "rename/core/preview_export.hpp"
#include "rename/core/rename_presets.hpp"
#include "rules/core/list_text.hpp"
#include "rules/core/rule_list.hpp"

namespace {

using Encoding = rules::DecodedText::Encoding;

// The fixture's characters in GBK, as a Chinese Notepad saves them.
std::string gbk(std::string_view utf8) {
    static const std::map<std::string, std::string> kBytes{
        {"照", "\xD5\xD5"}, {"片", "\xC6\xAC"}, {"海", "\xBA\xA3"}, {"边", "\xB1\xDF"}, {"山", "\xC9\xBD"},
        {"原", "\xD4\xAD"}, {"名", "\xC3\xFB"}, {"称", "\xB3\xC6"}, {"新", "\xD0\xC2"}};
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out.push_back(utf8[i++]);
            continue;
        }
        out += kBytes.at(std::string(utf8.substr(i, 3)));
        i += 3;
    }
    return out;
}

// UTF-16 of BMP text, with its byte order mark.
std::string utf16(std::string_view utf8, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char32_t cp : [&] {
             std::u32string cps;
             for (std::size_t i = 0; i < utf8.size();) {
                 const auto b = static_cast<unsigned char>(utf8[i]);
                 if (b < 0x80) cps.push_back(utf8[i++]);
                 else {
                     cps.push_back((char32_t{b} & 0x0F) << 12 | (char32_t(utf8[i + 1]) & 0x3F) << 6 |
                                   (char32_t(utf8[i + 2]) & 0x3F));
                     i += 3;
                 }
             }
             return cps;
         }()) {
        const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
        if (big_endian) out.append({hi, lo});
        else out.append({lo, hi});
    }
    return out;
}

std::string with_breaks(std::string text, std::string_view line_break) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += line_break;
        else out.push_back(c);
    }
    return out;
}

TEST(ListText, EachEncodingAndLineEndingDecodesToTheSameText) {
    const std::string text = "原名称,新名称\n照片.jpg,海边\n\"山,边.png\",新\n";
    const struct {
        const char* what;
        std::string (*encode)(std::string_view);
        Encoding encoding;
    } kEncodings[] = {
        {"UTF-8", [](std::string_view t) { return std::string(t); }, Encoding::utf8},
        {"UTF-8 BOM", [](std::string_view t) { return "\xEF\xBB\xBF" + std::string(t); }, Encoding::utf8_bom},
        {"UTF-16 LE", [](std::string_view t) { return utf16(t, false); }, Encoding::utf16_le},
        {"UTF-16 BE", [](std::string_view t) { return utf16(t, true); }, Encoding::utf16_be},
        {"GBK", [](std::string_view t) { return gbk(t); }, Encoding::gbk},
    };
    for (const auto& e : kEncodings)
        for (const std::string_view line_break : {"\n", "\r\n", "\r"}) {
            SCOPED_TRACE(std::string(e.what) + " " + (line_break == "\n" ? "LF" : line_break == "\r" ? "CR" : "CRLF"));
            const rules::DecodedText decoded = rules::decode_list_text(e.encode(with_breaks(text, line_break)));
            EXPECT_EQ(decoded.encoding, e.encoding);
            EXPECT_EQ(decoded.text, text);
            const rules::ListTable table = rules::read_list_table(decoded.text);
            EXPECT_TRUE(table.pairs);
            EXPECT_TRUE(table.header);
            EXPECT_EQ(table.renames, (std::unordered_map<std::string, std::string>{{"照片.jpg", "海边"},
                                                                                 {"山,边.png", "新"}}));
        }
    // A GBK text that happens to be no UTF-8 at all, and bytes that are neither:
    // every stray byte is kept as its stand-in, never dropped.
    EXPECT_EQ(rules::decode_list_text("a\x81").text, "a\xED\xB2\x81");
    // An unpaired surrogate in UTF-16 is U+FFFD; a pair is one character.
    EXPECT_EQ(rules::decode_list_text(std::string("\xFF\xFE\x00\xD8" "a\x00", 6)).text, "\xEF\xBF\xBD" "a");
    EXPECT_EQ(rules::decode_list_text(std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6)).text, "\xF0\x9F\x98\x80");
}

TEST(ListText, CsvCellsAndTheFormOfTheList) {
    using Renames = std::unordered_map<std::string, std::string>;
    const struct {
        const char* text;
        Renames renames;
    } kPairs[] = {
        {"a.txt,b.txt", {{"a.txt", "b.txt"}}},
        {"\"a, b.txt\",\"say \"\"hi\"\".txt\"\n", {{"a, b.txt", "say \"hi\".txt"}}},
        // A line break inside quotes is part of the cell; CRLF in it reads as one.
        {"\"two\r\nlines\",x\r\n\r\nc,d\r\n", {{"two\nlines", "x"}, {"c", "d"}}},
        // Tabs when the first line has one; commas are then ordinary.
        {"a,1\tb,2\nc\td\te\n", {{"a,1", "b,2"}, {"c", "d"}}},
        // The export's five columns: the first two count.
        {"原名称,新名称,预计结果,原因,位置\r\nx.jpg,y,重命名,,/tmp\r\n", {{"x.jpg", "y"}}},
        // Blanks are kept; the last row of a name wins; an empty new name stays empty.
        {" a ,  b \na,c\na,\n", {{" a ", "  b "}, {"a", ""}}},
        // A first row of unknown titles is data.
        {"From,To\nx,y\n", {{"From", "To"}, {"x", "y"}}},
        {"OLD NAME,whatever\nx,y\n", {{"x", "y"}}},
    };
    for (const auto& c : kPairs) {
        SCOPED_TRACE(c.text);
        const rules::ListTable table = rules::read_list_table(c.text);
        EXPECT_TRUE(table.pairs);
        EXPECT_EQ(table.renames, c.renames);
    }
    const struct {
        const char* text;
        std::vector<std::string> names;
        bool header;
    } kNames[] = {
        {"", {}, false},
        {"a\nb", {"a", "b"}, false},
        {"a\nb\n", {"a", "b"}, false},
        // Blank lines are names too, the empty name; so is a last line after
        // a final line break that is followed by another.
        {"a\n\nb\n\n", {"a", "", "b", ""}, false},
        // One line without a second cell makes the whole text names: a comma
        // in a name is no separator then, and a quote that never closes is text.
        {"x,y\nz\n", {"x,y", "z"}, false},
        {"\"a, b\"\nit's \"odd.txt\n", {"a, b", "it's \"odd.txt"}, false},
        {"新名称\n一\n二", {"一", "二"}, true},
        {"\xEF\xBB\xBF" "a\r\nb\rc", {"a", "b", "c"}, false},
    };
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.text);
        const rules::ListTable table = rules::read_list_table(c.text);
        EXPECT_FALSE(table.pairs);
        EXPECT_EQ(table.names, c.names);
        EXPECT_EQ(table.header, c.header);
        EXPECT_EQ(table.rows, c.names.size());
    }
}

rules::RuleList list_rule(const std::string& text, bool keep_extension = true) {
    rules::Rule rule = rules::make_rule(*rules::find_kind("list"));
    rule.settings["list"] = text;
    rule.settings["extension"] = keep_extension ? "1" : "0";
    return {rule};
}

// The new names of `files` in list order under the rule list alone.
std::vector<std::string> names_under(const rules::RuleList& list, const std::vector<std::string>& files) {
    renaming::RenameRules r;
    r.advanced = true;
    r.rule_list = list;
    EXPECT_EQ(renaming::prepare_rules(r), "");
    std::vector<std::string> out;
    for (std::size_t k = 0; k < files.size(); ++k) out.push_back(renaming::compose_new_name(files[k], k, r, {}));
    return out;
}

TEST(ListRule, LinesGoToFilesInTheCountersOrderAndTheSurplusIsTold) {
    const std::vector<std::string> files{"a.jpg", "b.jpg", "c.txt"};
    // A line with an extension is the whole name; without one it keeps the file's.
    EXPECT_EQ(names_under(list_rule("海边\nb.png\n\n"), files), (std::vector<std::string>{"海边.jpg", "b.png", ""}));
    EXPECT_EQ(names_under(list_rule("海边\nb.png\n\n", false), files), (std::vector<std::string>{"海边", "b.png", ""}));
    // Fewer lines: the rest keep their names. More: the surplus is ignored.
    EXPECT_EQ(names_under(list_rule("x"), files), (std::vector<std::string>{"x.jpg", "b.jpg", "c.txt"}));
    EXPECT_EQ(names_under(list_rule("1\n2\n3\n4\n5"), files), (std::vector<std::string>{"1.jpg", "2.jpg", "3.txt"}));
    EXPECT_EQ(rules::list_notes(list_rule("x"), 3), "列表有 1 行，选中了 3 个文件");
    EXPECT_EQ(rules::list_notes(list_rule("1\n2\n3\n4\n5\n"), 3), "列表有 5 行，选中了 3 个文件");
    EXPECT_EQ(rules::list_notes(list_rule("1\n2\n3\n"), 3), "");
    // A table names the files it lists and says nothing of counts.
    EXPECT_EQ(rules::list_notes(list_rule("a.jpg,x\n"), 3), "");
    rules::RuleList off = list_rule("x");
    off[0].enabled = false;
    EXPECT_EQ(rules::list_notes(off, 3), "");
    EXPECT_EQ(rules::rule_summary(list_rule("x\ny\n")[0]), "列表 2 行");
    EXPECT_EQ(rules::rule_summary(list_rule("原名称,新名称\na,b\nc,d", false)[0]), "列表 2 对名称，不保留扩展名");
}

TEST(ListRule, PairsMatchTheNameAsListedWhateverRulesRanBefore) {
    renaming::RenameRules r;
    r.advanced = true;
    r.find_text = "a";  // the base rules change the stem first
    r.replace_text = "Z";
    r.rule_list = list_rule("a.jpg,甲\nc.txt,丙.md\n");
    ASSERT_EQ(renaming::prepare_rules(r), "");
    EXPECT_EQ(renaming::compose_new_name("a.jpg", 5, r, {}), "甲.jpg");
    EXPECT_EQ(renaming::compose_new_name("ba.jpg", 0, r, {}), "bZ.jpg");
    EXPECT_EQ(renaming::compose_new_name("c.txt", 1, r, {}), "丙.md");
    // A line past any possible name stops the list there, as a replacement does.
    r.rule_list = list_rule(std::string(5000, 'x'));
    ASSERT_EQ(renaming::prepare_rules(r), "");
    EXPECT_EQ(renaming::compose_new_name("a.jpg", 0, r, {}), std::string(5000, 'x'));
}

// Export, edit in a spreadsheet (here: change one new name, save as Excel
// would after reading it), import: the list gives exactly the exported names.
TEST(ListRule, TheExportReadsBackAsTheSameNames) {
    const std::vector<std::string> old_names{"a.jpg",         "名, 称.txt",      "say \"hi\".png", " spaced .txt",
                                             "照片 一.jpeg",  "\xED\xB2\x80raw", "tab\there.txt", "plain"};
    const std::vector<std::string> new_names{"b.jpg",         "新, 名.txt",      "\"quoted\".png", "  both  .txt",
                                             "海边 1.jpeg",   "x\xED\xB2\x81",   "t\tb.txt",      ""};
    const renaming::RenameOutcome renamed{}, fails{renaming::RenameOutcome::Kind::fails, "", core::NameFault::empty, ""};
    std::vector<renaming::ExportedRow> rows;
    for (std::size_t k = 0; k < old_names.size(); ++k)
        rows.push_back({old_names[k], new_names[k], new_names[k].empty() ? &fails : &renamed, "/home/u/照片"});
    auto same = [](std::string_view t) { return std::string(t); };
    const std::string csv = renaming::preview_csv(rows, same);
    ASSERT_TRUE(csv.starts_with("\xEF\xBB\xBF原名称,新名称,预计结果,原因,位置\r\n"));
    EXPECT_NE(csv.find("\r\n\"名, 称.txt\",\"新, 名.txt\",重命名,,/home/u/照片\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\"say \"\"hi\"\".png\",\"\"\"quoted\"\".png\""), std::string::npos);
    EXPECT_NE(csv.find("\r\nplain,,无法重命名,名称为空,/home/u/照片\r\n"), std::string::npos);
    EXPECT_TRUE(csv.ends_with("\r\n"));

    const rules::DecodedText decoded = rules::decode_list_text(csv);
    ASSERT_EQ(decoded.encoding, Encoding::utf8_bom);
    const rules::ListTable table = rules::read_list_table(decoded.text);
    ASSERT_TRUE(table.pairs);
    EXPECT_TRUE(table.header);
    EXPECT_EQ(table.rows, old_names.size());
    EXPECT_EQ(names_under(list_rule(decoded.text, false), old_names), new_names);
    // A whole name replaces the whole name, so "[保留扩展名]" changes none of them.
    EXPECT_EQ(names_under(list_rule(decoded.text), old_names), new_names);
}

}  // namespace

namespace {

// A list of many lines is kept whole by a preset, as any text setting is.
TEST(ListRule, APresetKeepsALongList) {
    std::string text;
    for (int k = 0; k < 20000; ++k) text += "照片 \"" + std::to_string(k) + "\",\t\\ {x}\n";
    renaming::RenamePreset p{"长列表", {{"advanced", "1"}}, list_rule(text, false)};
    const auto back = renaming::presets_from_json(renaming::presets_to_json({p}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], p);
}

}  // namespace
