/*
 * Drives a real main window with queued prompt answers and generated Tk events, and reads the
 * outcome back from its widgets. An answer is queued before the action that asks for it, and
 * events are pumped afterwards so that the window has reacted before a test looks. Keyboard
 * helpers move the focus first, and work that finishes later is awaited by a condition with a time
 * limit.
 */
#include "support/main_window_fixture.hpp"

#include <string>

#include "support/https_server.hpp"

namespace testsupport {

app::FileRenameTool::Settings offline_settings() {
    app::FileRenameTool::Settings settings;
    settings.update.base_url = "https://127.0.0.1:" + std::to_string(unused_local_port());
    return settings;
}

// The tool is given the interpreter and the prompts, which are declared before it in the class and
// so already exist here.
MainWindowTest::MainWindowTest() : tool(std::make_unique<app::FileRenameTool>(tcl, prompts, offline_settings())) {
    tcl.pump();
}

MainWindowTest::~MainWindowTest() {
    // The tool goes while its interpreter and widgets still exist; only then is the root window
    // destroyed.
    tool.reset();
    tcl.call({"destroy", "."});
}

void MainWindowTest::choose_folder(const std::string& folder) {
    // Queued first, because the recorder answers an empty queue with "", a cancelled chooser.
    prompts.directories.push_back(folder);
    tool->browse_folder();
    tcl.pump();
}

std::vector<std::vector<std::string>> MainWindowTest::rows() {
    std::vector<std::vector<std::string>> out;
    for (const auto& id : tcl.call({tool->widgets().file_tree, "children", ""}).elements())
        out.push_back(tcl.call({tool->widgets().file_tree, "item", id, "-values"}).strings());
    return out;
}

std::string MainWindowTest::status() { return tcl.call({tool->widgets().status_bar, "cget", "-text"}).str(); }

std::string MainWindowTest::count_text() { return tcl.call({tool->widgets().file_count_label, "cget", "-text"}).str(); }

void MainWindowTest::press(const std::string& widget, const std::string& event) {
    tcl.call({"focus", "-force", widget});
    // Lets the focus change take effect before the key is generated.
    tcl.call({"update"});
    tcl.call({"event", "generate", widget, event});
    tcl.pump();
}

renaming::RenameDialog* MainWindowTest::press_ctrl_m() {
    press(tool->widgets().file_tree, "<Control-m>");
    // The result is not checked: after a timeout the caller gets null, or a dialog that is still
    // settling.
    pump_until([&] { return tool->rename_dialog() && !tool->rename_dialog()->settling(); });
    return tool->rename_dialog();
}

void MainWindowTest::type_in_dialog(const std::string& entry, const std::string& text) {
    type_text(tcl, entry, text);
    // Needs an open dialog, since the pointer is used unchecked. A timeout marks the test as
    // failed but lets it go on.
    EXPECT_TRUE(pump_until([&] { return !tool->rename_dialog()->preview_pending(); }));
}

void type_text(tk::Interp& tcl, const std::string& entry, const std::string& text) {
    tcl.call({"focus", "-force", entry});
    tcl.call({"update"});
    tcl.call({entry, "delete", 0, "end"});
    tcl.call({entry, "insert", 0, text});
    // Changing the text by command makes no key event, so bindings on key release need this one.
    tcl.call({"event", "generate", entry, "<KeyRelease>"});
}

bool rest_pointer_on_row(tk::Interp& tcl, const std::string& tree, const std::string& item, const std::string& column,
                         int dx) {
    tcl.call({"update"});
    const auto box = (column.empty() ? tcl.call({tree, "bbox", item}) : tcl.call({tree, "bbox", item, column})).strings();
    if (box.size() < 4) return false;
#ifdef _WIN32
    const bool warp = true;
#else
    const bool warp = false;
#endif
    // Aims at the row's middle: a box at y 40 with height 20 gives y 50.
    tcl.call({"event", "generate", tree, "<Motion>", "-warp", warp, "-x", std::stoi(box[0]) + dx, "-y",
              std::stoi(box[1]) + std::stoi(box[3]) / 2});
    return true;
}

std::string row_tip_text(tk::Interp& tcl, const std::string& tree, const std::string& item, const std::string& label) {
    const auto shown = [&] { return tcl.call({"wm", "state", tree + "_tip"}).str() != "withdrawn"; };
    // Under Wine the screen pointer's own arrival can come after the move
    // made here and end the tip it showed: then the move is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!rest_pointer_on_row(tcl, tree, item)) return "(row not visible)";
        // Each attempt waits up to 200 ms, so a row without a tip takes about 600 ms to give "".
        if (pump_until(tcl, shown, std::chrono::milliseconds(200))) return tcl.call({label, "cget", "-text"}).str();
    }
    return {};
}

}  // namespace testsupport
