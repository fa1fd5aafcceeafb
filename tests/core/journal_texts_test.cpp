// What an undo of a recorded batch says, and how the history lists a batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/core/journal_texts.hpp"

namespace {

using namespace renaming;

// The angle brackets show that file and folder names pass through the display function, while the
// fixed wording around them does not.
std::string shown(std::string_view text) { return "<" + std::string(text) + ">"; }

TEST(JournalTexts, UndoSummary) {
    // One more than the message lists: the count still says 6, but the names stop after the fifth.
    const std::vector<std::string> six = {"a", "b", "c", "d", "e", "f"};
    const struct {
        std::size_t restored;
        std::vector<std::string> not_restored;
        bool recorded;
        bool warning;
        const char* title;
        std::string text;
    } cases[] = {
        {3, {}, true, false, "撤消完成", "已撤消 3 个文件的重命名！"},
        {1, {"x.txt: 文件已不存在"}, true, true, "部分撤消", "已撤消 1 个文件的重命名，未能恢复 1 个:\n<x.txt: 文件已不存在>"},
        {0, six, true, true, "部分撤消", "已撤消 0 个文件的重命名，未能恢复 6 个:\n<a>\n<b>\n<c>\n<d>\n<e>"},
        {2, {}, false, true, "撤消完成", "已撤消 2 个文件的重命名！\n\n注意：未能在重命名历史中记下这次撤消。"},
    };
    // The title depends on whether files were left behind, the warning also on whether the undo
    // was recorded. The last row therefore has the title of a complete undo and a warning at once.
    for (const auto& c : cases) {
        const UndoSummary s = undo_summary(c.restored, c.not_restored, c.recorded, shown);
        EXPECT_EQ(s.warning, c.warning) << c.text;
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.text, c.text);
    }
}

TEST(JournalTexts, HistoryRowCountsWhatWasRenamedAndWhatIsBack) {
    journal::Batch b;
    b.folder = "/d";
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 7;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    // A tally is the number renamed, then the number put back: 0 of 2 leaves the state empty, 1 of
    // 2 is a partial undo, 2 of 2 a full one. The count column keeps showing 2 throughout.
    const struct {
        journal::Tally tally;
        const char* count;
        const char* state;
    } cases[] = {
        {{2, 0}, "2", ""},
        {{2, 1}, "2", "部分撤消"},
        {{2, 2}, "2", "已撤消"},
    };
    for (const auto& c : cases) {
        const HistoryRow row = history_row(b, c.tally, t, shown);
        EXPECT_EQ(row.time, "2026-12-07 03:04:05");
        EXPECT_EQ(row.folder, "</d>");
        EXPECT_EQ(row.count, c.count);
        EXPECT_EQ(row.state, c.state);
    }
    EXPECT_EQ(undo_question(b, 1, t, shown), "确定要撤消这次重命名吗？\n\n时间：2026-12-07 03:04:05\n文件夹：</d>\n文件数：1");
}

}  // namespace
