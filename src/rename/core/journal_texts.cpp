/*
 * Builds the Chinese texts for the rename history, the undo question and result, and damaged
 * journals. The functions keep no state; paths and names pass through the caller's `display`
 * before being joined in. The time shown comes from the `local` argument, as batch.time is not
 * read here.
 */
#include "rename/core/journal_texts.hpp"

#include <cstdio>

namespace renaming {

namespace {
constexpr std::size_t kShownLines = 5;
}

std::string journal_time_text(const std::tm& t) {
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

HistoryRow history_row(const journal::Batch& batch, const journal::Tally& tally, const std::tm& local,
                       DisplayText display) {
    // Testing back == 0 first leaves the state blank for a batch with 0 renamed; 2 back of 3 is
    // partial.
    const char* state = tally.back == 0 ? "" : tally.back >= tally.renamed ? "已撤消" : "部分撤消";
    return {journal_time_text(local), display(batch.folder), std::to_string(tally.renamed), state};
}

std::string undo_question(const journal::Batch& batch, std::size_t files, const std::tm& local, DisplayText display) {
    return "确定要撤消这次重命名吗？\n\n时间：" + journal_time_text(local) + "\n文件夹：" + display(batch.folder) +
           "\n文件数：" + std::to_string(files);
}

UndoSummary undo_summary(std::size_t restored, const std::vector<std::string>& not_restored, bool recorded,
                         DisplayText display) {
    UndoSummary s;
    s.text = "已撤消 " + std::to_string(restored) + " 个文件的重命名";
    if (not_restored.empty()) {
        s.title = "撤消完成";
        s.text += "！";
    } else {
        s.warning = true;
        s.title = "部分撤消";
        s.text += "，未能恢复 " + std::to_string(not_restored.size()) + " 个:";
        // With 7 failures the text above says 7, but five are listed.
        for (std::size_t i = 0; i < not_restored.size() && i < kShownLines; ++i) s.text += "\n" + display(not_restored[i]);
    }
    // Applies to a full undo too: the title stays "撤消完成", yet it becomes a warning.
    if (!recorded) {
        s.warning = true;
        s.text += "\n\n注意：未能在重命名历史中记下这次撤消。";
    }
    return s;
}

std::string damaged_journal_text(const std::vector<std::string>& names, std::string_view folder, DisplayText display) {
    std::string text = "以下重命名记录已损坏，无法使用，已改名存放在一旁（未删除）:";
    for (std::size_t i = 0; i < names.size() && i < kShownLines; ++i) text += "\n" + display(names[i]);
    // Five names fit exactly; a sixth brings the ellipsis.
    if (names.size() > kShownLines) text += "\n…";
    text += "\n\n位置：" + display(folder);
    return text;
}

}  // namespace renaming
