/*
 * Operates the update prompt through its actual widgets and checks both its looks and the answer
 * it gives. The prompt holds up its caller until it is closed, so open() queues a timer first and
 * the test's steps run from that timer while the prompt is up. Those steps must end by closing the
 * prompt, by a button, a key, its close command or a plain destroy, or open() would not return.
 * The widgets are found by walking Tk's window tree by class and text, not by fixed paths.
 */
#include "update/ui/update_dialog.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui/interp.hpp"

namespace {

using update::UpdateDialog;

// The members are public because the cases in the table below reach them through a reference to
// this class, which protected access would not allow from a test's derived class.
class UpdateDialogTest : public testing::Test {
public:
    // Opens the dialog; `drive` runs from a timer once it is up, with its path.
    bool open(const std::function<void(const std::string&)>& drive, const std::string& changelog = "log",
              const std::string& date = "2026-01-02") {
        // Looks the prompt up among the main window's children by its class. The path stays empty
        // if no Toplevel is there.
        std::string cmd = tcl.command([this, drive] {
            std::string dialog;
            for (const auto& w : tcl.call({"winfo", "children", "."}).strings())
                if (tcl.call({"winfo", "class", w}).str() == "Toplevel") dialog = w;
            drive(dialog);
        });
        // Must be queued before the prompt is made, because control comes back here only after the
        // prompt has closed.
        tcl.call({"after", 100, cmd});
        UpdateDialog d(tcl, ".", "v1.0.7", "v1.0.8", changelog, date);
        const bool answer = d.answer();
        // The object outlives its window, so its path can still be read to check that the window
        // is gone.
        EXPECT_FALSE(tcl.widget_exists(d.dialog));
        return answer;
    }
    void key(const std::string& widget, const std::string& event) {
        // Tk delivers generated key events to the window that has the focus, so the focus is
        // forced there first, even if the application is not the active one.
        tcl.call({"focus", "-force", widget});
        tcl.call({"event", "generate", widget, event});
    }
    // Searches depth first and returns the first text widget, or an empty string if there is none.
    // The lambda is held in a std::function so that it can call itself.
    std::string text_widget(const std::string& dialog) {
        std::function<std::string(const std::string&)> find = [&](const std::string& w) -> std::string {
            for (const auto& c : tcl.call({"winfo", "children", w}).strings()) {
                if (tcl.call({"winfo", "class", c}).str() == "Text") return c;
                auto f = find(c);
                if (!f.empty()) return f;
            }
            return "";
        };
        return find(dialog);
    }
    tk::Interp tcl;
};

TEST_F(UpdateDialogTest, AnswersByButtonKeyAndCloseButton) {
    struct Case {
        const char* name;
        std::function<void(UpdateDialogTest&, const std::string&)> act;
        bool result;
    };
    // Finds a button by the text it shows, so the cases do not depend on how the prompt nests its
    // frames.
    auto button = [](UpdateDialogTest& t, const std::string& d, const std::string& text) {
        std::function<std::string(const std::string&)> find = [&](const std::string& w) -> std::string {
            for (const auto& c : t.tcl.call({"winfo", "children", w}).strings()) {
                if (t.tcl.call({"winfo", "class", c}).str() == "Button" &&
                    t.tcl.call({c, "cget", "-text"}).str() == text)
                    return c;
                auto f = find(c);
                if (!f.empty()) return f;
            }
            return "";
        };
        return find(d);
    };
    // Return is sent to the change log because Tk's text widgets have a Return binding of their
    // own; the prompt must accept the update all the same.
    const Case cases[] = {
        {"立即更新", [&](auto& t, auto& d) { t.tcl.call({button(t, d, "立即更新"), "invoke"}); }, true},
        {"暂不更新", [&](auto& t, auto& d) { t.tcl.call({button(t, d, "暂不更新"), "invoke"}); }, false},
        {"Return in the change log", [](auto& t, auto& d) { t.key(t.text_widget(d), "<Return>"); }, true},
        {"Escape", [](auto& t, auto& d) { t.key(d, "<Escape>"); }, false},
        {"close button", [](auto& t, auto& d) {
             // Fetches the command registered for the close button and calls it, as Tk would when
             // the window manager asks the window to close. The inner call returns the command's
             // name, the outer one runs it.
             t.tcl.call({t.tcl.call({"wm", "protocol", d, "WM_DELETE_WINDOW"})});
         }, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open([&](const std::string& d) { c.act(*this, d); }), c.result) << c.name;
    }
}

TEST_F(UpdateDialogTest, IsAFixedModalWindowWithAReadOnlyChangeLog) {
    std::string long_log;
    for (int i = 0; i < 30; ++i) long_log += "第 " + std::to_string(i) + " 行 line with several words to wrap around\n";
    open([&](const std::string& d) {
        EXPECT_EQ(tcl.call({"wm", "title", d}).str(), "发现新版本");
        // Tk answers with one flag for width and one for height, so this means neither can be
        // changed.
        EXPECT_EQ(tcl.call({"wm", "resizable", d}).str(), "0 0");
        EXPECT_EQ(tcl.call({"winfo", "width", d}).as_int(), 650);
        EXPECT_EQ(tcl.call({"winfo", "height", d}).as_int(), 670);
        EXPECT_EQ(tcl.call({"grab", "current"}).str(), d);
        EXPECT_EQ(tcl.call({"wm", "transient", d}).str(), ".");
        auto text = text_widget(d);
        EXPECT_EQ(tcl.call({text, "cget", "-state"}).str(), "disabled");
        EXPECT_EQ(tcl.call({text, "cget", "-wrap"}).str(), "word");
        tcl.call({"focus", "-force", text});
        tcl.call({"event", "generate", text, "<KeyPress>", "-keysym", "a"});
        // A text widget keeps a final newline of its own, which end-1c leaves out. The typed "a"
        // must not appear in what remains.
        EXPECT_EQ(tcl.call({text, "get", "1.0", "end-1c"}).str(), long_log);
        // Longer than its 8 lines: it scrolls.
        auto view = tcl.call({text, "yview"}).strings();
        // yview gives the visible part as two fractions, top and bottom. A bottom below 1.0 means
        // that some of the 30 lines lie out of sight.
        EXPECT_LT(std::stod(view.at(1)), 1.0);
        // Closes the prompt without an answer, which is enough to let open() return.
        tcl.call({"destroy", d});
    }, long_log);
}

TEST_F(UpdateDialogTest, AnEmptyDateShowsTheVersionAlone) {
    EXPECT_EQ(UpdateDialog::latest_version_text("v1.0.8", ""), "v1.0.8");
    EXPECT_EQ(UpdateDialog::latest_version_text("v1.0.8", "2026-01-02"), "v1.0.8 (2026-01-02)");
    bool seen = false;
    open([&](const std::string& d) {
        std::function<void(const std::string&)> walk = [&](const std::string& w) {
            for (const auto& c : tcl.call({"winfo", "children", w}).strings()) {
                // The comparison is exact, so a label with empty brackets after the version would
                // not count.
                if (tcl.call({"winfo", "class", c}).str() == "Label" && tcl.call({c, "cget", "-text"}).str() == "v1.0.8")
                    seen = true;
                walk(c);
            }
        };
        walk(d);
        tcl.call({"destroy", d});
    }, "", "");
    // Checked outside the callback so that the test also fails if the walk found no such label or
    // never took place.
    EXPECT_TRUE(seen);
}

}  // namespace

// Tk 8.6 once crashed here: the main window clicked while a prompt was up,
// that prompt closed by the window manager, a new prompt given the focus.
TEST_F(UpdateDialogTest, OpensAgainAfterTheMainWindowWasClickedAndTheWindowManagerClosedIt) {
    // Fixes the size and corner of the main window so that the clicks at 20,20 below land inside
    // it.
    tcl.call({"wm", "geometry", ".", "300x200+0+0"});
    tcl.call({"update"});
    // Each round opens a new prompt in the same interpreter after the last one was closed this
    // way, so the sequence of close and reopen happens four times.
    for (int round = 0; round < 5; ++round) {
        bool answer = open([&](const std::string& d) {
            // -warp moves the real pointer along with the generated event, which brings the click
            // closer to a user's.
            tcl.call({"event", "generate", ".", "<ButtonPress-1>", "-warp", 1, "-x", 20, "-y", 20});
            tcl.call({"event", "generate", ".", "<ButtonRelease-1>", "-x", 20, "-y", 20});
            tcl.call({"update"});
            tcl.call({tcl.call({"wm", "protocol", d, "WM_DELETE_WINDOW"})});
        });
        EXPECT_FALSE(answer) << "round " << round;
    }
}
