#pragma once
// A real main window on a fresh interpreter, with recorded prompts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/file_rename_tool.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/prompt_recorder.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"

namespace testsupport {

// A main window whose update server is a local port nobody listens on: its
// checks fail at once and never reach the network.
app::FileRenameTool::Settings offline_settings();

// Replaces an entry's text the way typing does, key release included. Tk
// sends key events to the focus, so the entry takes it first.
void type_text(tk::Interp& tcl, const std::string& entry, const std::string& text);

// Rests the pointer on a treeview's row, `dx` pixels into its `column` (""
// for the row's start). On Windows the screen's pointer goes there as well:
// Wine leaves a tooltip at once that shows while the real pointer lies
// elsewhere. On X it stays, since without a window manager the focus follows
// it. False when the row is not in view.
bool rest_pointer_on_row(tk::Interp& tcl, const std::string& tree, const std::string& item,
                         const std::string& column = {}, int dx = 20);

// The tooltip a treeview's row shows with the pointer resting on it (made by
// ui::bind_row_tips; `label` is the path it returned): "" when none shows.
std::string row_tip_text(tk::Interp& tcl, const std::string& tree, const std::string& item, const std::string& label);

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // Chooses `folder` through the "📁 选择文件夹" button.
    void choose_folder(const std::string& folder);
    // The readable values of every row of the file list, in row order.
    std::vector<std::vector<std::string>> rows();
    std::string status();
    std::string count_text();
    // Gives an application widget the keyboard focus and sends a key to it.
    void press(const std::string& widget, const std::string& event);
    // Ctrl+M in the file list; the rename dialog it opened once it has been
    // placed (making it modal may move the keyboard focus), or none.
    renaming::RenameDialog* press_ctrl_m();
    // Types into an entry of the open rename dialog and waits for its preview.
    void type_in_dialog(const std::string& entry, const std::string& text);
    // Services events until done() holds or the time is up; returns done().
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit) {
        return testsupport::pump_until(tcl, done, limit);
    }

    tk::Interp tcl;
    PromptRecorder prompts;
    std::unique_ptr<app::FileRenameTool> tool;
};

}  // namespace testsupport
