// Presets as the text of presets.json, and the panel's free texts as the
// naming rules read them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rename/core/naming_rules.hpp"
#include "rename/core/panel_texts.hpp"
#include "rename/core/rename_presets.hpp"
#include "rename/ui/batch_options.hpp"

namespace {

using renaming::RenamePreset;

rules::Rule rule(const char* kind, rules::Settings settings, bool on = true) {
    rules::Rule made = rules::make_rule(*rules::find_kind(kind));
    for (auto& [key, value] : settings) made.settings[key] = value;
    made.enabled = on;
    return made;
}

TEST(RenamePresets, ListsSurviveTheirText) {
    const std::vector<std::vector<RenamePreset>> cases{
        {},
        {{"照片", {{"filename", "IMG_"}, {"advanced", "1"}, {"date_format", "YYYY-MM-DD_HH-MM-SS"}}}},
        // Order is the user's, not alphabetical; empty inputs and a preset without any stay.
        {{"z", {{"find", ""}}}, {"a", {}}, {"中文 名", {{"insert", "\"引号\" \\ {brace} $x [cmd]"}}}},
        {{"lines", {{"replace", "a\nb\tc"}}}},
        // The list in its order, rules switched off included.
        {{"list", {{"advanced", "1"}},
          {rule("date", {{"format", "YYYY"}}), rule("replace", {{"find", "(\\d+)"}, {"regex", "1"}}, false),
           rule("case", {{"stem", "words"}})}}},
    };
    for (const auto& presets : cases) {
        const std::string text = renaming::presets_to_json(presets);
        EXPECT_EQ(renaming::presets_from_json(text), presets) << text;
    }
}

// The bytes FF and FE cannot occur in UTF-8. Each comes back as U+FFFD (EF BF BD), in names as
// well as in values, so such a list does not survive unchanged but its text can still be parsed.
TEST(RenamePresets, TextsThatAreNotUtf8AreWrittenReadably) {
    const std::string text = renaming::presets_to_json({{"bad\xff", {{"find", "x\xfe"}}}});
    const auto back = renaming::presets_from_json(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, "bad\xEF\xBF\xBD");
    EXPECT_EQ(back[0].inputs.at("find"), "x\xEF\xBF\xBD");
}

TEST(RenamePresets, DamagedTextsAreRefused) {
    const char* cases[] = {
        "",
        "{",
        "[]",
        R"({"presets": []})",
        R"({"version": 3, "presets": []})",
        R"({"version": 2, "presets": [{"name": "a", "inputs": {}}]})",  // no rules
        R"({"version": 2, "presets": [{"name": "a", "inputs": {}, "rules": [{"kind": "date", "on": 1, "settings": {}}]}]})",
        R"({"version": 2, "presets": [{"name": "a", "inputs": {}, "rules": [{"kind": "date", "on": true, "settings": {"format": 2}}]}]})",
        R"({"version": "1", "presets": []})",
        R"({"version": 1})",
        R"({"version": 1, "presets": {}})",
        R"({"version": 1, "presets": [1]})",
        R"({"version": 1, "presets": [{"name": "a"}]})",
        R"({"version": 1, "presets": [{"name": 3, "inputs": {}}]})",
        R"({"version": 1, "presets": [{"name": "a", "inputs": {"start": 1}}]})",
        "{\"version\": 1, \"presets\": [{\"name\": \"a\", \"inputs\": {}}]",  // cut short
    };
    for (const char* text : cases) EXPECT_THROW(renaming::presets_from_json(text), renaming::PresetsDamaged) << text;
}

// A repeated name is not damage: the later entry is dropped without an exception.
TEST(RenamePresets, ANameGivenTwiceKeepsItsFirstPreset) {
    const auto presets = renaming::presets_from_json(
        R"({"version": 1, "presets": [{"name": "a", "inputs": {"find": "1"}}, {"name": "a", "inputs": {"find": "2"}}]})");
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].inputs.at("find"), "1");
}

// The name is the key. Putting "a" again swaps its inputs but keeps it ahead of "b"; the unknown
// "c" goes to the end.
TEST(RenamePresets, PuttingReplacesInPlaceOrAddsLast) {
    std::vector<RenamePreset> presets{{"a", {{"find", "1"}}}, {"b", {}}};
    renaming::put_preset(presets, {"a", {{"find", "2"}}});
    renaming::put_preset(presets, {"c", {}});
    EXPECT_EQ(presets, (std::vector<RenamePreset>{{"a", {{"find", "2"}}}, {"b", {}}, {"c", {}}}));
}

// Digits with an optional minus are read, full-width forms included; a plus sign, a blank or a
// trailing letter makes the whole text 0. 1000000000 still counts, one more gives 0, and so do
// digits too many for 64 bits.
TEST(PanelTexts, PositionsAreWholeNumbersElseZero) {
    struct Case {
        const char* text;
        std::int64_t want;
    } cases[] = {
        {"0", 0}, {"3", 3}, {"-2", -2}, {"007", 7}, {"１２", 12}, {"－１", -1},
        {"", 0}, {"-", 0}, {"+3", 0}, {" 3", 0}, {"3a", 0}, {"1.5", 0}, {"--1", 0},
        {"1000000000", 1000000000}, {"1000000001", 0}, {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(renaming::read_position_text(c.text), c.want) << c.text;
}

TEST(PanelTexts, OfferedDateFormatsBecomeTheRulesTokens) {
    struct Case {
        const char* shown;
        const char* want;
    } cases[] = {
        {"YYYYMMDD", "YYYYMMDD"},
        {"YYYY-MM-DD", "YYYY-MM-DD"},
        {"YYYYMMDD_HHMMSS", "YYYYMMDD_hhmmss"},
        {"YYYY-MM-DD_HH-MM-SS", "YYYY-MM-DD_hh-mm-ss"},
        // Typed ones: the tokens themselves pass, a date after the time is a date again.
        {"hh.mm.ss DD.MM.YYYY", "hh.mm.ss DD.MM.YYYY"},
        {"HH时MM分 YYYY年MM月", "hh时mm分 YYYY年MM月"},
        {"MM-SS", "MM-SS"},
        {"拍摄于", "拍摄于"},
        // yyyy and dd are YYYY and DD, and like them end the time.
        {"yyyy-MM-dd", "YYYY-MM-DD"},
        {"yyyyMMdd_HHMMSS", "YYYYMMDD_hhmmss"},
        {"dd.MM.yyyy HH:mm", "DD.MM.YYYY hh:mm"},
        {"HH-MM yyyy-MM", "hh-mm YYYY-MM"},
        {"HH-MM dd-MM", "hh-mm DD-MM"},
        {"yyy ddd", "yyy DDd"},
    };
    for (const auto& c : cases) EXPECT_EQ(renaming::date_format_tokens(c.shown), c.want) << c.shown;
}

}  // namespace

namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(FILORA_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rules a preset names with, as the dialog takes them from its inputs.
renaming::RenameRules rules_of(const RenamePreset& p) {
    auto get = [&](const char* key) { return p.inputs.at(key); };
    renaming::RenameRules r;
    r.filename_text = get("filename");
    r.extension_text = get("extension");
    r.find_text = get("find");
    r.replace_text = get("replace");
    r.case_sensitive = get("case_sensitive") == "1";
    r.fullname_replace = get("fullname_replace") == "1";
    r.use_counter = get("counter") == "1";
    r.start = renaming::read_number_text(get("start"));
    r.step = renaming::read_number_text(get("step"));
    r.digits = renaming::read_number_text(get("digits"), renaming::kMaxCounterDigits);
    r.use_date = get("use_date") == "1";
    r.use_time = get("use_time") == "1";
    r.advanced = get("advanced") == "1";
    r.rule_list = p.rules;
    r.counter_order = renaming::counter_order_of(get("counter_order"));
    r.as_previewed = get("as_previewed") == "1";
    EXPECT_EQ(renaming::prepare_rules(r), "");
    return r;
}

// presets.json as the fixed advanced panel wrote it (layout 1), and the names
// that panel gave six files with each preset: the modification time
// 2022-02-02 10:00:00, the photo's date 2021-01-01 08:09:10.
TEST(RenamePresets, AFileOfTheFixedPanelLoadsAsTheListThatNamesAlike) {
    const auto presets = renaming::presets_from_json(fixture("presets_v1.json"));
    ASSERT_EQ(presets.size(), 4u);
    const char* files[] = {"IMG_0001.JPG", "img_0042.jpeg", "Photo old.JPEG", "中文old_a.Txt", "README", "photo_a.jpg"};
    const struct {
        const char* preset;
        std::vector<std::string> kinds;  // the list it loads as
        std::vector<std::string> names;  // as the panel named the files
    } cases[] = {
        {"照片整理",
         {"replace", "delete", "insert", "case", "date"},
         {"20220202_100000_Oto_00新1.jpg", "20220202_100000_Oto_00新2.jpeg", "20220202_100000_Oto_00新3.jpeg",
          "20220202_100000_Oto_00新4.txt", "20220202_100000_Oto_00新5", "20220202_100000_Oto_00新6.jpg"}},
        // The panel off: the base rules alone, its inputs gone.
        {"基本",
         {},
         {"20220202_100000_IMG_0001.JPG", "20220202_100000_img_0042.jpeg", "20220202_100000_Photo new.JPEG",
          "20220202_100000_中文new_a.Txt", "20220202_100000_README", "20220202_100000_photo_a.jpg"}},
        // An empty replacement removes, and [时间] alone shows the format.
        {"全名",
         {"replace", "delete", "case", "date"},
         {"IMG_000_2021-01-01_08-09-10.JPG", "IMG_004_2021-01-01_08-09-10.JPEG", "PHOTO OL_2021-01-01_08-09-10",
          "中文OLD__2021-01-01_08-09-10.TXT", "READM_2021-01-01_08-09-10", "PHOTO__2021-01-01_08-09-10.JPG"}},
        {"插入",
         {"insert"},
         {"IM_xG_0001.md", "im_xg_0042.md", "Ph_xoto old.md", "中文_xold_a.md", "RE_xADME.md", "ph_xoto_a.md"}},
    };
    std::tm modified{};
    modified.tm_year = 122;
    modified.tm_mon = 1;
    modified.tm_mday = 2;
    modified.tm_hour = 10;
    std::tm taken{};
    taken.tm_year = 121;
    taken.tm_mday = 1;
    taken.tm_hour = 8;
    taken.tm_min = 9;
    taken.tm_sec = 10;
    const rules::Stamps stamps{modified, taken, modified};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.preset);
        const RenamePreset& p = presets[k];
        ASSERT_EQ(p.name, c.preset);
        std::vector<std::string> kinds;
        for (const auto& r : p.rules) kinds.push_back(r.kind);
        EXPECT_EQ(kinds, c.kinds);
        for (const char* key : {"regex", "insert", "delete", "stem_case", "date_format", "date_source"})
            EXPECT_EQ(p.inputs.count(key), 0u) << key;
        const auto rules = rules_of(p);
        for (std::size_t i = 0; i < std::size(files); ++i)
            EXPECT_EQ(renaming::compose_new_name(files[i], i, rules, stamps), c.names[i]) << files[i];
        // Saved again in the new layout, the same preset comes back.
        EXPECT_EQ(renaming::presets_from_json(renaming::presets_to_json({p})), std::vector<RenamePreset>{p});
    }
    EXPECT_EQ(presets[0].inputs.at("counter_order"), "natural");
    EXPECT_EQ(presets[0].inputs.at("as_previewed"), "1");
    EXPECT_EQ(presets[2].inputs.at("use_time"), "0");  // the 日期 rule in its place
}

// A dialog with the fixed panel shows a loaded list in the panel's inputs,
// and reading them back gives that list.
TEST(RenamePresets, PanelInputsAndTheirMigrationGoBothWays) {
    for (const auto& p : renaming::presets_from_json(fixture("presets_v1.json"))) {
        SCOPED_TRACE(p.name);
        const auto panel = renaming::panel_inputs(p);
        const auto again = renaming::migrate_panel_inputs(panel);
        EXPECT_EQ(again.rules, p.rules);
    }
}

// A rule of a kind this build does not know is kept as it stands; settings a
// known kind does not declare are dropped and missing ones take defaults.
TEST(RenamePresets, RulesLoadWithTheirDeclaredSettings) {
    const auto presets = renaming::presets_from_json(R"({"version": 2, "presets": [{"name": "a", "inputs": {},
        "rules": [{"kind": "later", "on": true, "settings": {"x": "1"}},
                  {"kind": "insert", "on": false, "settings": {"text": "新", "old": "y"}}]}]})");
    ASSERT_EQ(presets.size(), 1u);
    ASSERT_EQ(presets[0].rules.size(), 2u);
    EXPECT_EQ(presets[0].rules[0].kind, "later");
    EXPECT_EQ(presets[0].rules[0].settings, (rules::Settings{{"x", "1"}}));
    EXPECT_FALSE(presets[0].rules[1].enabled);
    EXPECT_EQ(presets[0].rules[1].settings, (rules::Settings{{"text", "新"}, {"at", "0"}}));
}

// Every choice of every kind survives a preset.
TEST(RenamePresets, EveryDeclaredValueRoundTrips) {
    RenamePreset p{"all", {}, {}};
    for (const rules::RuleKind* kind : rules::rule_kinds()) {
        p.rules.push_back(rules::make_rule(*kind));
        for (const auto& decl : kind->settings)
            for (const auto& choice : decl.choices) {
                rules::Rule r = rules::make_rule(*kind);
                r.settings[decl.key] = choice.key;
                p.rules.push_back(r);
            }
    }
    EXPECT_EQ(renaming::presets_from_json(renaming::presets_to_json({p})), std::vector<RenamePreset>{p});
}

// Each order "编号顺序:" offers comes back from its preset key.
TEST(RenamePresets, EveryCounterOrderReadsBackFromItsKey) {
    for (const auto& choice : renaming::kCounterOrderChoices)
        EXPECT_EQ(renaming::counter_order_of(choice.key), choice.value) << choice.key;
}

}  // namespace
