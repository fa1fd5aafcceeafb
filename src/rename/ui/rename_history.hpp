#pragma once
// "重命名历史": the journalled batches, newest first, from which any one can
// be undone. The window only shows rows and hands the chosen batch to its
// opener, which asks, undoes, reports and then shows the rows anew.
#include <functional>
#include <string>
#include <vector>

#include "rename/services/rename_journal.hpp"
#include "ui/interp.hpp"
#include "ui/window.hpp"

namespace renaming {

class RenameHistoryWindow {
public:
    using UndoBatch = std::function<void(const std::string& id)>;
    // Builds and shows the window on `parent` (the root window), modal.
    RenameHistoryWindow(tk::Interp& tcl, const std::string& parent, UndoBatch undo);
    ~RenameHistoryWindow();
    RenameHistoryWindow(const RenameHistoryWindow&) = delete;
    RenameHistoryWindow& operator=(const RenameHistoryWindow&) = delete;

    // Shows these batches, keeping the selection where its batch is still listed.
    void show(const std::vector<StoredBatch>& batches);
    void undo_selected();
    void close() { window_.close(); }
    bool is_open() const { return window_.is_open(); }
    // The batch ids of the rows, in row order (row k is item "b<k>").
    const std::vector<std::string>& row_ids() const { return ids_; }

    struct Widgets {
        std::string tree, undo_button, close_button, empty_label;
    };
    const Widgets& widgets() const { return w_; }

    const std::string dialog;

private:
    tk::Interp& tcl_;
    const std::string parent_;
    UndoBatch undo_;
    std::vector<std::string> ids_;
    Widgets w_;
    ui::Window window_;
};

}  // namespace renaming
