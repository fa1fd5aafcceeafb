// Undoing applied batches from the main window: Ctrl+Z and "编辑(E)" undo the
// last one, "重命名历史…" any chosen one, also after the program was started
// again, and a damaged record is told once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/error_text.hpp"
#include "app/ui/file_rename_tool.hpp"
#include "rename/core/journal_texts.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rename/ui/rename_history.hpp"
#include "support/main_window_fixture.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

// Runs the main window against real temporary folders: one holds the files to rename, the other
// the journal that records applied batches. Tests act through Tcl commands and key events, then
// compare the file list, the files on disk and the boxes kept by the prompt recorder. Answers to
// questions have to be queued in `prompts.answers` before the action that asks them. The recorder
// outlives a restart, so boxes from earlier renames stay in it until a test clears them, and later
// box counts include whatever was not cleared.
class RenameHistoryTest : public ::testing::Test {
protected:
    RenameHistoryTest() { start(); }
    ~RenameHistoryTest() override { stop(); }

    // Needs a live interpreter in `tcl`, as the tool is built on it. Pointing the settings at
    // `journal_folder` is what lets a second start find the batches recorded by the first.
    void start() {
        auto settings = testsupport::offline_settings();
        settings.journal_folder = journal_folder;
        tool = std::make_unique<app::FileRenameTool>(*tcl, prompts, settings);
        tcl->pump();
    }
    void stop() {
        // The tool goes first, while the interpreter and its widgets still exist; destroying "."
        // before that would leave the tool's teardown working on windows already gone.
        tool.reset();
        tcl->call({"destroy", "."});
    }
    // The program ends and starts again: nothing but the disk carries over.
    void restart() {
        stop();
        tcl = std::make_unique<tk::Interp>();
        start();
        // The new tool has no folder chosen, so the list would stay empty without this.
        choose_folder();
    }
    void choose_folder() {
        // Queued first, because browsing takes its folder from the recorder instead of opening a
        // real chooser.
        prompts.directories.push_back(files.str());
        tool->browse_folder();
        tcl->pump();
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        const auto& tree = tool->widgets().file_tree;
        for (const auto& id : tcl->call({tree, "children", ""}).elements()) {
            auto v = tcl->call({tree, "item", id, "-values"}).strings();
            // The first two columns are joined with nothing between them, giving a full name such
            // as "first.txt" to compare with.
            out.push_back(v[0] + v[1]);
        }
        return out;
    }
    // Renames the listed file `name` to `new_stem` through the rename dialog.
    void rename(const std::string& name, const std::string& new_stem) {
        const auto& tree = tool->widgets().file_tree;
        // Names and ids are read with no event handling in between, so position k in one is the
        // same row as position k in the other.
        const auto names = listed();
        const auto ids = tcl->call({tree, "children", ""}).elements();
        const auto at = std::find(names.begin(), names.end(), name);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's later
        // checks still run and may fail as a consequence.
        ASSERT_NE(at, names.end()) << name;
        tcl->call({tree, "selection", "set", ids[static_cast<std::size_t>(at - names.begin())]});
        tcl->pump();
        tool->show_rename_dialog();
        auto* dialog = tool->rename_dialog();
        ASSERT_NE(dialog, nullptr);
        type(dialog, new_stem);
        tcl->call({dialog->widgets().apply_button, "invoke"});
        tcl->pump();
        ASSERT_FALSE(prompts.boxes.empty());
        // The success box stays in the recorder, which is why tests that count boxes clear them
        // after their renames.
        EXPECT_EQ(prompts.boxes.back().title, "成功") << prompts.boxes.back().text;
    }
    void type(renaming::RenameDialog* dialog, const std::string& stem) {
        testsupport::type_text(*tcl, dialog->widgets().filename_entry, stem);
        // Waits until the preview has caught up with the typed stem, so that a following apply
        // works from finished rows.
        EXPECT_TRUE(testsupport::pump_until(*tcl, [&] { return !dialog->preview_pending(); }));
    }
    void press(const std::string& widget, const std::string& event) {
        // Tk delivers key events to the window with the focus, whichever widget is named. The
        // focus is therefore forced, and the update lets it take effect before the key is
        // generated.
        tcl->call({"focus", "-force", widget});
        tcl->call({"update"});
        tcl->call({"event", "generate", widget, event});
        tcl->pump();
    }

    TempDir state;
    TempDir files;
    // Initialised from `state`, so it must stay declared after it.
    fs::path journal_folder = state.path() / "filora";
    std::unique_ptr<tk::Interp> tcl = std::make_unique<tk::Interp>();
    testsupport::PromptRecorder prompts;
    // Declared after the interpreter and the recorder it is given by reference, so it would be
    // destroyed before them even without stop().
    std::unique_ptr<app::FileRenameTool> tool;
};

TEST_F(RenameHistoryTest, TheEditMenuOffersUndoAndHistory) {
    EXPECT_EQ(tcl->call({".menubar", "entrycget", 1, "-label"}).str(), "编辑(E)");
    // The index counts characters from 0: 编, 辑, "(", then E at 3.
    EXPECT_EQ(tcl->call({".menubar", "entrycget", 1, "-underline"}).as_int(), 3);
    EXPECT_EQ(tcl->call({".menubar.edit", "entrycget", 0, "-label"}).str(), "撤消上次重命名(Z)");
    EXPECT_EQ(tcl->call({".menubar.edit", "entrycget", 0, "-accelerator"}).str(), "Ctrl+Z");
    EXPECT_EQ(tcl->call({".menubar.edit", "entrycget", 1, "-label"}).str(), "重命名历史…");
    // With nothing recorded yet, the undo says so.
    tcl->call({".menubar.edit", "invoke", 0});
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, renaming::kNothingToUndoText);
}

TEST_F(RenameHistoryTest, CtrlZUndoesTheLastBatchAfterARestart) {
    files.write("a.txt", "ay");
    files.write("b.txt", "bee");
    choose_folder();
    rename("a.txt", "first");
    rename("b.txt", "second");
    EXPECT_EQ(listed(), (std::vector<std::string>{"first.txt", "second.txt"}));

    restart();
    prompts.boxes.clear();
    // Each press undoes the newest batch not yet undone: the last one, then the one before.
    prompts.answers = {true, true};
    press(tool->widgets().file_tree, "<Control-z>");
    // One undo makes two boxes, the question and then the result. The total therefore goes 2, 4,
    // and then 5 for the last press, which asks nothing.
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::question);
    EXPECT_NE(prompts.boxes[0].text.find("文件数：1"), std::string::npos) << prompts.boxes[0].text;
    EXPECT_EQ(prompts.boxes[1].title, "撤消完成");
    EXPECT_EQ(prompts.boxes[1].text, "已撤消 1 个文件的重命名！");
    // second.txt, from the later batch, is b.txt again, while first.txt from the earlier batch is
    // untouched.
    EXPECT_EQ(listed(), (std::vector<std::string>{"b.txt", "first.txt"}));
    EXPECT_EQ(read_file(files.path() / "b.txt"), "bee");

    // An uppercase Z is the keysym Tk reports with Caps Lock or Shift down, and bindings tell the
    // two apart.
    press(tool->widgets().file_tree, "<Control-Z>");
    ASSERT_EQ(prompts.boxes.size(), 4u);
    EXPECT_EQ(prompts.boxes[3].text, "已撤消 1 个文件的重命名！");
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(read_file(files.path() / "a.txt"), "ay");

    // Nothing left: said so, nothing asked.
    press(tool->widgets().file_tree, "<Control-z>");
    ASSERT_EQ(prompts.boxes.size(), 5u);
    EXPECT_EQ(prompts.boxes[4].text, renaming::kNothingToUndoText);
}

// An undo that could not bring every file back leaves the batch "部分撤消";
// undoing it again asks for and restores exactly the rest.
TEST_F(RenameHistoryTest, APartialUndoIsShownAndCanBeRetried) {
    // Each file contains its own original name, so its content later proves which file came back.
    for (const char* n : {"a.txt", "b.txt"}) files.write(n, n);
    choose_folder();
    const auto& tree = tool->widgets().file_tree;
    // The whole list of row ids is passed as one argument, which selects both files for a single
    // batch.
    tcl->call({tree, "selection", "set", tcl->call({tree, "children", ""})});
    tool->show_rename_dialog();
    auto* dialog = tool->rename_dialog();
    ASSERT_NE(dialog, nullptr);
    type(dialog, "n");
    tcl->call({dialog->widgets().apply_button, "invoke"});
    tcl->pump();
    // Both files ask for n.txt; the second gets the suffix _1, so b.txt is now n_1.txt.
    EXPECT_EQ(listed(), (std::vector<std::string>{"n.txt", "n_1.txt"}));
    // Takes the old name of n_1.txt, so that undoing can restore a.txt but not this one.
    files.write("b.txt", "someone else's");  // b.txt taken meanwhile

    tcl->call({".menubar.edit", "invoke", 1});
    auto* history = tool->rename_history();
    ASSERT_NE(history, nullptr);
    const auto& rows = history->widgets().tree;
    // Reads the row anew on each call, since its state changes with each undo. Column 2 is the
    // number of files and column 3 the state.
    auto row = [&] { return tcl->call({rows, "item", "b0", "-values"}).strings(); };
    EXPECT_EQ(row()[2], "2");
    prompts.boxes.clear();
    prompts.answers = {true};
    tcl->call({history->widgets().undo_button, "invoke"});
    tcl->pump();
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[1].title, "部分撤消");
    EXPECT_EQ(prompts.boxes[1].text, "已撤消 1 个文件的重命名，未能恢复 1 个:\nn_1.txt: 原名称 b.txt 已被占用");
    EXPECT_EQ(row()[3], "部分撤消");

    fs::remove(files.path() / "b.txt");
    prompts.answers = {true};
    tcl->call({history->widgets().undo_button, "invoke"});
    tcl->pump();
    ASSERT_EQ(prompts.boxes.size(), 4u);
    // The second question counts 1 file, not 2, because a.txt was already restored by the first
    // attempt.
    EXPECT_NE(prompts.boxes[2].text.find("文件数：1"), std::string::npos) << prompts.boxes[2].text;
    EXPECT_EQ(prompts.boxes[3].text, "已撤消 1 个文件的重命名！");
    EXPECT_EQ(row()[3], "已撤消");
    // The content is that of the file renamed at the start, not of the one that had occupied the
    // name.
    EXPECT_EQ(read_file(files.path() / "b.txt"), "b.txt");
}

TEST_F(RenameHistoryTest, TheHistoryListsBatchesAndUndoesTheChosenOne) {
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) files.write(n, n);
    choose_folder();
    rename("a.txt", "a1");
    rename("b.txt", "b1");
    rename("c.txt", "c1");
    prompts.boxes.clear();

    tcl->call({".menubar.edit", "invoke", 1});
    auto* history = tool->rename_history();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(history->is_open());
    EXPECT_EQ(tcl->call({"wm", "title", history->dialog}).str(), "重命名历史");
    const auto& tree = history->widgets().tree;
    // Row ids count from the top, newest batch first: b0 renamed c.txt, b1 b.txt and b2 a.txt.
    auto row = [&](int k) { return tcl->call({tree, "item", "b" + std::to_string(k), "-values"}).strings(); };
    ASSERT_EQ(history->row_ids().size(), 3u);
    EXPECT_EQ(row(0)[1], files.str());
    EXPECT_EQ(row(0)[2], "1");
    EXPECT_EQ(row(0)[3], "");
    EXPECT_GT(history->row_ids()[0], history->row_ids()[1]);  // newest first

    tcl->call({tree, "selection", "set", "b1"});  // the batch that renamed b.txt
    prompts.answers = {true};
    tcl->call({history->widgets().undo_button, "invoke"});
    tcl->pump();
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[1].text, "已撤消 1 个文件的重命名！");
    // A batch in the middle is undone by itself; the newer and the older one keep their new names.
    EXPECT_EQ(listed(), (std::vector<std::string>{"a1.txt", "b.txt", "c1.txt"}));
    EXPECT_EQ(row(1)[3], "已撤消");
    EXPECT_EQ(row(0)[3], "");
    // The selection is still on the same batch after its row has changed to the undone state.
    EXPECT_EQ(tcl->call({tree, "selection"}).str(), "b1");

    // No on the question: nothing changes.
    tcl->call({tree, "selection", "set", "b0"});
    prompts.answers = {false};
    tcl->call({history->widgets().undo_button, "invoke"});
    EXPECT_EQ(listed(), (std::vector<std::string>{"a1.txt", "b.txt", "c1.txt"}));

    press(tree, "<Escape>");
    EXPECT_FALSE(history->is_open());
}

TEST_F(RenameHistoryTest, ADamagedRecordIsToldOnceAndKept) {
    fs::create_directories(journal_folder);
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the undo reads the folder. The window was already built by then, so the record has to
    // be found at the time of the undo.
    std::ofstream(journal_folder / "00000001.batch", std::ios::binary) << "not a journal\n";
    prompts.answers = {};
    tcl->call({".menubar.edit", "invoke", 0});
    // The warning about the record comes first, then the usual answer that nothing can be undone;
    // neither is a question, so no answer is queued.
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_NE(prompts.boxes[0].text.find("00000001.batch"), std::string::npos) << prompts.boxes[0].text;
    EXPECT_EQ(prompts.boxes[1].text, renaming::kNothingToUndoText);
    // The record is set aside under a new name with its content unchanged.
    EXPECT_EQ(read_file(journal_folder / "00000001.batch.damaged"), "not a journal\n");

    tcl->call({".menubar.edit", "invoke", 1});
    ASSERT_EQ(prompts.boxes.size(), 2u);  // not told again
    ASSERT_NE(tool->rename_history(), nullptr);
    EXPECT_TRUE(tool->rename_history()->row_ids().empty());
}

// A journal that cannot be written is told before anything is renamed.
TEST_F(RenameHistoryTest, ABatchThatCannotBeRecordedIsAskedForFirst) {
    // Any folder at this path has to go first, as a file cannot be created over it. The plain file
    // then makes recording fail with "not a directory".
    fs::remove_all(journal_folder);
    std::ofstream(journal_folder) << "a file where the journal folder should be";
    files.write("a.txt", "ay");
    choose_folder();
    const auto& tree = tool->widgets().file_tree;
    tcl->call({tree, "selection", "set", tcl->call({tree, "children", ""}).elements().at(0)});
    tool->show_rename_dialog();
    auto* dialog = tool->rename_dialog();
    ASSERT_NE(dialog, nullptr);
    type(dialog, "z");
    const std::string question = "无法保存撤消记录：" + platform::error_text(std::make_error_code(std::errc::not_a_directory)) +
                                 "。继续重命名的话，这次将无法撤消。是否继续？";

    // No: nothing renamed, the dialog stays.
    prompts.answers = {false};
    tcl->call({dialog->widgets().apply_button, "invoke"});
    tcl->pump();
    // Declining leaves 1 box. Accepting later adds the same question and the summary, which makes
    // 3.
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::question);
    EXPECT_EQ(prompts.boxes[0].title, "撤消记录");
    EXPECT_EQ(prompts.boxes[0].text, question);
    EXPECT_TRUE(dialog->is_open());
    EXPECT_EQ(read_file(files.path() / "a.txt"), "ay");

    // Yes: renamed, and the summary says it cannot be undone.
    prompts.answers = {true};
    // The same dialog is used again with the stem "z" still typed in, so declining must not have
    // closed or reset it.
    tcl->call({dialog->widgets().apply_button, "invoke"});
    tcl->pump();
    ASSERT_EQ(prompts.boxes.size(), 3u);
    EXPECT_EQ(prompts.boxes[1].text, question);
    EXPECT_EQ(prompts.boxes[2].text, std::string("成功重命名 1 个文件！") + renaming::kNoUndoRecordNote);
    EXPECT_EQ(read_file(files.path() / "z.txt"), "ay");
}

}  // namespace
