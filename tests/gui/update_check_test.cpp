/*
 * Runs version checks against a local test server and asserts what the user would see and what the
 * call returns. A test serves a record, then calls check_for_updates directly, with true for a
 * silent check, or check_in_background, whose result is awaited with pump_until. Outcomes are read
 * from two shared recorders: boxes() for message boxes and prompts_seen for offers. Loops clear
 * the boxes in each round, and a test that expects an offer sets its answer with answer_prompt
 * before the check starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "update_test_support.hpp"

namespace {

using namespace updatetest;
using testsupport::Route;
using ui::BoxKind;

// The box names the running version, not the served one, so the same text is expected when the
// record says v1.0.6 or beta.
const char* kLatest = "您已经使用的是最新版本：v1.0.7";

// The result of check_for_updates says that a newer version was found, not that it was taken: it
// is true here although the prompt is declined.
TEST_F(UpdateGuiTest, ANewerVersionIsOfferedSilentlyAndOnDemandAndDeclinedLeavesNothing) {
    // In the raw string \n stays a backslash and an n, which the JSON parser turns into the line
    // break expected below.
    serve_record(record("v1.0.8", R"(,"changelog":"修复若干问题\n第二行","release_date":"2026-01-02")"));
    answer_prompt(false);
    EXPECT_TRUE(checker().check_for_updates(true));
    ASSERT_EQ(prompts_seen.size(), 1u);
    EXPECT_EQ(prompts_seen[0].current, "v1.0.7");
    EXPECT_EQ(prompts_seen[0].latest, "v1.0.8 (2026-01-02)");
    EXPECT_EQ(prompts_seen[0].changelog, "修复若干问题\n第二行");

    // On demand: the worker posts the prompt and waits; declined again, offered again.
    answer_prompt(false);
    checker().check_in_background();
    ASSERT_TRUE(pump_until([&] { return prompts_seen.size() == 2; }));
    // The worker has to be finished first; until then a late box or progress window could still
    // follow the checks for none.
    ASSERT_TRUE(workers_done());
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(progress_window());
    EXPECT_TRUE(windows_titled("发现新版本").empty());
}

// "1.0.7" shows that the leading v does not matter, and "beta" that a version without numbers is
// not offered as newer.
TEST_F(UpdateGuiTest, AnEqualOrOlderVersionIsReportedOnlyOnDemand) {
    for (const char* version : {"v1.0.7", "1.0.7", "v1.0.6", "beta"}) {
        SCOPED_TRACE(version);
        recorder.boxes.clear();
        serve_record(record(version));
        EXPECT_FALSE(checker().check_for_updates(true));
        EXPECT_TRUE(boxes().empty());

        EXPECT_FALSE(checker().check_for_updates(false));  // on the GUI thread
        checker().check_in_background();                    // and on a worker
        // The silent check adds no box, so two are expected: one from the direct call and one from
        // the worker.
        ASSERT_TRUE(pump_until([&] { return boxes().size() == 2; }));
        for (const auto& box : boxes()) {
            EXPECT_EQ(box.kind, BoxKind::information);
            EXPECT_EQ(box.title, "检查更新");
            EXPECT_EQ(box.text, kLatest);
        }
        EXPECT_TRUE(prompts_seen.empty());
    }
}

// An expected text is prefix, error detail, suffix. Class 1 covers HTTP errors and a refused
// redirect, class 2 a body that does not parse as JSON, class 3 JSON of the wrong shape or a body
// that is too large.
TEST_F(UpdateGuiTest, FailuresAreSortedIntoTheirThreeClassesAndSilentShowsNone) {
    Route to_http;
    to_http.redirect = "http://127.0.0.1:" + std::to_string(server_->port()) + "/x";
    struct Case {
        const char* name;
        std::function<void()> serve;
        std::string prefix;
        std::string suffix;
    };
    const std::string c1 = "无法连接到更新服务器：", s1 = "\n请检查网络连接。";
    const std::string c2 = "更新信息格式错误：", s2 = "\n请稍后重试或联系开发者。";
    const std::string c3 = "检查更新时发生错误：";
    // The last body carries 1 << 20 = 1048576 filler characters, so the JSON around them takes it
    // past 1 MiB.
    const Case cases[] = {
        {"404", [] {}, c1, s1},
        {"500", [&] { serve_record("{}", 500); }, c1, s1},
        {"redirect to http", [&] { server_->set_route(update::kVersionRecordPath, to_http); }, c1, s1},
        {"malformed", [&] { serve_record("{\"version\": v1.0.8}"); }, c2, s2},
        {"byte-order mark", [&] { serve_record("\xEF\xBB\xBF" + record("v1.0.8")); }, c2, s2},
        {"empty body", [&] { serve_record(""); }, c2, s2},
        {"array", [&] { serve_record("[" + record("v1.0.8") + "]"); }, c3, ""},
        {"number version", [&] { serve_record("{\"version\":108}"); }, c3, ""},
        {"over 1 MiB", [&] { serve_record(record("v1.0.8", ",\"x\":\"" + std::string(1 << 20, 'x') + "\"")); }, c3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before serve(): the 404 case serves nothing and relies on no route being
        // left from elsewhere.
        server_->clear_routes();
        recorder.boxes.clear();
        c.serve();
        EXPECT_FALSE(checker().check_for_updates(true));
        EXPECT_TRUE(boxes().empty());
        checker().check_in_background();
        ASSERT_TRUE(pump_until([&] { return !boxes().empty(); }));
        const auto& box = boxes().front();
        EXPECT_EQ(box.kind, BoxKind::error);
        EXPECT_EQ(box.title, "检查更新失败");
        EXPECT_EQ(box.text.rfind(c.prefix, 0), 0u) << box.text;
        // Longer than prefix and suffix together means that some detail stands between them. For
        // class 3 the suffix is empty, and the comparison below holds trivially.
        EXPECT_GT(box.text.size(), c.prefix.size() + c.suffix.size()) << "no {error}: " << box.text;
        EXPECT_EQ(box.text.substr(box.text.size() - c.suffix.size()), c.suffix) << box.text;
    }
}

TEST_F(UpdateGuiTest, NoServerIsClassOne) {
    checker("https://127.0.0.1:" + std::to_string(testsupport::unused_local_port()));
    EXPECT_FALSE(checker_->check_for_updates(false));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text.rfind("无法连接到更新服务器：", 0), 0u) << boxes()[0].text;
}

// A missing, null or empty version gives this warning, whereas a version of the wrong type, such
// as 108, is a class 3 error.
TEST_F(UpdateGuiTest, AnEmptyOrMissingVersionWarnsOnDemandOnly) {
    for (const std::string& body : {record(""), std::string("{\"changelog\":\"x\"}"), std::string("{\"version\":null}")}) {
        SCOPED_TRACE(body);
        recorder.boxes.clear();
        serve_record(body);
        EXPECT_FALSE(checker().check_for_updates(true));
        EXPECT_TRUE(boxes().empty());
        EXPECT_FALSE(checker().check_for_updates(false));
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].kind, BoxKind::warning);
        EXPECT_EQ(boxes()[0].title, "检查更新");
        EXPECT_EQ(boxes()[0].text, "获取版本信息失败");
    }
}

TEST_F(UpdateGuiTest, GbkAndLatin1RecordsAreDecoded) {
    // 修复 in GBK, then bytes that are neither UTF-8 nor GBK.
    serve_record("{\"version\":\"v1.0.8\",\"changelog\":\"\xD0\xDE\xB8\xB4\"}");
    answer_prompt(false);
    EXPECT_TRUE(checker().check_for_updates(true));
    serve_record("{\"version\":\"v1.0.8\",\"changelog\":\"caf\xE9 \x80\"}");
    answer_prompt(false);
    EXPECT_TRUE(checker().check_for_updates(true));
    ASSERT_EQ(prompts_seen.size(), 2u);
    EXPECT_EQ(prompts_seen[0].changelog, "修复");
    // E9 followed by a space is no GBK pair, so the bytes are read as Latin-1: E9 becomes U+00E9,
    // C3 A9 in UTF-8, and 80 becomes U+0080, C2 80.
    EXPECT_EQ(prompts_seen[1].changelog, "caf\xC3\xA9 \xC2\x80");
}

// If the text were evaluated, the brackets would run a command, $env(HOME) would be replaced and
// the lone brace would break the script. Arriving unchanged at the prompt shows that none of this
// happened.
TEST_F(UpdateGuiTest, TheDataOfTheRecordNeverRunsAsScript) {
    serve_record(record("v1.0.8", R"(,"changelog":"[exec touch pwned] $env(HOME) {","release_date":"[set x]")"));
    answer_prompt(false);
    EXPECT_TRUE(checker().check_for_updates(true));
    ASSERT_EQ(prompts_seen.size(), 1u);
    EXPECT_EQ(prompts_seen[0].changelog, "[exec touch pwned] $env(HOME) {");
    EXPECT_EQ(prompts_seen[0].latest, "v1.0.8 ([set x])");
}

}  // namespace
