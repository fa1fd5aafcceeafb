// The folder tree of the main window (left pane).
//
// Nodes carry ids of our own: the root is "computer", drive and folder nodes
// are "n{number}". The real (lossless) path of each drive and folder node
// stays in node_paths_; the node's -values only shows its readable form, since
// a name that is not UTF-8 cannot cross into Tcl unchanged.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>
#include <utility>

#include "app/ui/file_rename_tool.hpp"
#include "core/unicode_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/roots.hpp"

namespace app {

namespace {

constexpr const char* kComputerNode = "computer";
constexpr const char* kComputerValue = "Computer";
constexpr const char* kPlaceholder = "加载中...";
constexpr const char* kAccessDenied = "(拒绝访问)";
constexpr const char* kError = "(错误)";

// Inserts a batch of nodes with one Tcl call: a flat list of
// id, text, values, has-placeholder for each node.
constexpr char kFillFoldersProc[] = R"tcl(
proc ::filora::fill_folders {tree parent placeholder nodes} {
    foreach {id text values probe} $nodes {
        $tree insert $parent end -id $id -text $text -values $values
        if {$probe} {
            $tree insert $id end -text $placeholder
        }
    }
}
)tcl";

void ensure_fill_folders_proc(tk::Interp& tcl) {
    if (tcl.call({"info", "procs", "::filora::fill_folders"}).str().empty()) {
        tcl.call({"namespace", "eval", "::filora", ""});
        tcl.eval_literal(kFillFoldersProc);
    }
}

std::string next_node_id() {
    static std::uint64_t counter = 0;  // GUI thread only
    return "n" + std::to_string(++counter);
}

using NodePaths = std::unordered_map<std::string, std::string>;
using NodeChildren = std::unordered_map<std::string, std::vector<std::string>>;

// Forgets the paths of every node below `node` (not of `node` itself).
void forget_below(const std::string& node, NodePaths& paths, NodeChildren& children) {
    auto found = children.find(node);
    if (found == children.end()) return;
    std::vector<std::string> todo = std::move(found->second);
    children.erase(found);
    while (!todo.empty()) {
        std::string id = std::move(todo.back());
        todo.pop_back();
        paths.erase(id);
        if (auto below = children.find(id); below != children.end()) {
            for (auto& c : below->second) todo.push_back(std::move(c));
            children.erase(below);
        }
    }
}

// Deletes a node's children (Tk takes their sub-trees along) and forgets them.
void drop_children(tk::Interp& tcl, const std::string& tree, const std::string& node, NodePaths& paths,
                   NodeChildren& children) {
    tcl.call({tree, "delete", tcl.call({tree, "children", node})});
    forget_below(node, paths, children);
}

struct NewNode {
    std::string text;  // readable label
    std::string path;  // lossless path text
    bool probe = false;
};

void insert_nodes(tk::Interp& tcl, const std::string& tree, const std::string& parent, std::vector<NewNode>& nodes,
                  NodePaths& paths, NodeChildren& children) {
    if (nodes.empty()) return;
    ensure_fill_folders_proc(tcl);
    std::vector<tk::Obj> flat;
    flat.reserve(nodes.size() * 4);
    paths.reserve(paths.size() + nodes.size());
    std::vector<std::string>& ids = children[parent];
    ids.reserve(ids.size() + nodes.size());
    for (auto& n : nodes) {
        std::string id = next_node_id();
        flat.emplace_back(id);
        flat.emplace_back(n.text);
        flat.push_back(tk::Obj::list({platform::display_text(n.path)}));
        flat.emplace_back(n.probe ? 1 : 0);
        ids.push_back(id);
        paths.emplace(std::move(id), std::move(n.path));
    }
    tcl.call({"::filora::fill_folders", tree, parent, kPlaceholder, tk::Obj::list(flat)});
}

// The sub-folders of a folder in tree order: by lower-cased name, ties in
// listing order. Throws the listing's std::system_error.
std::vector<std::string> sorted_folder_names(const std::string& folder) {
    std::vector<platform::Path> listed = platform::list_folders(platform::text_to_path(folder));
    std::vector<std::pair<std::string, std::string>> keyed;  // (lower-cased name, name)
    keyed.reserve(listed.size());
    for (const auto& name : listed) {
        std::string text = platform::path_to_text(name);
        std::string key = core::to_lower_utf8(text);
        keyed.emplace_back(std::move(key), std::move(text));
    }
    // Byte order of UTF-8 is code point order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& k : keyed) names.push_back(std::move(k.second));
    return names;
}

}  // namespace

void FileRenameTool::populate_tree() {
    tcl.call({w_.folder_tree, "delete", tcl.call({w_.folder_tree, "children", ""})});
    node_paths_.clear();
    node_children_.clear();
    tcl.call({w_.folder_tree, "insert", "", "end", "-id", kComputerNode, "-text", "此电脑", "-values",
              tk::Obj::list({kComputerValue}), "-open", 0});
    tcl.call({w_.folder_tree, "insert", kComputerNode, "end", "-text", kPlaceholder});
}

void FileRenameTool::on_tree_expand() {
    auto selection = tcl.call({w_.folder_tree, "selection"}).strings();
    if (selection.empty()) return;
    const std::string node = selection.front();

    if (node == kComputerNode) {
        drop_children(tcl, w_.folder_tree, node, node_paths_, node_children_);
        std::vector<NewNode> drives;
        for (auto& root : platform::root_folders()) {
            platform::Path path = platform::text_to_path(root.path);
            // A drive may vanish between being found and being shown.
            if (!platform::exists(path)) continue;
            bool probe = platform::has_subfolder(path);
            drives.push_back({std::move(root.text), std::move(root.path), probe});
        }
        insert_nodes(tcl, w_.folder_tree, node, drives, node_paths_, node_children_);
        return;
    }

    auto found = node_paths_.find(node);
    if (found == node_paths_.end()) return;  // placeholder or error node
    const std::string folder = found->second;
    drop_children(tcl, w_.folder_tree, node, node_paths_, node_children_);

    std::vector<std::string> names;
    try {
        names = sorted_folder_names(folder);
    } catch (const std::system_error& e) {
        tcl.call({w_.folder_tree, "insert", node, "end", "-text",
                  platform::is_access_denied(e.code()) ? kAccessDenied : kError});
        return;
    } catch (const std::exception&) {
        tcl.call({w_.folder_tree, "insert", node, "end", "-text", kError});
        return;
    }

    std::vector<NewNode> children;
    children.reserve(names.size());
    for (auto& name : names) {
        std::string path = platform::join_path_text(folder, name);
        // Any sub-folder, wherever it is listed, gives the node its indicator:
        // a folder whose first names are files must still be reachable.
        bool probe = platform::has_subfolder(platform::text_to_path(path));
        children.push_back({platform::display_text(name), std::move(path), probe});
    }
    insert_nodes(tcl, w_.folder_tree, node, children, node_paths_, node_children_);
}

void FileRenameTool::on_folder_select() {
    auto selection = tcl.call({w_.folder_tree, "selection"}).strings();
    if (followed_reports_ > 0) {
        // The folder the program showed is listed already, with its files chosen.
        --followed_reports_;
        if (selection.empty() || selection.front() == followed_node_) return;
    }
    if (selection.empty()) return;
    auto found = node_paths_.find(selection.front());
    if (found == node_paths_.end()) return;  // "此电脑", placeholders, error nodes
    const std::string folder = found->second;
    if (!platform::is_directory(platform::text_to_path(folder))) return;
    current_folder_ = folder;
    load_files(folder);
    set_status("当前文件夹: " + platform::display_text(folder));
}

void FileRenameTool::show_folder_in_tree(const std::string& folder) {
    const std::string& tree = w_.folder_tree;
    auto node_of = [this](auto&& same) {
        for (const auto& [id, path] : node_paths_)
            if (same(path)) return id;
        return std::string();
    };
    std::string node = node_of([&](const std::string& path) { return path == folder; });
    if (node.empty()) {
        // Another spelling of it, where the file system ignores letter case.
        const platform::Path native = platform::text_to_path(folder);
        node = node_of([&](const std::string& path) { return platform::same_path(platform::text_to_path(path), native); });
    }
    // Each change of the selection is reported once, later.
    followed_node_ = node;
    ++followed_reports_;
    if (node.empty()) {
        // No node shows the folder: none may look as if it were the one listed.
        tcl.call({tree, "selection", "set", tk::Obj::list({})});
        tcl.call({tree, "focus", ""});
        return;
    }
    tcl.call({tree, "see", node});
    tcl.call({tree, "selection", "set", tk::Obj::list({node})});
    tcl.call({tree, "focus", node});
}

}  // namespace app
