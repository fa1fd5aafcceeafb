/*
 * Checks the kind, title and text of the message made from a rename result. Each test runs a table
 * of cases through renaming::apply_summary and passes `shown` as the function that renders names.
 * The first table has no name differences; the second has some in every case.
 */
#include <gtest/gtest.h>

#include "rename/apply_summary.hpp"

namespace {

using Kind = renaming::ApplySummary::Kind;

// The marks make visible which parts of the message went through the callback; a line that
// bypassed it would not match.
std::string shown(std::string_view text) { return "«" + std::string(text) + "»"; }

// Failures alone decide kind and title here: no success and no failure is still "成功", and no
// success with two failures is "部分成功". With seven failures the count says 7, but only the first
// five are listed.
TEST(ApplySummary, SuccessOrPartialSuccessWithFiveFailureLinesAtMost) {
    struct Case {
        std::size_t success_count;
        std::vector<std::string> failed_files;
        Kind kind;
        const char* title;
        std::string text;
    } cases[] = {
        {2, {}, Kind::information, "成功", "成功重命名 2 个文件！"},
        {0, {}, Kind::information, "成功", "成功重命名 0 个文件！"},
        {1, {"a.txt: denied"}, Kind::warning, "部分成功", "成功重命名 1 个文件，失败 1 个:\n«a.txt: denied»"},
        {0, {"1: e", "2: e"}, Kind::warning, "部分成功", "成功重命名 0 个文件，失败 2 个:\n«1: e»\n«2: e»"},
        {4,
         {"1: e", "2: e", "3: e", "4: e", "5: e", "6: e", "7: e"},
         Kind::warning,
         "部分成功",
         "成功重命名 4 个文件，失败 7 个:\n«1: e»\n«2: e»\n«3: e»\n«4: e»\n«5: e»"},
    };
    for (const auto& c : cases) {
        renaming::ApplyResult result;
        result.success_count = c.success_count;
        result.failed_files = c.failed_files;
        const auto summary = renaming::apply_summary(result, shown);
        EXPECT_EQ(summary.kind, c.kind) << c.text;
        EXPECT_EQ(summary.title, c.title) << c.text;
        EXPECT_EQ(summary.text, c.text);
    }
}

}  // namespace

namespace {

TEST(ApplySummary, FilesNamedOtherwiseThanPreviewedMakeAWarningWithFiveLinesAtMost) {
    using renaming::NameDifference;
    // Failure lines come before difference lines, and each side of an arrow is rendered on its
    // own. Six differences are counted as 6 and listed up to the fifth.
    struct Case {
        std::size_t success_count;
        std::vector<std::string> failed_files;
        std::vector<NameDifference> differences;
        const char* title;
        std::string text;
    } cases[] = {
        {2, {}, {{"a.txt", "a_1.txt"}}, "成功", "成功重命名 2 个文件！\n其中 1 个文件的名称与预览不同:\n«a.txt» → «a_1.txt»"},
        {3,
         {"b.txt: denied"},
         {{"a.txt", "a_1.txt"}, {"a.txt", "a_2.txt"}},
         "部分成功",
         "成功重命名 3 个文件，失败 1 个:\n«b.txt: denied»\n其中 2 个文件的名称与预览不同:\n«a.txt» → «a_1.txt»\n«a.txt» → «a_2.txt»"},
        {7,
         {},
         {{"1", "1_1"}, {"2", "2_1"}, {"3", "3_1"}, {"4", "4_1"}, {"5", "5_1"}, {"6", "6_1"}},
         "成功",
         "成功重命名 7 个文件！\n其中 6 个文件的名称与预览不同:\n«1» → «1_1»\n«2» → «2_1»\n«3» → «3_1»\n«4» → «4_1»\n«5» → «5_1»"},
    };
    for (const auto& c : cases) {
        renaming::ApplyResult result;
        result.success_count = c.success_count;
        result.failed_files = c.failed_files;
        result.differences = c.differences;
        const auto summary = renaming::apply_summary(result, shown);
        // The table needs no kind column: one difference is enough for a warning, even under the
        // title "成功".
        EXPECT_EQ(summary.kind, Kind::warning) << c.text;
        EXPECT_EQ(summary.title, c.title) << c.text;
        EXPECT_EQ(summary.text, c.text);
    }
}

}  // namespace
