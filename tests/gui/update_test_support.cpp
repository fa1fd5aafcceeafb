/*
 * Backs tests that run an update checker against an HTTPS server shared by the suite. A test sets
 * its routes and settings first, then calls checker(), which builds the checker on first use.
 * After that the helpers find windows by title, read their widgets through the interpreter, and
 * pump its event loop until workers end. The prompt is answered from a Tcl timer, which leaves
 * what it read in prompts_seen.
 */
#include "update_test_support.hpp"

#include <cstdlib>
#include <stdexcept>

namespace updatetest {

std::unique_ptr<testsupport::HttpsServer> UpdateGuiTest::server_;

std::string record(const std::string& version, const std::string& extra) {
    // The text of extra goes in as it stands, so it brings its own leading comma: version 1.0.8
    // with ,"a":1 gives {"version":"1.0.8","a":1}.
    return "{\"version\":\"" + version + "\"" + extra + "}";
}

UpdateGuiTest::UpdateGuiTest() {
    home_switch_ = std::make_unique<testsupport::HomeSwitch>(home.path());
    // Routes outlive a test because the server belongs to the suite; SetUpTestSuite has to create
    // it before this runs.
    server_->clear_routes();
    checker_settings.base_url = server_->base_url();
    checker_settings.ca_file = server_->ca_file();
}

UpdateGuiTest::~UpdateGuiTest() {
    // home_switch_ is declared after checker_, so the implicit order would drop it first.
    // Resetting by hand ends the checker while the home folder is still switched.
    checker_.reset();
    home_switch_.reset();
}

update::UpdateChecker& UpdateGuiTest::checker(const std::string& base_url) {
    // Settings and base_url count on the first call; later calls return the same checker and
    // ignore the argument.
    if (!checker_) {
        update::CheckerSettings settings = checker_settings;
        if (!base_url.empty()) settings.base_url = base_url;
        checker_ = std::make_unique<update::UpdateChecker>(tcl, recorder, ".", "v1.0.7", settings);
    }
    return *checker_;
}

void UpdateGuiTest::serve_record(const std::string& bytes, int status) {
    testsupport::Route r;
    r.body = bytes;
    r.status = status;
    server_->set_route(update::kVersionRecordPath, r);
}

void UpdateGuiTest::serve_archive(const std::string& file_name, const testsupport::Route& route) {
    server_->set_route(std::string(update::kReleasesPath) + "/" + file_name, route);
}

bool UpdateGuiTest::workers_done() {
    // Having no checker counts as done.
    if (!pump_until([&] { return !checker_ || !checker_->workers_running(); })) return false;
    // A worker may post just before it ends, so one more pump runs what is left.
    tcl.pump();
    return true;
}

std::vector<std::string> UpdateGuiTest::windows_titled(const std::string& title) {
    std::vector<std::string> out;
    for (const auto& w : tcl.call({"winfo", "children", "."}).strings())
        if (tcl.call({"winfo", "class", w}).str() == "Toplevel" && tcl.call({"wm", "title", w}).str() == title)
            out.push_back(w);
    return out;
}

std::optional<std::string> UpdateGuiTest::progress_window() {
    auto w = windows_titled("下载更新");
    if (w.empty()) return std::nullopt;
    return w.front();
}

std::optional<std::string> UpdateGuiTest::find_by_text(const std::string& root, const std::string& text) {
    for (const auto& child : tcl.call({"winfo", "children", root}).strings()) {
        auto cls = tcl.call({"winfo", "class", child}).str();
        // Asking a class without a -text option for it is a Tcl error, hence the class check
        // first.
        if (cls == "Label" || cls == "Button") {
            if (tcl.call({child, "cget", "-text"}).str() == text) return child;
        }
        if (auto found = find_by_text(child, text)) return found;
    }
    return std::nullopt;
}

const update::DownloadWindow::Widgets& UpdateGuiTest::progress_widgets(const std::string& window) {
    if (checker_)
        for (const auto* w : checker_->download_windows())
            if (w->widgets().window == window) return w->widgets();
    throw std::runtime_error("no open progress window " + window);
}

std::string UpdateGuiTest::progress_label(const std::string& window, int index) {
    const auto& w = progress_widgets(window);
    return tcl.call({index == 0 ? w.status_label : w.speed_label, "cget", "-text"}).str();
}

double UpdateGuiTest::progress_value(const std::string& window) {
    return tcl.call({progress_widgets(window).progress_bar, "cget", "-value"}).as_double();
}

void UpdateGuiTest::answer_prompt(bool yes) {
    // Polls from a timer, so it works inside the prompt's own modal wait.
    answer_cmd_ = tcl.command([this, yes] {
        auto dialogs = windows_titled("发现新版本");
        // The dialog can exist before it is mapped, so an unmapped one is retried 20 ms later.
        if (dialogs.empty() || !tcl.call({"winfo", "viewable", dialogs.front()}).as_bool()) {
            tcl.call({"after", 20, answer_cmd_});
            return;
        }
        const std::string d = dialogs.front();
        PromptSeen seen;
        std::function<void(const std::string&)> walk = [&](const std::string& w) {
            for (const auto& child : tcl.call({"winfo", "children", w}).strings()) {
                auto cls = tcl.call({"winfo", "class", child}).str();
                // Tk keeps a final newline in a text widget; end-1c leaves it out.
                if (cls == "Text") seen.changelog = tcl.call({child, "get", "1.0", "end-1c"}).str();
                walk(child);
            }
        };
        walk(d);
        auto value_after = [&](const std::string& caption) {
            auto c = find_by_text(d, caption);
            auto row = tcl.call({"winfo", "parent", *c}).str();
            // The value is the second child of the row that holds the caption.
            auto kids = tcl.call({"winfo", "children", row}).strings();
            return tcl.call({kids.at(1), "cget", "-text"}).str();
        };
        seen.current = value_after("📱 当前版本：");
        seen.latest = value_after("✨ 最新版本：");
        // Noted before the button is invoked, as that may close the dialog.
        prompts_seen.push_back(seen);
        tcl.call({*find_by_text(d, yes ? "立即更新" : "暂不更新"), "invoke"});
    }, "answer_prompt");
    tcl.call({"after", 20, answer_cmd_});
}

}  // namespace updatetest
