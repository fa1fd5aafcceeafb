// The main window's own update checks, against the local server: Alt+U asks
// on demand and shows what it learnt; the silent check at start-up comes
// after its delay and speaks only of a newer version.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/ui/file_rename_tool.hpp"
#include "update_test_support.hpp"

namespace {

using namespace updatetest;
using namespace std::chrono_literals;
using ui::BoxKind;

const std::string kNewer = "v99.0.0";

class MainWindowUpdates : public UpdateGuiTest {
protected:
    ~MainWindowUpdates() override { tool.reset(); }

    // The main window on the local server; its silent check comes `delay` after it is built.
    void open_main_window(std::chrono::milliseconds delay) {
        tool = std::make_unique<app::FileRenameTool>(tcl, recorder,
                                                     app::FileRenameTool::Settings{checker_settings, delay});
        tcl.pump();
    }
    // How often the version record has been asked for, since the server started.
    static int record_requests() {
        int n = 0;
        for (const auto& line : server_->requests()) n += line == "GET " + std::string(update::kVersionRecordPath);
        return n;
    }
    void expect_offered_once() {
        ASSERT_EQ(prompts_seen.size(), 1u);
        EXPECT_EQ(prompts_seen[0].current, app::kVersion);
        EXPECT_EQ(prompts_seen[0].latest, kNewer);
    }

    std::unique_ptr<app::FileRenameTool> tool;
};

TEST_F(MainWindowUpdates, AltUChecksOnDemandAndShowsTheOutcome) {
    open_main_window(1h);  // the silent check stays out of the way
    struct Case {
        const char* key;
        std::string record;  // empty: none served
        bool offered;        // the prompt shows (and is declined), and no box
        BoxKind kind;
        std::string title;
        std::string text_start;
    };
    const Case cases[] = {
        {"<Alt-u>", record(kNewer), true, {}, {}, {}},
        {"<Alt-U>", record(app::kVersion), false, BoxKind::information, "检查更新",
         "您已经使用的是最新版本：" + std::string(app::kVersion)},
        {"<Alt-u>", {}, false, BoxKind::error, "检查更新失败", "无法连接到更新服务器："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + (" " + c.record));
        server_->clear_routes();
        recorder.boxes.clear();
        prompts_seen.clear();
        if (!c.record.empty()) serve_record(c.record);
        if (c.offered) answer_prompt(false);
        const int asked = record_requests();

        tcl.call({"focus", "-force", tool->widgets().file_tree});
        tcl.call({"update"});
        tcl.call({"event", "generate", tool->widgets().file_tree, c.key});
        // The check runs on a worker; what it posted runs once it has ended.
        ASSERT_TRUE(pump_until([&] { return record_requests() > asked && !tool->update_checker().workers_running(); }));
        tcl.pump();

        EXPECT_EQ(record_requests(), asked + 1);
        if (c.offered) {
            expect_offered_once();
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_TRUE(prompts_seen.empty());
            ASSERT_EQ(boxes().size(), 1u);
            EXPECT_EQ(boxes()[0].kind, c.kind);
            EXPECT_EQ(boxes()[0].title, c.title);
            EXPECT_EQ(boxes()[0].text.rfind(c.text_start, 0), 0u) << boxes()[0].text;
        }
    }
}

struct StartUpCase {
    const char* name;
    std::string record;  // empty: none served
    bool offered;
};

class SilentStartUpCheck : public MainWindowUpdates, public testing::WithParamInterface<StartUpCase> {};

TEST_P(SilentStartUpCheck, ComesAfterItsDelayAndOffersOnlyANewerVersion) {
    const auto& c = GetParam();
    if (!c.record.empty()) serve_record(c.record);
    if (c.offered) answer_prompt(false);
    const int asked = record_requests();
    open_main_window(300ms);
    // The silent check runs on the GUI thread: once the record has been
    // asked for, the check is over.
    ASSERT_TRUE(pump_until([&] { return record_requests() > asked; }));
    if (c.offered)
        expect_offered_once();
    else
        EXPECT_TRUE(prompts_seen.empty());
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(windows_titled("发现新版本").empty());
}

INSTANTIATE_TEST_SUITE_P(Records, SilentStartUpCheck,
                         testing::Values(StartUpCase{"newer", record(kNewer), true},
                                         StartUpCase{"running", record(app::kVersion), false},
                                         StartUpCase{"missing", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
