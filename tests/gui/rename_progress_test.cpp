// A long batch through the real rename dialog: its progress shows, the
// windows keep answering, it cannot start twice, and it can be stopped.
// Each rename is slowed by the renamer the dialog is given, which can also
// hold the batch midway until the test has looked or pressed "停止".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <system_error>
#include <thread>

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/ui/rename_dialog.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "ui/interp.hpp"

namespace {

namespace fs = std::filesystem;

class RenameProgress : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i)
            paths.push_back(platform::path_to_text(dir.write("f" + std::to_string(i) + ".txt", std::to_string(i))));
        dlg = std::make_unique<renaming::RenameDialog>(
            tcl, prompts, ".", paths, [&] { ++refreshed; }, [this](const fs::path& from, const fs::path& to) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms.load()));
                if (++renames == kHeldAfter && holding) {
                    std::unique_lock lock(gate_mutex);
                    held = true;
                    gate.wait_for(lock, std::chrono::seconds(60), [this] { return released; });
                }
                if (from.filename() == failing) throw std::system_error(std::make_error_code(std::errc::permission_denied));
                platform::rename_no_replace(from, to);
            });
        tcl.pump();
        tcl.call({dlg->widgets().filename_entry, "delete", 0, "end"});
        tcl.call({dlg->widgets().filename_entry, "insert", 0, "new"});
        dlg->update_preview();
        tcl.call({"bind", dlg->widgets().progress_row, "<Map>", tcl.command([this] { progress_shown = true; }, "shown")});
    }
    void TearDown() override {
        // A probe that did not come due must not outlive the test's locals.
        for (const auto& id : probes) tcl.call({"after", "cancel", id});
        dlg.reset();
        tcl.pump();
    }
    // Runs `fn` once, from the event loop, while the batch is held after its
    // first kHeldAfter renames and `ready` holds: midway, however fast or
    // slow the machine. The batch goes on once `fn` has run.
    void midway(std::function<void()> fn, std::function<bool()> ready = [] { return true; }) {
        holding = true;
        poll(std::make_shared<std::function<void()>>(std::move(fn)), std::move(ready));
    }
    void poll(std::shared_ptr<std::function<void()>> fn, std::function<bool()> ready) {
        probes.push_back(tcl.call({"after", 5, tcl.command([this, fn, ready] {
                                       bool now;
                                       {
                                           const std::lock_guard lock(gate_mutex);
                                           now = held;
                                       }
                                       if (!now || !ready()) return poll(fn, ready);
                                       (*fn)();
                                       {
                                           const std::lock_guard lock(gate_mutex);
                                           released = true;
                                       }
                                       gate.notify_all();
                                   }, "probe")})
                             .str());
    }
    std::size_t renamed_on_disk() const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) n += e.path().filename().string().rfind("new", 0) == 0;
        return n;
    }

    // Every file but the first asks for a name taken by then, and gets the
    // number its yellow row foretold: the summary names none of them.
    static std::string summary(std::size_t renamed) { return "成功重命名 " + std::to_string(renamed) + " 个文件！"; }

    static constexpr int kFiles = 120;
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    std::vector<std::string> paths;
    // Each rename waits this long first, on the batch's worker thread.
    std::atomic<int> pause_ms{0};
    static constexpr int kHeldAfter = 20;
    std::atomic<int> renames{0};
    std::atomic<bool> holding{false};
    std::mutex gate_mutex;
    std::condition_variable gate;
    bool held = false, released = false;
    fs::path failing;  // the name of a file whose rename fails, set before applying
    std::unique_ptr<renaming::RenameDialog> dlg;
    std::vector<std::string> probes;
    bool progress_shown = false;
    int refreshed = 0;
};

TEST_F(RenameProgress, ALongBatchShowsItsProgressAndCannotStartTwice) {
    pause_ms = 10;
    bool probed = false;
    const auto progress_label = [&] { return tcl.call({dlg->widgets().progress_label, "cget", "-text"}).str(); };
    midway([&] {
        probed = true;
        EXPECT_TRUE(dlg->applying());
        EXPECT_TRUE(tcl.call({"winfo", "ismapped", dlg->widgets().progress_row}).as_bool());
        EXPECT_TRUE(tcl.call({"winfo", "ismapped", dlg->widgets().progress_bar}).as_bool());
        EXPECT_FALSE(tcl.call({"winfo", "ismapped", dlg->widgets().apply_button}).as_bool());
        const std::string text = progress_label();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, std::regex("(\\d+)/120"))) << text;
        const int done = std::stoi(m[1]);
        EXPECT_GT(done, 0);
        EXPECT_LT(done, kFiles);
        EXPECT_EQ(tcl.call({dlg->widgets().progress_bar, "cget", "-value"}).as_double(), done);
        // Every way of starting or leaving is refused while it runs.
        dlg->apply_rename();
        tcl.call({dlg->widgets().confirm_button, "invoke"});
        tcl.call({"event", "generate", dlg->dialog, "<Return>"});
        tcl.call({"wm", "protocol", dlg->dialog, "WM_DELETE_WINDOW"});
        dlg->close();
        dlg->undo_rename();
        EXPECT_TRUE(dlg->is_open());
        EXPECT_TRUE(prompts.boxes.empty());
    }, [&] {
        // The progress has come up (after its delay) with what the worker did.
        std::smatch m;
        const std::string text = progress_label();
        return tcl.call({"winfo", "ismapped", dlg->widgets().progress_bar}).as_bool() &&
               std::regex_match(text, m, std::regex("(\\d+)/120")) && std::stoi(m[1]) > 0;
    });
    tcl.call({dlg->widgets().apply_button, "invoke"});
    EXPECT_TRUE(probed) << "the event loop did not run while the batch did";
    EXPECT_TRUE(progress_shown);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, "成功");
    EXPECT_EQ(prompts.boxes[0].text, summary(120));
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(renamed_on_disk(), 120u);
    EXPECT_EQ(testsupport::read_file(dir.path() / "new_37.txt"), "37");
}

TEST_F(RenameProgress, AStoppedBatchReportsWhatItDid) {
    pause_ms = 10;
    midway([&] { tcl.call({dlg->widgets().stop_button, "invoke"}); });
    tcl.call({dlg->widgets().apply_button, "invoke"});
    ASSERT_EQ(prompts.boxes.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(prompts.boxes[0].text, m, std::regex("已停止：重命名了 (\\d+) 个文件，其余 (\\d+) 个未改动。")))
        << prompts.boxes[0].text;
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::information);
    EXPECT_EQ(prompts.boxes[0].title, "已停止");
    const std::size_t done = std::stoul(m[1]);
    EXPECT_EQ(done + std::stoul(m[2]), 120u);
    EXPECT_GT(done, 0u);
    EXPECT_LT(done, 120u);
    EXPECT_EQ(renamed_on_disk(), done);
    // The first `done` files moved, in list order; the rest kept their names.
    for (std::size_t i = 0; i < 120; ++i) {
        const std::string name = i == 0 ? "new.txt" : "new_" + std::to_string(i) + ".txt";
        EXPECT_EQ(fs::exists(dir.path() / name), i < done) << i;
        EXPECT_EQ(fs::exists(platform::text_to_path(paths[i])), i >= done) << i;
    }
    EXPECT_EQ(refreshed, 1);
}

// A failure before the stop is listed; the files after it got other numbers
// than their rows foretold, since the failed file left its name free.
TEST_F(RenameProgress, AStoppedBatchListsItsFailuresAndSurprises) {
    pause_ms = 10;
    failing = "f2.txt";
    midway([&] { tcl.call({dlg->widgets().stop_button, "invoke"}); });
    tcl.call({dlg->widgets().apply_button, "invoke"});
    ASSERT_EQ(prompts.boxes.size(), 1u);
    const std::string& text = prompts.boxes[0].text;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("^已停止：重命名了 (\\d+) 个文件，其余 (\\d+) 个未改动。\n")))
        << text;
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[0].title, "已停止");
    const std::size_t renamed = std::stoul(m[1]);
    ASSERT_GE(renamed, 7u);  // five surprises to list
    EXPECT_EQ(renamed + std::stoul(m[2]), 120u);
    EXPECT_EQ(renamed_on_disk(), renamed);
    const std::string denied = platform::error_text(std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(m.suffix().str(),
              "其中失败 1 个:\nf2.txt: " + denied + "\n其中 " + std::to_string(renamed - 2) +
                  " 个文件的名称与预览不同:\nf3.txt → new_2.txt（预览：new_3.txt）\nf4.txt → new_3.txt（预览：new_4.txt）"
                  "\nf5.txt → new_4.txt（预览：new_5.txt）\nf6.txt → new_5.txt（预览：new_6.txt）"
                  "\nf7.txt → new_6.txt（预览：new_7.txt）");
    EXPECT_TRUE(fs::exists(platform::text_to_path(paths[2])));
}

TEST_F(RenameProgress, AShortBatchNeverShowsIt) {
    const auto started = std::chrono::steady_clock::now();
    tcl.call({dlg->widgets().apply_button, "invoke"});
    // A machine too busy to rename the files within the delay may show it, and rightly.
    if (std::chrono::steady_clock::now() - started < renaming::RenameDialog::kProgressDelay) EXPECT_FALSE(progress_shown);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, summary(120));
}

}  // namespace
