// The main window's undo of recorded batches: "编辑(E)" menu, Ctrl+Z and the
// rename history window.
#include <algorithm>

#include "app/ui/file_rename_tool.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/journal_texts.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rename/ui/rename_history.hpp"
#include "rename/services/rename_journal.hpp"

namespace app {

std::vector<renaming::StoredBatch> FileRenameTool::read_journal(const std::string& parent) {
    if (!journal_) return {};
    renaming::RenameJournal::Listing listing = journal_->read();
    if (!listing.set_aside.empty())
        prompts.warning(parent, "重命名历史",
                        renaming::damaged_journal_text(listing.set_aside, platform::path_to_text(journal_->folder()),
                                                       platform::display_text));
    return std::move(listing.batches);
}

void FileRenameTool::undo_last_rename() {
    // Not while a batch is being applied: it is yet to be recorded whole.
    if (rename_dialog_ && rename_dialog_->applying()) return;
    try {
        const auto batches = read_journal(root);
        // Newest first, the first batch not yet undone whole; one whose files
        // left are all gone only when nothing else is left to undo.
        const renaming::StoredBatch* target = nullptr;
        for (const auto& b : batches) {
            if (b.tally.pending() == 0) continue;
            if (journal_->undoable(b.batch) > 0) {
                target = &b;
                break;
            }
            if (!target) target = &b;
        }
        if (!target) {
            prompts.info(root, "撤消", renaming::kNothingToUndoText);
            return;
        }
        undo_journal_batch(target->id, root);
    } catch (const std::exception& e) {
        prompts.error(root, "错误", std::string("撤消过程中出错: ") + e.what());
    }
}

void FileRenameTool::undo_journal_batch(const std::string& id, const std::string& parent) {
    if (!journal_ || (rename_dialog_ && rename_dialog_->applying())) return;
    try {
        const auto batches = read_journal(parent);
        auto it = std::find_if(batches.begin(), batches.end(), [&](const auto& b) { return b.id == id; });
        if (it == batches.end()) {
            prompts.info(parent, "撤消", renaming::kNothingToUndoText);
        } else if (it->tally.pending() == 0) {
            prompts.info(parent, "撤消", renaming::kAlreadyUndoneText);
        } else if (prompts.ask_yes_no(parent, "撤消",
                                      renaming::undo_question(it->batch, it->tally.pending(),
                                                              platform::local_time(it->batch.time),
                                                              platform::display_text))) {
            const renaming::JournalUndo result = journal_->undo(id);
            if (result.already_undone) {
                prompts.info(parent, "撤消", renaming::kAlreadyUndoneText);
            } else {
                const auto summary = renaming::undo_summary(result.restored, result.not_restored, result.recorded,
                                                            platform::display_text);
                if (summary.warning)
                    prompts.warning(parent, summary.title, summary.text);
                else
                    prompts.info(parent, summary.title, summary.text);
            }
            refresh_files();
        }
    } catch (const std::exception& e) {
        prompts.error(parent, "错误", std::string("撤消过程中出错: ") + e.what());
    }
    if (history_window_ && history_window_->is_open()) history_window_->show(read_journal(history_window_->dialog));
}

void FileRenameTool::show_rename_history() {
    if (history_window_ && history_window_->is_open()) {
        tcl.call({"raise", history_window_->dialog});
        return;
    }
    history_window_.reset();
    history_window_ = std::make_unique<renaming::RenameHistoryWindow>(
        tcl, root, [this](const std::string& id) { undo_journal_batch(id, history_window_->dialog); });
    history_window_->show(read_journal(history_window_->dialog));
}

}  // namespace app
