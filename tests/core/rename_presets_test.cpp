// Presets as the text of presets.json, and the panel's free texts as the
// naming rules read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/panel_texts.hpp"
#include "rename/rename_presets.hpp"

namespace {

using renaming::RenamePreset;

TEST(RenamePresets, ListsSurviveTheirText) {
    const std::vector<std::vector<RenamePreset>> cases{
        {},
        {{"照片", {{"filename", "IMG_"}, {"advanced", "1"}, {"date_format", "YYYY-MM-DD_HH-MM-SS"}}}},
        // Order is the user's, not alphabetical; empty inputs and a preset without any stay.
        {{"z", {{"find", ""}}}, {"a", {}}, {"中文 名", {{"insert", "\"引号\" \\ {brace} $x [cmd]"}}}},
        {{"lines", {{"replace", "a\nb\tc"}}}},
    };
    for (const auto& presets : cases) {
        const std::string text = renaming::presets_to_json(presets);
        EXPECT_EQ(renaming::presets_from_json(text), presets) << text;
    }
}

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
        R"({"version": 2, "presets": []})",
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

TEST(RenamePresets, ANameGivenTwiceKeepsItsFirstPreset) {
    const auto presets = renaming::presets_from_json(
        R"({"version": 1, "presets": [{"name": "a", "inputs": {"find": "1"}}, {"name": "a", "inputs": {"find": "2"}}]})");
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].inputs.at("find"), "1");
}

TEST(RenamePresets, PuttingReplacesInPlaceOrAddsLast) {
    std::vector<RenamePreset> presets{{"a", {{"find", "1"}}}, {"b", {}}};
    renaming::put_preset(presets, {"a", {{"find", "2"}}});
    renaming::put_preset(presets, {"c", {}});
    EXPECT_EQ(presets, (std::vector<RenamePreset>{{"a", {{"find", "2"}}}, {"b", {}}, {"c", {}}}));
}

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
