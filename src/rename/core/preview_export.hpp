#pragma once
// The preview as a CSV file ("导出预览…"): one row per file under the
// titles 原名称, 新名称, 预计结果, 原因, 位置. The names are written as the
// rules made them, exact, so the "列表" rule reads the same file back (old
// name, new name) and gives the same names; the other columns are what the
// rows show.
#include <span>
#include <string>
#include <string_view>

#include "rename/core/rename_outcome.hpp"

namespace renaming {

struct ExportedRow {
    std::string_view old_name;  // the file's name as listed (lossless text)
    std::string_view new_name;  // the rules' name, what applying renames to
    const RenameOutcome* outcome = nullptr;  // nothing before the prediction is in
    std::string_view location;  // the folder as the row shows it
};

// "重命名", "自动加编号为 {final}", "名称不变" or "无法重命名", and why a
// file cannot be renamed; both "" without an outcome.
struct OutcomeTexts {
    std::string result, reason;
};
OutcomeTexts export_outcome_texts(const RenameOutcome& outcome, std::string (*display)(std::string_view text));

// The whole file: UTF-8 with a byte order mark, CRLF rows, RFC 4180 quoting.
std::string preview_csv(std::span<const ExportedRow> rows, std::string (*display)(std::string_view text));

}  // namespace renaming
