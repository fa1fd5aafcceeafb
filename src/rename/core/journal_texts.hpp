#pragma once
// What the rename history and an undo of a journalled batch say.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "rename/core/journal_format.hpp"

namespace renaming {

using DisplayText = std::string (*)(std::string_view text);

// "2026-12-17 03:33:23"
std::string journal_time_text(const std::tm& local);

// A row of the history: the files the batch renamed, and "部分撤消" or "已撤消"
// as some or all of them are back.
struct HistoryRow {
    std::string time, folder, count, state;
};
HistoryRow history_row(const journal::Batch& batch, const journal::Tally& tally, const std::tm& local,
                       DisplayText display);

// The question before an undo of the `files` that it will try.
std::string undo_question(const journal::Batch& batch, std::size_t files, const std::tm& local, DisplayText display);

struct UndoSummary {
    bool warning = false;
    std::string title;
    std::string text;
};
// The one box after an undo: how many came back, and the first five that did not and why.
UndoSummary undo_summary(std::size_t restored, const std::vector<std::string>& not_restored, bool recorded,
                         DisplayText display);

inline constexpr const char* kAlreadyUndoneText = "这次重命名已经撤消过了，无需再次撤消。";
inline constexpr const char* kNothingToUndoText = "没有可撤消的重命名记录。";
inline constexpr const char* kNoUndoRecordNote = "\n\n注意：未能保存撤消记录，这次重命名以后无法撤消。";

// The box about journal files that could not be read and were moved aside.
std::string damaged_journal_text(const std::vector<std::string>& names, std::string_view folder, DisplayText display);

}  // namespace renaming
