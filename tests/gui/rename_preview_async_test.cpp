// The rename dialog's preview of many files, made on a worker and filled in
// slices: keys that come while it is made or filled, applying before it is
// complete, and the dialog going away halfway. Then a find expression that is
// slow on every name: never made on the GUI thread, its progress shown, and
// applying waiting visibly until the rows are there or "停止".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/file_names.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/main_window_fixture.hpp"
#include "support/name_gate.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"
#include "ui/window_style.hpp"

namespace {

namespace fs = std::filesystem;

class RenamePreviewAsync : public ::testing::Test {
protected:
    // Two chunks of the worker (4,096 files each) and several slices of the
    // fill; no more, as every file is made, read and renamed several times.
    static constexpr int kFiles = 4500;
    static constexpr int kGone = 4200;  // in the second chunk
    static_assert(kFiles >= 2 * renaming::RenameDialog::kInlinePreviewBelow);

    RenamePreviewAsync() {
        tcl.call({"option", "add", "*exportSelection", 0});
        for (int i = 0; i < kFiles; ++i) paths.push_back(platform::path_to_text(dir.write(name(i, "f"), "")));
        reopen(paths);
    }
    ~RenamePreviewAsync() override {
        dlg.reset();
        tcl.pump();
    }

    // As the main window does: the old dialog goes before the next one opens.
    void reopen(const std::vector<std::string>& files) {
        dlg.reset();
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", files, [this] { ++refreshed; });
        // One batch of rows per turn, so that a test can stop amid the fill.
        dlg->set_fill_turn(std::chrono::milliseconds(0));
    }
    static std::string name(int i, const std::string& stem) { return stem + std::to_string(i) + ".txt"; }
    // What the template `stem`[C] with the counter on gives the files still there.
    std::vector<std::string> counted(const std::string& stem, int gone = -1) const {
        std::vector<std::string> out;
        for (int i = 0; i < kFiles; ++i)
            if (i != gone) out.push_back(name(i + 1, stem));
        return out;
    }
    std::vector<std::string> shown_names() {
        std::vector<std::string> out;
        for (const auto& id : tcl.call({dlg->widgets().preview_tree, "children", ""}).elements())
            out.push_back(tcl.call({dlg->widgets().preview_tree, "set", id, "扩展新名称"}).str());
        return out;
    }
    std::string first_shown() {
        const auto ids = tcl.call({dlg->widgets().preview_tree, "children", ""}).elements();
        return ids.empty() ? "" : tcl.call({dlg->widgets().preview_tree, "set", ids[0], "扩展新名称"}).str();
    }
    std::set<std::string> folder() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) out.insert(e.path().filename().string());
        return out;
    }
    bool preview_done() {
        return testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); });
    }
    // Services one event at a time until done() holds, to stop at a chosen
    // point of a recomputation.
    bool step_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tcl.pump(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Placed, modal, opening preview complete, counter on: keys now only recompute.
    void ready_to_type() {
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
        tcl.call({dlg->widgets().counter.button, "invoke"});
    }
    void key(const std::string& text) { testsupport::type_text(tcl, dlg->widgets().filename_entry, text); }
    // The last key's recomputation has started: its timer has run and no row has come yet.
    bool recomputing() {
        return step_until([&] { return !dlg->settling(); }) && dlg->preview_pending();
    }
    // The last key's rows have begun to fill the table and more are to come.
    bool filling(const std::string& stem) {
        return step_until([&] { return first_shown() == name(1, stem) || !dlg->preview_pending(); }) &&
               dlg->preview_pending();
    }

    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    std::vector<std::string> paths;
    int refreshed = 0;
    std::unique_ptr<renaming::RenameDialog> dlg;
};

TEST_F(RenamePreviewAsync, OpensWithThePreviewOnItsWayAndTypingEndsInTheRulesNames) {
    EXPECT_TRUE(dlg->preview_pending());
    ASSERT_TRUE(preview_done());
    std::vector<std::string> own;
    for (int i = 0; i < kFiles; ++i) own.push_back(name(i, "f"));
    EXPECT_EQ(dlg->preview_names(), own);
    EXPECT_EQ(shown_names(), own);

    enum class Between { nothing, recomputing, filling };
    for (Between between : {Between::nothing, Between::recomputing, Between::filling}) {
        SCOPED_TRACE(between == Between::nothing ? "a burst of keys" : between == Between::recomputing ? "each key while the last one's rows are made" : "each key while the last one's rows fill the table");
        reopen(paths);
        ready_to_type();
        for (const std::string stem : {"a", "ab", "abc", "abcd", "Trip_"}) {
            if (stem == "Trip_") fs::remove(dir.path() / name(kGone, "f"));  // the last key sees it gone
            key(stem + "[C]");
            if (between == Between::recomputing) ASSERT_TRUE(recomputing());
            if (between == Between::filling) ASSERT_TRUE(filling(stem));
        }
        ASSERT_TRUE(preview_done());
        EXPECT_EQ(dlg->preview_names(), counted("Trip_", kGone));
        EXPECT_EQ(shown_names(), counted("Trip_", kGone));
        // A file left out keeps its index, and a later key brings back the row count.
        dir.write(name(kGone, "f"), "");
        key("Trip_[C]");
        ASSERT_TRUE(preview_done());
        EXPECT_EQ(dlg->preview_names(), counted("Trip_"));
        EXPECT_EQ(shown_names(), counted("Trip_"));
    }
}

TEST_F(RenamePreviewAsync, ApplyingRightAfterAKeyRenamesByTheCompletePreview) {
    for (const char* how : {"应用", "Return"}) {
        SCOPED_TRACE(how);
        std::vector<std::string> now;
        for (const auto& n : folder()) now.push_back(platform::path_to_text(dir.path() / n));
        std::sort(now.begin(), now.end(), [](const std::string& a, const std::string& b) {
            return fs::path(a).stem().string().size() < fs::path(b).stem().string().size() ||
                   (fs::path(a).stem().string().size() == fs::path(b).stem().string().size() && a < b);
        });
        reopen(now);
        ready_to_type();
        prompts.boxes.clear();
        const std::string stem = std::string(how) == "Return" ? "Tour_" : "Trip_";
        key(stem.substr(0, 2));
        key(stem + "[C]");
        if (std::string(how) == "Return") {
            prompts.answers = {true};
            tcl.call({"event", "generate", dlg->widgets().filename_entry, "<Return>"});
        } else {
            tcl.call({dlg->widgets().apply_button, "invoke"});
        }
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->is_open(); }));
        const std::vector<std::string> want = counted(stem);
        EXPECT_EQ(folder(), std::set<std::string>(want.begin(), want.end()));
        ASSERT_FALSE(prompts.boxes.empty());
        EXPECT_EQ(prompts.boxes.back().text, "成功重命名 " + std::to_string(kFiles) + " 个文件！");
    }
    EXPECT_EQ(refreshed, 2);
}

TEST_F(RenamePreviewAsync, TheDialogMayGoWhileRowsAreMadeOrFilled) {
    const std::set<std::string> before = folder();
    for (bool mid_fill : {false, true}) {
        for (bool destroyed : {false, true}) {
            SCOPED_TRACE(std::string(mid_fill ? "while filling" : "while the rows are made") +
                         (destroyed ? ", object destroyed" : ", closed with 取消"));
            reopen(paths);
            ready_to_type();
            key("gone_[C]");
            ASSERT_TRUE(mid_fill ? filling("gone_") : recomputing());
            if (destroyed)
                dlg.reset();
            else
                tcl.call({dlg->widgets().cancel_button, "invoke"});
            // Lets whatever the worker still posts come due on a dialog that is gone.
            tcl.pump_for(300);
            if (!destroyed) {
                EXPECT_FALSE(dlg->is_open());
                dlg.reset();
                tcl.pump_for(50);
            }
            EXPECT_EQ(folder(), before);
        }
    }
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_EQ(refreshed, 0);
}

// Few files, each name of which `(a+)+$` cannot match and backtracks over:
// one of the costliest names an expression can ask for. The session's name
// hook holds the worker in a chosen name, so the tests stop it where they like.
class RenamePreviewSlow : public ::testing::Test {
protected:
    static constexpr int kFiles = 8;
    static constexpr std::size_t kHeld = 3;

    RenamePreviewSlow() {
        for (int i = 0; i < kFiles; ++i)
            paths.push_back(platform::path_to_text(dir.write(std::string(200, 'a') + "b" + std::to_string(i) + ".txt", "")));
        before = folder();
        gate.never_hold_on(std::this_thread::get_id());
        open();
    }
    // Opened and settled, with the expression typed in and "[正则表达式]" yet to be turned on.
    void open() {
        dlg.reset();
        dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [this] { ++refreshed; });
        EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
        tcl.call({dlg->widgets().advanced.button, "invoke"});
        dlg->rule_list().add("replace");
        EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
        auto& view = dlg->rule_list();
        for (const auto& [key, text] : {std::pair{"find", "(a+)+$"}, {"replace", "x"}}) {
            tcl.call({view.editor_widget(key), "insert", 0, text});
            // Key events go to the focus on Windows, whatever window they name.
            tcl.call({"focus", "-force", view.editor_widget(key)});
            tcl.call({"update"});
            tcl.call({"event", "generate", view.editor_widget(key), "<KeyRelease>"});
        }
        EXPECT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->settling() && !dlg->preview_pending(); }));
        dlg->preview_session().set_name_hook(gate.hook());
    }
    ~RenamePreviewSlow() override {
        gate.release();
        dlg.reset();
        tcl.pump();
        EXPECT_TRUE(testsupport::eventually([] { return renaming::PreviewSession::workers_alive() == 0; }));
    }
    // "[正则表达式]" on: the expression's preview starts, held in name kHeld.
    void start_held() {
        gate.hold_at(kHeld);
        toggle_regex();
        ASSERT_TRUE(gate.wait_held());
        ASSERT_TRUE(dlg->preview_pending());
    }
    // The rule's "[正则表达式]".
    void toggle_regex() { tcl.call({dlg->rule_list().editor_widget("regex"), "invoke"}); }
    // fn from the event loop, as soon as it next runs.
    void soon(std::function<void()> fn) { tcl.call({"after", 0, tcl.command(std::move(fn), "probe")}); }
    std::string line() { return tcl.call({dlg->widgets().outcome_line, "cget", "-text"}).str(); }
    bool shown(const std::string& widget) { return tcl.call({"winfo", "ismapped", widget}).as_bool(); }
    std::set<std::string> folder() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) out.insert(e.path().filename().string());
        return out;
    }
    bool names_on_gui_thread() {
        for (const auto& id : gate.threads())
            if (id == std::this_thread::get_id()) return true;
        return false;
    }

    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    testsupport::NameGate gate;
    std::vector<std::string> paths;
    std::set<std::string> before;
    int refreshed = 0;
    std::unique_ptr<renaming::RenameDialog> dlg;
};

TEST_F(RenamePreviewSlow, TheWindowAnswersWhileTheNamesAreMadeAndTellsHowFarTheyHaveCome) {
    start_held();
    // The GUI thread goes round its event loop while the worker is in a name.
    bool answered = false;
    soon([&] { answered = gate.holding(); });
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return answered; }));
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return line() == "正在计算预览… 3/8"; })) << line();
    // A key meanwhile is taken at once, and its rows are the ones that come.
    tcl.call({dlg->widgets().filename_entry, "delete", 0, "end"});
    tcl.call({dlg->widgets().filename_entry, "insert", 0, "c"});
    tcl.call({"focus", "-force", dlg->widgets().filename_entry});
    tcl.call({"event", "generate", dlg->widgets().filename_entry, "<KeyRelease>"});
    gate.release();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    EXPECT_EQ(dlg->preview_names(), std::vector<std::string>(kFiles, "c.txt"));
    EXPECT_EQ(line().find("正在计算预览"), std::string::npos) << line();
    EXPECT_FALSE(names_on_gui_thread());
}

TEST_F(RenamePreviewSlow, ApplyingWaitsVisiblyForTheRowsAndStopEndsTheWaitWithoutRenaming) {
    for (const std::string how : {"应用", "确定"}) {
        SCOPED_TRACE(how);
        start_held();
        bool waited_visibly = false;
        soon([&] {
            tcl.call({"update", "idletasks"});
            waited_visibly = shown(dlg->widgets().stop_button) && !shown(dlg->widgets().apply_button) &&
                             line().rfind("正在计算预览… ", 0) == 0;
            tcl.call({dlg->widgets().stop_button, "invoke"});
        });
        prompts.answers = {true};
        tcl.call({how == "应用" ? dlg->widgets().apply_button : dlg->widgets().confirm_button, "invoke"});
        // Back from the wait: nothing renamed, the dialog as it was, the rows still on their way.
        EXPECT_TRUE(waited_visibly);
        EXPECT_TRUE(dlg->is_open());
        EXPECT_TRUE(dlg->preview_pending());
        EXPECT_TRUE(gate.holding());
        EXPECT_EQ(folder(), before);
        tcl.call({"update", "idletasks"});
        EXPECT_TRUE(shown(dlg->widgets().apply_button));
        EXPECT_FALSE(shown(dlg->widgets().stop_button));
        // Its rows still come.
        gate.release();
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
        EXPECT_EQ(dlg->preview_names().size(), static_cast<std::size_t>(kFiles));
        // "[正则表达式]" off again, for the next round.
        gate.reset();
        toggle_regex();
        ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    }
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(folder(), before);
}

TEST_F(RenamePreviewSlow, ClosingTheDialogEndsItsWorkerAmidTheList) {
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "object destroyed" : "closed with 取消");
        start_held();
        // Closed while the worker is amid a name: a name costs milliseconds
        // only, so once released the list could end before any close came.
        if (destroyed)
            dlg.reset();
        else
            tcl.call({dlg->widgets().cancel_button, "invoke"});
        gate.release();
        EXPECT_TRUE(testsupport::eventually([] { return renaming::PreviewSession::workers_alive() == 0; }));
        EXPECT_LT(gate.seen().size(), static_cast<std::size_t>(kFiles));
        // What the worker posted before it ended comes due on a dialog that is gone.
        tcl.pump_for(50);
        if (!destroyed) EXPECT_FALSE(dlg->is_open());
        gate.reset();
        open();
    }
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(RenamePreviewSlow, APreviewThatFailsSaysSoInRedUnderTheTable) {
    gate.fail_at(7);
    toggle_regex();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    EXPECT_EQ(line(), "更新预览时出错: 读取失败");
    EXPECT_EQ(tcl.call({dlg->widgets().outcome_line, "cget", "-foreground"}).str(), ui::colour::error_text);
    // The rows before it stand; the next recomputation clears the line.
    EXPECT_EQ(dlg->preview_names().size(), 7u);
    gate.reset();
    toggle_regex();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] { return !dlg->preview_pending(); }));
    EXPECT_EQ(line().find("更新预览时出错"), std::string::npos);
}

}  // namespace

namespace {

// `(a+)+$` cannot finish on these names within its budget: each row is red
// with the reason, and applying leaves every file as it is and says why.
TEST_F(RenamePreviewSlow, ANameTheExpressionCannotFinishIsRedAndApplyingLeavesItSaying) {
    toggle_regex();
    ASSERT_TRUE(testsupport::pump_until(tcl, [&] {
        return !dlg->preview_pending() && dlg->outcomes().size() == static_cast<std::size_t>(kFiles);
    }));
    for (std::size_t k = 0; k < kFiles; ++k) {
        EXPECT_EQ(dlg->outcomes()[k].kind, renaming::RenameOutcome::Kind::fails);
        EXPECT_EQ(renaming::outcome_tip(dlg->outcomes()[k], platform::display_text), "无法重命名: 表达式过于复杂");
        EXPECT_EQ(tcl.call({dlg->widgets().preview_tree, "item", "r" + std::to_string(k), "-tags"}).str(), "fails");
    }
    EXPECT_NE(line().find("8 个名称无效"), std::string::npos) << line();
    dlg->apply_rename();
    ASSERT_FALSE(prompts.boxes.empty());
    const std::string& said = prompts.boxes.back().text;
    EXPECT_NE(said.find(std::string(200, 'a') + "b0.txt: 表达式过于复杂"), std::string::npos) << said;
    EXPECT_EQ(folder(), before);
}

}  // namespace
