/*
 * Builds a Tk dialog with a four-column table of rename batches and lets the user hand one of them
 * back to be undone. The constructor lays out the widgets, binds the keys and makes the window
 * modal; show then fills the table and can be called again with a new set of batches. Row numbers
 * and batch ids meet in ids_, which show rebuilds together with the rows, so an item name leads
 * back to a batch. undo_selected passes that id to the callback and changes no row itself. Both
 * methods do nothing once the window is closed.
 */
#include "rename/ui/rename_history.hpp"

#include <algorithm>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/journal_texts.hpp"
#include "ui/window_style.hpp"

namespace renaming {

namespace {

namespace colour = ui::colour;

// The root's path is "." already, so plain joining would give "..history", which Tk rejects; a
// parent ".main" gives ".main.history".
std::string dialog_path(const std::string& parent) { return parent == "." ? ".history" : parent + ".history"; }

// Row 3 becomes "b3". The readers of the selection cut off exactly one character to get the number
// back, so the prefix must stay one character long.
std::string row_id(std::size_t k) { return "b" + std::to_string(k); }

}  // namespace

// window_ is the last member declared: it is built after dialog, whose path it needs, and
// destroyed before undo_, ids_ and w_.
RenameHistoryWindow::RenameHistoryWindow(tk::Interp& tcl, const std::string& parent, UndoBatch undo)
    : dialog(dialog_path(parent)), tcl_(tcl), parent_(parent), undo_(std::move(undo)), window_(tcl, dialog) {
    tcl_.call({"wm", "title", dialog, "重命名历史"});
    tcl_.call({"wm", "geometry", dialog, std::to_string(window_.px(820)) + "x" + std::to_string(window_.px(520))});
    tcl_.call({"wm", "resizable", dialog, 0, 0});
    ui::apply_window_icon(tcl_, dialog);
    tcl_.call({dialog, "configure", "-background", colour::dialog});
    const tk::Obj font_13 = ui::font(13);
    const tk::Obj font_14 = ui::font(14);

    const std::string main = dialog + ".main";
    tcl_.call({"frame", main, "-background", colour::dialog});
    tcl_.call({"pack", main, "-fill", "both", "-expand", 1, "-padx", window_.px(20), "-pady", window_.px(15, 0)});

    const std::string caption = main + ".caption";
    tcl_.call({"label", caption, "-text", "最近的重命名记录（最新的在最上面），选中一条可以撤消：", "-font", font_13,
               "-foreground", colour::text_dark, "-background", colour::dialog, "-anchor", "w"});
    tcl_.call({"pack", caption, "-fill", "x", "-pady", window_.px(0, 10)});

    // The bar first, so that the table takes what is left.
    const std::string bar = dialog + ".bar";
    tcl_.call({"frame", bar, "-background", colour::dialog, "-height", window_.px(70)});
    tcl_.call({"pack", bar, "-side", "bottom", "-fill", "x"});
    tcl_.call({"pack", "propagate", bar, 0});
    const std::string buttons = bar + ".buttons";
    tcl_.call({"frame", buttons, "-background", colour::dialog});
    // place does not resize the parent as pack would, so the bar keeps the height it was given.
    tcl_.call({"place", buttons, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
    w_.undo_button = buttons + ".undo";
    ui::make_button(window_, w_.undo_button, "撤消所选", font_14, {colour::undo_red, nullptr, window_.px(30), window_.px(6)},
                    [this] { undo_selected(); }, "history_undo");
    w_.close_button = buttons + ".close";
    ui::make_button(window_, w_.close_button, "关闭", font_14, {colour::slate_button, nullptr, window_.px(30), window_.px(6)},
                    [this] { close(); }, "history_close");
    tcl_.call({"pack", w_.undo_button, "-side", "left", "-padx", window_.px(5)});
    tcl_.call({"pack", w_.close_button, "-side", "left", "-padx", window_.px(5)});

    const std::string table = main + ".table";
    tcl_.call({"frame", table, "-background", colour::dialog});
    tcl_.call({"pack", table, "-fill", "both", "-expand", 1});
    w_.tree = table + ".tree";
    const std::string scroll = table + ".scroll";
    // The browse mode allows one selected row at most, which is why the methods below look only at
    // the first element of the selection.
    tcl_.call({"ttk::treeview", w_.tree, "-columns", tk::Obj::list({"time", "folder", "count", "state"}), "-show",
               "headings", "-selectmode", "browse", "-yscrollcommand", tk::Obj::list({scroll, "set"})});
    tcl_.call({"ttk::scrollbar", scroll, "-orient", "vertical", "-command", tk::Obj::list({w_.tree, "yview"})});
    struct Column {
        const char* id;
        const char* heading;
        int width;
        const char* anchor;
        int stretch;
    };
    // The folder takes what the others leave.
    for (const Column& c : {Column{"time", "时间", 220, "w", 0}, Column{"folder", "文件夹", 320, "w", 1},
                            Column{"count", "文件数", 90, "center", 0}, Column{"state", "状态", 90, "center", 0}}) {
        tcl_.call({w_.tree, "heading", c.id, "-text", c.heading});
        // Before scaling the widths add up to 720, while the dialog leaves 820 - 2 * 20 = 780; the
        // folder column grows into what the scroll bar does not use.
        tcl_.call({w_.tree, "column", c.id, "-width", window_.px(c.width), "-anchor", c.anchor, "-stretch", c.stretch});
    }
    // Packed before the table, so the scroll bar keeps its width when space runs short.
    tcl_.call({"pack", scroll, "-side", "right", "-fill", "y"});
    tcl_.call({"pack", w_.tree, "-side", "left", "-fill", "both", "-expand", 1});
    // Created but not yet placed: show lays it over the middle of the table when there are no
    // batches. Being made after the tree, it stacks above it.
    w_.empty_label = table + ".empty";
    tcl_.call({"label", w_.empty_label, "-text", kNothingToUndoText, "-font", font_13, "-foreground", colour::muted,
               "-background", "white"});

    // A binding on the toplevel also serves the widgets inside it, so Escape works wherever the
    // focus is.
    const std::string close_cmd = window_.command([this] { close(); }, "history_escape");
    tcl_.call({"bind", dialog, "<Escape>", close_cmd});
    tcl_.call({"bind", w_.tree, "<Double-Button-1>", window_.command([this] { undo_selected(); }, "history_double")});

    ui::center_window(tcl_, dialog);
    // An error is swallowed only if the window has gone; one raised while it is still open goes on
    // to the caller.
    try {
        if (window_.is_open()) ui::make_modal(tcl_, dialog, parent_);
    } catch (const tk::TclError&) {
        // Waiting for the window to show fails when it was closed meanwhile.
        if (window_.is_open()) throw;
    }
    // Asked once more, because focusing a destroyed table would raise a Tcl error.
    if (window_.is_open()) tcl_.call({"focus", w_.tree});
}

RenameHistoryWindow::~RenameHistoryWindow() = default;

// The selection is remembered by batch id, not by row number, since new batches shift the rows:
// with row 1 selected in {p, q}, a new list {n, p, q} selects row 2. It must be read before the
// rows and ids_ are cleared.
void RenameHistoryWindow::show(const std::vector<StoredBatch>& batches) {
    if (!is_open()) return;
    std::string selected_id;
    const auto selection = tcl_.call({w_.tree, "selection"}).elements();
    if (!selection.empty()) {
        const std::string item = selection.front().str();
        const std::size_t k = std::stoul(item.substr(1));
        if (k < ids_.size()) selected_id = ids_[k];
    }
    // The old rows go first because the new ones reuse their names, and inserting an item name
    // that exists is an error.
    tcl_.call({w_.tree, "delete", tcl_.call({w_.tree, "children", ""})});
    ids_.clear();
    for (std::size_t k = 0; k < batches.size(); ++k) {
        const HistoryRow row =
            history_row(batches[k].batch, batches[k].tally, platform::local_time(batches[k].batch.time), platform::display_text);
        tcl_.call({w_.tree, "insert", "", "end", "-id", row_id(k), "-values",
                   tk::Obj::list({row.time, row.folder, row.count, row.state})});
        // Added in step with the row, so that ids_[k] is the batch of item "b<k>".
        ids_.push_back(batches[k].id);
    }
    if (batches.empty()) {
        tcl_.call({"place", w_.empty_label, "-relx", 0.5, "-rely", 0.5, "-anchor", "center"});
        return;
    }
    tcl_.call({"place", "forget", w_.empty_label});
    auto kept = std::find(ids_.begin(), ids_.end(), selected_id);
    // A batch that is no longer listed leaves the choice to row 0, so a filled table has a
    // selected row.
    const std::string item = row_id(kept == ids_.end() ? 0 : static_cast<std::size_t>(kept - ids_.begin()));
    tcl_.call({w_.tree, "selection", "set", item});
    tcl_.call({w_.tree, "focus", item});
    tcl_.call({w_.tree, "see", item});
}

// An empty table has no selection and an empty callback cannot be called, so both cases end
// quietly.
void RenameHistoryWindow::undo_selected() {
    if (!is_open()) return;
    const auto selection = tcl_.call({w_.tree, "selection"}).elements();
    if (selection.empty()) return;
    const std::size_t k = std::stoul(selection.front().str().substr(1));
    if (k < ids_.size() && undo_) undo_(ids_[k]);
}

}  // namespace renaming
