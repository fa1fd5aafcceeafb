// Opening folders and files handed over by the desktop: the command line and
// drops onto the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "support/explorer_drop.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/x11_drop_text.hpp"

namespace {

using testsupport::MainWindowTest;
using testsupport::TempDir;

// Checks what a user sees after paths are handed to the main window: the folder listed, the rows
// selected, the status and count texts, and the message box about what was left out. Paths go in
// directly through the window's open call or as a drop, and the drop helper runs tkdnd's binding
// where there is one and the drop command where there is none. The tests of the folder tree build
// on the same drops and check that its selection follows the listed folder. Tk reports selection
// changes through the event loop, so results that hang on such a report are read after the loop
// has run.
class OpenPathsTest : public MainWindowTest {
protected:
    // Joins as text with the platform's own join, so the tests can compare the result as a string
    // with the paths the window reports.
    std::string in(const TempDir& dir, const std::string& name) { return platform::join_path_text(dir.str(), name); }
    // The file names of the selected rows, in row order.
    std::vector<std::string> selected_names() {
        const auto& tree = tool->widgets().file_tree;
        const auto selection = tcl.call({tree, "selection"}).strings();
        std::vector<std::string> names;
        // Walks the rows and looks each one up in the selection, so the order of the result rests
        // on the table and not on how the selection is reported.
        for (const auto& id : tcl.call({tree, "children", ""}).strings()) {
            if (std::find(selection.begin(), selection.end(), id) == selection.end()) continue;
            auto values = tcl.call({tree, "item", id, "-values"}).strings();
            // The file name is split over the first two columns. They are joined with nothing
            // between them, so the dot has to be in one of the two.
            names.push_back(values[0] + values[1]);
        }
        return names;
    }
    // Reads the variable behind the check, which shows what the window itself set without a click.
    bool select_all_checked() { return tcl.get_var(tool->widgets().select_all_var).as_bool(); }
};

// The expected rows and status are taken from the chooser's way of opening, so the test fails when
// the two ways drift apart and not when both change together.
TEST_F(OpenPathsTest, AFolderOpensAsTheChooserOpensIt) {
    TempDir dir;
    dir.write("b.txt");
    dir.write("a.txt");
    choose_folder(dir.str());
    const auto chosen_rows = rows();
    const auto chosen_status = status();
    // Stands between the two openings so that the rows compared below are not just those the
    // chooser left behind. It has to raise no box, since the last check of the test would count
    // it.
    choose_folder(in(dir, "elsewhere-that-is-not-there"));

    tool->open_paths({dir.str()});
    tcl.pump();
    EXPECT_EQ(rows(), chosen_rows);
    EXPECT_EQ(status(), chosen_status);
    EXPECT_EQ(count_text(), "2 个文件");
    EXPECT_EQ(tool->current_folder(), dir.str());
    EXPECT_TRUE(selected_names().empty());
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(OpenPathsTest, FilesOpenTheirFolderWithExactlyThemSelected) {
    TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) dir.write(name);
    // `given` is in the order handed over, `selected` in row order, and `all` is what the
    // select-all check has to show.
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> selected;
        bool all;
    };
    // Neither order nor repeats count: d and a select the rows a and d, and b given twice selects
    // one row and is counted once. The last case names all four files of the folder, which turns
    // the select-all check on; the three before it leave it off.
    const Case cases[] = {
        {{"c.txt"}, {"c.txt"}, false},
        {{"d.txt", "a.txt"}, {"a.txt", "d.txt"}, false},
        {{"b.txt", "b.txt"}, {"b.txt"}, false},
        {{"d.txt", "c.txt", "b.txt", "a.txt"}, {"a.txt", "b.txt", "c.txt", "d.txt"}, true},
    };
    // The cases share one window, so an opening also has to drop the selection before it: c.txt
    // must be gone once d.txt and a.txt are opened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.front() + " and " + std::to_string(c.given.size() - 1) + " more");
        std::vector<std::string> paths;
        for (const auto& name : c.given) paths.push_back(in(dir, name));
        tool->open_paths(paths);
        // Read before the event loop runs: selection, check and status must already be right when
        // open_paths returns.
        EXPECT_EQ(selected_names(), c.selected);
        EXPECT_EQ(select_all_checked(), c.all);
        EXPECT_EQ(status(), "已选择 " + std::to_string(c.selected.size()) + " 个文件");
        // The table's own report of the change, when it comes, says the same.
        tcl.pump();
        tcl.call({"update"});
        EXPECT_EQ(status(), "已选择 " + std::to_string(c.selected.size()) + " 个文件");
        EXPECT_EQ(tool->current_folder(), dir.str());
        EXPECT_EQ(count_text(), "4 个文件");
    }
    EXPECT_TRUE(prompts.boxes.empty());
    // Renaming takes the selection as a click would have left it.
    tool->open_paths({in(dir, "c.txt"), in(dir, "a.txt")});
    ASSERT_NE(press_ctrl_m(), nullptr);
    // The files come back in row order: c and a were handed over, a and c are what the rename
    // dialog gets.
    EXPECT_EQ(tool->selected_files(), (std::vector<std::string>{in(dir, "a.txt"), in(dir, "c.txt")}));
}

TEST_F(OpenPathsTest, WhatIsLeftOutIsToldOnceAndTheRestOpens) {
    TempDir dir;
    dir.write("a.txt");
    dir.write("b.txt");
    dir.write("sub/c.txt");
    TempDir other;

    // The two files directly in `dir` stand first and last, with the three kinds of left-out path
    // between them: a file one folder deeper, a missing file, and a whole folder given along with
    // files.
    tool->open_paths({in(dir, "b.txt"), in(dir, "sub/c.txt"), in(dir, "gone.txt"), other.str(), in(dir, "a.txt")});
    EXPECT_EQ(tool->current_folder(), dir.str());
    EXPECT_EQ(selected_names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[0].title, "提示");
    // One box carries the three reasons, parted by blank lines and in a fixed order. The missing
    // path was given before the folder but is told after it, so the groups do not follow the
    // input.
    EXPECT_EQ(prompts.boxes[0].text, "以下 1 个文件不在同一文件夹中，未选中:\n" + in(dir, "sub/c.txt") +
                                         "\n\n以下 1 个文件夹未打开（一次只能打开一个文件夹）:\n" + other.str() +
                                         "\n\n以下 1 个路径不存在，已忽略:\n" + in(dir, "gone.txt"));
}

TEST_F(OpenPathsTest, LongListsOfLeftOutPathsShowFiveOfThem) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 1; i <= 7; ++i) paths.push_back(in(dir, "gone" + std::to_string(i)));
    tool->open_paths(paths);
    // With no usable path the window stays as it was at start-up: no folder, and the first status
    // text.
    EXPECT_FALSE(tool->current_folder());
    EXPECT_EQ(status(), "就绪 | 选择文件夹开始操作");
    ASSERT_EQ(prompts.boxes.size(), 1u);
    std::string expected = "以下 7 个路径不存在，已忽略:";
    // The heading keeps the full count of 7, then gone1 to gone5 follow one to a line, and the
    // closing line counts the other 7 - 5 = 2.
    for (int i = 0; i < 5; ++i) expected += "\n" + paths[i];
    EXPECT_EQ(prompts.boxes[0].text, expected + "\n……另有 2 个");
}

// An empty list is not an error: no box appears and the start-up status stays.
TEST_F(OpenPathsTest, NothingGivenDoesNothing) {
    tool->open_paths({});
    EXPECT_FALSE(tool->current_folder());
    EXPECT_EQ(status(), "就绪 | 选择文件夹开始操作");
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(OpenPathsTest, TheFirstSelectedRowIsScrolledIntoView) {
    TempDir dir;
    // Names run from f100 to f179, equally long, so sorting keeps them in the order of `i`. Row
    // ids count from 0, which makes f170.txt the row f70 and f175.txt the row f75.
    for (int i = 0; i < 80; ++i) dir.write("f" + std::to_string(100 + i) + ".txt");
    // Lays the window out first, so the table has its real height when the row is scrolled to.
    tcl.call({"update"});
    // The later row is given first, so taking the first path instead of the first selected row
    // would put the focus on f75.
    tool->open_paths({in(dir, "f175.txt"), in(dir, "f170.txt")});
    tcl.call({"update"});
    const auto& tree = tool->widgets().file_tree;
    // The treeview's bbox is empty for a row out of view. A box for f70 and none for f0 together
    // show that the table has scrolled.
    EXPECT_NE(tcl.call({tree, "bbox", "f70"}).str(), "");
    EXPECT_EQ(tcl.call({tree, "focus"}).str(), "f70");
    EXPECT_EQ(tcl.call({tree, "bbox", "f0"}).str(), "");
}

#ifndef _WIN32
TEST_F(OpenPathsTest, NamesThatAreNotUtf8AreSelected) {
    TempDir dir;
    dir.write("plain.txt");
    // A lone E9 byte followed by a dot is not valid UTF-8, yet it is a legal file name here.
    dir.write(std::string("caf\xE9.txt"));
    const std::string name = platform::native_name_to_text(std::string("caf\xE9.txt"));
    tool->open_paths({in(dir, name)});
    // The row shows U+FFFD (EF BF BD) in place of the byte, so the text in the table cannot lead
    // back to the file.
    EXPECT_EQ(selected_names(), std::vector<std::string>{"caf\xEF\xBF\xBD.txt"});
    ASSERT_NE(press_ctrl_m(), nullptr);
    ASSERT_EQ(tool->selected_files().size(), 1u);
    // The path kept for renaming has to turn back into the very bytes on disk, or the rename would
    // look for a file that is not there.
    EXPECT_EQ(platform::text_to_path(tool->selected_files()[0]).native(), (dir.path() / "caf\xE9.txt").native());
    EXPECT_TRUE(prompts.boxes.empty());
}
#endif

// What tkdnd does on a drop: it substitutes the list of paths for %D in the
// window's <<Drop:DND_Files>> binding, runs it, and takes its result as the action.
// Without the binding the drop command is called as the binding would.
class DropTest : public OpenPathsTest {
protected:
    // Tk's bind returns an empty string where a widget has no script for the event.
    bool tkdnd_bound(const std::string& target = ".") {
        return !tcl.call({"bind", target, "<<Drop:DND_Files>>"}).str().empty();
    }
    tk::Obj drop(const std::vector<std::string>& tk_texts, const std::string& target = ".") {
        std::vector<tk::Obj> items(tk_texts.begin(), tk_texts.end());
        const tk::Obj data = tk::Obj::list(items);
        if (!tkdnd_bound(target)) return tcl.call({tool->drop_command(), data});
        // The binding's script is read as a list and the word %D is swapped for the whole list
        // object. Pasting the paths in as text would need quoting for names with spaces or
        // brackets.
        std::vector<tk::Obj> words = tcl.call({"bind", target, "<<Drop:DND_Files>>"}).elements();
        for (auto& word : words)
            if (word.str() == "%D") word = data;
        return tcl.call(words);
    }
};

#ifdef _WIN32
TEST_F(DropTest, WindowsTakesExplorersDrops) {
    EXPECT_TRUE(tool->drop_supported());
    EXPECT_FALSE(tkdnd_bound());
}

// Explorer's drop itself: WM_DROPFILES with wide paths at the main window's
// frame, opened from the event loop.
TEST_F(DropTest, AnExplorerDropOpensTheFolderOrSelectsTheFiles) {
    // The frame the drop is sent to is asked for once the window is on screen.
    ASSERT_TRUE(pump_until([&] { return tcl.call({"winfo", "ismapped", "."}).as_bool(); }));
    TempDir dir;
    dir.write(platform::text_to_path("照片/图片 1.png"));
    dir.write(platform::text_to_path("图片.png"));
    dir.write("a.txt");
    dir.write("b.txt");
    struct Case {
        std::vector<std::string> dropped;
        std::string folder;
        std::vector<std::string> selected;
        std::string status;
    };
    // The cases are a folder, two files, and a file in a subfolder given with a backslash. A
    // folder is answered with its path in the status, files with their number.
    const Case cases[] = {
        {{in(dir, "照片")}, in(dir, "照片"), {}, "当前文件夹: " + in(dir, "照片")},
        {{in(dir, "图片.png"), in(dir, "b.txt")}, dir.str(), {"b.txt", "图片.png"}, "已选择 2 个文件"},
        {{in(dir, "照片\\图片 1.png")}, in(dir, "照片"), {"图片 1.png"}, "已选择 1 个文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped.front());
        testsupport::send_explorer_drop(tcl.call({"wm", "frame", "."}).str(), c.dropped);
        // Two cases in a row never expect the same folder and selection, so the state left by one
        // cannot end the wait of the next.
        ASSERT_TRUE(pump_until([&] { return tool->current_folder() == c.folder && selected_names() == c.selected; }));
        EXPECT_EQ(status(), c.status);
    }
    EXPECT_TRUE(prompts.boxes.empty());
}

// Tk makes the frame window anew when its style changes; drops go on.
TEST_F(DropTest, AFrameMadeAnewTakesDropsToo) {
    ASSERT_TRUE(pump_until([&] { return tcl.call({"winfo", "ismapped", "."}).as_bool(); }));
    std::string frame = tcl.call({"wm", "frame", "."}).str();
    // The style is switched on and off again, so the frame is replaced twice and the window ends
    // in the style it began with.
    for (int tool_window : {1, 0}) {
        tcl.call({"wm", "attributes", ".", "-toolwindow", tool_window});
        const std::string old_frame = frame;
        // Waits for a handle that differs from the old one and for the window to be shown again;
        // `frame` keeps the last handle read, which the drop below is sent to.
        ASSERT_TRUE(pump_until([&] {
            frame = tcl.call({"wm", "frame", "."}).str();
            return frame != old_frame && tcl.call({"winfo", "ismapped", "."}).as_bool();
        }));
        tcl.pump();
    }
    TempDir dir;
    dir.write("a.txt");
    dir.write("b.txt");
    testsupport::send_explorer_drop(frame, {in(dir, "b.txt")});
    EXPECT_TRUE(pump_until([&] { return selected_names() == std::vector<std::string>{"b.txt"}; }));
}
#else
TEST_F(DropTest, TheProgramTakesDropsWhereTkdndIsInstalled) {
    // Tcl's catch gives 0 when the package loads and an error code when it does not, so the same
    // checks serve machines with and without tkdnd.
    const bool installed = tcl.call({"catch", tk::Obj::list({"package", "require", "tkdnd"})}).as_int() == 0;
    EXPECT_EQ(tool->drop_supported(), installed);
    EXPECT_EQ(tkdnd_bound(), installed);
    // A tkdnd installed beside Tcl's library must load.
    const auto shipped = tcl.call({"glob", "-nocomplain", "-directory",
                                   tcl.call({"file", "dirname", tcl.call({"info", "library"})}), "tkdnd*"});
    if (!shipped.elements().empty()) EXPECT_TRUE(tool->drop_supported()) << shipped.str();
}
#endif

TEST_F(DropTest, DroppedFolderAndFilesOpenAsGiven) {
    TempDir dir;
    dir.write("a.txt");
    dir.write("b.txt");
    TempDir second;
    second.write("x.txt");
    // The action is the binding's result, so it is checked only where the drop went through the
    // binding.
    const bool through_tkdnd = tkdnd_bound();
    const auto action = drop({dir.str()});
    if (through_tkdnd) EXPECT_EQ(action.str(), "copy");
    EXPECT_EQ(tool->current_folder(), dir.str());
    EXPECT_EQ(status(), "当前文件夹: " + dir.str());
    EXPECT_TRUE(selected_names().empty());

    // Dropped on the table this time, so the binding is looked up on that widget. The file has to
    // bring its own folder, because the first one is still listed.
    drop({in(second, "x.txt")}, tool->widgets().file_tree);
    EXPECT_EQ(tool->current_folder(), second.str());
    EXPECT_EQ(selected_names(), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(status(), "已选择 1 个文件");
    EXPECT_TRUE(prompts.boxes.empty());
}

// The folder tree follows a drop as a file manager's would: the node of the
// folder now listed is the one selected and focused, and where no node shows
// that folder, none is left looking as if it were listed.
class DropFollowTest : public DropTest {
protected:
    const std::string& tree() { return tool->widgets().folder_tree; }
    std::vector<std::string> selection() { return tcl.call({tree(), "selection"}).strings(); }
    std::string focus() { return tcl.call({tree(), "focus"}).str(); }
    // Selects and opens a node the way the tree's own bindings do.
    void open(const std::string& node) {
        // <<TreeviewOpen>> names no item, so a handler finds the node by the focus, which
        // therefore has to be set before the event. The event itself opens nothing; the -open
        // option afterwards does.
        tcl.call({tree(), "selection", "set", node});
        tcl.call({tree(), "focus", node});
        tcl.pump();
        tcl.call({"event", "generate", tree(), "<<TreeviewOpen>>"});
        tcl.call({tree(), "item", node, "-open", 1});
        tcl.pump();
    }
    static std::string folded(std::string text) {
#ifdef _WIN32
        // Windows paths are compared without regard to case. The cast keeps UTF-8 bytes above 7F
        // from reaching tolower as negative values, which is undefined.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
        return text;
    }
    // Opens the tree from "此电脑" down to `folder`; its node.
    std::string reveal(const std::string& folder) {
        const std::string target = folded(folder);
        std::string node = tcl.call({tree(), "children", ""}).strings().at(0);
        // Goes down one level a turn: opens the node so that its children are there, then returns
        // the child that is the target or goes on with the child nearest above it. With /tmp/x as
        // target and children / and /tmp, it goes on with /tmp as the longer path.
        for (;;) {
            open(node);
            std::string next;
            std::size_t best = 0;
            for (const auto& child : tcl.call({tree(), "children", node}).strings()) {
                const auto values = tcl.call({tree(), "item", child, "-values"}).strings();
                // A node without values carries no path to compare.
                if (values.empty()) continue;
                const std::string path = folded(values[0]);
                if (path == target) return child;
                // A prefix counts only when it ends at a separator: /tmp/ab is not above /tmp/abc,
                // since the next character is c. An equal path has returned already, so a matching
                // prefix is shorter than the target and the index stays in range.
                const bool above = target.starts_with(path) &&
                                   (path.ends_with('/') || path.ends_with('\\') || target[path.size()] == '/' ||
                                    target[path.size()] == '\\');
                if (above && path.size() > best) {
                    best = path.size();
                    next = child;
                }
            }
            if (next.empty()) {
                // ASSERT macros need a function returning void, so the failure is recorded here
                // and the caller stops on the empty node.
                ADD_FAILURE() << "no node leads to " << folder;
                return {};
            }
            node = next;
        }
    }
};

TEST_F(DropFollowTest, TheTreeFollowsTheDroppedFolder) {
    // The tree's top node is put in by the event loop, and reveal takes the first one without
    // asking whether it exists.
    ASSERT_TRUE(pump_until([&] { return !tcl.call({tree(), "children", ""}).elements().empty(); }));
    tcl.call({"update"});
    TempDir dir;
    dir.write("A/a.txt");
    dir.write("B/b1.txt");
    dir.write("B/b2.txt");
    const std::string a = reveal(in(dir, "A"));
    ASSERT_FALSE(a.empty());
    const std::string parent = tcl.call({tree(), "parent", a}).str();
    std::string b;
    // B needs no search of its own: opening the parent on the way to A has put both nodes in the
    // tree.
    for (const auto& child : tcl.call({tree(), "children", parent}).strings())
        if (tcl.call({tree(), "item", child, "-text"}).str() == "B") b = child;
    ASSERT_FALSE(b.empty());
    // reveal returns the node without selecting it, so A is selected here to have it listed before
    // the drop.
    tcl.call({tree(), "selection", "set", a});
    tcl.call({tree(), "focus", a});
    tcl.pump();
    ASSERT_EQ(tool->current_folder(), in(dir, "A"));
    // Out of sight: the drop brings it back into view.
    tcl.call({tree(), "item", parent, "-open", 0});

    drop({in(dir, "B")});
    tcl.pump();
    EXPECT_EQ(tool->current_folder(), in(dir, "B"));
    // The dropped folder is B, so the tree must leave A, open the closed parent again and show B
    // as both selected and focused.
    EXPECT_EQ(selection(), std::vector<std::string>{b});
    EXPECT_EQ(focus(), b);
    EXPECT_TRUE(tcl.call({tree(), "item", parent, "-open"}).as_bool());
    EXPECT_EQ(count_text(), "2 个文件");

    // Files of the folder the tree shows: it stays on it, and the tree's
    // report does not list the folder again over the dropped files' selection.
    drop({in(dir, "A/a.txt")});
    tcl.pump();
    EXPECT_EQ(selection(), std::vector<std::string>{a});
    EXPECT_EQ(focus(), a);
    EXPECT_EQ(selected_names(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(status(), "已选择 1 个文件");

    // A folder no node shows: nothing stays selected or focused.
    TempDir elsewhere;
    elsewhere.write("x.txt");
    drop({in(elsewhere, "x.txt")});
    tcl.pump();
    EXPECT_EQ(tool->current_folder(), elsewhere.str());
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(focus(), "");
    EXPECT_EQ(selected_names(), std::vector<std::string>{"x.txt"});

    // The tree still lists what is clicked in it.
    tcl.call({tree(), "selection", "set", b});
    tcl.pump();
    EXPECT_EQ(tool->current_folder(), in(dir, "B"));
    EXPECT_EQ(count_text(), "2 个文件");

    // A folder picked in the chooser is followed alike.
    choose_folder(in(dir, "A"));
    EXPECT_EQ(selection(), std::vector<std::string>{a});
    EXPECT_EQ(tool->current_folder(), in(dir, "A"));
    EXPECT_TRUE(prompts.boxes.empty());
}

#ifndef _WIN32
// One name is valid UTF-8 and one has a lone E9 byte. The third file is never dropped and shows
// that nothing else gets selected.
TEST_F(DropTest, X11NamesArriveAsTheirBytes) {
    TempDir dir;
    dir.write("\xE5\x9B\xBE\xE7\x89\x87.png");  // "图片.png"
    dir.write(std::string("caf\xE9.txt"));
    dir.write("other.txt");
    drop({testsupport::x11_drop_text(in(dir, "\xE5\x9B\xBE\xE7\x89\x87.png")), testsupport::x11_drop_text(in(dir, "caf\xE9.txt"))});
    EXPECT_EQ(selected_names(), (std::vector<std::string>{"caf\xEF\xBF\xBD.txt", "图片.png"}));
    EXPECT_TRUE(prompts.boxes.empty());
}

// The X11 drop itself, as far as it runs in this process: tkdnd's handlers of
// the XDND messages read the file list from the selection the drag source
// owns (here: this process) and decode it.
std::string uri_of(const std::filesystem::path& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned bytes are needed for isalnum and for the shift. Slashes stay as they are and other
    // bytes become two hex digits, so "caf\xE9 1.txt" turns into caf%E9%201.txt.
    for (unsigned char b : path.native()) {
        if (std::isalnum(b) || b == '/' || b == '.' || b == '-' || b == '_') {
            uri.push_back(static_cast<char>(b));
        } else {
            uri += '%';
            uri += hex[b >> 4];
            uri += hex[b & 15];
        }
    }
    return uri;
}

TEST_F(DropTest, AnX11DropOntoTheFileListSelectsTheFiles) {
    if (!tool->drop_supported() || tcl.call({"info", "commands", "::tkdnd::xdnd::_HandleXdndDrop"}).str().empty())
        GTEST_SKIP() << "tkdnd's XDND handlers are not here";
    TempDir dir;
    dir.write("\xE5\x9B\xBE.png");  // "图.png"
    dir.write(std::string("caf\xE9 1.txt"));
    dir.write("other.txt");
    tcl.set_var("::filora_test_uris",
                uri_of(dir.path() / "\xE5\x9B\xBE.png") + "\r\n" + uri_of(dir.path() / "caf\xE9 1.txt") + "\r\n");
    // This process owns the selection, so when tkdnd asks for the dropped data the request comes
    // back to the handler set next.
    tcl.call({"selection", "own", "-selection", "XdndSelection", "."});
    // Tk appends an offset and a length to the handler's command. `args` swallows both and the
    // whole value is returned, which does for a list this short.
    tcl.call({"selection", "handle", "-selection", "XdndSelection", "-type", "text/uri-list", ".",
              tk::Obj::list({"apply", tk::Obj::list({"args", "set ::filora_test_uris"})})});
    const auto& tree = tool->widgets().file_tree;
    const auto source = tcl.call({"winfo", "id", "."});
    // The handlers are called in the order of a real drag: enter, position, drop. The outline has
    // to be there after the second and gone after the third.
    tcl.call({"::tkdnd::xdnd::_HandleXdndEnter", tree, source, tk::Obj::list({"text/uri-list"})});
    EXPECT_EQ(tcl.call({"::tkdnd::xdnd::_HandleXdndPosition", tree, 10, 10, source}).str(), "copy");
    // The list's frame is outlined while files are over the window.
    const auto frame = tcl.call({"winfo", "parent", tree});
    EXPECT_GT(tcl.call({frame, "cget", "-highlightthickness"}).as_int(), 0);
    EXPECT_EQ(tcl.call({"::tkdnd::xdnd::_HandleXdndDrop", 0}).str(), "copy");
    EXPECT_EQ(tcl.call({frame, "cget", "-highlightthickness"}).as_int(), 0);
    EXPECT_EQ(selected_names(), (std::vector<std::string>{"caf\xEF\xBF\xBD 1.txt", "图.png"}));
    EXPECT_TRUE(prompts.boxes.empty());
}
#endif

TEST(DropAbsent, WithoutTkdndTheWindowStillOpensPaths) {
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    TempDir dir;
    dir.write("a.txt");
    {
        // The window is built by hand here, since desktop_drop has to be off before it is
        // constructed. The block ends its life before the root window is destroyed below.
        auto settings = testsupport::offline_settings();
        settings.desktop_drop = false;
        app::FileRenameTool tool(tcl, prompts, settings);
        EXPECT_FALSE(tool.drop_supported());
        EXPECT_EQ(tcl.call({"bind", ".", "<<Drop:DND_Files>>"}).str(), "");
        // This way of opening waits for the window to be shown, so the folder is waited for and
        // not read at once.
        tool.open_paths_when_shown({platform::join_path_text(dir.str(), "a.txt")});
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return tool.current_folder().has_value(); }));
        EXPECT_EQ(tool.current_folder(), dir.str());
        EXPECT_EQ(tcl.call({tool.widgets().file_tree, "selection"}).str(), "f0");
        EXPECT_TRUE(prompts.boxes.empty());
    }
    tcl.call({"destroy", "."});
}

}  // namespace
