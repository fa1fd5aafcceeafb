/*
 * Attaches a popup menu to the rows of a tree widget and supplies ready-made entries for rows that
 * stand for files. Mouse and keyboard both end in open_at, which has prepare settle the rows and
 * the entry states before the menu shows. The rows live in items_: prepare writes them and a
 * chosen entry reads them later. File entries turn row ids into paths only when they run.
 */
#include "ui/row_menu.hpp"

#include <algorithm>

#include "platform/services/file_names.hpp"
#include "platform/services/url_opener.hpp"

namespace ui {

namespace {

// Opening more files than this at once is asked first: a slip of the mouse
// over a long selection must not start a program per file.
constexpr std::size_t kOpenWithoutAsking = 10;

// Newlines go between the texts, with none after the last: "a" and "b" give "a\nb".
std::string lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : "\n") + t;
    return out;
}

}  // namespace

FileOpener desktop_opener() { return {platform::open_file, platform::show_in_folder}; }

// menu_ is built from tree_, not from the parameter, which has been moved from by then; this needs
// tree_ declared before menu_. The commands capture this, so the object must live as long as they
// can run.
RowMenu::RowMenu(Window& window, std::string tree, const tk::Obj& font, std::vector<Entry> entries)
    : window_(window), tree_(std::move(tree)), menu_(tree_ + "_menu"), entries_(std::move(entries)) {
    tk::Interp& tcl = window_.tcl();
    tcl.call({"menu", menu_, "-tearoff", 0, "-font", font});
    // Separators are added as well, and there is no tear-off row, so menu index i is entries_[i].
    // prepare relies on that when it sets states.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].label.empty()) {
            tcl.call({menu_, "add", "separator"});
            continue;
        }
        const std::string run = window_.command(
            [this, i] {
                // A copy, because an entry may show a box whose event loop lets the menu open
                // again, and prepare would then clear items_ under the running entry.
                const std::vector<std::string> items = items_;
                if (!items.empty() && entries_[i].run) entries_[i].run(items);
            },
            "row_menu");
        tcl.call({menu_, "add", "command", "-label", entries_[i].label, "-command", run});
    }
    const std::string click = window_.command(
        tk::Callback([this](const tk::Args& args) {
            // The first two arguments are positions inside the tree, for finding the row; the last
            // two are screen positions, for the popup. Below the last row the item is empty and
            // prepare turns it away.
            if (args.size() < 4) return;
            const std::string item = window_.tcl().call({tree_, "identify", "item", args[0], args[1]}).str();
            open_at(item, static_cast<int>(args[2].as_int()), static_cast<int>(args[3].as_int()));
        }),
        "row_menu");
    // Only %-substitutions go into the script; the command is ours.
    tcl.call({"bind", tree_, "<ButtonPress-3>", tk::Obj::list({click, "%x", "%y", "%X", "%Y"}).str()});
    const std::string keys = window_.command([this] { open_from_keys(); }, "row_menu");
    // The break keeps the key from the later bind tags, such as the widget class and the toplevel.
    tcl.call({"bind", tree_, "<Shift-F10>", keys + "; break"});
    // The menu key's name differs by windowing system; a name the toolkit
    // does not know is refused here and the other one binds.
    for (const char* key : {"<Key-Menu>", "<Key-App>"}) {
        try {
            tcl.call({"bind", tree_, key, keys + "; break"});
        } catch (const tk::TclError&) {
        }
    }
}

// items_ is emptied first, so after a false return an entry invoked anyway does nothing. on_open
// runs before the row is looked up and the selection read, so changes it makes to the table are
// taken into account.
bool RowMenu::prepare(const std::string& item) {
    tk::Interp& tcl = window_.tcl();
    items_.clear();
    if (on_open) on_open();
    if (item.empty() || !tcl.call({tree_, "exists", item}).as_bool()) return false;
    const std::vector<std::string> selected = tcl.call({tree_, "selection"}).strings();
    // With a, b and c selected, opening on b keeps all three, while opening on d selects d alone.
    if (selected.size() > 1 && std::find(selected.begin(), selected.end(), item) != selected.end()) {
        items_ = selected;
    } else {
        // The command takes a list of items; the wrapping keeps an id with a space in it as one
        // item.
        tcl.call({tree_, "selection", "set", tk::Obj::list({item})});
        items_ = {item};
    }
    tcl.call({tree_, "focus", item});
    // Must come after items_ is settled, since the enabled functions judge those rows.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].label.empty()) continue;
        const bool on = !entries_[i].enabled || entries_[i].enabled(items_);
        tcl.call({menu_, "entryconfigure", static_cast<int>(i), "-state", on ? "normal" : "disabled"});
    }
    return true;
}

void RowMenu::open_at(const std::string& item, int x, int y) {
    if (!prepare(item)) return;
    window_.tcl().call({"tk_popup", menu_, x, y});
}

void RowMenu::open_from_keys() {
    tk::Interp& tcl = window_.tcl();
    // The selection's first row, or the focused one; the menu opens under it.
    const std::vector<std::string> selected = tcl.call({tree_, "selection"}).strings();
    std::string item = tcl.call({tree_, "focus"}).str();
    // With b and c selected and the focus on a, the menu goes to b. Taking a row of the selection
    // also lets prepare keep a multiple selection whole.
    if (!selected.empty() && std::find(selected.begin(), selected.end(), item) == selected.end()) item = selected.front();
    if (item.empty()) return;
    // bbox gives nothing for a row out of view, so the row is scrolled in and pending layout done
    // before it is asked.
    tcl.call({tree_, "see", item});
    tcl.call({"update", "idletasks"});
    const std::vector<tk::Obj> box = tcl.call({tree_, "bbox", item}).elements();
    int x = static_cast<int>(tcl.call({"winfo", "rootx", tree_}).as_int());
    int y = static_cast<int>(tcl.call({"winfo", "rooty", tree_}).as_int());
    // The box is x, y, width and height inside the tree. With the tree's top at 200 and a row at y
    // 40, 20 high, the menu opens at 260. Without a box it opens at the tree's corner.
    if (box.size() == 4) {
        x += static_cast<int>(box[0].as_int()) + window_.px(20);
        y += static_cast<int>(box[1].as_int() + box[3].as_int());
    }
    open_at(item, x, y);
}

// The entries hold window and prompts by reference, so both must outlive them; parent, opener and
// paths are copied in.
std::vector<RowMenu::Entry> file_menu_entries(Window& window, Prompts& prompts, std::string parent,
                                              FileOpener opener,
                                              std::function<std::vector<std::string>(const std::vector<std::string>&)> paths) {
    auto copy = [&window](const std::string& text) {
        tk::Interp& tcl = window.tcl();
        // Append adds to what is there, so the clipboard is cleared first. The "--" ends the
        // options, so a name starting with a dash is taken as text.
        tcl.call({"clipboard", "clear", "-displayof", window.path()});
        tcl.call({"clipboard", "append", "-displayof", window.path(), "--", text});
    };
    std::vector<RowMenu::Entry> entries;
    entries.push_back({"打开", [&prompts, parent, opener, paths](const std::vector<std::string>& items) {
                           const std::vector<std::string> files = paths(items);
                           // Ten files open at once, eleven ask first; a no leaves before any is
                           // opened.
                           if (files.size() > kOpenWithoutAsking &&
                               !prompts.ask_yes_no(parent, "打开",
                                                   "确定要打开 " + std::to_string(files.size()) + " 个文件吗？"))
                               return;
                           // Failures are gathered so that one file does not stop the rest and a
                           // single box names them all. An unset opener counts as a failure.
                           std::vector<std::string> failed;
                           for (const auto& file : files)
                               if (!opener.open || !opener.open(file)) failed.push_back(platform::display_text(file));
                           if (!failed.empty()) prompts.error(parent, "错误", "无法打开:\n" + lines(failed));
                       }, {}});
    entries.push_back({"打开所在文件夹", [&prompts, parent, opener, paths](const std::vector<std::string>& items) {
                           // One window per folder, with its files selected where the system can.
                           std::vector<std::pair<std::string, std::vector<std::string>>> folders;
                           // Folders keep the order of their first file: x/1, y/2, x/3 become x
                           // with 1 and 3, then y with 2. The folder is taken before the file's
                           // text is moved away.
                           for (auto& file : paths(items)) {
                               std::string folder = platform::parent_path_text(file);
                               auto at = std::find_if(folders.begin(), folders.end(),
                                                      [&](const auto& f) { return f.first == folder; });
                               if (at == folders.end()) folders.push_back({std::move(folder), {std::move(file)}});
                               else at->second.push_back(std::move(file));
                           }
                           std::vector<std::string> failed;
                           for (const auto& [folder, files] : folders)
                               if (!opener.show_in_folder || !opener.show_in_folder(files))
                                   failed.push_back(platform::display_text(folder));
                           if (!failed.empty()) prompts.error(parent, "错误", "无法打开文件夹:\n" + lines(failed));
                       }, {}});
    entries.push_back({"复制名称", [copy, paths](const std::vector<std::string>& items) {
                           std::vector<std::string> names;
                           // The name is cut from the lossless path first and only then put into
                           // its display form.
                           for (const auto& file : paths(items))
                               names.push_back(platform::display_text(platform::file_name_text(platform::text_to_path(file))));
                           copy(lines(names));
                       }, {}});
    entries.push_back({"复制完整路径", [copy, paths](const std::vector<std::string>& items) {
                           std::vector<std::string> shown;
                           for (const auto& file : paths(items)) shown.push_back(platform::display_text(file));
                           copy(lines(shown));
                       }, {}});
    return entries;
}

}  // namespace ui
