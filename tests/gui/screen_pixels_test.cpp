// What each window looks like on the screen. The other window tests read
// widget options; these read the pixels back, at spots found through Tk's own
// geometry, and catch a window that is not drawn, one blacked out where it
// stands over another, or a colour lost between the option and the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "about/ui/about_dialog.hpp"
#include "app/ui/file_rename_tool.hpp"
#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/screen_capture.hpp"
#include "support/temp_dir.hpp"
#include "ui/window_style.hpp"
#include "update/ui/update_dialog.hpp"
#include "update_test_support.hpp"

namespace {

using namespace std::chrono_literals;
using testsupport::Rgb;

enum class Where {
    corner,        // 3 px inside the top-left corner: a frame's own background
    left_middle,   // 10 px in from the left, half-way down: a button's padding before its text
    right_middle,  // 8 px in from the right, half-way down: the empty end of an entry or a trough
    centre,        // the middle: the empty field of a list with no rows
};

struct Spot {
    const char* role;
    std::string widget;
    Where where;
    std::uint32_t colour;  // 0xRRGGBB
};

constexpr std::uint32_t kDark = 0x2c3e50, kWhite = 0xffffff, kPanel = 0xf8f9fa;

// The main window, with the local update server behind it; every other window opens over it.
class OnScreen : public updatetest::UpdateGuiTest {
protected:
    OnScreen()
        : tool(std::make_unique<app::FileRenameTool>(tcl, recorder, app::FileRenameTool::Settings{checker_settings})) {
        tcl.pump();
    }
    ~OnScreen() override { tool.reset(); }

    int winfo(const char* what, const std::string& widget) { return static_cast<int>(tcl.call({"winfo", what, widget}).as_int()); }

    std::string parent(std::string widget, int levels = 1) {
        while (levels-- > 0) widget = tcl.call({"winfo", "parent", widget}).str();
        return widget;
    }

    std::string first_of_class(const std::string& root, const std::string& cls) {
        for (const auto& child : tcl.call({"winfo", "children", root}).strings()) {
            if (tcl.call({"winfo", "class", child}).str() == cls) return child;
            if (auto found = first_of_class(child, cls); !found.empty()) return found;
        }
        return {};
    }

    // Opens the window, waits until it is on the screen, and looks until every
    // spot shows its colour (drawing reaches the screen a little after Tk has
    // done it, under Wine above all); then reports what is still wrong.
    void expect_on_screen(const std::string& window, const std::vector<Spot>& spots) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(pump_until([&] { return tcl.call({"winfo", "ismapped", window}).as_bool(); }, 10s));
        // The pointer goes to a screen corner that no window covers, so no hover colour shows.
        tcl.call({"event", "generate", window, "<Motion>", "-warp", 1, "-x",
                  winfo("screenwidth", window) - 2 - winfo("rootx", window), "-y",
                  winfo("screenheight", window) - 2 - winfo("rooty", window)});
        tcl.call({"update"});
        std::vector<std::string> wrong;
        pump_until([&] { return (wrong = faults(window, spots)).empty(); }, 5s);
        for (const auto& w : wrong) ADD_FAILURE() << w;
    }

private:
    std::vector<std::string> faults(const std::string& window, const std::vector<Spot>& spots) {
        const int left = winfo("rootx", window), top = winfo("rooty", window);
        const int width = winfo("width", window), height = winfo("height", window);
        auto image = testsupport::grab_screen(left, top, width, height);
        if (!image) return {"the screen cannot be read"};

        std::vector<std::string> found;
        // Drawn: most points of a grid over the window are not black.
        constexpr int kGrid = 8;
        int lit = 0;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                auto p = image->at(left + (2 * i + 1) * width / (2 * kGrid), top + (2 * j + 1) * height / (2 * kGrid));
                lit += p && !p->close_to({0, 0, 0}, 24);
            }
        if (lit < kGrid * kGrid * 3 / 4)
            found.push_back("drawn: only " + std::to_string(lit) + " of " + std::to_string(kGrid * kGrid) +
                            " points over the window are not black");

        for (const auto& s : spots) {
            const int x0 = winfo("rootx", s.widget), y0 = winfo("rooty", s.widget);
            const int w = winfo("width", s.widget), h = winfo("height", s.widget);
            int x = x0 + w / 2, y = y0 + h / 2;
            switch (s.where) {
                case Where::corner: x = x0 + 3, y = y0 + 3; break;
                case Where::left_middle: x = x0 + 10; break;
                case Where::right_middle: x = x0 + w - 8; break;
                case Where::centre: break;
            }
            const Rgb want = Rgb::from_hex(s.colour);
            auto seen = image->at(x, y);
            if (!seen || !seen->close_to(want, 8))
                found.push_back(std::string(s.role) + " (" + s.widget + " at " + std::to_string(x) + "," +
                                std::to_string(y) + "): " + (seen ? seen->hex() : "outside the window") +
                                " instead of " + want.hex());
        }
        return found;
    }

protected:
    std::unique_ptr<app::FileRenameTool> tool;
};

TEST_F(OnScreen, MainWindow) {
    const std::string left = ".main.content.paned.left", right = ".main.content.paned.right";
    expect_on_screen(".", {
        {"title area", ".main.title", Where::corner, kDark},
        {"pane header", left + ".header", Where::corner, kDark},
        {"status strip", ".status", Where::corner, kDark},
        {"folder pane", left + ".buttons", Where::corner, kPanel},
        {"tips panel", tool->widgets().tips_canvas, Where::corner, 0xecf0f1},
        {"file-list pane margin", right, Where::left_middle, kWhite},
        {"toolbar", right + ".list.toolbar", Where::corner, kPanel},
        {"empty file list", tool->widgets().file_tree, Where::centre, kWhite},
        {"📁 选择文件夹", left + ".buttons.browse", Where::left_middle, 0x3498db},
        {"🔄 刷新", right + ".list.toolbar.refresh", Where::left_middle, 0x95a5a6},
        {"✏️ 批量重名", right + ".list.toolbar.rename", Where::left_middle, 0x2ecc71},
    });
}

TEST_F(OnScreen, RenameDialog) {
    testsupport::TempDir dir;
    renaming::RenameDialog dialog(tcl, recorder, ".", {platform::path_to_text(dir.write("a.txt", "a"))}, [] {});
    // It is centred a moment after it opens, and modal from then on: looked at in its place.
    ASSERT_TRUE(pump_until([&] { return tcl.call({"grab", "current"}).str() == dialog.dialog; }));
    std::vector<Spot> spots{
        {"window", dialog.dialog, Where::corner, 0xf5f5f5},
        {"button bar", parent(dialog.widgets().confirm_button, 2), Where::corner, 0xf5f5f5},
        {"确定", dialog.widgets().confirm_button, Where::left_middle, 0x4caf50},
        {"应用", dialog.widgets().apply_button, Where::left_middle, 0x2196f3},
        {"撤消(U)", dialog.widgets().undo_button, Where::left_middle, 0xf44336},
        {"取消", dialog.widgets().cancel_button, Where::left_middle, 0x607d8b},
    };
    for (const auto* entry : {&dialog.widgets().filename_entry, &dialog.widgets().extension_entry, &dialog.widgets().find_entry,
                              &dialog.widgets().replace_entry, &dialog.widgets().range_entry, &dialog.widgets().start_entry, &dialog.widgets().step_entry,
                              &dialog.widgets().digits_entry})
        spots.push_back({"entry", *entry, Where::right_middle, kWhite});
    expect_on_screen(dialog.dialog, spots);
}

TEST_F(OnScreen, UpdatePrompt) {
    // The prompt waits in its constructor until it is closed: it is looked at
    // from a timer, and closed whatever the look finds.
    std::string look;
    look = tcl.command([&] {
        auto shown = windows_titled("发现新版本");
        if (shown.empty() || !tcl.call({"winfo", "viewable", shown.front()}).as_bool()) {
            tcl.call({"after", 20, look});
            return;
        }
        const std::string d = shown.front();
        try {
            const std::string yes = find_by_text(d, "立即更新").value();
            const std::string version_card = parent(find_by_text(d, "📱 当前版本：").value(), 2);
            expect_on_screen(d, {
                {"header band", parent(find_by_text(d, "发现新版本！").value()), Where::corner, kDark},
                {"button bar", parent(yes, 2), Where::corner, kDark},
                {"content card", parent(version_card), Where::corner, kWhite},
                {"version card", version_card, Where::corner, kPanel},
                {"change log", first_of_class(d, "Text"), Where::corner, kWhite},
                {"暂不更新", find_by_text(d, "暂不更新").value(), Where::left_middle, 0x95a5a6},
                {"立即更新", yes, Where::left_middle, 0x2ecc71},
            });
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        tcl.call({"destroy", d});
    }, "look");
    tcl.call({"after", 20, look});
    update::UpdateDialog prompt(tcl, ".", "v1.0.7", "v1.0.8", "修复若干问题", "2026-01-02");
    prompt.answer();
    EXPECT_FALSE(tcl.widget_exists(prompt.dialog));
}

TEST_F(OnScreen, DownloadWindow) {
    // A slow archive keeps the window up while it is looked at.
    testsupport::Route slow;
    slow.generate = 8 << 20;
    slow.chunk = 8192;
    slow.delay = 0.02;
    serve_archive("slow.zip", slow);
    checker()._download_update(server_->url(std::string(update::kReleasesPath) + "/slow.zip"), "v1.0.8");
    const auto window = progress_window();
    ASSERT_TRUE(window);
    const auto& w = progress_widgets(*window);
    expect_on_screen(*window, {
        {"window", *window, Where::corner, kDark},
        {"content card", w.card, Where::corner, kWhite},
        {"progress trough", w.progress_bar, Where::right_middle, 0xecf0f1},
        {"取消", w.cancel_btn, Where::left_middle, 0x95a5a6},
    });
    tcl.call({w.cancel_btn, "invoke"});
}

TEST_F(OnScreen, AboutDialog) {
    auto about = about::AboutDialog::open(tcl, ".", [](const std::string&) {});
    ASSERT_NE(about, nullptr);
    const std::string dialog = about->dialog;
    const auto& w = about->widgets();
    expect_on_screen(dialog, {
        {"header band", parent(w.title_label, 2), Where::corner, kDark},
        {"button bar", w.button_frame, Where::corner, kDark},
        {"scroll area", w.canvas, Where::corner, kWhite},
        {"description card", parent(w.desc_label), Where::corner, kPanel},
        {"确定", w.ok_btn, Where::left_middle, 0x2ecc71},
    });
    tcl.call({"destroy", dialog});
}

// The dark pixels of a widget as the screen shows it, cut to where they lie.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> dark;  // row after row

    bool dark_at(int x, int y) const { return dark[static_cast<std::size_t>(y * width + x)]; }
};

// The same glyph, give or take a pixel: a fallback face is scaled from the
// base font's metrics, so its pixel size may differ by one from the face's own.
bool same_glyph(const Ink& a, const Ink& b) {
    if (std::abs(a.width - b.width) > 2 || std::abs(a.height - b.height) > 2) return false;
    int agree = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            agree += a.dark_at(x * a.width / b.width, y * a.height / b.height) == b.dark_at(x, y);
    return agree * 100 >= b.width * b.height * 85;
}

std::optional<Ink> ink_of(const testsupport::ScreenImage& image) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    auto is_dark = [&](int x, int y) { return !image.pixels[y * image.width + x].close_to({255, 255, 255}, 96); };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (is_dark(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return std::nullopt;
    Ink ink{x1 - x0 + 1, y1 - y0 + 1, {}};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ink.dark.push_back(is_dark(x, y));
    return ink;
}

// Each emoji of the headings lies beyond U+FFFF. It must come from a font that
// has it and be drawn as that font's glyph, not as the UI font's missing-glyph
// box once per half of its UTF-16 surrogate pair (Tk's Windows font code did
// both until it was taught the fonts' UCS-4 maps).
TEST_F(OnScreen, HeadingEmojiAreDrawnAsTheGlyphsOfAFontThatHasThem) {
    const auto heading_font = ui::font(20);
    const std::string ui_family = tcl.call({"font", "actual", heading_font, "-family"}).str();
    tcl.call({"toplevel", ".emoji", "-background", "white"});
    tcl.call({"wm", "geometry", ".emoji", "+40+40"});
    for (const char* emoji : {"📁", "📂", "📄", "💡", "🔄"}) {
        SCOPED_TRACE(emoji);
        const std::string family = tcl.call({"font", "actual", heading_font, "-family", "--", emoji}).str();
        EXPECT_NE(family, ui_family) << "no font was found for the character";
        // The same character drawn by the UI font and by the font that has it.
        const std::string in_ui = ".emoji.ui", in_own = ".emoji.own";
        tcl.call({"label", in_ui, "-text", emoji, "-font", heading_font, "-background", "white", "-foreground", "black"});
        tcl.call({"label", in_own, "-text", emoji, "-font", tk::Obj::list({family, 20}), "-background", "white",
                  "-foreground", "black"});
        tcl.call({"pack", in_ui, in_own, "-side", "left", "-padx", 20, "-pady", 20});
        tcl.call({"raise", ".emoji"});
        auto grab = [&](const std::string& w) {
            auto image = testsupport::grab_screen(winfo("rootx", w), winfo("rooty", w), winfo("width", w),
                                                  winfo("height", w));
            return image ? ink_of(*image) : std::nullopt;
        };
        std::optional<Ink> ui_ink, own_ink;
        pump_until([&] {
            tcl.call({"update"});
            ui_ink = grab(in_ui);
            own_ink = grab(in_own);
            return ui_ink && own_ink && same_glyph(*ui_ink, *own_ink);
        }, 5s);
        ASSERT_TRUE(ui_ink) << "nothing is drawn";
        ASSERT_TRUE(own_ink);
        EXPECT_TRUE(same_glyph(*ui_ink, *own_ink)) << "drawn " << ui_ink->width << "x" << ui_ink->height << ", the glyph of "
                                          << family << " is " << own_ink->width << "x" << own_ink->height;
        tcl.call({"destroy", in_ui, in_own});
    }
    tcl.call({"destroy", ".emoji"});
}

}  // namespace
