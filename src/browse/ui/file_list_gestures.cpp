// What the mouse does in the file list beyond Tk's own clicks: a double
// click opens a row's details, a drag selects a range, a right click opens
// the rows' menu.
#include "app/ui/file_rename_tool.hpp"
#include "browse/ui/drag_select.hpp"
#include "browse/ui/file_details_window.hpp"
#include "browse/core/file_rows.hpp"

namespace app {

void FileRenameTool::setup_file_list_gestures() {
    // Only on a row: the headings and the empty space keep Tk's own double click.
    auto open_details = window_.command(
        tk::Callback([this](const tk::Args& args) {
            if (args.size() < 2) return;
            const std::string region = tcl.call({w_.file_tree, "identify", "region", args[0], args[1]}).str();
            if (region != "cell" && region != "tree") return;
            if (auto item = browse::file_row_index(tcl.call({w_.file_tree, "identify", "item", args[0], args[1]}).str());
                item && *item < file_rows_.size())
                show_file_details(file_rows_[*item]);
        }),
        "file_details");
    tcl.call({"bind", w_.file_tree, "<Double-ButtonPress-1>", tk::Obj::list({open_details, "%x", "%y"}).str()});
    drag_select_ = std::make_unique<browse::DragSelect>(window_, w_.file_tree, [this] {
        return browse::DragSelect::RowMap{&listing_.order, &file_rows_};
    });
    file_menu_ = std::make_unique<ui::RowMenu>(
        window_, w_.file_tree, font_13,
        ui::file_menu_entries(window_, prompts, root, opener_, [this](const std::vector<std::string>& items) {
            // An item names a file of the listing; its path is that of the row it shows on.
            std::vector<std::string> paths;
            for (const auto& item : items)
                if (auto file = browse::file_row_index(item); file && *file < file_rows_.size())
                    paths.push_back(listing_.full_path(file_rows_[*file]));
            return paths;
        }));
}

}  // namespace app
