// Windows on screens smaller than they are: each one fits the area the
// desktop leaves to windows and nothing of it is lost.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ui/file_rename_tool.hpp"
#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rules/core/rule_list.hpp"
#include "support/layout_checks.hpp"
#include "support/main_window_fixture.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "ui/interp.hpp"
#include "ui/window_style.hpp"


namespace {

using platform::FrameExtents;
using platform::ScreenRect;

TEST(FitToScreen, KeepsWhatFitsAndClampsWhatDoesNot) {
    struct Case {
        const char* name;
        int w, h, sw, sh;
        ScreenRect usable;
        FrameExtents frame;
        int want_w, want_h, want_x, want_y;
        bool clamped;
    };
    const Case cases[] = {
        {"fits: centred on the screen as ever", 1200, 900, 1920, 1080, {0, 0, 1920, 1080}, {0, 0, 32, 0},
         1200, 900, 360, 90, false},
        {"too tall for a laptop", 1200, 900, 1366, 768, {0, 0, 1366, 768}, {0, 0, 32, 0}, 1200, 736, 83, 0, true},
        {"too tall and too wide", 1200, 900, 1024, 600, {0, 0, 1024, 600}, {}, 1024, 600, 0, 0, true},
        {"a top panel and a frame", 900, 850, 1280, 720, {0, 28, 1280, 692}, {2, 2, 30, 2}, 900, 660, 190, 28, true},
        {"a left dock", 1250, 600, 1280, 1024, {70, 0, 1210, 1024}, {}, 1210, 600, 70, 212, true},
        {"exactly the usable size", 1200, 900, 1200, 900, {0, 0, 1200, 900}, {}, 1200, 900, 0, 0, false},
    };
    for (const auto& c : cases) {
        auto p = ui::fit_to_screen(c.w, c.h, c.sw, c.sh, c.usable, c.frame);
        EXPECT_EQ(p.width, c.want_w) << c.name;
        EXPECT_EQ(p.height, c.want_h) << c.name;
        EXPECT_EQ(p.offset.x, c.want_x) << c.name;
        EXPECT_EQ(p.offset.y, c.want_y) << c.name;
        EXPECT_EQ(p.clamped, c.clamped) << c.name;
    }
}

using testsupport::DisplaySwitch;
using testsupport::start_screen;
using testsupport::visible_rows;

// Publishes a work area as a desktop with panels does.
void publish_work_area(const std::string& display, ScreenRect r) {
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    long values[4] = {r.x, r.y, r.width, r.height};
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(values), 4);
    XCloseDisplay(d);
}

// Widgets of `window` that are managed but not shown, or that reach outside `area`.
std::vector<std::string> lost_widgets(tk::Interp& tcl, const std::string& window, ScreenRect area) {
    return testsupport::lost_widgets(tcl, window, area);
}

// The menu bar's top edge: the window's client top less the bar above it.
long long window_top(tk::Interp& tcl) {
    for (const auto& child : tcl.call({"winfo", "children", "."}).strings())
        if (child.rfind(".#", 0) == 0) return tcl.call({"winfo", "rooty", child}).as_int();
    return tcl.call({"winfo", "rooty", "."}).as_int();
}

// Controls of `window` drawn smaller than they ask: text cut off, or an
// entry too short to type in (one a little short scrolls its text).
std::vector<std::string> cut_controls(tk::Interp& tcl, const std::string& window) {
    static const std::set<std::string> controls{"Label", "Button", "Checkbutton", "TCombobox", "Menubutton"};
    std::vector<std::string> cut;
    std::function<void(const std::string&)> visit = [&](const std::string& w) {
        for (const auto& child : tcl.call({"winfo", "children", w}).strings()) {
            if (tcl.call({"winfo", "toplevel", child}).str() != window) continue;
            if (!tcl.call({"winfo", "ismapped", child}).as_bool()) continue;
            const std::string kind = tcl.call({"winfo", "class", child}).str();
            const auto width = tcl.call({"winfo", "width", child}).as_int();
            const auto wanted = tcl.call({"winfo", "reqwidth", child}).as_int();
            const bool short_of_width = kind == "Entry" ? 2 * width < wanted : controls.count(kind) && width < wanted;
            if (short_of_width || (controls.count(kind) && tcl.call({"winfo", "height", child}).as_int() <
                                                               tcl.call({"winfo", "reqheight", child}).as_int()))
                cut.push_back(child + " " + kind + " " + std::to_string(width) + "<" + std::to_string(wanted));
            visit(child);
        }
    };
    visit(window);
    return cut;
}

struct Fit {
    int rows_without_list = 0;
    int rows_with_list = 0;
};

// Opens the main window and the rename dialog on a screen of their own,
// the dialog with the rule list off and then on (one rule in it).
// The work area, when given, is published as a desktop with panels does
// (once Tk holds the display: the last client leaving resets the server).
Fit expect_main_window_and_rename_dialog_fit(int width, int height, std::optional<ScreenRect> work = {},
                                             double scaling = 0) {
    Fit fit;
    const std::string display = start_screen(width, height);
    EXPECT_FALSE(display.empty()) << "Xvfb did not start";
    if (display.empty()) return fit;
    const ScreenRect area = work.value_or(ScreenRect{0, 0, width, height});
    DisplaySwitch on(display);
    tk::Interp tcl;
    if (scaling) tcl.call({"tk", "scaling", scaling});
    if (work) publish_work_area(display, *work);
    testsupport::PromptRecorder prompts;
    auto tool = std::make_unique<app::FileRenameTool>(tcl, prompts, testsupport::offline_settings());
    // Until the window is shown and laid out.
    testsupport::pump_until(tcl, [&] {
        return (scaling || tcl.call({"wm", "resizable", "."}).str() == "1 1") && window_top(tcl) >= area.y &&
               lost_widgets(tcl, ".", area).empty();
    });
    if (!scaling) EXPECT_EQ(tcl.call({"wm", "resizable", "."}).str(), "1 1");
    EXPECT_GE(window_top(tcl), area.y) << "the menu bar is off screen";
    EXPECT_EQ(lost_widgets(tcl, ".", area), std::vector<std::string>{});

    testsupport::TempDir dir;
    std::vector<std::string> files;
    for (int k = 0; k < 40; ++k) files.push_back(platform::path_to_text(dir.write("f" + std::to_string(k) + ".txt", "a")));
    renaming::RenameDialog dialog(tcl, prompts, ".", files, [] {});
    const std::string& tree = dialog.widgets().preview_tree;
    // Until it is placed, modal and laid out.
    testsupport::pump_until(tcl, [&] {
        return !dialog.settling() && (scaling || tcl.call({"wm", "resizable", dialog.dialog}).str() == "1 1") &&
               lost_widgets(tcl, dialog.dialog, area).empty() && visible_rows(tcl, tree) > 0;
    });
    if (!scaling) EXPECT_EQ(tcl.call({"wm", "resizable", dialog.dialog}).str(), "1 1");
    EXPECT_EQ(lost_widgets(tcl, dialog.dialog, area), std::vector<std::string>{});
    EXPECT_EQ(cut_controls(tcl, dialog.dialog), std::vector<std::string>{});
    fit.rows_without_list = visible_rows(tcl, tree);

    // The column of the rule list takes its height from nothing of rows 1-3.
    tcl.call({dialog.widgets().advanced.button, "invoke"});
    dialog.rule_list().add(rules::rule_kinds().front()->key);
    testsupport::pump_until(tcl, [&] {
        return tcl.call({"winfo", "ismapped", dialog.widgets().preset_box}).as_bool() &&
               lost_widgets(tcl, dialog.dialog, area).empty() && cut_controls(tcl, dialog.dialog).empty() &&
               visible_rows(tcl, tree) >= fit.rows_without_list;
    });
    EXPECT_TRUE(tcl.call({"winfo", "ismapped", dialog.widgets().advanced_panel}).as_bool());
    EXPECT_TRUE(tcl.call({"winfo", "ismapped", dialog.rule_list().widgets().list}).as_bool());
    EXPECT_EQ(lost_widgets(tcl, dialog.dialog, area), std::vector<std::string>{});
    EXPECT_EQ(cut_controls(tcl, dialog.dialog), std::vector<std::string>{});
    fit.rows_with_list = visible_rows(tcl, tree);
    ::testing::Test::RecordProperty("preview_rows", std::to_string(width) + "x" + std::to_string(height) + ": " +
                                                        std::to_string(fit.rows_without_list) + " without the list, " +
                                                        std::to_string(fit.rows_with_list) + " with it");
    EXPECT_GE(fit.rows_with_list, fit.rows_without_list);
    tool.reset();
    tcl.call({"destroy", "."});
    return fit;
}

TEST(SmallScreens, EveryWidgetOfTheMainWindowAndTheRenameDialogIsOnScreen) {
    for (auto [w, h] : {std::pair{1366, 768}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Fit fit = expect_main_window_and_rename_dialog_fit(w, h);
        // A laptop's preview shows a useful number of rows, the rule list or not.
        EXPECT_GE(fit.rows_without_list, 5);
        EXPECT_GE(fit.rows_with_list, fit.rows_without_list);
    }
}

TEST(SmallScreens, ThePanelsOfTheDesktopAreLeftFree) {
    expect_main_window_and_rename_dialog_fit(1366, 768, ScreenRect{0, 27, 1366, 741});  // a top panel
}

// 144 dpi (a 150 % desktop): the layout grows with its text and cuts none of it.
TEST(SmallScreens, NothingIsCutAtOneHundredFortyFourDpi) {
    const Fit fit = expect_main_window_and_rename_dialog_fit(1920, 1080, std::nullopt, 2.0);
    EXPECT_GE(fit.rows_without_list, 5);
}

}  // namespace

#endif  // _WIN32
