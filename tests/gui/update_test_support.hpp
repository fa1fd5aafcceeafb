#pragma once
// Shared pieces of the update GUI tests: a checker against the local HTTPS
// server, HOME in a temporary folder, and helpers that find and answer the
// prompt and read the progress window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/home_switch.hpp"
#include "support/https_server.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"
#include "ui/interp.hpp"
#include "update/ui/download_window.hpp"
#include "update/ui/update_checker.hpp"

namespace updatetest {

// What the prompt showed when it was answered.
struct PromptSeen {
    std::string current;
    std::string latest;
    std::string changelog;
};

class UpdateGuiTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<testsupport::HttpsServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    UpdateGuiTest();
    ~UpdateGuiTest() override;

    // A checker for the running version v1.0.7 with checker_settings, against
    // base_url when one is given.
    update::UpdateChecker& checker(const std::string& base_url = {});
    // The local server, trusted, and the released waits; a test changes them
    // before its first checker().
    update::CheckerSettings checker_settings;
    // The version record the server hands out.
    void serve_record(const std::string& bytes, int status = 0);
    void serve_archive(const std::string& file_name, const testsupport::Route& route);

    // Waits until checker_'s workers have ended and runs what they posted.
    bool workers_done();
    // Services events until pred holds or the time is up; returns pred().
    bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds limit = testsupport::kWaitLimit) {
        return testsupport::pump_until(tcl, pred, limit);
    }

    // Answers the next prompt ("立即更新" when yes) as soon as it shows, and notes what it showed.
    void answer_prompt(bool yes);
    std::vector<PromptSeen> prompts_seen;

    // Toplevels whose title is `title`.
    std::vector<std::string> windows_titled(const std::string& title);
    std::optional<std::string> progress_window();
    // The widget under `root` whose -text is `text`.
    std::optional<std::string> find_by_text(const std::string& root, const std::string& text);
    // The widgets of an open progress window of checker_, by its path.
    const update::DownloadWindow::Widgets& progress_widgets(const std::string& window);
    // Status line, speed line and bar value of a progress window.
    std::string progress_label(const std::string& window, int index);  // 0 status, 1 speed
    double progress_value(const std::string& window);

    std::filesystem::path downloads() const { return home.path() / "Downloads"; }
    const std::vector<testsupport::ShownBox>& boxes() const { return recorder.boxes; }

    static std::unique_ptr<testsupport::HttpsServer> server_;
    tk::Interp tcl;
    testsupport::PromptRecorder recorder;
    testsupport::TempDir home;
    std::unique_ptr<update::UpdateChecker> checker_;

private:
    std::unique_ptr<testsupport::HomeSwitch> home_switch_;
    std::string answer_cmd_;
};

std::string record(const std::string& version, const std::string& extra = {});

}  // namespace updatetest
