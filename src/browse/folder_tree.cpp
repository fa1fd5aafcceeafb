// The folder tree of the main window (left pane).
#include "app/file_rename_tool.hpp"

namespace app {

void FileRenameTool::populate_tree() {
    tcl.call({folder_tree, "delete", tcl.call({folder_tree, "children", ""})});
    std::string node = tcl.call({folder_tree, "insert", "", "end", "-text", "此电脑", "-values",
                                 tk::Obj::list({"Computer"}), "-open", 0})
                           .str();
    tcl.call({folder_tree, "insert", node, "end", "-text", "加载中..."});
}

void FileRenameTool::on_tree_expand() {}

void FileRenameTool::on_folder_select() {}

}  // namespace app
