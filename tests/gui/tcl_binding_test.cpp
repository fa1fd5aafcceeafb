/*
 * Drives a real Tcl/Tk interpreter through the C++ binding and checks that texts, errors and
 * callbacks cross the border intact. Apart from the naming check, the cases share a fixture that
 * plants a canary procedure before the test and looks afterwards whether a text set it off. Cases
 * that need a window build it under .t, which the fixture destroys at the end. Timers and work
 * posted from another thread run only while events are served, so those cases pump or call update
 * before they look at results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "support/waiting.hpp"
#include "ui/interp.hpp"
#include "ui/table.hpp"
#include "ui/window.hpp"

namespace {

// Texts that would run code if they ever became part of a script.
const char* const kHostile[] = {
    "a} [canary] $x {b \\ \"",
    "[exec touch PWNED]",
    "{*}[canary]",
    "-command",
    "$env(HOME) ;canary; \\",
    "emoji 📂 and 中文",
    "tab\there\nnewline",
};

// GoogleTest builds a new fixture object for each test, so each starts with its own interpreter
// and none of the variables or procedures of the one before.
class TclBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // A file left by an earlier failed run would otherwise fail the check in TearDown.
        std::filesystem::remove("PWNED");
        // The body names the variable with a leading :: because a plain name inside a procedure
        // would be local and vanish when it returns.
        tcl.call({"proc", "canary", "", "set ::canary_ran 1"});
        // Set up front so that TearDown has a value to read in tests where the canary stays
        // silent.
        tcl.set_var("canary_ran", 0);
    }
    void TearDown() override {
        EXPECT_FALSE(tcl.get_var("canary_ran").as_bool()) << "a text was evaluated as script";
        EXPECT_FALSE(std::filesystem::exists("PWNED"));
        // Tk ignores a destroy for a window that does not exist, so tests that never make .t end
        // here without an error.
        tcl.call({"destroy", ".t"});
    }
    tk::Interp tcl;
};

// The desktop ties a window to its launcher by WM_CLASS, which Tk takes
// from the application's name and class.
TEST(TclApplication, IsNamedAndClassedAsFilora) {
    tk::Interp tcl;
    EXPECT_EQ(tcl.call({"winfo", "class", "."}).str(), "Filora");
    EXPECT_EQ(tcl.call({"tk", "appname"}).str().rfind("filora", 0), 0u);  // "filora #2" beside another
}

TEST_F(TclBinding, HostileTextsRoundTripThroughWidgetsUnchanged) {
    tcl.call({"toplevel", ".t"});
    // The column names go in as one list value, because -columns takes a single word.
    tcl.call({"ttk::treeview", ".t.tree", "-columns", tk::Obj::list({"a", "b"}), "-show", "headings"});
    int i = 0;
    for (const char* text : kHostile) {
        std::string label = ".t.l" + std::to_string(i);
        std::string button = ".t.b" + std::to_string(i);
        tcl.call({"label", label, "-text", text});
        tcl.call({"button", button, "-text", text});
        // The empty string is the treeview's invisible root item, so this adds a top-level row. Tk
        // makes up the row's id and returns it, and the read-back below needs it.
        std::string row = tcl.call({".t.tree", "insert", "", "end", "-values", tk::Obj::list({text, text})}).str();
        EXPECT_EQ(tcl.call({label, "cget", "-text"}).str(), text);
        EXPECT_EQ(tcl.call({button, "cget", "-text"}).str(), text);
        // The result is a Tcl list that is split again here. Texts with an unbalanced brace or a
        // trailing backslash survive only if they were quoted properly as list elements.
        auto values = tcl.call({".t.tree", "item", row, "-values"}).strings();
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], text);
        EXPECT_EQ(values[1], text);
        ++i;
    }
    // Lets pending events be handled while the hostile texts are still on show, so that an
    // evaluation at this stage also trips the canary before TearDown reads it.
    tcl.pump();
}

// Rows reach the table as given, in order, under their ids, and take new
// values in place; a table whose command a script wraps gets them through the
// wrapper; a refused row stops the filling with Tk's message and leaves the
// rows before it.
TEST_F(TclBinding, RowWriterWritesThroughTheWidgetCommandAsItStands) {
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "wrapped command" : "widget command");
        tcl.call({"toplevel", ".t"});
        tcl.call({"ttk::treeview", ".t.tree", "-columns", tk::Obj::list({"a", "b"}), "-show", "headings"});
        tcl.set_var("wrapped_calls", 0);
        if (wrapped) {
            // Renaming moves only the command; the window keeps its path. The procedure defined
            // next takes over the old name, so calls to .t.tree pass through it.
            tcl.call({"rename", ".t.tree", "::wrapped_tree"});
            // Building the forwarded call with list keeps each argument a single word. uplevel
            // evaluates what it is given, so pasting $args in as text would run the hostile rows
            // as script.
            tcl.call({"proc", ".t.tree", "args", "incr ::wrapped_calls; uplevel 1 [list ::wrapped_tree {*}$args]"});
        }
        {
            ui::RowWriter table(tcl, ".t.tree");
            int i = 0;
            for (const char* text : kHostile) table.append("r" + std::to_string(i++), tk::Obj::list({text, "x"}));
            table.append(tk::Obj::list({"unnamed", "y"}));
            // The id r0 was taken by the first append, so Tk must refuse this one, and its message
            // has to name the id.
            try {
                table.append("r0", tk::Obj::list({"again", "z"}));
                ADD_FAILURE() << "a second row under one id went in";
            } catch (const tk::TclError& e) {
                EXPECT_NE(std::string(e.what()).find("r0"), std::string::npos) << e.what();
            }
            // Comes after the refusal on purpose: the writer must still work once an append has
            // thrown.
            table.set_values("r1", tk::Obj::list({kHostile[0], "changed"}));
        }
        // Seven hostile rows, the unnamed row, the refused row and the change of r1 make 10 calls.
        // The refused one counts too, because the wrapper increments before it forwards. Without
        // the wrapper nothing touches the counter and it stays 0.
        EXPECT_EQ(tcl.get_var("wrapped_calls").as_int(), wrapped ? static_cast<long long>(std::size(kHostile)) + 3 : 0);
        const auto ids = tcl.call({".t.tree", "children", ""}).strings();
        // Seven rows with ids plus the unnamed one make eight; the refused duplicate must not have
        // left a ninth.
        ASSERT_EQ(ids.size(), std::size(kHostile) + 1);
        for (std::size_t i = 0; i < std::size(kHostile); ++i) {
            EXPECT_EQ(ids[i], "r" + std::to_string(i));
            EXPECT_EQ(tcl.call({".t.tree", "item", ids[i], "-values"}).strings(),
                      (i == 1 ? std::vector<std::string>{kHostile[0], "changed"}
                              : std::vector<std::string>{kHostile[i], "x"}));
        }
        EXPECT_EQ(tcl.call({".t.tree", "item", ids.back(), "-values"}).strings(),
                  (std::vector<std::string>{"unnamed", "y"}));
        tcl.call({"destroy", ".t"});
        // Destroying the window does not remove the procedure that took over its name, so it is
        // deleted here by renaming it to nothing.
        if (wrapped) tcl.call({"rename", ".t.tree", ""});
    }
}

// Two windows of one kind (an old dialog and its successor) ask for variables
// under the same hints; closing the old one leaves the new one's alone.
TEST_F(TclBinding, AClosingWindowUnsetsOnlyItsOwnVariables) {
    tcl.call({"toplevel", ".t"});
    // Held by pointer so that it can be destroyed while the newer window is still alive.
    auto older = std::make_unique<ui::Window>(tcl, ".t.older");
    ui::Window newer(tcl, ".t.newer");
    // Both windows use the hint "check" but start from different values, 0 and 1, so the last
    // check can tell whose variable survived.
    const std::string old_var = older->variable("check", 0);
    const std::string new_var = newer.variable("check", 1);
    ASSERT_NE(old_var, new_var);
    // Closing and then destroying covers both moments at which a window could unset variables; the
    // newer one's must outlast them both.
    older->close();
    older.reset();
    EXPECT_TRUE(tcl.call({"info", "exists", new_var}).as_bool());
    EXPECT_FALSE(tcl.call({"info", "exists", old_var}).as_bool());
    EXPECT_EQ(tcl.get_var(new_var).as_int(), 1);
}

TEST_F(TclBinding, TextsBeyondTheBasicPlaneSurviveTclStringCommands) {
    std::string text = "📂 文件 \xF0\x9F\x98\x80";
    // None of these characters has an upper case, so the result must equal the input after a trip
    // through Tcl's own string handling.
    tk::Obj upper = tcl.call({"string", "toupper", text});
    EXPECT_EQ(upper.str(), text);
    EXPECT_EQ(tcl.call({"string", "length", "📂"}).as_int(), 2);  // a surrogate pair in Tcl 8.6
}

TEST_F(TclBinding, StrayBytesAndNulNeverReachTclRaw) {
    // The explicit length keeps the part after the NUL; built from the bare literal, the string
    // would end at "a".
    std::string with_nul("a\0b", 3);
    EXPECT_EQ(tcl.call({"string", "length", with_nul}).as_int(), 3);
    EXPECT_EQ(tcl.call({"set", "x", with_nul}).str(), with_nul);
    // A byte that is not valid UTF-8 comes back as the replacement character U+FFFD, which is EF
    // BF BD in UTF-8. The literals are split because "b" is a hex digit and would be read as part
    // of the escape.
    EXPECT_EQ(tcl.call({"set", "x", "bad\xFF" "byte"}).str(), "bad\xEF\xBF\xBD" "byte");
}

TEST_F(TclBinding, CallbackExceptionsAreReportedAndTheLoopGoesOn) {
    int after_calls = 0;
    auto failing = tcl.command([] { throw std::runtime_error("boom"); });
    auto counting = tcl.command([&] { ++after_calls; });
    testing::internal::CaptureStderr();
    // Timers due at the same time run in the order they were made, so once the counter moves the
    // failing callback has already run and its report has been captured.
    tcl.call({"after", "0", failing});
    tcl.call({"after", "0", counting});
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return after_calls > 0; }));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("boom"), std::string::npos);
    EXPECT_NE(err.find("Traceback"), std::string::npos);
    EXPECT_EQ(after_calls, 1);
}

TEST_F(TclBinding, BackgroundErrorsGoToStderrNotADialog) {
    testing::internal::CaptureStderr();
    // This is a script that fails inside the event loop, where no C++ caller is waiting to receive
    // the error.
    tcl.call({"after", "0", "error bgfail"});
    tcl.call({"update"});  // runs the due timer, then the error's report at idle
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("bgfail"), std::string::npos);
    // Tk's stock handler for background errors opens a dialog under this path.
    EXPECT_FALSE(tcl.widget_exists(".bgerrorDialog"));
}

// What a script prints goes where the program's own lines go (and with them
// into the Windows build's diagnostic log), console or not.
TEST_F(TclBinding, TclsStandardChannelsWriteThroughTheProgramsStreams) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    tcl.call({"puts", "stdout", "输出 out"});
    tcl.call({"puts", "stderr", "错误 err"});
    // puts adds the newline. Comparing whole outputs also catches a text that went to the wrong
    // stream or was written twice.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "错误 err\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "输出 out\n");
}

TEST_F(TclBinding, CallbacksReceiveSubstitutedFieldsAsWords) {
    std::vector<std::string> got;
    auto cmd = tcl.command(tk::Callback([&](const tk::Args& args) {
        for (const auto& a : args) got.push_back(a.str());
    }));
    // The words look like a command and a variable but must arrive as written. Substitution would
    // run the canary, or fail because x is not set.
    tcl.call({cmd, "[canary]", "$x"});
    EXPECT_EQ(got, (std::vector<std::string>{"[canary]", "$x"}));
}

TEST_F(TclBinding, PostedWorkRunsOnTheGuiThread) {
    std::thread::id ran_on;
    bool ran = false;
    std::thread worker([&] {
        tcl.post([&] {
            ran_on = std::this_thread::get_id();
            ran = true;
        });
    });
    // Joining before any event is served shows that post() does not wait for its work to run,
    // since waiting would deadlock here. It also leaves this thread's pumping as the way for the
    // work to get done.
    worker.join();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return ran; }));
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

}  // namespace
