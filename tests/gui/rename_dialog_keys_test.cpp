// The rename dialog from the keyboard: Escape, the Tab order; and what its
// undo tells when a file cannot go back.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/failing_renames.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"

namespace {

namespace fs = std::filesystem;

// Each test opens the dialog on a.txt and b.txt, drives it by generated key events or button
// invocations, and then looks at the recorded boxes, the folder and the refresh count.
class RenameDialogKeysTest : public ::testing::Test {
protected:
    // Tk reads the option database when a widget is created, so this has to run before the first
    // dialog is opened.
    RenameDialogKeysTest() { tcl.call({"option", "add", "*exportSelection", 0}); }
    // The dialog is destroyed by hand so that the pump can run its leftover events while the
    // interpreter, the recorder and the counter its callback increments still exist.
    ~RenameDialogKeysTest() override {
        dlg.reset();
        tcl.pump();
    }
    // Waits for both the placing of the window and the first preview, so a key pressed afterwards
    // meets a finished dialog. Calling it again writes the files anew and replaces the earlier
    // dialog. The ASSERT leaves only this helper, and the test itself carries on.
    void open(renaming::Renamer renamer = platform::rename_no_replace) {
        std::vector<std::string> paths;
        for (const char* n : {"a.txt", "b.txt"}) paths.push_back(platform::path_to_text(dir.write(n, n)));
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [this] { ++refreshed; },
                                                       std::move(renamer));
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
    }
    // Tk delivers generated key events to the widget that has the focus. The focus is therefore
    // forced and processed by update before the key is sent.
    void press(const std::string& widget, const char* key) {
        tcl.call({"focus", "-force", widget});
        tcl.call({"update"});
        tcl.call({"event", "generate", widget, key});
        tcl.pump();
    }
    // Every widget Tab reaches from `start`, once round.
    std::vector<std::string> tab_chain(const std::string& start) {
        std::vector<std::string> chain{start};
        for (std::string w = start;;) {
            // tk_focusNext wraps round, so coming back to the start ends the walk. The size bound
            // ends a ring that never returns there, such as a, b, c, b, c, which would otherwise
            // loop for ever.
            w = tcl.call({"tk_focusNext", w}).str();
            if (w.empty() || w == start || chain.size() > 200) break;
            chain.push_back(w);
        }
        return chain;
    }
    // Asks the current dialog on each call, so the result is right after a second open too. A
    // reference kept from before that would dangle.
    const renaming::RenameDialog::Widgets& w() { return dlg->widgets(); }

    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    std::unique_ptr<renaming::RenameDialog> dlg;
    int refreshed = 0;
};

TEST_F(RenameDialogKeysTest, EscapeClosesAsCancelDoesFromAnyWidget) {
    // Members are named by pointer because each round opens a new dialog, whose widget paths are
    // not known before open returns.
    for (auto widget : {&renaming::RenameDialog::Widgets::find_entry, &renaming::RenameDialog::Widgets::preview_tree,
                        &renaming::RenameDialog::Widgets::confirm_button}) {
        open();
        // confirm_button serves here as the mark for the rule list round: the key goes to the list
        // inside the advanced part, not to the button.
        if (widget == &renaming::RenameDialog::Widgets::confirm_button) {
            tcl.call({w().advanced.button, "invoke"});  // the rule list's widgets too
            press(dlg->rule_list().widgets().list, "<Escape>");
        } else {
            press(w().*widget, "<Escape>");
        }
        EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
        EXPECT_TRUE(prompts.boxes.empty());
        EXPECT_EQ(refreshed, 0);
        EXPECT_TRUE(fs::exists(dir.path() / "a.txt"));
    }
}

// Tab goes row by row as the eye reads, the rule list's column after rows
// 1-3 while it is shown, and the buttons last.
TEST_F(RenameDialogKeysTest, TabFollowsTheVisualOrder) {
    open();
    // These seventeen come first whether or not the rule list is shown. What the advanced part
    // adds goes between them and the four buttons.
    const std::vector<std::string> base{
        w().filename_entry, w().extension_entry, w().extension.button, w().date.button,
        w().time.button,    w().advanced.button, w().find_entry,       w().replace_entry,
        w().range_entry,    w().case_sensitive.button, w().fullname.button, w().counter.button,
        w().start_entry,    w().step_entry,      w().digits_entry,     w().preview_tree,
        w().export_button};
    const std::vector<std::string> buttons{w().confirm_button, w().apply_button, w().undo_button, w().cancel_button};
    auto expected = base;
    expected.insert(expected.end(), buttons.begin(), buttons.end());
    EXPECT_EQ(tab_chain(w().filename_entry), expected);

    tcl.call({w().advanced.button, "invoke"});
    // A rule of the first kind gives the editor something to show; without one there might be no
    // editor box to find in the chain.
    dlg->rule_list().add(rules::rule_kinds().front()->key);
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    // tk_focusNext skips widgets that are not viewable, so the new ones must be mapped before the
    // chain is walked.
    tcl.call({"update"});
    const auto& view = dlg->rule_list().widgets();
    const std::vector<std::string> chain = tab_chain(w().filename_entry);
    expected = base;
    for (const auto* s : {&view.list, &view.add_button, &view.delete_button, &view.up_button, &view.down_button})
        expected.push_back(*s);
    // The editor's boxes, in their own order, come next.
    std::size_t at = expected.size();
    // With 17 base widgets and 5 of the list, the editor's part starts at index 22. Its entries
    // are copied from the chain for as long as their path begins with the editor's path, so their
    // place in the order is checked but not their order among themselves.
    ASSERT_GT(chain.size(), at);
    while (at < chain.size() && chain[at].rfind(view.editor, 0) == 0) expected.push_back(chain[at++]);
    // Still 22 here would mean that the copying took nothing, and the comparison below could pass
    // without a single editor box.
    EXPECT_GT(at, base.size() + 5) << "no editor widget in the Tab order";
    for (const auto* s : {&w().counter_order_box, &w().as_previewed.button, &w().conflict_style_box,
                          &w().conflict_digits_entry, &w().conflict_start_entry, &w().preset_box,
                          &w().save_preset_button, &w().delete_preset_button})
        expected.push_back(*s);
    expected.insert(expected.end(), buttons.begin(), buttons.end());
    EXPECT_EQ(chain, expected);
}

// A file that cannot get its first name back is told, as the main window's
// undo tells it, and the dialog still closes.
TEST_F(RenameDialogKeysTest, UndoTellsTheFilesItCouldNotBringBack) {
    // The error is tied to the name the file has after its move, so it strikes on the way back and
    // leaves b.txt's return alone.
    open(testsupport::failing_renamer([](const fs::path& from, const fs::path&) -> std::error_code {
        if (from.filename() == "moved_a.txt") return {EACCES, std::generic_category()};
        return {};
    }));
    fs::rename(dir.path() / "a.txt", dir.path() / "moved_a.txt");
    fs::rename(dir.path() / "b.txt", dir.path() / "moved_b.txt");
    // The test moved the files behind the dialog's back, so it reports the new paths, in the order
    // in which the files were opened. Undo then has two files to bring back.
    dlg->files_moved({platform::path_to_text(dir.path() / "moved_a.txt"),
                      platform::path_to_text(dir.path() / "moved_b.txt")});
    prompts.answers = {true};
    tcl.call({w().undo_button, "invoke"});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
    // The first box is the question answered with true, the second the result.
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[1].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[1].title, "部分撤消");
    const std::string& text = prompts.boxes[1].text;
    // A search bounded to position 0 makes this a test of the beginning; the lines about single
    // files follow it.
    EXPECT_EQ(text.rfind("已撤消 1 个文件的重命名，未能恢复 1 个:\n", 0), 0u) << text;
    EXPECT_NE(text.find(platform::error_text(std::error_code(EACCES, std::generic_category()))), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(dir.path() / "b.txt"));
    EXPECT_TRUE(fs::exists(dir.path() / "moved_a.txt"));
    // One file did return, so the owner is told to refresh once in spite of the failure.
    EXPECT_EQ(refreshed, 1);
}

}  // namespace
