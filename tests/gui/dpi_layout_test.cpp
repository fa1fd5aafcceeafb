// Every window at 96, 144 and 192 dpi: nothing cut off or off screen, and on
// a screen of the same logical size the preview shows as many rows. On
// Linux the DPI comes from the desktop's setting (GDK_SCALE, GDK_DPI_SCALE)
// and each case has an X server of its own; under Wine each DPI is a run of
// its own (scripts/test-windows-dpi.sh), with LogPixels in its own prefix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "about/ui/about_dialog.hpp"
#include "app/ui/file_rename_tool.hpp"
#include "browse/ui/file_details_window.hpp"
#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "rename/ui/rename_history.hpp"
#include "rules/core/rule_list.hpp"
#include "support/layout_checks.hpp"
#include "support/main_window_fixture.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "ui/interp.hpp"
#include "ui/window.hpp"
#include "ui/window_style.hpp"
#include "update/ui/download_window.hpp"
#include "update/ui/update_dialog.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using platform::ScreenRect;
using testsupport::lost_widgets;
using testsupport::pump_until;
using testsupport::visible_rows;

ScreenRect screen_of(tk::Interp& tcl) {
    return {0, 0, static_cast<int>(tcl.call({"winfo", "screenwidth", "."}).as_int()),
            static_cast<int>(tcl.call({"winfo", "screenheight", "."}).as_int())};
}

// Until the window is shown and laid out inside its screen, then checks it.
void expect_shown_whole(tk::Interp& tcl, const std::string& window, const char* name) {
    SCOPED_TRACE(name);
    const ScreenRect screen = screen_of(tcl);
    pump_until(tcl, [&] {
        return tcl.widget_exists(window) && tcl.call({"winfo", "ismapped", window}).as_bool() &&
               lost_widgets(tcl, window, screen).empty();
    });
    ASSERT_TRUE(tcl.widget_exists(window));
    EXPECT_TRUE(tcl.call({"winfo", "ismapped", window}).as_bool());
    EXPECT_EQ(lost_widgets(tcl, window, screen), std::vector<std::string>{});
}

// Opens every window of the program one after another at the interpreter's
// scaling; the preview's whole rows with the rule list open.
int expect_every_window_shown_whole(tk::Interp& tcl) {
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    std::vector<std::string> files;
    for (int k = 0; k < 60; ++k)
        files.push_back(platform::path_to_text(dir.write("照片_" + std::to_string(k) + ".jpg", "a")));
    auto tool = std::make_unique<app::FileRenameTool>(tcl, prompts, testsupport::offline_settings());
    tool->open_paths({platform::path_to_text(dir.path())});
    expect_shown_whole(tcl, ".", "main window");

    int rows = 0;
    {
        renaming::RenameDialog dialog(tcl, prompts, ".", files, [] {});
        const std::string& tree = dialog.widgets().preview_tree;
        tcl.call({dialog.widgets().advanced.button, "invoke"});
        dialog.rule_list().add(rules::rule_kinds().front()->key);
        pump_until(tcl, [&] {
            return !dialog.settling() && tcl.call({"winfo", "ismapped", dialog.widgets().preset_box}).as_bool() &&
                   visible_rows(tcl, tree) > 0 && lost_widgets(tcl, dialog.dialog, screen_of(tcl)).empty();
        });
        expect_shown_whole(tcl, dialog.dialog, "rename dialog with the rule list");
        EXPECT_TRUE(tcl.call({"winfo", "ismapped", dialog.rule_list().widgets().list}).as_bool());
        rows = visible_rows(tcl, tree);
    }
    {
        renaming::RenameHistoryWindow history(tcl, ".", [](const std::string&) {});
        history.show({});
        expect_shown_whole(tcl, history.dialog, "rename history");
    }
    {
        auto about = about::AboutDialog::open(tcl, ".", [](const std::string&) {});
        EXPECT_TRUE(about);
        if (about) expect_shown_whole(tcl, about->dialog, "About");
    }
    {
        browse::FileDetailsWindow details(tcl, ".", {{"文件名:", "照片_1.jpg"}, {"完整路径:", files[1]}});
        expect_shown_whole(tcl, details.widgets().dialog, "file details");
    }
    {
        update::UpdateDialog prompt(tcl, ".", "v1.0.7", "v1.0.8", "• 新功能\n• 修复问题", "2026-01-01");
        expect_shown_whole(tcl, prompt.dialog, "update prompt");
        tcl.call({"destroy", prompt.dialog});
    }
    {
        update::DownloadWindow download(tcl, ".", "v1.0.8", [](const std::string&) {});
        download.show_progress(40, "已下载 4.0 MB / 10.0 MB", std::string("1.2 MB/s"));
        expect_shown_whole(tcl, download.widgets().window, "download window");
    }
    tool.reset();
    return rows;
}

#ifndef _WIN32

TEST(DpiLayouts, EveryWindowIsShownWholeAtEachDpiAndThePreviewKeepsItsRows) {
    struct Case {
        double dpi;
        const char* gdk_scale;      // a 2x desktop
        const char* gdk_dpi_scale;  // text at 150 %
        int width, height;          // 1366 x 768 logical
    };
    const Case cases[] = {{96, nullptr, nullptr, 1366, 768}, {144, nullptr, "1.5", 2049, 1152}, {192, "2", nullptr, 2732, 1536}};
    std::vector<int> rows;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.dpi)) + " dpi");
        const std::string display = testsupport::start_screen(c.width, c.height);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        testsupport::DisplaySwitch on(display);
        testsupport::EnvSwitch scale("GDK_SCALE", c.gdk_scale), text_scale("GDK_DPI_SCALE", c.gdk_dpi_scale);
        tk::Interp tcl;
        EXPECT_EQ(ui::follow_desktop_dpi(tcl), c.dpi != 96);
        // Tk keeps the scaling as the screen's size in millimetres: close, not exact.
        if (c.dpi != 96) EXPECT_NEAR(tcl.call({"tk", "scaling"}).as_double() * 72, c.dpi, 0.5);
        EXPECT_EQ(ui::layout_scale(tcl), c.dpi != 96 ? c.dpi / 96 : 1.0);
        rows.push_back(expect_every_window_shown_whole(tcl));
        tcl.call({"destroy", "."});
    }
    EXPECT_GE(rows[0], 5);
    // Text is not drawn exactly in proportion: a row more may fit, never one less.
    EXPECT_GE(rows[1], rows[0]) << "144 dpi";
    EXPECT_GE(rows[2], rows[0]) << "192 dpi";
}

// Each widget's requested size and the window's size, in reading order.
std::vector<std::string> layout_of(tk::Interp& tcl, const std::string& window) {
    std::vector<std::string> out{tcl.call({"winfo", "width", window}).str() + "x" +
                                 tcl.call({"winfo", "height", window}).str()};
    std::vector<std::string> widgets{window};
    for (std::size_t i = 0; i < widgets.size(); ++i)
        for (auto& child : tcl.call({"winfo", "children", widgets[i]}).strings())
            if (tcl.call({"winfo", "toplevel", child}).str() == window) widgets.push_back(child);
    for (std::size_t i = 1; i < widgets.size(); ++i)
        out.push_back(tcl.call({"winfo", "class", widgets[i]}).str() + " " +
                      tcl.call({"winfo", "reqwidth", widgets[i]}).str() + "x" +
                      tcl.call({"winfo", "reqheight", widgets[i]}).str());
    return out;
}

// The width and height of "WxH" or "Class WxH".
std::pair<int, int> size_in(const std::string& text) {
    const auto at = text.rfind(' ') == std::string::npos ? 0 : text.rfind(' ') + 1;
    const auto x = text.find('x', at);
    return {std::stoi(text.substr(at, x - at)), std::stoi(text.substr(x + 1))};
}

// A window laid out at 96 dpi and then moved to 144 (set_dpi, what
// WM_DPICHANGED leads to) is laid out as one built at 144, fonts included.
TEST(DpiLayouts, AWindowLaidOutAgainAtANewDpiIsLaidOutAsIfBuiltThere) {
    const std::string display = testsupport::start_screen(2732, 1536);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    testsupport::DisplaySwitch on(display);
    tk::Interp tcl;
    tcl.call({"tk", "scaling", 96.0 / 72});
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    std::vector<std::string> files;
    for (int k = 0; k < 12; ++k) files.push_back(platform::path_to_text(dir.write("f" + std::to_string(k) + ".txt", "a")));
    auto tool = std::make_unique<app::FileRenameTool>(tcl, prompts, testsupport::offline_settings());
    auto open_dialog = [&] {
        auto dialog = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", files, [] {});
        tcl.call({dialog->widgets().advanced.button, "invoke"});
        dialog->rule_list().add(rules::rule_kinds().front()->key);
        pump_until(tcl, [&] { return !dialog->settling() && !dialog->preview_pending(); });
        tcl.call({"update"});
        return dialog;
    };
    auto moved = open_dialog();
    const auto linespace_96 = tcl.call({"font", "metrics", ui::font(14), "-linespace"}).as_int();
    const auto main_96 = tcl.call({"winfo", "width", "."}).as_int();

    ui::set_dpi(tcl, 144);
    tcl.call({"update"});
    EXPECT_NEAR(tcl.call({"tk", "scaling"}).as_double(), 2.0, 1e-3);
    EXPECT_NEAR(static_cast<double>(tcl.call({"font", "metrics", ui::font(14), "-linespace"}).as_int()),
                linespace_96 * 1.5, 2.0);
    EXPECT_EQ(tcl.call({"winfo", "width", "."}).as_int(), main_96 * 3 / 2);
    EXPECT_EQ(tcl.call({"ttk::style", "configure", "Treeview", "-rowheight"}).as_int(), 48);
    // Where the window is, is the system's (Windows moves it to the suggested place).
    EXPECT_EQ(lost_widgets(tcl, ".", ScreenRect{-100000, -100000, 200000, 200000}), std::vector<std::string>{});
    const auto rescaled = layout_of(tcl, moved->dialog);
    moved.reset();

    auto built = open_dialog();
    const auto fresh = layout_of(tcl, built->dialog);
    ASSERT_EQ(rescaled.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        // Text measured in fonts realised anew may differ by a pixel or two.
        const auto [w1, h1] = size_in(rescaled[i]);
        const auto [w2, h2] = size_in(fresh[i]);
        EXPECT_NEAR(w1, w2, 3) << i << ": " << rescaled[i] << " vs " << fresh[i];
        EXPECT_NEAR(h1, h2, 3) << i << ": " << rescaled[i] << " vs " << fresh[i];
    }
    built.reset();
    tool.reset();
    tcl.call({"destroy", "."});
}

#else  // _WIN32

// One DPI per run, the one the prefix's LogPixels gives (FILORA_TEST_DPI);
// the run at 96 prints its preview rows, which the others get as
// FILORA_TEST_ROWS_AT_96.
TEST(DpiLayouts, EveryWindowIsShownWholeAtEachDpiAndThePreviewKeepsItsRows) {
    const char* expected = std::getenv("FILORA_TEST_DPI");
    if (!expected) GTEST_SKIP() << "run by scripts/test-windows-dpi.sh, one prefix per DPI";
    const double dpi = std::stod(expected);
    tk::Interp tcl;
    ui::follow_desktop_dpi(tcl);
    EXPECT_NEAR(tcl.call({"tk", "scaling"}).as_double() * 72, dpi, 0.5);
    const int rows = expect_every_window_shown_whole(tcl);
    std::cout << "preview rows at " << dpi << " dpi: " << rows << std::endl;
    if (dpi == 96) {
        EXPECT_GE(rows, 5);
    } else {
        const char* at_96 = std::getenv("FILORA_TEST_ROWS_AT_96");
        ASSERT_TRUE(at_96 && *at_96) << "the run at 96 dpi comes first";
        // Text is not drawn exactly in proportion: a row more may fit, never one less.
        EXPECT_GE(rows, std::atoi(at_96));
    }
    tcl.call({"destroy", "."});
}

// The system tells of a new DPI with WM_DPICHANGED to the window's frame:
// the window takes the suggested place and is laid out at the new scale.
TEST(DpiLayouts, WmDpiChangedLaysTheMainWindowOutAgain) {
    tk::Interp tcl;
    if (ui::layout_scale(tcl) != 1.0)
        GTEST_SKIP() << "needs a 96-dpi prefix, not " << tcl.call({"tk", "scaling"}).as_double() * 72;
    const testsupport::ScalingRestorer restore(tcl);
    testsupport::PromptRecorder prompts;
    auto tool = std::make_unique<app::FileRenameTool>(tcl, prompts, testsupport::offline_settings());
    ASSERT_TRUE(pump_until(tcl, [&] { return tcl.call({"winfo", "ismapped", "."}).as_bool(); }));
    tcl.call({"update"});
    const auto width = tcl.call({"winfo", "width", "."}).as_int();
    const auto frame = reinterpret_cast<HWND>(
        static_cast<UINT_PTR>(std::stoull(tcl.call({"wm", "frame", "."}).str(), nullptr, 16)));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(frame, &r));
    // 125 %: the window stays narrower than the suite's screen, which Wine does not let a window pass.
    RECT suggested{r.left, r.top, r.left + (r.right - r.left) * 5 / 4, r.top + (r.bottom - r.top) * 5 / 4};
    SendMessageW(frame, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_TRUE(pump_until(tcl, [&] { return tcl.call({"winfo", "width", "."}).as_int() == width * 5 / 4; }))
        << tcl.call({"wm", "geometry", "."}).str();
    EXPECT_NEAR(tcl.call({"tk", "scaling"}).as_double(), 120.0 / 72, 1e-2);
    EXPECT_EQ(tcl.call({"ttk::style", "configure", "Treeview", "-rowheight"}).as_int(), 40);
    tool.reset();
}

#endif

}  // namespace
