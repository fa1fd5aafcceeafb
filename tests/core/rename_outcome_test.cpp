/*
 * The outcomes of a planned batch rename are checked in three forms: one line that sums up a whole
 * list, a tip for a single file, and the error code that a refused name turns into. The line
 * depends on how many outcomes of each sort there are, so its cases are built from counts by
 * outcomes(). The codes are compared with the text of the same fault.
 */
#include <gtest/gtest.h>

#include <system_error>
#include <vector>

#include "rename/core/rename_outcome.hpp"

namespace {

using renaming::RenameOutcome;
using Kind = RenameOutcome::Kind;

// Invalid names and system failures share Kind::fails; the fault tells them apart. The first carry
// a real NameFault, the second NameFault::none and a system message.
std::vector<RenameOutcome> outcomes(std::size_t renamed, std::size_t numbered, std::size_t invalid,
                                    std::size_t failing, std::size_t unchanged) {
    std::vector<RenameOutcome> out;
    out.insert(out.end(), renamed, {Kind::renamed});
    out.insert(out.end(), numbered, {Kind::numbered, "a_1.txt"});
    out.insert(out.end(), invalid, {Kind::fails, "", core::NameFault::reserved_name});
    out.insert(out.end(), failing, {Kind::fails, "", core::NameFault::none, "No such file or directory"});
    out.insert(out.end(), unchanged, {Kind::unchanged, "a.txt"});
    return out;
}

// The count is of files that will really be renamed, numbered ones among
// them; those bound to fail or keeping their name are told apart, after it.
TEST(RenameOutcome, TheLineUnderThePreviewCountsOnlyWhatWillBeRenamed) {
    // For outcomes(5, 2, 1, 0, 0) the total is 5 + 2 = 7, with the 2 numbered ones named as part
    // of it and the 1 invalid name set apart. A part that counts 0 is left out, but the leading
    // total is written even when it is 0.
    struct Case {
        std::vector<RenameOutcome> outcomes;
        std::string line;
    } cases[] = {
        {outcomes(8, 0, 0, 0, 0), "将重命名 8 个文件"},
        {outcomes(0, 0, 0, 0, 0), "将重命名 0 个文件"},
        {outcomes(5, 3, 0, 0, 0), "将重命名 8 个文件：3 个自动加编号"},
        {outcomes(0, 2, 0, 0, 0), "将重命名 2 个文件：2 个自动加编号"},
        {outcomes(1, 0, 7, 0, 0), "将重命名 1 个文件；另有 7 个名称无效"},
        {outcomes(5, 2, 1, 0, 0), "将重命名 7 个文件：2 个自动加编号；另有 1 个名称无效"},
        {outcomes(5, 0, 0, 0, 3), "将重命名 5 个文件；另有 3 个名称不变"},
        {outcomes(4, 0, 0, 2, 0), "将重命名 4 个文件；另有 2 个无法重命名"},
        {outcomes(1, 1, 1, 1, 1), "将重命名 2 个文件：1 个自动加编号；另有 1 个名称无效，1 个无法重命名，1 个名称不变"},
        {outcomes(0, 0, 2, 0, 0), "将重命名 0 个文件；另有 2 个名称无效"},
        {outcomes(0, 0, 2, 3, 4), "将重命名 0 个文件；另有 2 个名称无效，3 个无法重命名，4 个名称不变"},
        {outcomes(0, 0, 0, 0, 2), "将重命名 0 个文件；另有 2 个名称不变"},
    };
    for (const auto& c : cases) EXPECT_EQ(renaming::outcome_line(c.outcomes), c.line);
}

// Marks what passes through the caller's function, so a tip shows where it was applied: to the
// final name and the system message, not to the fixed reasons.
std::string shown(std::string_view text) { return "«" + std::string(text) + "»"; }

TEST(RenameOutcome, TheTipTellsTheFinalNameOrTheReason) {
    struct Case {
        RenameOutcome outcome;
        std::string tip;
    } cases[] = {
        {{Kind::renamed, "b.txt"}, ""},
        {{Kind::numbered, "a_1.txt"}, "将重命名为 «a_1.txt»"},
        {{Kind::unchanged, "a.txt"}, "名称不变"},
        {{Kind::fails, "", core::NameFault::empty}, "无法重命名: 名称为空"},
        {{Kind::fails, "", core::NameFault::too_long}, "无法重命名: 名称过长"},
        {{Kind::fails, "", core::NameFault::bad_character}, "无法重命名: 名称含有不允许的字符"},
        {{Kind::fails, "", core::NameFault::reserved_name}, "无法重命名: 名称是系统保留的设备名"},
        {{Kind::fails, "", core::NameFault::trailing_dot_or_blank}, "无法重命名: 名称不能以点或空格结尾"},
        {{Kind::fails, "", core::NameFault::slash}, "无法重命名: 名称不能包含 /"},
        {{Kind::fails, "", core::NameFault::backslash}, "无法重命名: 名称不能包含 \\"},
        {{Kind::fails, "", core::NameFault::nul_character}, "无法重命名: 名称不能包含空字符"},
        {{Kind::fails, "", core::NameFault::dot_name}, "无法重命名: 名称不能是 . 或 .."},
        {{Kind::fails, "", core::NameFault::none, "No such file or directory"},
         "无法重命名: «No such file or directory»"},
    };
    for (const auto& c : cases) EXPECT_EQ(renaming::outcome_tip(c.outcome, shown), c.tip);
}

// A rename refused for its name fails as a system error would, with the words
// the preview showed, and still compares equal to the condition callers test.
TEST(RenameOutcome, ARefusedNameIsAnErrorThatSpeaksAsThePreview) {
    using core::NameFault;
    for (NameFault fault : {NameFault::empty, NameFault::too_long, NameFault::bad_character, NameFault::reserved_name,
                            NameFault::trailing_dot_or_blank, NameFault::slash, NameFault::backslash,
                            NameFault::nul_character, NameFault::dot_name}) {
        const std::error_code code = renaming::name_fault_code(fault);
        // An error_code tests true when its value is not 0, so each of these faults needs a
        // nonzero value.
        EXPECT_TRUE(code) << code.value();
        EXPECT_EQ(code.message(), renaming::name_fault_text(fault));
        // The message comes from the code's category, which has to survive the trip through an
        // exception.
        EXPECT_EQ(std::system_error(code).code().message(), renaming::name_fault_text(fault));
        // Comparing with std::errc goes through the category's mapping, not the raw value. Each
        // fault here must match exactly one of the two conditions: too_long the first, the others
        // the second.
        EXPECT_EQ(code == std::errc::filename_too_long, fault == NameFault::too_long) << code.value();
        EXPECT_EQ(code == std::errc::invalid_argument, fault != NameFault::too_long) << code.value();
    }
    // NameFault::none has to give the value 0, which std::error_code reads as success.
    EXPECT_FALSE(renaming::name_fault_code(NameFault::none));
}

}  // namespace
