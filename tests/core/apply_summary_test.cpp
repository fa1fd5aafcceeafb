#include <gtest/gtest.h>

#include "rename/apply_summary.hpp"

namespace {

using Kind = renaming::ApplySummary::Kind;

std::string shown(std::string_view text) { return "«" + std::string(text) + "»"; }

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
