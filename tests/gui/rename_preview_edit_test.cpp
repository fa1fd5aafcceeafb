// The preview as a table one can edit: a new name typed over its cell stays
// with its file while the rules change, is predicted and applied like any
// other, and the rows of the preview and of the file list have a menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/file_rename_tool.hpp"
#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/main_window_fixture.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// What the rows' menus handed to the desktop; nothing is started.
struct OpenedFiles {
    // One entry per call: the tool hands over a single path at a time, so opening two files leaves
    // two entries here.
    std::vector<std::string> opened;
    // One entry per request, each holding the whole list of files, so a test can tell one request
    // for three files from three requests for one.
    std::vector<std::vector<std::string>> shown;
};

// Drives the real widgets through Tcl events. Except for the file list's own test, each test calls
// open() first: dlg() and the helpers built on it dereference the tool's dialog pointer, which is
// set only while there is a dialog.
class PreviewEditTest : public ::testing::Test {
protected:
    // The two opener callbacks write into `desktop` and return true, as if the desktop had taken
    // the request. They capture `this`, so the tool must not outlive the fixture.
    PreviewEditTest() {
        auto settings = testsupport::offline_settings();
        settings.journal_folder = state.path() / "filora";
        settings.opener = {[this](const std::string& path) {
                               desktop.opened.push_back(path);
                               return true;
                           },
                           [this](const std::vector<std::string>& files) {
                               desktop.shown.push_back(files);
                               return true;
                           }};
        tool = std::make_unique<app::FileRenameTool>(tcl, prompts, settings);
        tcl.pump();
    }
    // The tool goes while the root window still exists. Left to member destruction it would go
    // only after this body, when "." and its child widgets are already destroyed.
    ~PreviewEditTest() override {
        tool.reset();
        tcl.call({"destroy", "."});
    }

    // Lists the folder with `names` in it and opens the rename dialog on all of them.
    renaming::RenameDialog& open(const std::vector<std::string>& names) {
        // Each file's content is its own first name, so a later read tells which file ended up
        // under a name. Tests use paths[k] for row k, so `names` must be given in the order the
        // list shows them.
        for (const auto& n : names) paths.push_back(platform::path_to_text(files.write(n, n)));
        // The folder prompt's answer is queued before browse_folder() asks for it.
        prompts.directories.push_back(files.str());
        tool->browse_folder();
        tcl.pump();
        const std::string& list = tool->widgets().file_tree;
        tcl.call({list, "selection", "set", tcl.call({list, "children", ""})});
        tool->show_rename_dialog();
        auto* dialog = tool->rename_dialog();
        // ASSERT_ macros return without a value, so a function that returns a reference has to use
        // EXPECT_.
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return !dialog->settling() && !dialog->preview_pending(); }));
        return *dialog;
    }
    renaming::RenameDialog& dlg() { return *tool->rename_dialog(); }
    const std::string& tree() { return dlg().widgets().preview_tree; }
    const std::string& editor() { return dlg().widgets().name_editor; }
    bool editor_shown() { return tcl.call({"winfo", "ismapped", editor()}).as_bool(); }
    // Anything that changes a rule or a typed name needs this wait before the preview is read. A
    // failed ASSERT_ here ends only this helper, not the test that called it.
    void settle() { ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg().preview_pending(); })); }

    // A double click on row k's new name.
    void double_click(std::size_t k) {
        // Pending layout must be done first, or bbox would answer with old geometry. For a row out
        // of view bbox gives an empty list, which the size check catches.
        tcl.call({"update"});
        const auto box = tcl.call({tree(), "bbox", "r" + std::to_string(k), "#1"}).strings();
        ASSERT_EQ(box.size(), 4u);
        // bbox is x, y, width, height. The click lands 10 pixels inside the left edge at half the
        // height: a box of 5 40 180 20 gives x 15, y 50.
        const int x = std::stoi(box[0]) + 10, y = std::stoi(box[1]) + std::stoi(box[3]) / 2;
        for (int i = 0; i < 2; ++i) {
            // Tk derives a double click from two presses at the same place; event generate cannot
            // send one directly.
            tcl.call({"event", "generate", tree(), "<ButtonPress-1>", "-x", x, "-y", y});
            tcl.call({"event", "generate", tree(), "<ButtonRelease-1>", "-x", x, "-y", y});
        }
        tcl.pump();
    }
    // Replaces the editor's text and presses `key` in it.
    void type_and(const std::string& text, const std::string& key) {
        ASSERT_TRUE(editor_shown());
        // The editor took the focus itself: keys go to it.
        ASSERT_EQ(tcl.call({"focus"}).str(), editor());
        // An entry's insert command does not replace the selection as typing would, so the old
        // text is deleted first.
        tcl.call({editor(), "delete", 0, "end"});
        tcl.call({editor(), "insert", 0, text});
        tcl.call({"event", "generate", editor(), key});
        tcl.pump();
    }
    void edit(std::size_t k, const std::string& text) {
        double_click(k);
        type_and(text, "<Return>");
        settle();
    }
    std::vector<std::string> tags(std::size_t k) {
        return tcl.call({tree(), "item", "r" + std::to_string(k), "-tags"}).strings();
    }
    bool has_tag(std::size_t k, const std::string& tag) {
        const auto t = tags(k);
        return std::find(t.begin(), t.end(), tag) != t.end();
    }
    // Reads the cell's text from the table itself, whereas preview_names() asks the dialog; the
    // tests compare both with the expected name.
    std::string shown_name(std::size_t k) { return tcl.call({tree(), "set", "r" + std::to_string(k), "扩展新名称"}).str(); }
    std::string tip_over(std::size_t k) {
        return testsupport::row_tip_text(tcl, tree(), "r" + std::to_string(k), dlg().widgets().row_tip);
    }
    // A right click on `item` of `table` as far as the menu shows (on Windows
    // the menu's own loop would wait for a person, so the click stops there).
    void right_click(ui::RowMenu& menu, const std::string& table, const std::string& item) {
#ifdef _WIN32
        ASSERT_TRUE(menu.prepare(item));
        (void)table;
#else
        tcl.call({"update"});
        const auto box = tcl.call({table, "bbox", item}).strings();
        ASSERT_EQ(box.size(), 4u);
        const int x = std::stoi(box[0]) + 20, y = std::stoi(box[1]) + std::stoi(box[3]) / 2;
        // The event carries screen coordinates besides the window ones, since menus are posted by
        // screen position: a table at rootx 100 clicked at x 25 gives rx 125.
        const int rx = static_cast<int>(tcl.call({"winfo", "rootx", table}).as_int()) + x;
        const int ry = static_cast<int>(tcl.call({"winfo", "rooty", table}).as_int()) + y;
        tcl.call({"event", "generate", table, "<ButtonPress-3>", "-x", x, "-y", y, "-rootx", rx, "-rooty", ry});
        tcl.pump();
        EXPECT_TRUE(tcl.call({"winfo", "ismapped", menu.menu()}).as_bool());
        // Takes the menu down again so that it keeps no grab. Its entries stay as prepared, and
        // choose() can still invoke them.
        tcl.call({"tk::MenuUnpost", menu.menu()});
        tcl.pump();
#endif
    }
    bool enabled(ui::RowMenu& menu, const std::string& label) {
        return tcl.call({menu.menu(), "entrycget", label, "-state"}).str() == "normal";
    }
    void choose(ui::RowMenu& menu, const std::string& label) {
        // Tk ignores invoke on a disabled entry without an error, so a test that depends on the
        // entry's state checks enabled() first.
        tcl.call({menu.menu(), "invoke", label});
        tcl.pump();
    }
    std::string clipboard() { return tcl.call({"clipboard", "get"}).str(); }
    std::vector<std::string> on_disk() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(files.path())) names.push_back(platform::file_name_text(e.path()));
        // Directory iteration has no set order. Sorting is by bytes: "doc1.txt" comes before
        // "doc1_1.txt" because '.' is below '_', and Chinese names follow the ASCII ones.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order, so the interpreter, declared first, outlives the
    // rest.
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    // Two folders, so that the journal kept under `state` does not turn up in the file list or in
    // on_disk().
    TempDir state, files;
    OpenedFiles desktop;
    std::vector<std::string> paths;  // the files as made, in list order
    std::unique_ptr<app::FileRenameTool> tool;
};

TEST_F(PreviewEditTest, ATypedNameStaysThroughRuleChangesIsMarkedPredictedAndApplied) {
    open({"a.txt", "b.txt", "c.txt"});
    double_click(1);
    ASSERT_TRUE(editor_shown());
    // Over the cell, in the table's font, the stem selected.
    const auto cell = tcl.call({tree(), "bbox", "r1", "#1"}).strings();
    // Index 2 of the bbox is the width and index 1 the top edge. winfo y counts from the editor's
    // parent, so the match below holds only while that shares the table's coordinates.
    EXPECT_EQ(tcl.call({"winfo", "width", editor()}).str(), cell[2]);
    EXPECT_EQ(tcl.call({"winfo", "y", editor()}).str(), cell[1]);
    // `font actual` resolves both fonts to their attributes, so they compare equal even if they go
    // by different names.
    EXPECT_EQ(tcl.call({"font", "actual", tcl.call({editor(), "cget", "-font"})}).str(),
              tcl.call({"font", "actual", tcl.call({"ttk::style", "lookup", "Treeview", "-font"})}).str());
    EXPECT_EQ(tcl.call({editor(), "get"}).str(), "b.txt");
    EXPECT_EQ(tcl.call({editor(), "index", "sel.first"}).str(), "0");
    // sel.last is the index just after the last selected character: 0 to 1 covers "b" and leaves
    // ".txt" out.
    EXPECT_EQ(tcl.call({editor(), "index", "sel.last"}).str(), "1");

    type_and("手写.md", "<Return>");
    settle();
    // Return kept the name and left the dialog open (its own Return would confirm).
    EXPECT_TRUE(dlg().is_open());
    EXPECT_FALSE(editor_shown());
    EXPECT_TRUE(prompts.boxes.empty());
    // Typed names are keyed by the file's original path, not by its row.
    EXPECT_EQ(dlg().hand_names().at(paths[1]), "手写.md");
    EXPECT_EQ(dlg().preview_names()[1], "手写.md");
    EXPECT_TRUE(has_tag(1, "手动"));
    EXPECT_FALSE(has_tag(0, "手动"));
    EXPECT_EQ(tip_over(1), "手动修改");

    // The rules change around it; the counter still counts the edited file.
    tcl.call({dlg().widgets().counter.button, "invoke"});
    testsupport::type_text(tcl, dlg().widgets().filename_entry, "doc[C]");
    settle();
    // The second file uses up number 2 although its typed name hides it, so the third gets doc3
    // and not doc2.
    EXPECT_EQ(dlg().preview_names(), (std::vector<std::string>{"doc1.txt", "手写.md", "doc3.txt"}));
    EXPECT_EQ(shown_name(1), "手写.md");
    EXPECT_TRUE(has_tag(1, "手动"));

    // A typed name taken by another row's rules gets a number, as any row would.
    edit(2, "doc1.txt");
    ASSERT_EQ(dlg().outcomes().size(), 3u);
    EXPECT_EQ(dlg().outcomes()[2].kind, renaming::RenameOutcome::Kind::numbered);
    EXPECT_EQ(tags(2), (std::vector<std::string>{"手动", "numbered"}));
    // rfind from position 0 is a starts-with test: the manual mark is the first line, and the
    // outcome's text follows it.
    EXPECT_EQ(tip_over(2).rfind("手动修改\n", 0), 0u);
    // An invalid name is red as any invalid name.
    edit(0, "a/b.txt");
    EXPECT_EQ(dlg().outcomes()[0].kind, renaming::RenameOutcome::Kind::fails);
    EXPECT_TRUE(has_tag(0, "fails"));
    // Typing the rules' name removes the entry instead of storing an equal one. It also clears the
    // failing name, so that all three files can be renamed below.
    edit(0, "doc1.txt");  // the rules' own name: no edit
    EXPECT_EQ(dlg().hand_names().count(paths[0]), 0u);
    EXPECT_FALSE(has_tag(0, "手动"));

    prompts.answers = {true};
    tcl.call({dlg().widgets().apply_button, "invoke"});
    tcl.pump();
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"doc1.txt", "doc1_1.txt", "手写.md"}));
    // The journal has the typed names too: one undo gives every name back.
    prompts.boxes.clear();
    prompts.answers = {true};
    tool->undo_last_rename();
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

TEST_F(PreviewEditTest, TypedNamesSwapTwoFilesAsPreviewed) {
    open({"a.txt", "b.txt"});
    tcl.call({dlg().widgets().advanced.button, "invoke"});
    tcl.call({dlg().widgets().as_previewed.button, "invoke"});
    settle();
    // After this first edit both rows ask for b.txt. Only the second edit makes the swap complete,
    // so the outcomes are read after it.
    edit(0, "b.txt");
    edit(1, "a.txt");
    ASSERT_EQ(dlg().outcomes().size(), 2u);
    EXPECT_EQ(dlg().outcomes()[0].kind, renaming::RenameOutcome::Kind::renamed);
    EXPECT_EQ(dlg().outcomes()[1].kind, renaming::RenameOutcome::Kind::renamed);
    tcl.call({dlg().widgets().apply_button, "invoke"});
    tcl.pump();
    // The contents are the first names, so finding "b.txt" inside a.txt shows that the files
    // really changed places.
    EXPECT_EQ(testsupport::read_file(files.path() / "a.txt"), "b.txt");
    EXPECT_EQ(testsupport::read_file(files.path() / "b.txt"), "a.txt");
}

TEST_F(PreviewEditTest, EscapeAndFocusElsewhereDropTheEditF2AndTabEdit) {
    open({"a.txt", "b.txt", "c.txt"});
    // The window's keyboard focus and the table's focus item are separate: the key event needs the
    // first, and F2 edits the row named by the second.
    tcl.call({"focus", "-force", tree()});
    tcl.call({tree(), "focus", "r1"});
    tcl.call({"update"});
    tcl.call({"event", "generate", tree(), "<F2>"});
    tcl.pump();
    ASSERT_TRUE(editor_shown());
    EXPECT_EQ(tcl.call({editor(), "get"}).str(), "b.txt");
    type_and("x.txt", "<Escape>");
    // Escape dropped the text and left the dialog open (its own Escape closes it).
    EXPECT_TRUE(dlg().is_open());
    EXPECT_FALSE(editor_shown());
    EXPECT_TRUE(dlg().hand_names().empty());

    double_click(0);
    ASSERT_TRUE(editor_shown());
    tcl.call({editor(), "delete", 0, "end"});
    tcl.call({editor(), "insert", 0, "y.txt"});
    tcl.call({"focus", "-force", dlg().widgets().find_entry});
    // The focus change arrives as an event, so the editor closes only once events are pumped.
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !editor_shown(); }));
    EXPECT_FALSE(dlg().editing_name());
    EXPECT_TRUE(dlg().hand_names().empty());

    // Tab keeps the name and goes on to the next row's.
    double_click(0);
    type_and("one.txt", "<Tab>");
    settle();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return editor_shown(); }));
    EXPECT_EQ(tcl.call({editor(), "get"}).str(), "b.txt");
    type_and("two.txt", "<Return>");
    settle();
    EXPECT_EQ(dlg().preview_names(), (std::vector<std::string>{"one.txt", "two.txt", "c.txt"}));
}

TEST_F(PreviewEditTest, TheEditorFollowsTheRowAsTheTableScrollsAndEndsOnceItIsOutOfView) {
    std::vector<std::string> names;
    // Names from f100 to f139 have equal length, so sorting by text and by number agree and r3 is
    // f103.txt.
    for (int i = 0; i < 40; ++i) names.push_back("f" + std::to_string(100 + i) + ".txt");
    open(names);
    double_click(3);
    ASSERT_TRUE(editor_shown());
    const long long before = tcl.call({"winfo", "y", editor()}).as_int();
    // Two rows up leaves r3 in view, now second from the top, so the edit must go on.
    tcl.call({tree(), "yview", "scroll", 2, "units"});
    tcl.call({"update"});
    ASSERT_TRUE(dlg().editing_name());
    const auto cell = tcl.call({tree(), "bbox", "r3", "#1"}).strings();
    ASSERT_EQ(cell.size(), 4u);
    EXPECT_EQ(tcl.call({"winfo", "y", editor()}).str(), cell[1]);
    EXPECT_LT(tcl.call({"winfo", "y", editor()}).as_int(), before);
    tcl.call({tree(), "yview", "moveto", 1});
    tcl.call({"update"});
    EXPECT_FALSE(dlg().editing_name());
    EXPECT_FALSE(editor_shown());
    EXPECT_TRUE(dlg().hand_names().empty());
}

TEST_F(PreviewEditTest, ThePreviewMenuRestoresTheRulesNameAndCopiesAndOpensTheFiles) {
    open({"a.txt", "b.txt", "c.txt"});
    edit(0, "hand.txt");
    ui::RowMenu& menu = dlg().row_menu();

    right_click(menu, tree(), "r1");
    EXPECT_EQ(tcl.call({tree(), "selection"}).strings(), (std::vector<std::string>{"r1"}));
    EXPECT_FALSE(enabled(menu, "恢复规则名称"));
    choose(menu, "复制名称");
    EXPECT_EQ(clipboard(), "b.txt");

    // One of several selected rows: the menu acts on all of them.
    tcl.call({tree(), "selection", "set", tk::Obj::list({"r0", "r2"})});
    right_click(menu, tree(), "r2");
    EXPECT_EQ(menu.items(), (std::vector<std::string>{"r0", "r2"}));
    // One typed name among the selected rows is enough: r0 has one, r2 has none.
    EXPECT_TRUE(enabled(menu, "恢复规则名称"));
    choose(menu, "复制完整路径");
    EXPECT_EQ(clipboard(), platform::display_text(paths[0]) + "\n" + platform::display_text(paths[2]));
    choose(menu, "打开");
    // Opening makes one call per file, while showing the folder below makes a single call with
    // both.
    EXPECT_EQ(desktop.opened, (std::vector<std::string>{paths[0], paths[2]}));
    choose(menu, "打开所在文件夹");
    EXPECT_EQ(desktop.shown, (std::vector<std::vector<std::string>>{{paths[0], paths[2]}}));
    choose(menu, "恢复规则名称");
    settle();
    EXPECT_TRUE(dlg().hand_names().empty());
    EXPECT_EQ(shown_name(0), "a.txt");
    EXPECT_FALSE(has_tag(0, "手动"));
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(PreviewEditTest, TheFileListMenuActsOnTheRowUnderThePointerOrTheSelection) {
    // One name has a space and a Chinese character, which would break if a path were split or
    // badly quoted on its way through Tcl.
    for (const char* n : {"one.txt", "two 二.txt", "three.txt"}) files.write(n, n);
    prompts.directories.push_back(files.str());
    tool->browse_folder();
    tcl.pump();
    const std::string& list = tool->widgets().file_tree;
    ui::RowMenu& menu = tool->file_menu();
    const auto ids = tcl.call({list, "children", ""}).strings();
    ASSERT_EQ(ids.size(), 3u);
    auto path_of = [&](const std::string& id) {
        // The first two columns joined give the file name. The ids are read from the table, so the
        // checks hold whatever order it lists the files in.
        const auto v = tcl.call({list, "item", id, "-values"}).strings();
        return platform::display_text(platform::join_path_text(files.str(), v[0] + v[1]));
    };

    tcl.call({list, "selection", "set", tk::Obj::list({ids[0], ids[2]})});
    right_click(menu, list, ids[1]);  // not among the selected: it alone is selected then
    EXPECT_EQ(tcl.call({list, "selection"}).strings(), (std::vector<std::string>{ids[1]}));
    choose(menu, "复制完整路径");
    EXPECT_EQ(clipboard(), path_of(ids[1]));
    choose(menu, "打开");
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(platform::display_text(desktop.opened[0]), path_of(ids[1]));

    tcl.call({list, "selection", "set", tk::Obj::list({ids[0], ids[1], ids[2]})});
    right_click(menu, list, ids[0]);
    choose(menu, "复制名称");
    std::string names;
    for (const auto& id : ids) {
        const auto v = tcl.call({list, "item", id, "-values"}).strings();
        // The newline goes before each name but the first, matching the copied text, which has
        // none at its end.
        names += (names.empty() ? "" : "\n") + v[0] + v[1];
    }
    EXPECT_EQ(clipboard(), names);
    choose(menu, "打开所在文件夹");
    ASSERT_EQ(desktop.shown.size(), 1u);
    EXPECT_EQ(desktop.shown[0].size(), 3u);

    // The keyboard's menu key opens it on the selection too.
    tcl.call({list, "selection", "set", tk::Obj::list({ids[2]})});
    tcl.call({list, "focus", ids[2]});
#ifndef _WIN32
    tcl.call({"focus", "-force", list});
    tcl.call({"update"});
    tcl.call({"event", "generate", list, "<Shift-F10>"});
    tcl.pump();
    EXPECT_TRUE(tcl.call({"winfo", "ismapped", menu.menu()}).as_bool());
    tcl.call({"tk::MenuUnpost", menu.menu()});
    tcl.pump();
    EXPECT_EQ(menu.items(), (std::vector<std::string>{ids[2]}));
#endif
}

}  // namespace
