#pragma once
// A context menu on the rows of a ttk::treeview, as file managers have one:
// a right click acts on the row under the pointer (selected first), or on
// all selected rows when it is one of several; the menu key and Shift+F10
// act on the selection, or on the focused row.
#include <functional>
#include <string>
#include <vector>

#include "ui/prompts.hpp"
#include "ui/window.hpp"

namespace ui {

// How files reach the desktop; tests put their own in, so nothing starts.
struct FileOpener {
    // Each takes lossless path texts and says whether the desktop took them.
    std::function<bool(const std::string& path)> open;
    std::function<bool(const std::vector<std::string>& files)> show_in_folder;  // files of one folder
};
// The desktop's own (platform::open_file and platform::show_in_folder).
FileOpener desktop_opener();

class RowMenu {
public:
    struct Entry {
        std::string label;  // empty: a separator
        std::function<void(const std::vector<std::string>& items)> run;
        // Whether the entry can be chosen for these rows; none: always.
        std::function<bool(const std::vector<std::string>& items)> enabled;
    };

    // Binds the menu to `tree`, a widget of `window`.
    RowMenu(Window& window, std::string tree, const tk::Obj& font, std::vector<Entry> entries);
    RowMenu(const RowMenu&) = delete;
    RowMenu& operator=(const RowMenu&) = delete;

    // The menu widget (tests invoke its entries by label).
    const std::string& menu() const { return menu_; }
    // What a right click on `item` does before the menu shows: selects the
    // rows it will act on and sets the entries' states. False: no row.
    bool prepare(const std::string& item);
    // The rows the menu acts on, as the last prepare left them, in table order.
    const std::vector<std::string>& items() const { return items_; }
    // Runs first whenever the menu is about to open.
    std::function<void()> on_open;

private:
    void open_at(const std::string& item, int x, int y);
    void open_from_keys();

    Window& window_;
    std::string tree_, menu_;
    std::vector<Entry> entries_;
    std::vector<std::string> items_;
};

// "打开", "打开所在文件夹", "复制名称", "复制完整路径" for rows that stand for
// files: `paths` gives their full paths (lossless texts) in row order. A
// failure is told in a box owned by `parent`; copies put one line per file on
// the clipboard, in the screen's form of the text.
std::vector<RowMenu::Entry> file_menu_entries(Window& window, Prompts& prompts, std::string parent,
                                              FileOpener opener,
                                              std::function<std::vector<std::string>(const std::vector<std::string>& items)> paths);

}  // namespace ui
