/*
 * Drives the About dialog in a live Tcl/Tk interpreter: events are generated and buttons invoked,
 * then texts, colours, geometry and scroll position are read back from the widgets. The fixture
 * first binds a wheel handler for the main window, then opens the dialog, and records the
 * addresses to be opened and the wheel turns that reach the older handler. The tests on closing
 * need that order. Two tests do without this fixture: one drops the dialog while it is open, the
 * other opens it from the program's main window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "about/ui/about_dialog.hpp"
#include "about/ui/contact.hpp"
#include "support/main_window_fixture.hpp"
#include "ui/interp.hpp"
#include "ui/window.hpp"
#include "ui/window_style.hpp"

namespace {

// Keeps empty lines, also a last one: "a\n\nb" gives a, an empty string and b, and an empty text
// gives one empty string. The line indexes checked in the description depend on this.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (;;) {
        auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

class AboutDialogTest : public ::testing::Test {
protected:
    AboutDialogTest() {
        // The wheel handler the main window would have bound before the dialog.
        ui::take_application_wheel(main_window, [this](int delta) { earlier_wheel.push_back(delta); });
        dialog = about::AboutDialog::open(tcl, ".", [this](const std::string& url) { opened.push_back(url); });
        // Lays the windows out and shows them; sizes and positions read before this would not be
        // final.
        tcl.call({"update"});
    }
    // A test may have closed the dialog already. The unique_ptr lets go only after this body, with
    // the window already destroyed.
    ~AboutDialogTest() override {
        if (tcl.widget_exists(".about")) tcl.call({"destroy", ".about"});
        tcl.pump();
    }

    // Looks at the current dialog on each call, so after a reopening it gives the new one's
    // widgets. The pointer must not be null.
    const about::AboutDialog::Widgets& w() { return dialog->widgets(); }
    std::string cget(const std::string& widget, const char* option) {
        return tcl.call({widget, "cget", option}).str();
    }
    // yview gives the visible part as two fractions of the content, top and bottom; 0.0 for the
    // top means not scrolled.
    double view_top() { return tcl.call({w().canvas, "yview"}).elements().at(0).as_double(); }
    void wheel(const std::string& widget, int delta) {
        // Tk sends some generated events to the window that has the focus rather than to the one
        // named, so the two are made the same.
        tcl.call({"focus", "-force", widget});
        tcl.call({"event", "generate", widget, "<MouseWheel>", "-delta", delta});
        tcl.call({"update"});
    }
    void close() {
        // Runs the button's command without a pointer event; the pump then lets what the closing
        // left pending finish before the test looks.
        tcl.call({w().ok_btn, "invoke"});
        tcl.pump();
    }

    // Members are destroyed from the last to the first: the dialog goes while the interpreter and
    // the vectors its callbacks write to are still there.
    tk::Interp tcl;
    ui::Window main_window{tcl, "."};
    std::vector<std::string> opened;
    std::vector<int> earlier_wheel;
    std::unique_ptr<about::AboutDialog> dialog;
};

TEST_F(AboutDialogTest, ShowsItsFixedTexts) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tcl.call({"wm", "title", ".about"}).str(), "关于 - 澄序·批量文件重命名工具");
    const std::pair<std::string, std::string> texts[] = {
        {w().title_label, "澄序·批量文件重命名工具"},
        {w().version_label, "版本 v1.0.7"},
        {w().slogan_label, "澄序更名一键忙  文件规整看着爽"},
        {w().author_label, about::kAuthor},
        {w().website_label, about::kWebsite},
        {w().email_label, "给我发邮件"},
        {w().features_card + ".title", "✨ 核心特性"},
        {w().features_card + ".line0", "✅ 支持多种重命名模式"},
        {w().features_card + ".line5", "✅ 支持撤消操作"},
        {w().contact_card + ".feedback.caption", "反馈："},
    };
    for (const auto& [widget, text] : texts) EXPECT_EQ(cget(widget, "-text"), text) << widget;

    auto lines = split_lines(cget(w().desc_label, "-text"));
    // Asserted first, because the indexes below could otherwise run past the end. Entries 1 and 9
    // look alike on screen, but one holds eight spaces and the other nothing.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "澄序·批量文件重命名工具是一款高效、易用的文件管理软件。");
    EXPECT_EQ(lines[1], "        ");
    EXPECT_EQ(lines[2], "主要功能：");
    EXPECT_EQ(lines[4], "• 支持多种重命名规则（替换、添加前缀/后缀、计数器等）");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "使用本工具，您可以快速整理和管理大量文件，提高工作效率。");
}

TEST_F(AboutDialogTest, IsFixedCentredAndModalWithTheButtonBarOverTheContent) {
    EXPECT_EQ(tcl.call({"winfo", "width", ".about"}).as_int(), 680);
    EXPECT_EQ(tcl.call({"winfo", "height", ".about"}).as_int(), 650);
    EXPECT_EQ(tcl.call({"wm", "resizable", ".about"}).str(), "0 0");
    EXPECT_EQ(tcl.call({"wm", "transient", ".about"}).str(), ".");
    EXPECT_EQ(tcl.call({"grab", "current"}).str(), ".about");
    auto sw = tcl.call({"winfo", "screenwidth", "."}).as_int();
    auto sh = tcl.call({"winfo", "screenheight", "."}).as_int();
    EXPECT_EQ(tcl.call({"wm", "geometry", ".about"}).str(),
              "680x650" + ui::position_text(ui::centre_offset(680, 650, static_cast<int>(sw), static_cast<int>(sh))));

    // The bar is the dialog's lowest 100 pixels; the content ends 80 above the edge.
    EXPECT_EQ(tcl.call({"winfo", "y", w().button_frame}).as_int(), 550);
    EXPECT_EQ(tcl.call({"winfo", "height", w().button_frame}).as_int(), 100);
    EXPECT_EQ(tcl.call({"winfo", "width", w().button_frame}).as_int(), 680);
    // In the 20 pixels where both lie, the bar is on top.
    auto x = tcl.call({"winfo", "rootx", ".about"}).as_int() + 660;
    // The dialog's point (660, 560) lies in the overlap: the bar starts at 550 and the content
    // ends at 650 - 80 = 570. winfo containing takes screen coordinates, hence the added root
    // position.
    auto y = tcl.call({"winfo", "rooty", ".about"}).as_int() + 560;
    std::string hit = tcl.call({"winfo", "containing", x, y}).str();
    // Finding the path at position 0 is a prefix test, so a child of the bar counts as the bar.
    EXPECT_EQ(hit.rfind(w().button_frame, 0), 0u) << hit;
}

TEST_F(AboutDialogTest, HoverChangesAndThenRestoresExactlyTheRestingLook) {
    struct Case {
        std::string widget;
        std::vector<std::pair<const char*, std::string>> under_pointer;
    };
    const Case cases[] = {
        {w().website_label, {{"-foreground", "#2980b9"}, {"-font", "微软雅黑 12 underline"}}},
        {w().email_label, {{"-foreground", "#2980b9"}, {"-font", "微软雅黑 12 underline"}}},
        {w().ok_btn, {{"-background", "#27ae60"}, {"-foreground", "white"}, {"-font", "微软雅黑 14"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> resting;
        for (const auto& [option, _] : c.under_pointer) resting.push_back(cget(c.widget, option));
        tcl.call({"event", "generate", c.widget, "<Enter>"});
        for (const auto& [option, value] : c.under_pointer) EXPECT_EQ(cget(c.widget, option), value) << c.widget;
        tcl.call({"event", "generate", c.widget, "<Leave>"});
        for (std::size_t i = 0; i < resting.size(); ++i)
            EXPECT_EQ(cget(c.widget, c.under_pointer[i].first), resting[i]) << c.widget;
    }
    // The loop would pass with a wrong resting look that is faithfully restored, so some of its
    // values are fixed here.
    EXPECT_EQ(cget(w().website_label, "-foreground"), "#3498db");
    EXPECT_EQ(cget(w().website_label, "-font"), "微软雅黑 12");
    EXPECT_EQ(cget(w().ok_btn, "-background"), "#2ecc71");
}

TEST_F(AboutDialogTest, LinksHandTheirExactAddressToTheOpenerAndKeepTheDialogOpen) {
    tcl.call({"event", "generate", w().website_label, "<Button-1>"});
    tcl.call({"event", "generate", w().email_label, "<Button-1>"});
    tcl.pump();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://filora.app", "mailto:feedback@filora.app"}));
    EXPECT_TRUE(tcl.widget_exists(".about"));
}

TEST_F(AboutDialogTest, ReturnAndEscapeDoNothing) {
    for (const std::string& target : {std::string(".about"), w().ok_btn}) {
        for (const char* key : {"<Return>", "<Escape>", "<KP_Enter>"}) {
            tcl.call({"focus", "-force", target});
            tcl.call({"event", "generate", target, key});
            tcl.pump();
            // Stops at the first key that closes the dialog, as the next one would be sent to a
            // window that is gone.
            ASSERT_TRUE(tcl.widget_exists(".about")) << target << " " << key;
        }
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(AboutDialogTest, ContentIsTallerThanTheViewAndItsScrollRegionEndsAtTheSloganMargin) {
    auto region = tcl.call({w().canvas, "cget", "-scrollregion"}).elements();
    ASSERT_EQ(region.size(), 4u);
    auto slogan_bottom = tcl.call({"winfo", "y", w().slogan_frame}).as_int() +
                         tcl.call({"winfo", "height", w().slogan_frame}).as_int();
    EXPECT_EQ(region[3].as_int(), slogan_bottom + 30);
    EXPECT_EQ(region[2].as_int(), 630);
    EXPECT_GT(region[3].as_int(), tcl.call({"winfo", "height", w().canvas}).as_int());
}

TEST_F(AboutDialogTest, WheelScrollsTheContentByWholeNotchesOnly) {
    ASSERT_EQ(view_top(), 0.0);
    wheel(w().ok_btn, -60);  // less than a notch
    EXPECT_EQ(view_top(), 0.0);
    wheel(w().ok_btn, -120);
    double one = view_top();
    EXPECT_GT(one, 0.0);
    wheel(w().desc_label, -240);
    EXPECT_GT(view_top(), one);
    // Three notches up make good the one and the two turned down above.
    wheel(w().ok_btn, 360);
    EXPECT_EQ(view_top(), 0.0);
    EXPECT_TRUE(earlier_wheel.empty()) << "the main window's handler still ran";
}

TEST_F(AboutDialogTest, AfterClosingTheWheelCausesNoErrorAndGoesBackToTheEarlierHandler) {
    close();
    EXPECT_FALSE(tcl.widget_exists(".about"));
    EXPECT_EQ(tcl.call({"grab", "current"}).str(), "");

    // An error in a binding does not come back to the caller of event generate, so stderr is
    // watched instead.
    testing::internal::CaptureStderr();
    wheel(".", -120);
    tcl.call({"event", "generate", ".", "<Button-4>"});
    tcl.call({"event", "generate", ".", "<Button-5>"});
    tcl.pump();
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "");
    // On X11 buttons 4 and 5 are the wheel turned up and down, so the three events arrive as -120,
    // 120 and -120.
    EXPECT_EQ(earlier_wheel, (std::vector<int>{-120, 120, -120}));
    // The dialog's commands went with it.
    EXPECT_EQ(tcl.call({"info", "commands", "::filora::about*"}).str(), "");
}

TEST_F(AboutDialogTest, AWindowThatTookTheWheelMeanwhileKeepsIt) {
    std::vector<int> newer;
    ui::Window newer_window(tcl, ".newer");
    ui::take_application_wheel(newer_window, [&newer](int delta) { newer.push_back(delta); });
    // The wheel is no longer the dialog's at this point: putting the earlier handler back on
    // closing would take it from the newer window.
    close();
    wheel(".", -120);
    EXPECT_EQ(newer, std::vector<int>{-120});
    EXPECT_TRUE(earlier_wheel.empty());
}

TEST_F(AboutDialogTest, OpeningAgainWhileOpenRaisesTheOneDialog) {
    // A second call while the dialog is open gives null, so a caller has to check the pointer.
    EXPECT_EQ(about::AboutDialog::open(tcl, ".", [](const std::string&) {}), nullptr);
    EXPECT_EQ(tcl.call({"winfo", "children", "."}).strings(), std::vector<std::string>{".about"});
    close();
    // Once closed, it opens afresh.
    dialog = about::AboutDialog::open(tcl, ".", [this](const std::string& url) { opened.push_back(url); });
    ASSERT_NE(dialog, nullptr);
    tcl.call({"update"});
    tcl.call({"event", "generate", w().website_label, "<Button-1>"});
    EXPECT_EQ(opened, std::vector<std::string>{"https://filora.app"});
}

TEST(AboutDialogLifetime, DroppedWhileOpenItLeavesNothingBehind) {
    // Run under the sanitizers this also catches a dialog freed twice.
    auto tcl = std::make_unique<tk::Interp>();
    // Taken before the dialog exists, so that a command it leaves registered shows as a difference
    // in the count.
    const auto commands_before = tcl->command_count();
    const std::string wheel_before = tcl->call({"bind", "all", "<MouseWheel>"}).str();
    auto dialog = about::AboutDialog::open(*tcl, ".", [](const std::string&) {});
    ASSERT_NE(dialog, nullptr);
    tcl->call({"update"});
    dialog.reset();
    EXPECT_FALSE(tcl->widget_exists(".about"));
    EXPECT_EQ(tcl->command_count(), commands_before);
    EXPECT_EQ(tcl->call({"bind", "all", "<MouseWheel>"}).str(), wheel_before);
    EXPECT_EQ(tcl->call({"grab", "current"}).str(), "");
    // Work the dialog left scheduled would run here, after it was freed. The second interpreter
    // then shows that one can still start once the first is gone.
    tcl->pump();
    tcl.reset();
    tk::Interp next;
    next.pump();
}

class AboutFromMainWindow : public testsupport::MainWindowTest {};

TEST_F(AboutFromMainWindow, AltAOpensItAndTheTipsPanelTakesTheWheelBackAfterward) {
    press(tool->root, "<Alt-a>");
    tcl.call({"update"});
    ASSERT_TRUE(tcl.widget_exists(".about"));
    EXPECT_EQ(tcl.call({"wm", "transient", ".about"}).str(), ".");
    // The main window takes no input while the dialog is open.
    EXPECT_EQ(tcl.call({"grab", "current"}).str(), ".about");

    // This test holds no dialog object to ask, so the button is named by its full widget path.
    tcl.call({".about.main.buttons.inner.ok", "invoke"});
    tcl.pump();
    ASSERT_FALSE(tcl.widget_exists(".about"));

    // Make the tips panel scrollable, then turn the wheel over the main window.
    tcl.call({tool->widgets().tips_canvas, "configure", "-scrollregion", tk::Obj::list({0, 0, 10, 5000})});
    // Starting from the top makes a value above 0 proof that this one turn scrolled the panel.
    tcl.call({tool->widgets().tips_canvas, "yview", "moveto", 0});
    testing::internal::CaptureStderr();
    tcl.call({"focus", "-force", tool->root});
    tcl.call({"event", "generate", tool->root, "<MouseWheel>", "-delta", -120});
    tcl.call({"update"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(tcl.call({tool->widgets().tips_canvas, "yview"}).elements().at(0).as_double(), 0.0);
}

}  // namespace
