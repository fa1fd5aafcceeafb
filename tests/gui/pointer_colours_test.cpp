// Buttons whose colours do not change under the pointer: X11 Tk paints a
// button's active colours (light grey, black) while the pointer is over it.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rename/ui/rename_dialog.hpp"
#include "platform/services/file_names.hpp"
#include "support/main_window_fixture.hpp"
#include "support/temp_dir.hpp"

namespace {

// The button of the window tree below `parent` that shows `text`.
std::string button_showing(tk::Interp& tcl, const std::string& parent, const std::string& text) {
    for (const auto& child : tcl.call({"winfo", "children", parent}).strings()) {
        if (tcl.call({"winfo", "class", child}).str() == "Button" && tcl.call({child, "cget", "-text"}).str() == text)
            return child;
        if (auto found = button_showing(tcl, child, text); !found.empty()) return found;
    }
    return {};
}

// Moves the real pointer onto the button and checks what it is drawn with.
void expect_same_colours_under_pointer(tk::Interp& tcl, const std::string& button) {
    SCOPED_TRACE(tcl.call({button, "cget", "-text"}).str());
    ASSERT_FALSE(button.empty());
    tcl.call({"update"});
    const auto w = tcl.call({"winfo", "width", button}).as_int(), h = tcl.call({"winfo", "height", button}).as_int();
    tcl.call({"event", "generate", button, "<Motion>", "-warp", 1, "-x", w / 2, "-y", h / 2});
    testsupport::pump_until(tcl, [&] { return tcl.call({button, "cget", "-state"}).str() == "active"; });
    ASSERT_EQ(tcl.call({button, "cget", "-state"}).str(), "active") << "the pointer never reached the button";
    EXPECT_EQ(tcl.call({button, "cget", "-activebackground"}).str(), tcl.call({button, "cget", "-background"}).str());
    EXPECT_EQ(tcl.call({button, "cget", "-activeforeground"}).str(), tcl.call({button, "cget", "-foreground"}).str());
}

using PointerColours = testsupport::MainWindowTest;

TEST_F(PointerColours, MainWindowButtonsKeepTheirColours) {
    for (const char* text : {"📁 选择文件夹", "✏️ 批量重名 (Ctrl+M)", "🔄 刷新"})
        expect_same_colours_under_pointer(tcl, button_showing(tcl, ".", text));
}

TEST_F(PointerColours, RenameDialogButtonsKeepTheirColours) {
    testsupport::TempDir dir;
    const std::vector<std::string> files{platform::path_to_text(dir.write("a.txt", "a"))};
    renaming::RenameDialog dialog(tcl, prompts, ".", files, [] {});
    // Placed and made modal first: a window moving away under the pointer takes its hover along.
    testsupport::pump_until(tcl, [&] { return !dialog.settling(); });
    for (const auto* button : {&dialog.widgets().confirm_button, &dialog.widgets().apply_button, &dialog.widgets().undo_button, &dialog.widgets().cancel_button})
        expect_same_colours_under_pointer(tcl, *button);
}

}  // namespace

#endif  // _WIN32
