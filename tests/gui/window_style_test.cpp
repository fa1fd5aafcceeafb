/*
 * Checks the look the program's windows share by driving a real Tk interpreter: layout scale,
 * window icon, centring, hover colours and the font that stands in for a missing UI family. Most
 * tests build a small widget, call one ui helper and read the result back through Tk commands. The
 * last two put up the main window and its dialogs, then ask Tk which font each part resolves to.
 * StandInFamily needs no interpreter, since it checks a plain choice between lists of names.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "about/ui/about_dialog.hpp"
#include "app/ui/file_rename_tool.hpp"
#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/main_window_fixture.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "ui/window_style.hpp"

namespace {

class WindowStyle : public ::testing::Test {
protected:
    // Runs before the tcl member is destroyed, so the windows go while their interpreter is still
    // alive. Objects local to a test body are already gone by then.
    ~WindowStyle() override { tcl.call({"destroy", "."}); }
    tk::Interp tcl;
};

// The desktop's scale in quarter steps; a screen a little off 96 dpi (Xvfb's
// 100) keeps the sizes as written, and none is drawn smaller.
TEST_F(WindowStyle, TheLayoutScaleFollowsTheDesktopInQuarterSteps) {
    // Pixels per point times 72 is the dpi, and dpi over 96 the raw scale. 120/72 gives 1.25, so
    // 900 becomes 1125; 100/72 gives about 1.04 and settles on 1.0; 72/72 gives 0.75 and is held
    // at 1.0.
    const struct {
        double tk_scaling;  // pixels per point
        double scale;
        int scaled_900;
    } cases[] = {{96.0 / 72, 1.0, 900}, {100.0 / 72, 1.0, 900}, {120.0 / 72, 1.25, 1125},
                 {144.0 / 72, 1.5, 1350}, {192.0 / 72, 2.0, 1800}, {72.0 / 72, 1.0, 900}};
    for (const auto& c : cases) {
        tcl.call({"tk", "scaling", c.tk_scaling});
        const double scale = ui::layout_scale(tcl);
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.tk_scaling;
        EXPECT_EQ(ui::scaled(scale, 900), c.scaled_900) << c.tk_scaling;
    }
}

TEST_F(WindowStyle, BrokenOrMissingIconIsIgnoredSilently) {
    testsupport::TempDir dir;
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    tcl.call({"toplevel", ".t"});
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ui::apply_window_icon(tcl, ".t");  // nothing to find here
    dir.write("filora.png", "not a picture");
    ui::apply_window_icon(tcl, ".t");  // a file the toolkit refuses
    ui::apply_window_icon(tcl, ".gone");  // a window that does not exist
    // Lets queued events run while output is still captured, so an error reported late from the
    // event loop would be caught too.
    tcl.pump();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The working directory belongs to the whole process, so it must be put back before dir is
    // removed. The checks above are EXPECTs, which do not return early, so this line is reached
    // even when they fail.
    std::filesystem::current_path(old);
    // An error dialog, or a window created for .gone, would show up as an extra child here.
    EXPECT_EQ(tcl.call({"winfo", "children", "."}).strings(), std::vector<std::string>{".t"});
}

TEST_F(WindowStyle, CenteringWritesOffsetsFromTheWindowAndScreenSize) {
    tcl.call({"toplevel", ".t"});
    // Odd sizes make rounding count: on a 1280-pixel-wide screen, half the spare width is 299.5.
    // The expected offsets come from ui::centre_offset, so this tests that center_window feeds it
    // the right sizes and applies the answer, not the formula itself.
    tcl.call({"wm", "geometry", ".t", "681x301"});
    ui::center_window(tcl, ".t");
    tcl.call({"update"});
    int sw = static_cast<int>(tcl.call({"winfo", "screenwidth", "."}).as_int());
    int sh = static_cast<int>(tcl.call({"winfo", "screenheight", "."}).as_int());
    auto expected = ui::centre_offset(681, 301, sw, sh);
    EXPECT_EQ(tcl.call({"wm", "geometry", ".t"}).str(),
              "681x301+" + std::to_string(expected.x) + "+" + std::to_string(expected.y));
}

TEST_F(WindowStyle, HoverSwapRestoresExactlyTheNormalBackground) {
    tcl.call({"button", ".b", "-background", "#95a5a6"});
    tcl.call({"pack", ".b"});
    ui::Window main_window(tcl, ".");
    ui::bind_hover_colours(main_window, ".b", "#95a5a6", "#7f8c8d");
    tcl.call({"update"});
    // Tk handles a generated event before the command returns, so the colour can be read straight
    // away.
    tcl.call({"event", "generate", ".b", "<Enter>"});
    EXPECT_EQ(tcl.call({".b", "cget", "-background"}).str(), "#7f8c8d");
    tcl.call({"event", "generate", ".b", "<Leave>"});
    EXPECT_EQ(tcl.call({".b", "cget", "-background"}).str(), "#95a5a6");
}

TEST(UiFont, StandInFamily) {
    // The order is the preference: with both Tahoma and WenQuanYi Micro Hei installed, the latter
    // wins because it comes earlier here. The result also takes its spelling from this list, not
    // from the installed names.
    const std::vector<std::string> stand_ins{"Microsoft YaHei", "WenQuanYi Micro Hei", "Tahoma"};
    struct Case {
        std::vector<std::string> installed;
        std::optional<std::string> stand_in;
    } cases[] = {
        {{"Tahoma", "微软雅黑", "Microsoft YaHei"}, std::nullopt},  // the family itself is there
        {{"Tahoma", "microsoft yahei"}, "Microsoft YaHei"},          // known by its English name only
        {{"Arial", "Tahoma", "WenQuanYi Micro Hei"}, "WenQuanYi Micro Hei"},
        {{"Arial", "Times New Roman"}, std::nullopt},  // nothing better to offer
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::stand_in_family(c.installed, stand_ins), c.stand_in);
    EXPECT_EQ(ui::stand_in_family({"Tahoma"}, {}), std::nullopt);
}

// Where the UI family is missing, every window's text shows in the stand-in
// face, while each widget keeps its font text.
TEST_F(WindowStyle, AMissingUiFamilyIsStoodInForInEveryWindow) {
    const std::string stand_in = "WenQuanYi Micro Hei";
    const auto installed = tcl.call({"font", "families"}).strings();
    if (std::find(installed.begin(), installed.end(), ui::kFontFamily) != installed.end())
        GTEST_SKIP() << "the UI family is installed here";
    // Without this face installed, the family comparisons below could not hold, so the test stops
    // here.
    ASSERT_NE(std::find(installed.begin(), installed.end(), stand_in), installed.end());
    ui::settle_ui_font(tcl, {stand_in});
    const auto fonts_before = tcl.call({"font", "names"}).strings().size();
    // A repeated call must not pile up further named fonts.
    ui::settle_ui_font(tcl, {stand_in});
    EXPECT_EQ(tcl.call({"font", "names"}).strings().size(), fonts_before);

    testsupport::PromptRecorder prompts;
    app::FileRenameTool tool(tcl, prompts, testsupport::offline_settings());
    testsupport::TempDir dir;
    renaming::RenameDialog rename(tcl, prompts, ".", {platform::path_to_text(dir.write("a.txt", "a"))}, [] {});
    auto about = about::AboutDialog::open(tcl, ".", [](const std::string&) {});
    tcl.pump();

    EXPECT_EQ(tcl.call({".main.title.big", "cget", "-font"}).str(), "微软雅黑 32 bold");
    // A Treeview has no -font option of its own; its fonts live in the ttk styles, so the widget
    // walk below would miss them.
    std::vector<std::string> fonts{tcl.call({"ttk::style", "lookup", "Treeview", "-font"}).str(),
                                   tcl.call({"ttk::style", "lookup", "Treeview.Heading", "-font"}).str()};
    std::vector<std::string> pending{"."};
    while (!pending.empty()) {
        const std::string w = pending.back();
        pending.pop_back();
        for (const auto& child : tcl.call({"winfo", "children", w}).strings()) pending.push_back(child);
        // Widgets without a -font option, such as frames, make cget fail; catch then returns
        // non-zero and they are passed over. On success the value is left in the Tcl variable
        // font.
        if (tcl.call({"catch", tk::Obj::list({w, "cget", "-font"}), "font"}).as_int() == 0)
            fonts.push_back(tcl.call({"set", "font"}).str());
    }
    int in_ui_family = 0;
    for (const auto& f : fonts) {
        if (f.rfind(ui::kFontFamily, 0) != 0) continue;
        ++in_ui_family;
        EXPECT_EQ(tcl.call({"font", "actual", f, "-family"}).str(), stand_in) << f;
    }
    // Keeps the loop from passing without having compared anything.
    EXPECT_GT(in_ui_family, 20) << "the walk found the windows' widgets";
}

// A combobox's drop-down list shows the text font of its window, not Tk's
// 9-point TkTextFont, whatever the window.
TEST_F(WindowStyle, ComboboxDropDownsShowTheWindowsFont) {
    testsupport::PromptRecorder prompts;
    app::FileRenameTool tool(tcl, prompts, testsupport::offline_settings());
    testsupport::TempDir dir;
    renaming::RenameDialog rename(tcl, prompts, ".", {platform::path_to_text(dir.write("a.txt", "a"))}, [] {});
    tcl.pump();
    const std::string window_font = ui::font(ui::kListTextSize).str();
    // One made here, as any later window would make it.
    const std::string other = ".other_box";
    tcl.call({"ttk::combobox", other, "-values", tk::Obj::list({"甲", "乙"})});
    for (const auto& box : {rename.widgets().counter_order_box, rename.widgets().preset_box, other}) {
        SCOPED_TRACE(box);
        // PopdownWindow creates the drop-down if it does not exist yet, so the list can be
        // examined without opening it. The .f.l path is Tk's internal layout, hence the class
        // check that follows.
        const std::string list = tcl.call({"ttk::combobox::PopdownWindow", box}).str() + ".f.l";
        ASSERT_EQ(tcl.call({"winfo", "class", list}).str(), "Listbox");
        const std::string shown = tcl.call({list, "cget", "-font"}).str();
        EXPECT_EQ(shown, window_font);
        EXPECT_EQ(tcl.call({"font", "actual", shown, "-size"}).as_int(), ui::kListTextSize);
        // Both sides are resolved by Tk, so the comparison works whether or not the UI family is
        // installed.
        EXPECT_EQ(tcl.call({"font", "actual", shown, "-family"}).str(),
                  tcl.call({"font", "actual", window_font, "-family"}).str());
    }
    // The combobox's entry part has its own -font, separate from the list's.
    EXPECT_EQ(tcl.call({rename.widgets().counter_order_box, "cget", "-font"}).str(), window_font);
}

}  // namespace
