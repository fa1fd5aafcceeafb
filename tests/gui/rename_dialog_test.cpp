/*
 * Drives the real rename dialog through Tk and checks what it shows, what it asks and what it
 * leaves on disk. A test creates small files, opens the dialog on them, types into entries or
 * invokes buttons, and reads the preview back from the table widget. Message boxes go to a
 * recorder that supplies prepared answers, so no test waits for a user. The preview is computed
 * after a key event has been handled, so table contents are read after waiting for it. Most
 * expectations on files compare the whole folder, which also shows leftovers and losses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/preview_texts.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/failing_renames.hpp"
#include "support/main_window_fixture.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ShownBox;
using Rows = std::vector<std::vector<std::string>>;

// The dialog keeps using the interpreter, the recorder and the counter, so it is declared after
// them and is destroyed before them.
class RenameDialogTest : public ::testing::Test {
protected:
    // The tests share one X server and run side by side: an entry that
    // exported its selection would lose it to whichever test selects next.
    RenameDialogTest() { tcl.call({"option", "add", "*exportSelection", 0}); }
    // Resetting here, and not leaving it to the member's own destruction, lets the pump clear the
    // dialog's remaining events while the fixture is whole.
    ~RenameDialogTest() override {
        dlg.reset();
        tcl.pump();
    }

    // Creates the files (each holding its own name) and opens a dialog on them.
    void open(const std::vector<std::string>& names, bool pump = true,
              renaming::Renamer renamer = platform::rename_no_replace) {
        std::vector<std::string> paths;
        for (const auto& n : names) paths.push_back(platform::path_to_text(dir.write(n, n)));
        // A second call in one test replaces the dialog: the new one is built first, then the old
        // one is destroyed.
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [this] { ++refreshed; },
                                                       std::move(renamer));
        // Without the pump the dialog stays as the constructor left it, before its timers have
        // run, which the tests of the opening state look at.
        if (pump) tcl.pump();
    }

    // Asks the table widget itself, so this is what a user would see, in display order, with the
    // column texts of each row as one inner vector.
    Rows rows() {
        Rows out;
        for (const auto& id : tcl.call({dlg->widgets().preview_tree, "children", ""}).elements())
            out.push_back(tcl.call({dlg->widgets().preview_tree, "item", id, "-values"}).strings());
        return out;
    }
    std::vector<std::string> shown_names() {
        std::vector<std::string> out;
        for (const auto& row : rows()) out.push_back(row.at(0));
        return out;
    }
    // Sorted names of everything in the folder, so directory order does not matter and an
    // unexpected extra file makes the comparison fail.
    std::set<std::string> folder() {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) out.insert(e.path().filename().string());
        return out;
    }
    std::string text_of(const std::string& entry) { return tcl.call({entry, "get"}).str(); }

    // Types as a key does, then waits for the preview.
    void type(const std::string& entry, const std::string& text) {
        testsupport::type_text(tcl, entry, text);
        EXPECT_TRUE(preview_done());
    }
    // Waits for the last key's preview.
    bool preview_done() {
        return testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); });
    }
    // Waits until the dialog has been placed and made modal, and its text selected.
    bool settled() {
        return testsupport::pump_until(tcl, [&] { return !dlg->settling(); });
    }
    // The focus has to be in place before the key is generated, because Tk sends key events to the
    // focus widget.
    void press(const std::string& widget, const std::string& event) {
        tcl.call({"focus", "-force", widget});
        tcl.call({"update"});
        tcl.call({"event", "generate", widget, event});
        tcl.pump();
    }
    // Evaluates the script the dialog registered for WM_DELETE_WINDOW, which is what a click on
    // the close box would trigger. No window manager is needed.
    void close_box() { tcl.call({"eval", tcl.call({"wm", "protocol", dlg->dialog, "WM_DELETE_WINDOW"})}); }

    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    int refreshed = 0;
    std::unique_ptr<renaming::RenameDialog> dlg;
};

// All three parts must match exactly. Being a plain bool, it reports only that a box differed, not
// which part.
bool same_box(const ShownBox& box, ui::BoxKind kind, const std::string& title, const std::string& text) {
    return box.kind == kind && box.title == title && box.text == text;
}

TEST_F(RenameDialogTest, OneFileOpensWithItsStemAndBecomesModalAfterTheCentring) {
    open({"photo.jpg"}, false);
    // Nothing has been pumped yet, so this is the state straight after construction.
    EXPECT_EQ(tcl.call({"grab", "current"}).str(), "");  // not modal before the timer
    EXPECT_EQ(tcl.call({"wm", "transient", dlg->dialog}).str(), "");
    EXPECT_EQ(tcl.call({"wm", "title", dlg->dialog}).str(), "批量重命名");
    EXPECT_EQ(tcl.call({"wm", "resizable", dlg->dialog}).str(), "0 0");
    // A single file puts its own stem into the entry, where several files get "N". The "E" in the
    // extension entry keeps each file's extension.
    EXPECT_EQ(text_of(dlg->widgets().filename_entry), "photo");
    EXPECT_EQ(text_of(dlg->widgets().extension_entry), "E");
    for (const auto* e : {&dlg->widgets().find_entry, &dlg->widgets().replace_entry, &dlg->widgets().range_entry}) EXPECT_EQ(text_of(*e), "");
    for (const auto* e : {&dlg->widgets().start_entry, &dlg->widgets().step_entry, &dlg->widgets().digits_entry}) EXPECT_EQ(text_of(*e), "1");
    EXPECT_EQ(tcl.call({dlg->widgets().preview_tree, "cget", "-columns"}).strings(),
              (std::vector<std::string>{"扩展新名称", "大小", "日期", "位置"}));
    // The expected date comes from the file's own modification time, so the check does not depend
    // on the clock.
    auto st = platform::status(dir.path() / "photo.jpg");
    ASSERT_TRUE(st);
    // The size is 9 because the file holds its own name, and "photo.jpg" has nine characters.
    EXPECT_EQ(rows(), (Rows{{"photo.jpg", "9", renaming::preview_date_text(platform::local_time(st->mtime)),
                             renaming::preview_location_text(dir.str())}}));
    ASSERT_TRUE(settled());
    EXPECT_EQ(tcl.call({"wm", "transient", dlg->dialog}).str(), ".");
    EXPECT_EQ(tcl.call({"grab", "current"}).str(), dlg->dialog);
    EXPECT_EQ(tcl.call({"winfo", "width", dlg->dialog}).as_int(), 900);
    EXPECT_EQ(tcl.call({"winfo", "height", dlg->dialog}).as_int(), 850);
    // A lone stem is neither selected nor focused, so a stray key does not wipe the name; the test
    // with several files checks the reverse.
    EXPECT_FALSE(tcl.call({dlg->widgets().filename_entry, "selection", "present"}).as_bool());
    EXPECT_NE(tcl.call({"focus"}).str(), dlg->widgets().filename_entry);
}

TEST_F(RenameDialogTest, SeveralStemsOpenWithNSelectedForOvertyping) {
    open({"a.txt", "b.jpg"}, false);
    // "N" stands for each file's own stem, so the preview starts out with the present names.
    EXPECT_EQ(text_of(dlg->widgets().filename_entry), "N");
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"a.txt", "b.jpg"}));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(tcl.call({dlg->widgets().filename_entry, "selection", "present"}).as_bool());
    // The dialog's focus is now the file-name entry, whether or not the X
    // server has given the application the keyboard yet.
    EXPECT_EQ(tcl.call({"focus", "-lastfor", dlg->dialog}).str(), dlg->widgets().filename_entry);
    // The extension's "E" is selected whenever its entry gains the focus.
    tcl.call({"focus", "-force", dlg->widgets().extension_entry});
    tcl.call({"update"});
    EXPECT_TRUE(tcl.call({dlg->widgets().extension_entry, "selection", "present"}).as_bool());
}

TEST_F(RenameDialogTest, TypingAndTogglingRecomputeThePreview) {
    open({"IMG_1.JPG", "[exec touch PWNED] $x.jpg", "c.txt"});
    type(dlg->widgets().filename_entry, "Trip_[C]");
    // With the counter off, "[C]" is ordinary text. The extensions keep their case, since the
    // extension entry still holds "E".
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"Trip_[C].JPG", "Trip_[C].jpg", "Trip_[C].txt"}));
    tcl.call({dlg->widgets().counter.button, "invoke"});
    // Read with no wait after the button: the table has been recomputed by the time invoke
    // returns.
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"Trip_1.JPG", "Trip_2.jpg", "Trip_3.txt"}));
    type(dlg->widgets().digits_entry, "３");  // full-width digits count
    type(dlg->widgets().start_entry, "0");
    type(dlg->widgets().step_entry, "5");
    // Start 0, step 5 and width 3 give 0, 5 and 10, padded to 000, 005 and 010.
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"Trip_000.JPG", "Trip_005.jpg", "Trip_010.txt"}));
    type(dlg->widgets().extension_entry, "png");
    type(dlg->widgets().find_entry, "TRIP");
    type(dlg->widgets().replace_entry, "Tour");
    // "TRIP" finds "Trip" because the search ignores case at first.
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"Tour_000.png", "Tour_005.png", "Tour_010.png"}));
    // With case respected, "TRIP" no longer occurs in "Trip_000", so the replacement falls away
    // and the earlier stems return.
    tcl.call({dlg->widgets().case_sensitive.button, "invoke"});
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"Trip_000.png", "Trip_005.png", "Trip_010.png"}));

    // The range entry and "[扩展名]" recompute but change nothing.
    const Rows before = rows();
    type(dlg->widgets().range_entry, "abc");
    tcl.call({dlg->widgets().extension.button, "invoke"});
    EXPECT_EQ(rows(), before);

    // Names that look like script stay text.
    type(dlg->widgets().filename_entry, "N");
    type(dlg->widgets().extension_entry, "E");
    // The second press switches the counter off again. With "N" and "E" the pattern now yields the
    // original names, which brings the script-like one back into the table.
    tcl.call({dlg->widgets().counter.button, "invoke"});
    EXPECT_EQ(shown_names().at(1), "[exec touch PWNED] $x.jpg");
    // Had Tcl evaluated the bracketed part, touch would have left this file in the working
    // directory.
    EXPECT_FALSE(fs::exists("PWNED"));
}

TEST_F(RenameDialogTest, ABurstOfKeysEndsInThePreviewOfTheLastText) {
    open({"a.txt", "b.txt"});
    tcl.call({"focus", "-force", dlg->widgets().filename_entry});
    tcl.call({"update"});
    // No event is processed between the three keys, so they reach the dialog as one burst and the
    // first two texts are out of date before a preview can be shown.
    for (const char* text : {"x", "xy", "xyz"}) {
        tcl.call({dlg->widgets().filename_entry, "delete", 0, "end"});
        tcl.call({dlg->widgets().filename_entry, "insert", 0, text});
        tcl.call({"event", "generate", dlg->widgets().filename_entry, "<KeyRelease>"});
    }
    ASSERT_TRUE(preview_done());
    // Both rows show the plain name, although two files cannot share it; the number that tells
    // them apart is given when the batch is applied.
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"xyz.txt", "xyz.txt"}));
    EXPECT_EQ(dlg->preview_names(), (std::vector<std::string>{"xyz.txt", "xyz.txt"}));
}

TEST_F(RenameDialogTest, ReturnAndCtrlMAskFirst) {
    open({"a.txt", "b.txt"});
    type(dlg->widgets().filename_entry, "x");
    // The recorder answers the next question with no: the folder, the dialog and the typed text
    // must then be as they were.
    prompts.answers = {false};
    press(dlg->widgets().find_entry, "<Return>");
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_TRUE(same_box(prompts.boxes[0], ui::BoxKind::question, "确认", "确定要应用重命名吗？"));
    EXPECT_EQ(folder(), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(dlg->is_open());
    EXPECT_EQ(text_of(dlg->widgets().filename_entry), "x");

    prompts.answers = {true};
    press(dlg->widgets().filename_entry, "<Control-M>");
    // One box from the refused attempt, then a question and a result from this one.
    ASSERT_EQ(prompts.boxes.size(), 3u);
    EXPECT_EQ(prompts.boxes[1].title, "确认");
    // b.txt got the number its yellow row foretold: no surprise.
    EXPECT_TRUE(same_box(prompts.boxes[2], ui::BoxKind::information, "成功", "成功重命名 2 个文件！"));
    // Both files ask for x.txt. The first gets it, and the second moves on to x_1.txt.
    EXPECT_EQ(folder(), (std::set<std::string>{"x.txt", "x_1.txt"}));
    // The content is the old name, which proves that b.txt and not a.txt received the number.
    EXPECT_EQ(testsupport::read_file(dir.path() / "x_1.txt"), "b.txt");
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(RenameDialogTest, CtrlLowerMAsksAndApplyButtonDoesNot) {
    open({"a.txt"});
    type(dlg->widgets().filename_entry, "b");
    prompts.answers = {false};
    press(dlg->widgets().extension_entry, "<Control-m>");
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::question);

    tcl.call({dlg->widgets().apply_button, "invoke"});
    // Only the result box was added, so the button applied the batch without asking.
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_TRUE(same_box(prompts.boxes[1], ui::BoxKind::information, "成功", "成功重命名 1 个文件！"));
    EXPECT_EQ(folder(), std::set<std::string>{"b.txt"});
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(RenameDialogTest, CancelAndTheCloseBoxTouchNothing) {
    // The second round opens on the same folder, which works because the first must have left both
    // files in place. No box and no refresh may have built up over the two rounds.
    for (bool by_close_box : {false, true}) {
        SCOPED_TRACE(by_close_box ? "close box" : "取消");
        open({"a.txt", "b.txt"});
        type(dlg->widgets().filename_entry, "zzz");
        if (by_close_box)
            close_box();
        else
            tcl.call({dlg->widgets().cancel_button, "invoke"});
        tcl.pump();
        EXPECT_FALSE(dlg->is_open());
        EXPECT_EQ(folder(), (std::set<std::string>{"a.txt", "b.txt"}));
        EXPECT_TRUE(prompts.boxes.empty());
        EXPECT_EQ(refreshed, 0);
        tcl.pump_for(200);  // the dialog's timers come due on a closed window
        // A grab surviving the closed dialog would keep the application's other windows from
        // taking input.
        EXPECT_EQ(tcl.call({"grab", "current"}).str(), "");
    }
}

TEST_F(RenameDialogTest, AFileDeletedAfterOpeningLeavesThePreviewAndApplyingIsRefused) {
    open({"a.txt", "b.txt", "c.txt"});
    type(dlg->widgets().filename_entry, "[C]");
    tcl.call({dlg->widgets().counter.button, "invoke"});
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
    fs::remove(dir.path() / "b.txt");
    EXPECT_EQ(shown_names().size(), 3u);  // the preview does not follow the disk by itself
    // The text stays empty, so the key release alone causes the new preview, and the change in the
    // table comes from the missing file.
    type(dlg->widgets().find_entry, "");            // any key release recomputes
    // The counter follows the position in the opened list. File c was third and stays 3, although
    // it is now the second row.
    EXPECT_EQ(shown_names(), (std::vector<std::string>{"1.txt", "3.txt"}));  // c keeps its counter

    tcl.call({dlg->widgets().apply_button, "invoke"});
    ASSERT_EQ(prompts.boxes.size(), 1u);
    // Three files were opened and two are previewed, so the batch is refused as a whole, before a
    // or c is touched.
    EXPECT_TRUE(same_box(prompts.boxes[0], ui::BoxKind::error, "错误", "预览文件数量不匹配！"));
    EXPECT_EQ(folder(), (std::set<std::string>{"a.txt", "c.txt"}));
    EXPECT_TRUE(dlg->is_open());
    EXPECT_EQ(refreshed, 0);
}

// Another program swaps a file for its own between the preview and "应用":
// the batch checks the file the preview read, not whatever has its name now.
TEST_F(RenameDialogTest, AFileReplacedAfterThePreviewIsReportedAndLeftAlone) {
    open({"a.txt", "b.txt"});
    type(dlg->widgets().filename_entry, "[C]");
    tcl.call({dlg->widgets().counter.button, "invoke"});
    ASSERT_TRUE(preview_done());
    ASSERT_EQ(shown_names(), (std::vector<std::string>{"1.txt", "2.txt"}));
    dir.write("incoming", "stranger");
    // Renaming over b.txt keeps the name but puts a different file behind it, so a check by name
    // alone would notice nothing.
    fs::rename(dir.path() / "incoming", dir.path() / "b.txt");

    tcl.call({dlg->widgets().apply_button, "invoke"});
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    // The leading newline pins the message to the start of its own line. The rest of the text is
    // left open.
    EXPECT_NE(prompts.boxes[0].text.find("\nb.txt: 文件已被其他程序替换"), std::string::npos) << prompts.boxes[0].text;
    // The swapped file does not stop the batch: a.txt still became 1.txt.
    EXPECT_EQ(folder(), (std::set<std::string>{"1.txt", "b.txt"}));
    EXPECT_EQ(testsupport::read_file(dir.path() / "b.txt"), "stranger");
}

TEST_F(RenameDialogTest, FailuresAreSummarisedFiveLinesAtMost) {
    // Only 4.txt passes. The three refusals before it decide which name is free when its turn
    // comes.
    open({"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt", "7.txt"}, true,
         testsupport::failing_renamer([](const fs::path& from, const fs::path&) -> std::error_code {
             if (from.filename() == "4.txt") return {};
             return std::make_error_code(std::errc::permission_denied);
         }));
    type(dlg->widgets().filename_entry, "new");
    tcl.call({dlg->widgets().apply_button, "invoke"});
    const std::string denied = platform::error_text(std::make_error_code(std::errc::permission_denied));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    // Six files failed but five lines are shown, so 7.txt is counted and not named. The preview
    // gave the fourth file new_3.txt, after new, new_1 and new_2; with those never taken, it gets
    // new.txt, and the summary reports the difference.
    EXPECT_TRUE(same_box(prompts.boxes[0], ui::BoxKind::warning, "部分成功",
                         "成功重命名 1 个文件，失败 6 个:\n1.txt: " + denied + "\n2.txt: " + denied +
                             "\n3.txt: " + denied + "\n5.txt: " + denied + "\n6.txt: " + denied +
                             // The files before it failed and left its name free.
                             "\n其中 1 个文件的名称与预览不同:\n4.txt → new.txt（预览：new_3.txt）"));
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(RenameDialogTest, UndoRightAfterOpening) {
    open({"a.txt", "b.txt"});
    prompts.answers = {false};
    tcl.call({dlg->widgets().undo_button, "invoke"});
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_TRUE(same_box(prompts.boxes[0], ui::BoxKind::question, "撤消", "确定要撤消重命名操作吗？"));
    EXPECT_TRUE(dlg->is_open());
    EXPECT_EQ(refreshed, 0);

    prompts.answers = {true};
    tcl.call({dlg->widgets().undo_button, "invoke"});
    // One question from the refused attempt, then a question and a result.
    ASSERT_EQ(prompts.boxes.size(), 3u);
    // Nothing has been renamed yet, so the undo succeeds with a count of 0. It still closes the
    // dialog and refreshes once.
    EXPECT_TRUE(same_box(prompts.boxes[2], ui::BoxKind::information, "撤消完成", "已撤消 0 个文件的重命名"));
    EXPECT_EQ(folder(), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(RenameDialogTest, AStemThatIsNotUtf8IsShownReadablyAndAppliedByItsBytes) {
    const std::string gbk = "\xD6\xD0\xCE\xC4";  // not UTF-8
    open({gbk + ".txt"});
    // Each of the four undecodable bytes is shown as one U+FFFD, the replacement character, so the
    // entry holds four of them.
    EXPECT_EQ(text_of(dlg->widgets().filename_entry), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(shown_names(), std::vector<std::string>{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt"});
    // The stem entry is left alone and only the extension is changed, so the stem must come from
    // the file and not from the text on display.
    type(dlg->widgets().extension_entry, "md");
    tcl.call({dlg->widgets().apply_button, "invoke"});

    // If the shown text had been used, the file would now be named with replacement characters and
    // its original bytes would be lost.
    EXPECT_EQ(folder(), std::set<std::string>{gbk + ".md"});
}

}  // namespace
