#pragma once
// The main window: title area, folder tree, file list, tips, menu, status bar.
// Its members are defined in several files, each named above the
// declarations it defines ("-- file"): app/ui/file_rename_tool.cpp,
// browse/ui/file_list.cpp, browse/ui/file_details_window.cpp, browse/ui/open_paths.cpp,
// browse/ui/file_list_gestures.cpp, browse/ui/folder_tree.cpp, app/ui/drop_target.cpp
// and app/ui/rename_history_actions.cpp.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "browse/core/file_order.hpp"
#include "browse/services/folder_listing.hpp"
#include "filora_version.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"
#include "ui/row_menu.hpp"
#include "ui/window.hpp"
#include "update/ui/checker_settings.hpp"

namespace update {
class UpdateChecker;
}
namespace renaming {
class RenameDialog;
class RenameHistoryWindow;
class RenameJournal;
struct StoredBatch;
}
namespace about {
class AboutDialog;
}
namespace rules {
class PinyinReadings;
}
namespace browse {
class DragSelect;
class FileDetailsWindow;
}
namespace platform {
class FileDropTarget;
}

namespace app {

inline constexpr const char* kVersion = filora::kVersion;
inline constexpr const char* kProductTitle = "澄序·批量文件重命名工具";

class FileRenameTool {
public:
    // What the main window takes from its starter. The defaults are the
    // released program's.
    struct Settings {
        update::CheckerSettings update;
        // The silent update check runs this long after the window is built.
        std::chrono::milliseconds update_check_delay{2000};
        // Where applied batches are recorded so they can be undone later,
        // across runs; none: nothing is recorded (main passes the user's
        // state folder).
        std::optional<std::filesystem::path> journal_folder;
        // The rename dialog's presets (main passes the user's config folder's
        // file); none: they are kept by no file.
        std::optional<std::filesystem::path> presets_file;
        // Take files dropped from the desktop (Explorer's drops on Windows,
        // elsewhere when the tkdnd extension loads).
        bool desktop_drop = true;
        // How "打开" and "打开所在文件夹" of the rows' menus reach the desktop.
        ui::FileOpener opener = ui::desktop_opener();
    };

    // -- app/ui/file_rename_tool.cpp: the window, its menu, keys and status line.
    // Builds the whole main window on the interpreter's root window.
    FileRenameTool(tk::Interp& tcl, ui::Prompts& prompts, const Settings& settings);
    ~FileRenameTool();
    FileRenameTool(const FileRenameTool&) = delete;
    FileRenameTool& operator=(const FileRenameTool&) = delete;

    void run();
    void center_window();
    void create_widgets();
    void create_menu_bar();
    void setup_bindings();
    void check_updates();
    void show_about_dialog();
    void set_status(const std::string& text);
    // The checker behind "检查更新" and the silent start-up check.
    const update::UpdateChecker& update_checker() const;

    // -- browse/ui/file_list.cpp: the file list and the rename dialog it opens.
    void browse_folder();
    void load_files(const std::string& folder_path);
    void on_file_select();
    void toggle_select_all();
    void refresh_files();
    void show_rename_dialog();
    // A click on a column header: sorts the list by that column, or the other
    // way when it is sorted by it already. The files selected stay selected.
    void sort_files(browse::SortColumn column);
    // How the list is sorted now (none just after a load).
    browse::ListSort file_sort() const { return sort_; }
    // False while the list is sorted by name in the natural order only
    // because the pinyin readings are being read; it sorts again once they are.
    bool file_sort_settled() const { return !awaiting_pinyin_; }
    // Hands selected_files to a new rename dialog.
    void open_rename_dialog();
    // The rename dialog opened last (for tests), or none.
    renaming::RenameDialog* rename_dialog() const { return rename_dialog_.get(); }

    // -- browse/ui/file_details_window.cpp
    // The details window of row `row` (display order), read from the file now;
    // a file that cannot be read gets the error box instead.
    void show_file_details(std::size_t row);
    // The details window opened last (for tests), or none.
    browse::FileDetailsWindow* details_window() const { return details_window_.get(); }

    // -- browse/ui/file_list_gestures.cpp
    // The file list's context menu.
    ui::RowMenu& file_menu() { return *file_menu_; }

    // -- browse/ui/open_paths.cpp
    // What the desktop hands over (command line, a drop), as lossless path
    // texts: a folder is opened as the chooser opens it; files open their
    // folder with those of them that are listed there selected. What is left
    // out is told in one box.
    void open_paths(const std::vector<std::string>& paths);
    // The same once the window is shown.
    void open_paths_when_shown(std::vector<std::string> paths);

    // -- app/ui/drop_target.cpp (below: setup_drop and the rest)
    // Whether drops from the desktop are taken (Windows, or tkdnd loaded and registered).
    bool drop_supported() const { return drop_supported_; }
    // The command a tkdnd drop of files calls with its list of paths.
    const std::string& drop_command() const { return drop_command_; }

    // -- browse/ui/folder_tree.cpp
    void populate_tree();
    void on_tree_expand();
    void on_folder_select();
    // Selects and focuses the tree's node of `folder` (lossless text), or
    // clears the tree's selection and focus where no node shows it. The
    // selection's report does not list the folder again.
    void show_folder_in_tree(const std::string& folder);

    // -- app/ui/rename_history_actions.cpp: "编辑(E)" menu, Ctrl+Z.
    void undo_last_rename();
    void show_rename_history();
    // Asks, undoes batch `id` of the journal, reports in one box owned by
    // `parent`, and reloads the file list.
    void undo_journal_batch(const std::string& id, const std::string& parent);
    // The history window opened last, or none.
    renaming::RenameHistoryWindow* rename_history() const { return history_window_.get(); }

    // The folder listed now (lossless text), if any.
    const std::optional<std::string>& current_folder() const { return current_folder_; }
    // The paths handed to the rename dialog last (full paths, lossless text).
    const std::vector<std::string>& selected_files() const { return selected_files_; }

    // Widget paths, for looking at the window from outside (tests).
    struct Widgets {
        std::string folder_tree;
        std::string file_tree;
        std::string file_count_label;
        std::string select_all_var;  // the Tcl variable of "全选"
        std::string status_bar;
        std::string tips_canvas;
    };
    const Widgets& widgets() const { return w_; }

    const std::string root = ".";

private:
    tk::Interp& tcl;
    ui::Prompts& prompts;
    ui::Window window_;  // made first, gone last: it outlives every other member
    std::string version_;
    tk::Obj font_10, font_12, font_13, font_14, font_16, font_32;
    std::optional<std::string> current_folder_;
    std::vector<std::string> selected_files_;
    std::unique_ptr<update::UpdateChecker> update_checker_;
    Widgets w_;

    // -- app/ui/file_rename_tool.cpp
    // "{width}x{height}" of the window at its scale.
    std::string size_text() const;
    void build_title_area(const std::string& parent);
    std::string build_pane_header(const std::string& pane, const std::string& title);
    void build_left_pane(const std::string& pane);
    void build_right_pane(const std::string& pane);
    void build_tips_panel(const std::string& parent);
    void build_status_strip(const std::string& strip);
    // -- browse/ui/file_list_gestures.cpp: double click and drag selection on the file list.
    void setup_file_list_gestures();
    // -- browse/ui/open_paths.cpp
    void open_folder(const std::string& folder);
    void select_rows(const std::vector<tk::Obj>& ids);
    // -- browse/ui/file_list.cpp
    // Puts the rows in sort_'s order and the arrow on its header.
    void show_file_order();
    void setup_sort_headings();
    void show_sort_headings();
    // The readings "拼音顺序" needs, if they are read; else none, and they are
    // read on a worker that sorts the list again when they are.
    const rules::PinyinReadings* pinyin_readings_now();
    // -- app/ui/drop_target.cpp
    void setup_drop(bool wanted);
    void setup_native_drop();
    void on_drop(const tk::Args& args);
    void take_drop(const std::vector<std::string>& paths);
    // -- app/ui/rename_history_actions.cpp
    // The recorded batches, newest first; a damaged record found now is told
    // in one box on `parent`. Nothing without a journal.
    std::vector<renaming::StoredBatch> read_journal(const std::string& parent);

    // What the file list shows, with each file's real name and status: item
    // "f{i}" is file i (its position in the list as loaded, the listing's own
    // order), shown on row file_rows_[i]; row k shows file listing_.order[k].
    // The row's text is only readable.
    browse::FolderListing listing_;
    std::vector<std::uint32_t> file_rows_;
    browse::ListSort sort_;
    bool awaiting_pinyin_ = false;
    // Reads the pinyin readings off the GUI thread; joined by the destructor.
    std::thread pinyin_reader_;
    // What the reader's posted work finds gone once this window is.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    // The last rename dialog; the next one replaces it.
    std::unique_ptr<renaming::RenameDialog> rename_dialog_;
    // The About dialog opened last; the next one replaces it once it is closed.
    std::unique_ptr<about::AboutDialog> about_dialog_;
    // The real path of each folder-tree node, by node id.
    std::unordered_map<std::string, std::string> node_paths_;
    // The drive and folder nodes put under each filled node, so that
    // re-filling forgets a whole sub-tree without asking Tk for it.
    std::unordered_map<std::string, std::vector<std::string>> node_children_;
    // The node show_folder_in_tree selected last ("" for none), and how many
    // of its selection changes the tree has still to report.
    std::string followed_node_;
    int followed_reports_ = 0;
    bool ignore_selection_event_ = false;
    // The details window opened last; the next one replaces it.
    std::unique_ptr<browse::FileDetailsWindow> details_window_;
    std::unique_ptr<browse::DragSelect> drag_select_;
    ui::FileOpener opener_;
    std::unique_ptr<ui::RowMenu> file_menu_;

    std::shared_ptr<renaming::RenameJournal> journal_;
    std::optional<std::filesystem::path> presets_file_;
    std::unique_ptr<renaming::RenameHistoryWindow> history_window_;
    bool drop_supported_ = false;
    std::string drop_command_;
    std::function<void(bool)> drop_highlight_;
    // Explorer's drops, where the system offers them; gone before window_.
    std::unique_ptr<platform::FileDropTarget> native_drop_;
};

// Appends a listing's rows to the file table in display order, row k under
// the id "f{k}" (browse/ui/file_list.cpp).
void append_file_rows(tk::Interp& tcl, const std::string& tree, const browse::FolderListing& listing);

}  // namespace app
