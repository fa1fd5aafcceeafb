/*
 * Drives the real main window through Tk commands and events and checks the outcome in what it
 * shows: list rows, status bar, file count and prompt boxes. Most cases share the fixture's
 * interpreter, window and prompt recorder, and point the window at a fresh temporary folder with
 * choose_folder. What a click or key sets off may run from the event loop, so such steps are
 * followed by a pump before the screen is read. Two cases do without the fixture, because they
 * watch the window being built or a startup that fails. The last one follows a rename from
 * selected rows to the files on disk and back to the reloaded list.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include "app/ui/startup.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "support/as_nobody.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::MainWindowTest;
using testsupport::TempDir;
namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

TEST_F(MainWindowTest, OpensWithItsFixedTexts) {
    EXPECT_EQ(tcl.call({"wm", "title", "."}).str(), "澄序·批量文件重命名工具 - v1.0.7");
    EXPECT_EQ(tcl.call({"wm", "resizable", "."}).str(), "0 0");
    // Tk works out geometry when idle; until this update runs, winfo would report 1 by 1 pixels.
    tcl.call({"update"});
    EXPECT_EQ(tcl.call({"winfo", "width", "."}).as_int(), 1200);
    EXPECT_EQ(tcl.call({"winfo", "height", "."}).as_int(), 900);
    EXPECT_EQ(tcl.call({".main.title.slogan", "cget", "-text"}).str(), "澄序更名一键忙   文件规整看着爽");
    EXPECT_EQ(status(), "就绪 | 选择文件夹开始操作");
    EXPECT_EQ(count_text(), "0 个文件");
    EXPECT_EQ(tcl.call({".menubar", "entrycget", 1, "-label"}).str(), "编辑(E)");
    // The underline is a zero-based character index: in "编辑(E)" the two characters and the bracket
    // take 0 to 2, so 3 marks the E.
    EXPECT_EQ(tcl.call({".menubar", "entrycget", 1, "-underline"}).as_int(), 3);
    EXPECT_EQ(tcl.call({".menubar", "entrycget", 2, "-label"}).str(), "帮助(H)");
    EXPECT_EQ(tcl.call({".menubar", "entrycget", 2, "-underline"}).as_int(), 3);
    EXPECT_EQ(tcl.call({".menubar.help", "entrycget", 0, "-label"}).str(), "关于(A)");
    EXPECT_EQ(tcl.call({".menubar.help", "type", 1}).str(), "separator");
    EXPECT_EQ(tcl.call({".menubar.help", "entrycget", 2, "-accelerator"}).str(), "Alt+U");
    auto columns = tcl.call({tool->widgets().file_tree, "cget", "-columns"}).strings();
    EXPECT_EQ(columns, (std::vector<std::string>{"文件名", "扩展名", "大小", "修改日期", "完整路径"}));
}

// Builds the window itself instead of using the fixture, so that the folder tree can be looked at
// before the event loop has run at all. The inner block ends the tool's life while the interpreter
// and the recorder it was given still exist, and the root window is destroyed after that.
TEST(MainWindowStart, FolderTreeGetsItsRootFromTheHalfSecondTimer) {
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    {
        app::FileRenameTool tool(tcl, prompts, testsupport::offline_settings());
        // Construction runs no timers, however long it takes.
        EXPECT_TRUE(tcl.call({tool.widgets().folder_tree, "children", ""}).elements().empty());
        // Waits on the condition rather than for a fixed time, so a slow machine does not fail the
        // case.
        ASSERT_TRUE(testsupport::pump_until(
            tcl, [&] { return !tcl.call({tool.widgets().folder_tree, "children", ""}).elements().empty(); }));
        auto top = tcl.call({tool.widgets().folder_tree, "children", ""}).strings();
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(tcl.call({tool.widgets().folder_tree, "item", top[0], "-text"}).str(), "此电脑");
    }
    tcl.call({"destroy", "."});
}

TEST_F(MainWindowTest, TipsPanelStaysTwoHundredHighAndScrollsWithTheWheel) {
    tcl.call({"update"});
    const std::string tips = ".main.content.paned.left.tips";
    EXPECT_EQ(tcl.call({"winfo", "height", tips}).as_int(), 200);
    EXPECT_EQ(tcl.call({tool->widgets().tips_canvas, "yview"}).elements()[0].as_double(), 0.0);
    // The wheel event goes to the file list, yet it is the tips canvas that must move. A negative
    // delta scrolls down, and 120 is one notch.
    tcl.call({"event", "generate", tool->widgets().file_tree, "<MouseWheel>", "-delta", -120});
    tcl.pump();
    EXPECT_GT(tcl.call({tool->widgets().tips_canvas, "yview"}).elements()[0].as_double(), 0.0);
    // Half a notch up must not bring the view back to the top; the full notch after it must, which
    // undoes the single notch down.
    tcl.call({"event", "generate", tool->widgets().file_tree, "<MouseWheel>", "-delta", 60});  // less than a notch
    double after_small = tcl.call({tool->widgets().tips_canvas, "yview"}).elements()[0].as_double();
    EXPECT_GT(after_small, 0.0);
    tcl.call({"event", "generate", tool->widgets().file_tree, "<MouseWheel>", "-delta", 120});
    tcl.pump();
    EXPECT_EQ(tcl.call({tool->widgets().tips_canvas, "yview"}).elements()[0].as_double(), 0.0);
}

TEST_F(MainWindowTest, ListsRegularFilesSortedByStemWithTheirTexts) {
    TempDir dir;
    dir.write("b.txt", "12345");
    // 1536 bytes are 1.5 times 1024, which gives a size text with a decimal.
    dir.write("A.txt", std::string(1536, 'x'));
    dir.write("a.jpg");
    dir.write("archive.tar.gz");
    dir.write(".gitignore");
    dir.mkdir("sub.d");
#ifndef _WIN32  // Windows drops a name's trailing dot, and its symbolic links take a privilege
    dir.write("notes.");
    fs::create_symlink("b.txt", dir.path() / "link.txt");
    fs::create_symlink("nowhere", dir.path() / "dangling");
    fs::create_symlink("loop", dir.path() / "loop");
#endif
    // "A.txt" and "a.jpg" have stems that differ in case alone, so sorting leaves them in the
    // order the directory gave them. That order depends on the file system, so it is read here and
    // the expectation is built from it.
    auto listing = platform::list_names(dir.path());
    bool upper_first = std::find(listing.begin(), listing.end(), "A.txt") <
                       std::find(listing.begin(), listing.end(), "a.jpg");

    choose_folder(dir.str());

    Rows got = rows();
    std::vector<std::string> a_pair = upper_first ? std::vector<std::string>{"A.txt", "a.jpg"}
                                                  : std::vector<std::string>{"a.jpg", "A.txt"};
    std::vector<std::string> expected{".gitignore", a_pair[0], a_pair[1], "archive.tar.gz", "b.txt"};
#ifndef _WIN32
    expected.insert(expected.end(), {"link.txt", "notes."});  // not the broken and looping links
#endif
    ASSERT_EQ(got.size(), expected.size());
    std::vector<std::string> stems;
    // Columns 0 and 1 are the stem and the suffix with its dot, so joining them gives back the
    // whole file name.
    for (const auto& r : got) stems.push_back(r[0] + r[1]);
    EXPECT_EQ(stems, expected);
    // Row 0 is ".gitignore", so the pair takes rows 1 and 2 in whichever order the directory gave.
    const auto& a_txt = upper_first ? got[1] : got[2];
    EXPECT_EQ(a_txt[2], "1.5 KB");
    EXPECT_EQ(a_txt[4], platform::join_path_text(dir.str(), "A.txt"));
    // The split is at the last dot: "archive.tar.gz" becomes "archive.tar" and ".gz".
    EXPECT_EQ(got[3][0], "archive.tar");
    EXPECT_EQ(got[3][1], ".gz");
#ifndef _WIN32
    // Row 6 is "notes.", whose trailing dot counts as a suffix of its own.
    EXPECT_EQ(got[6][1], ".");
#endif
    EXPECT_EQ(got[4][2], "5 B");
    // The date depends on when the test runs, so just the length of its format is compared.
    EXPECT_EQ(got[4][3].size(), std::string("2025-03-07 14:05").size());
    EXPECT_EQ(count_text(), std::to_string(expected.size()) + " 个文件");
    EXPECT_EQ(status(), "当前文件夹: " + dir.str());
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(MainWindowTest, CancelledChooserChangesNothing) {
    // No folder has been queued for the chooser; the recorded title shows that it was opened all
    // the same.
    tool->browse_folder();
    EXPECT_EQ(prompts.chooser_titles, std::vector<std::string>{"选择文件夹"});
    EXPECT_FALSE(tool->current_folder());
    EXPECT_EQ(status(), "就绪 | 选择文件夹开始操作");
}

TEST_F(MainWindowTest, MissingAndUnreadableFolders) {
    TempDir dir;
    // A folder that does not exist gives an empty list and no box, unlike the one below that
    // exists but denies access. In both cases the status bar names the folder that was asked for.
    choose_folder(dir.str() + "/gone");
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(count_text(), "0 个文件");
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(status(), "当前文件夹: " + dir.str() + "/gone");

#ifdef _WIN32
    GTEST_SKIP() << "POSIX permission bits: Windows folders deny access through ACLs";
#else
    // Root reads a folder whatever its permission bits say, so the denial has to be seen by an
    // unprivileged user. When the helper returns true, this process has nothing left to check.
    if (testsupport::rerun_as_nobody()) return;
    dir.write("locked/x.txt");
    ::chmod((dir.path() / "locked").c_str(), 0);
    choose_folder(dir.str() + "/locked");
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::error);
    EXPECT_EQ(prompts.boxes[0].title, "错误");
    EXPECT_EQ(prompts.boxes[0].text, "无法访问该文件夹：权限被拒绝");
    EXPECT_EQ(count_text(), "0 个文件");
    EXPECT_EQ(status(), "当前文件夹: " + dir.str() + "/locked");
#endif
}

TEST_F(MainWindowTest, SelectionAndSelectAllDriveTheStatusBar) {
    TempDir dir;
    for (const char* n : {"a", "b", "c"}) dir.write(n);
    choose_folder(dir.str());
    auto ids = tcl.call({tool->widgets().file_tree, "children", ""});
    // The selection command takes its items as one list argument, hence the list object around the
    // two ids.
    tcl.call({tool->widgets().file_tree, "selection", "set", tk::Obj::list({ids.elements()[0], ids.elements()[2]})});
    // The tree reports a changed selection through a queued virtual event, so the status text is
    // not updated until the loop runs.
    tcl.pump();
    EXPECT_EQ(status(), "已选择 2 个文件");
    tcl.call({tool->widgets().file_tree, "selection", "set", ""});
    tcl.pump();
    EXPECT_EQ(status(), "当前文件夹: " + dir.str());

    tcl.call({".main.content.paned.right.list.toolbar.all", "invoke"});
    tcl.pump();
    EXPECT_EQ(status(), "已选择 3 个文件");
    tool->refresh_files();  // a reload keeps the box ticked and selects nothing
    tcl.pump();
    EXPECT_TRUE(tcl.get_var(tool->widgets().select_all_var).as_bool());
    EXPECT_TRUE(tcl.call({tool->widgets().file_tree, "selection"}).elements().empty());
    EXPECT_EQ(status(), "文件列表已刷新");
    // The box was still ticked after the reload, so this click unticks it rather than selecting
    // the rows again.
    tcl.call({".main.content.paned.right.list.toolbar.all", "invoke"});
    tcl.pump();
    EXPECT_FALSE(tcl.get_var(tool->widgets().select_all_var).as_bool());
    EXPECT_EQ(status(), "当前文件夹: " + dir.str());
}

TEST_F(MainWindowTest, RefreshBeforeAnyFolderDoesNothingAndAfterRemovalEmpties) {
    tool->refresh_files();
    EXPECT_EQ(status(), "就绪 | 选择文件夹开始操作");
    // Held by pointer so that the folder can be deleted in the middle of the test; its path is
    // copied first because the object is gone by then.
    auto dir = std::make_unique<TempDir>();
    dir->write("x.txt");
    std::string path = dir->str();
    choose_folder(path);
    EXPECT_EQ(rows().size(), 1u);
    dir.reset();
    tool->refresh_files();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(count_text(), "0 个文件");
    EXPECT_EQ(status(), "文件列表已刷新");
}

TEST_F(MainWindowTest, CtrlMWarnsOrHandsOverExistingSelectedPathsInRowOrder) {
    press(tool->widgets().file_tree, "<Control-m>");
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[0].title, "提示");
    EXPECT_EQ(prompts.boxes[0].text, "请先选择要重命名的文件");

    TempDir dir;
    for (const char* n : {"1.txt", "2.txt", "3.txt", "4.txt"}) dir.write(n);
    choose_folder(dir.str());
    auto ids = tcl.call({tool->widgets().file_tree, "children", ""}).elements();
    // Bottom-up clicks.
    tcl.call({tool->widgets().file_tree, "selection", "add", ids[3]});
    tcl.call({tool->widgets().file_tree, "selection", "add", ids[2]});
    tcl.call({tool->widgets().file_tree, "selection", "add", ids[0]});
    // Removed after listing, so its row is still there and selected. Rows 4, 3 and 1 were picked
    // in that order; 1 and 4 must come out, in row order and without the vanished file.
    fs::remove(dir.path() / "3.txt");
    // Tk treats an upper-case M as a different key symbol, as sent with Shift or Caps Lock, so it
    // needs a binding of its own.
    press(tool->widgets().file_tree, "<Control-M>");
    EXPECT_EQ(tool->selected_files(), (std::vector<std::string>{platform::join_path_text(dir.str(), "1.txt"),
                                                                platform::join_path_text(dir.str(), "4.txt")}));

    fs::remove(dir.path() / "1.txt");
    fs::remove(dir.path() / "4.txt");
    prompts.boxes.clear();
    // With every selected file gone the message differs from the one for an empty selection, and
    // the two paths handed over earlier must not linger in selected_files.
    tool->show_rename_dialog();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "未找到有效的文件");
    EXPECT_TRUE(tool->selected_files().empty());
}

#ifndef _WIN32  // Windows names are UTF-16: no stray bytes to keep
TEST_F(MainWindowTest, NamesThatAreNotUtf8ListReadablyAndKeepTheirBytes) {
    TempDir dir;
    const std::string raw = "caf\xE9 \xB2\xE2\xCA\xD4.txt";  // Latin-1 and GBK bytes
    dir.write(raw, "content");
    choose_folder(dir.str());
    Rows got = rows();
    ASSERT_EQ(got.size(), 1u);
    // None of the five high bytes forms a valid UTF-8 sequence with its neighbours, so each one
    // shows as its own replacement character.
    EXPECT_EQ(got[0][0], "caf\uFFFD \uFFFD\uFFFD\uFFFD\uFFFD");
    tcl.call({tool->widgets().file_tree, "selection", "set", tcl.call({tool->widgets().file_tree, "children", ""})});
    tool->show_rename_dialog();
    ASSERT_EQ(tool->selected_files().size(), 1u);
    // The row's display text has lost the original bytes, so the path handed over must not be
    // built from it; converted back, it has to match the name on disk byte for byte.
    EXPECT_EQ(platform::text_to_path(tool->selected_files()[0]).native(), dir.str() + "/" + raw);
}
#endif

TEST_F(MainWindowTest, HostileFolderNamesReachTheScreenAsText) {
    // Takes no arguments, so a bare [canary] evaluated as Tcl would call it successfully and set
    // the flag.
    tcl.call({"proc", "canary", "", "set ::canary_ran 1"});
    tcl.set_var("canary_ran", 0);
    TempDir dir;
    // The unbalanced braces, the backslash and the quote would break a command put together as a
    // string, and the brackets and $x would be substituted in it.
    const std::string hostile = "a} [canary] $x {b \\ \"";
    dir.write(hostile + "/[canary].txt");
    choose_folder(dir.str() + "/" + hostile);
    EXPECT_EQ(status(), "当前文件夹: " + dir.str() + "/" + hostile);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0][0], "[canary]");
    EXPECT_FALSE(tcl.get_var("canary_ran").as_bool());
}

TEST(StartupFailure, ShowsTheBoxThenTheConsoleLineAndTheTrace) {
    testsupport::PromptRecorder prompts;
    // Both streams are captured before the call, since stdout must hold exactly one line while the
    // trace goes to stderr.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = app::run_guarded(&prompts, [] { throw std::runtime_error("窗口构建失败"); });
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::error);
    EXPECT_EQ(prompts.boxes[0].title, "程序错误");
    EXPECT_EQ(prompts.boxes[0].text,
              "程序启动时发生错误:\n窗口构建失败\n\n请尝试以下解决方案：\n1. 检查网络连接\n2. 重新启动程序\n3. 联系技术支持");
    EXPECT_EQ(out, "程序启动时出错: 窗口构建失败\n");
    EXPECT_NE(err.find("窗口构建失败"), std::string::npos);
    EXPECT_NE(err.find("Traceback"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, RenamesFromSelectionToDiskAndReloadsTheList) {
    TempDir dir;
    dir.write("b.txt", "bee");
    dir.write("a.txt", "ay");
    dir.write("keep.md", "untouched");
    choose_folder(dir.str());
    auto ids = tcl.call({tool->widgets().file_tree, "children", ""}).elements();
    // The list sorts by stem, so a.txt is row 0 although b.txt was written first. The counter
    // follows that order, which is why "ay" ends up in Trip_1.txt and "bee" in Trip_2.txt.
    tcl.call({tool->widgets().file_tree, "selection", "set", tk::Obj::list({ids[0], ids[1]})});  // a.txt, b.txt
    press(tool->widgets().file_tree, "<Control-m>");
    auto* dialog = tool->rename_dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->files(), (std::vector<std::string>{platform::join_path_text(dir.str(), "a.txt"),
                                                         platform::join_path_text(dir.str(), "b.txt")}));
    // Cleared first, so that the template replaces whatever the entry holds instead of being added
    // to it.
    tcl.call({dialog->widgets().filename_entry, "delete", 0, "end"});
    tcl.call({dialog->widgets().filename_entry, "insert", 0, "Trip_[C]"});
    // Switches the counter on for the [C] in the template; the extension is not part of the
    // template and stays .txt.
    tcl.call({dialog->widgets().counter.button, "invoke"});
    tcl.call({dialog->widgets().apply_button, "invoke"});
    tcl.pump();
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes.back().title, "成功");
    EXPECT_EQ(prompts.boxes.back().text, "成功重命名 2 个文件！");
    EXPECT_EQ(testsupport::read_file(dir.path() / "Trip_1.txt"), "ay");
    EXPECT_EQ(testsupport::read_file(dir.path() / "Trip_2.txt"), "bee");
    EXPECT_EQ(testsupport::read_file(dir.path() / "keep.md"), "untouched");
    std::vector<std::string> names;
    for (const auto& r : rows()) names.push_back(r[0] + r[1]);
    // Sorting ignores case: by byte value the capital T would come before "keep".
    EXPECT_EQ(names, (std::vector<std::string>{"keep.md", "Trip_1.txt", "Trip_2.txt"}));
    EXPECT_EQ(status(), "文件列表已刷新");
}

}  // namespace
