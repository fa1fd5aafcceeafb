/*
 * Builds the CSV in memory, a title row and then the given rows in their order. Outcome names and
 * free-text reasons pass through the caller's display function, while the old and new names bypass
 * it and stay exact.
 */
#include "rename/core/preview_export.hpp"

#include <array>

#include "rules/core/list_text.hpp"

namespace renaming {

OutcomeTexts export_outcome_texts(const RenameOutcome& outcome, std::string (*display)(std::string_view)) {
    switch (outcome.kind) {
        case RenameOutcome::Kind::renamed: return {"重命名", {}};
        case RenameOutcome::Kind::numbered: return {"自动加编号为 " + display(outcome.final_name), {}};
        case RenameOutcome::Kind::unchanged: return {"名称不变", {}};
        case RenameOutcome::Kind::fails:
            // A specific fault takes precedence; outcome.reason is used only when the fault is
            // none.
            return {"无法重命名",
                    outcome.fault != core::NameFault::none ? name_fault_text(outcome.fault) : display(outcome.reason)};
    }
    return {};
}

std::string preview_csv(std::span<const ExportedRow> rows, std::string (*display)(std::string_view)) {
    std::string out(rules::kUtf8Bom);
    constexpr std::array<std::string_view, 5> kTitles{"原名称", "新名称", "预计结果", "原因", "位置"};
    rules::append_csv_row(out, kTitles);
    for (const ExportedRow& row : rows) {
        // A null outcome leaves two empty cells, keeping five columns. The cells are views into
        // texts, which must live until the row is appended.
        const OutcomeTexts texts = row.outcome ? export_outcome_texts(*row.outcome, display) : OutcomeTexts{};
        const std::array<std::string_view, 5> cells{row.old_name, row.new_name, texts.result, texts.reason,
                                                    row.location};
        rules::append_csv_row(out, cells);
    }
    return out;
}

}  // namespace renaming
