// A hostile or broken update channel, through the real UpdateChecker: every
// case ends in its failure box within the bounded waits, the GUI keeps
// serving events while a worker waits, and nothing is written outside the
// downloads folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "update_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace updatetest;
using namespace std::chrono_literals;
using testsupport::Route;
using ui::BoxKind;

const std::string kCannotConnect = "无法连接到更新服务器：";
const std::string kOther = "检查更新时发生错误：";

class UpdateChannelTest : public UpdateGuiTest {
protected:
    ~UpdateChannelTest() override {
        for (const auto& e : fs::recursive_directory_iterator(home.path())) {
            const auto rel = fs::relative(e.path(), home.path());
            EXPECT_EQ(*rel.begin(), "Downloads") << "written outside Downloads: " << e.path();
        }
    }

    // Runs the on-demand check on its worker; the GUI thread must keep
    // serving its timers while the worker waits on the network.
    const testsupport::ShownBox& check_on_worker(update::UpdateChecker& c) {
        recorder.boxes.clear();
        tcl.set_var("ticks", 0);
        tick_cmd = tcl.command([this] {
            tcl.set_var("ticks", tcl.get_var("ticks").as_int() + 1);
            tcl.call({"after", 50, tick_cmd});
        }, "tick");
        tcl.call({"after", 50, tick_cmd});
        const auto started = std::chrono::steady_clock::now();
        c.check_in_background();
        const bool shown = pump_until([&] { return !boxes().empty(); }, 40s);
        tcl.call({"after", "cancel", tick_cmd});
        EXPECT_TRUE(shown) << "no failure box within the bounds";
        // A quick refusal leaves no time for a tick; a long wait must not freeze the GUI.
        if (std::chrono::steady_clock::now() - started > 1s)
            EXPECT_GT(tcl.get_var("ticks").as_int(), 0) << "the GUI did not serve its timers meanwhile";
        static const testsupport::ShownBox none{BoxKind::error, "", ""};
        return shown ? boxes().front() : none;
    }

    static void expect_failure_box(const testsupport::ShownBox& box, const std::string& prefix) {
        EXPECT_EQ(box.kind, BoxKind::error);
        EXPECT_EQ(box.title, "检查更新失败");
        EXPECT_EQ(box.text.rfind(prefix, 0), 0u) << box.text;
    }

    std::string tick_cmd;
};

TEST_F(UpdateChannelTest, AnUntrustedOrMisnamedServerIsRefused) {
    RecordProperty("cases", 2);
    RecordProperty("tried", "the version record from a server with an untrusted certificate and from one whose trusted certificate names another host");
    server_->set_route(update::kVersionRecordPath, Route{.body = record("v9.9.9")});
    {
        SCOPED_TRACE("untrusted certificate: the system's store knows nothing of the test CA");
        update::UpdateChecker untrusted(tcl, recorder, ".", "v1.0.7", {.base_url = server_->base_url()});
        EXPECT_FALSE(untrusted.check_for_updates(false));
        ASSERT_EQ(boxes().size(), 1u);
        expect_failure_box(boxes()[0], kCannotConnect);
        expect_failure_box(check_on_worker(untrusted), kCannotConnect);
    }
    {
        SCOPED_TRACE("a trusted certificate for another host");
        testsupport::HttpsServer misnamed("DNS:updates.example.com");
        misnamed.set_route(update::kVersionRecordPath, Route{.body = record("v9.9.9")});
        update::UpdateChecker c(tcl, recorder, ".", "v1.0.7",
                                {.base_url = misnamed.base_url(), .ca_file = misnamed.ca_file()});
        recorder.boxes.clear();
        EXPECT_FALSE(c.check_for_updates(false));
        ASSERT_EQ(boxes().size(), 1u);
        expect_failure_box(boxes()[0], kCannotConnect);
        EXPECT_TRUE(misnamed.requests().empty()) << "a request reached the misnamed server";
    }
    EXPECT_TRUE(prompts_seen.empty());
}

TEST_F(UpdateChannelTest, RedirectsAwayFromHttpsAndLoopsAreRefused) {
    const std::string port = std::to_string(server_->port());
    struct Case {
        const char* name;
        std::string location;
    };
    const Case cases[] = {
        {"to http:", "http://127.0.0.1:" + port + "/plain"},
        {"to file:", "file:///etc/passwd"},
        {"to itself", update::kVersionRecordPath},
        {"to a scheme nobody serves", "gopher://127.0.0.1:" + port + "/x"},
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "version record redirected to http:, file:, itself (loop) and gopher:");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_->set_route(update::kVersionRecordPath, Route{.redirect = c.location});
        recorder.boxes.clear();
        EXPECT_FALSE(checker().check_for_updates(false));
        ASSERT_EQ(boxes().size(), 1u);
        expect_failure_box(boxes()[0], kCannotConnect);
        expect_failure_box(check_on_worker(checker()), kCannotConnect);
    }
    EXPECT_TRUE(prompts_seen.empty());
}

TEST_F(UpdateChannelTest, EndlessHugeAndStalledRecordsEndInTheirBox) {
    // The stalls end at the check's stall bound, shortened from the released 10 s.
    checker_settings.check_stall = 1s;
    Route endless;  // no length, and it never ends
    endless.generate = 1LL << 40;
    endless.no_content_length = true;
    Route huge;  // claims 10 GiB, sends a few bytes
    huge.body = record("v9.9.9");
    huge.announce = 10LL << 30;
    Route stalled_body;
    stalled_body.body = record("v9.9.9");
    stalled_body.stall_after = 5;
    stalled_body.stall_seconds = 60;
    Route stalled_headers;
    stalled_headers.body = record("v9.9.9");
    stalled_headers.header_delay = 30;
    struct Case {
        const char* name;
        Route route;
        std::string prefix;
    };
    const Case cases[] = {
        {"a body that never ends", endless, kOther},
        {"10 GiB announced, a short body", huge, kOther},
        {"a stall inside the body", stalled_body, kOther},
        {"a stall before the headers", stalled_headers, kOther},
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "version record that never ends, claims 10 GiB with a short body, stalls in the body, stalls before the headers");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_->set_route(update::kVersionRecordPath, c.route);
        const auto started = std::chrono::steady_clock::now();
        expect_failure_box(check_on_worker(checker()), c.prefix);
        // Each network wait is bounded by the stall bound; allow for a slow machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    }
    EXPECT_TRUE(prompts_seen.empty());
}

// One byte every 2 s keeps each wait far below the 10 s bound, so only the
// bound on the whole check ends it: 10 s on the GUI thread, silently, and
// 30 s on the on-demand worker, with the class 3 box.
TEST_F(UpdateChannelTest, ARecordThatDripsInEndsAtTheBoundOnTheWholeCheck) {
    Route drip;  // the running version, padded: a minute and a half in all
    drip.body = record("v1.0.7", ",\"changelog\":\"" + std::string(25, '.') + "\"");
    drip.chunk = 1;
    drip.delay = 2;
    server_->set_route(update::kVersionRecordPath, drip);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(checker().check_for_updates(true));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s + 3s);
    ASSERT_TRUE(workers_done());
    EXPECT_TRUE(boxes().empty());

    const auto on_demand = std::chrono::steady_clock::now();
    const auto& box = check_on_worker(checker());
    EXPECT_LT(std::chrono::steady_clock::now() - on_demand, 30s + 5s);
    expect_failure_box(box, kOther);
    EXPECT_EQ(box.text, kOther + "请求超时：30 秒内未收到完整响应");
    EXPECT_TRUE(prompts_seen.empty());
}

TEST_F(UpdateChannelTest, BrokenArchiveDownloadsFailAndStayInsideDownloads) {
    testsupport::HttpsServer misnamed("DNS:updates.example.com");
    Route archive;
    archive.body = "zip";
    misnamed.set_route("/a.zip", archive);
    const std::string port = std::to_string(server_->port());
    Route to_file;
    to_file.redirect = "file:///etc/passwd";
    server_->set_route("/to-file.zip", to_file);
    Route to_http;
    to_http.redirect = "http://127.0.0.1:" + port + "/a.zip";
    server_->set_route("/to-http.zip", to_http);
    Route loop;
    loop.redirect = "/loop.zip";
    server_->set_route("/loop.zip", loop);
    Route huge;
    huge.generate = 5000;
    huge.announce = 10LL << 30;
    server_->set_route("/huge.zip", huge);

    const std::string cases[] = {
        misnamed.url("/a.zip"),  // trusted by nobody here, and for another host
        server_->url("/to-file.zip"),
        server_->url("/to-http.zip"),
        server_->url("/loop.zip"),
        server_->url("/huge.zip"),
        "http://127.0.0.1:" + port + "/a.zip",
        "file:///etc/passwd",
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "archive downloads from a misnamed server, redirected to file:, http: and a loop, 10 GiB announced with 5000 bytes sent, http: and file: URLs");
    for (const auto& url : cases) {
        SCOPED_TRACE(url);
        recorder.boxes.clear();
        serve_record(record("v1.0.8", ",\"download_url\":\"" + url + "\""));
        answer_prompt(true);
        EXPECT_TRUE(checker().check_for_updates(true));
        ASSERT_TRUE(pump_until([&] { return !boxes().empty(); }, 40s));
        EXPECT_EQ(boxes()[0].kind, BoxKind::error);
        EXPECT_EQ(boxes()[0].title, "下载失败");
        EXPECT_EQ(boxes()[0].text.rfind("下载更新文件失败：", 0), 0u) << boxes()[0].text;
        EXPECT_TRUE(windows_titled("下载更新").empty());
    }
    // Whatever was left behind is a part of a transfer, never a local file's copy.
    std::string passwd;
    {
        std::ifstream in("/etc/passwd");
        passwd.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (fs::exists(downloads())) {
        for (const auto& e : fs::recursive_directory_iterator(downloads())) {
            EXPECT_EQ(e.path().parent_path(), downloads());
            const std::string content = testsupport::read_file(e.path());
            EXPECT_LE(content.size(), 5000u) << e.path();
            EXPECT_TRUE(passwd.empty() || content.find(passwd.substr(0, 16)) == std::string::npos) << e.path();
        }
    }
}

}  // namespace
