// Version records built to break the prompt: Tcl specials in every field, a
// change log near the record's size limit, JSON nested a hundred thousand
// deep, NUL bytes, and a download URL and version that try to run code or
// leave the downloads folder. Fetched from the local HTTPS server through the
// real UpdateChecker and shown in the real UpdateDialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "update_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace updatetest;
using testsupport::Route;
using ui::BoxKind;

// A JSON string literal of any UTF-8 text.
std::string json_string(const std::string& text) {
    std::string out = "\"";
    // The loop variable must be unsigned: where plain char is signed, every byte of a UTF-8
    // sequence would be negative and fall into the control-character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

class HostileUpdateTest : public UpdateGuiTest {
protected:
    // The proc takes args so that a stray call with any number of words still sets the flag
    // instead of failing on its argument count.
    HostileUpdateTest() {
        tcl.call({"proc", "canary", "args", "set ::canary_ran 1"});
        tcl.set_var("canary_ran", 0);
        cwd = fs::current_path();
    }
    // These checks run after every test of the fixture, while the members of the base class are
    // still alive. A test body therefore need not repeat them.
    ~HostileUpdateTest() override {
        EXPECT_FALSE(tcl.get_var("canary_ran").as_bool()) << "record data was evaluated";
        EXPECT_FALSE(fs::exists(cwd / "PWNED"));
        // Nothing was written anywhere in the home folder but into Downloads.
        for (const auto& e : fs::recursive_directory_iterator(home.path())) {
            // Comparing the first component of the relative path accepts the Downloads folder
            // itself and anything below it, and rejects every other entry of the home folder.
            const auto rel = fs::relative(e.path(), home.path());
            EXPECT_EQ(*rel.begin(), "Downloads") << e.path();
        }
    }
    fs::path cwd;
};

// For example, nested(2, "1") gives [[1]]. The brackets always balance, so the result is valid
// JSON whenever inner is.
std::string nested(std::size_t depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST_F(HostileUpdateTest, EveryFieldReachesThePromptAsText) {
    const std::string specials = "[canary] [exec touch PWNED] $x $env(HOME) {unbalanced \\ \" ; -text -command";
    std::string long_log;
    // Escaped, the record stays just under its 1 MiB limit.
    const std::string line = "修复 " + specials + " 😀\n";
    // The size is taken after escaping, because the limit applies to the record as sent, where
    // each newline takes six bytes. The 2 removes the enclosing quotes. Escaping works byte by
    // byte, so repeated lines add up exactly, and the 4096 bytes held back leave room for the
    // other keys.
    const std::size_t escaped_line = json_string(line).size() - 2;
    for (std::size_t escaped = 0; escaped + escaped_line < (1u << 20) - 4096; escaped += escaped_line) long_log += line;
    struct Case {
        const char* name;
        std::string version, changelog, release_date;
        std::string extra;  // more keys
        std::string latest_shown;
    };
    // The prompt shows the release date in parentheses after the version, and the version alone
    // when the date is empty. Strings holding a NUL need an explicit length, or construction would
    // stop at the NUL: six characters of v1.0.8, the NUL and eight of [canary] make 15.
    const Case cases[] = {
        {"specials in every field", "v1.0.8 " + specials, specials, specials, "",
         "v1.0.8 " + specials + " (" + specials + ")"},
        {"leading dashes", "-v1.1", "-command canary", "-text", "", "-v1.1 (-text)"},
        {"a change log near 1 MiB", "v2", long_log, "", "", "v2"},
        {"escaped NUL characters", std::string("v1.0.8\0[canary]", 15), std::string("a\0b", 3),
         std::string("\0", 1), "", std::string("v1.0.8\0[canary] (\0)", 19)},
        {"other keys nested a hundred thousand deep", "v1.0.8", "ok", "", ",\"x\":" + nested(100000, "1"), "v1.0.8"},
        {"nested objects too", "v1.0.8", "ok", "",
         ",\"y\":" + [] {
             std::string s;
             for (int i = 0; i < 50000; ++i) s += "{\"a\":";
             return s + "1" + std::string(50000, '}');
         }(),
         "v1.0.8"},
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "version records with Tcl specials and leading dashes in every field, a change log near 1 MiB, escaped NULs, 100000-deep nesting, shown in the real prompt (GUI thread and worker)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_seen.clear();
        recorder.boxes.clear();
        serve_record("{\"version\":" + json_string(c.version) + ",\"changelog\":" + json_string(c.changelog) +
                     ",\"release_date\":" + json_string(c.release_date) + c.extra + "}");
        // The answer is arranged before the check because the prompt is shown and closed inside
        // check_for_updates, which is why prompts_seen can be read right after it.
        answer_prompt(false);
        EXPECT_TRUE(checker().check_for_updates(false));
        ASSERT_EQ(prompts_seen.size(), 1u);
        EXPECT_EQ(prompts_seen[0].latest, c.latest_shown);
        EXPECT_EQ(prompts_seen[0].changelog, c.changelog);
        EXPECT_TRUE(boxes().empty());
        // The same through the on-demand worker.
        answer_prompt(false);
        checker().check_in_background();
        // The worker's prompt arrives only while events are pumped. The list is not cleared after
        // the first check, so a size of 2 means the second prompt is in and sits at index 1.
        ASSERT_TRUE(pump_until([&] { return prompts_seen.size() == 2; }));
        EXPECT_EQ(prompts_seen[1].changelog, c.changelog);
    }
}

// Text that does not parse as JSON, lone surrogate included, must give the format message. A
// deeply nested version inside balanced JSON and a record over the size limit must give the
// general one.
TEST_F(HostileUpdateTest, BrokenRecordsEndInTheirFailureBox) {
    const std::string c2 = "更新信息格式错误：", c3 = "检查更新时发生错误：";
    struct Case {
        const char* name;
        std::string body;
        std::string prefix;
    };
    const Case cases[] = {
        {"raw NUL byte inside a string", "{\"version\":\"v1.0.8\",\"changelog\":\"a" + std::string(1, '\0') + "b\"}", c2},
        {"raw NUL byte after the object", "{\"version\":\"v1.0.8\"}" + std::string(1, '\0'), c2},
        {"the version nested deep", "{\"version\":" + nested(200000, "\"v9\"") + "}", c3},
        {"unterminated nesting", std::string(500000, '['), c2},
        {"a change log over the limit", "{\"version\":\"v2\",\"changelog\":\"" + std::string(1 << 20, 'x') + "\"}", c3},
        {"a lone surrogate escape", "{\"version\":\"v2\",\"changelog\":\"\\ud800\"}", c2},
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "broken records: raw NUL bytes, the version nested 200000 deep, 500000 unclosed brackets, over 1 MiB, a lone surrogate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.boxes.clear();
        serve_record(c.body);
        // The same record is checked twice: with true the failure only shows in the return value,
        // with false it also opens exactly one box.
        EXPECT_FALSE(checker().check_for_updates(true));
        EXPECT_TRUE(boxes().empty());
        EXPECT_FALSE(checker().check_for_updates(false));
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].kind, BoxKind::error);
        EXPECT_EQ(boxes()[0].title, "检查更新失败");
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix and leaves the wording after it open.
        EXPECT_EQ(boxes()[0].text.rfind(c.prefix, 0), 0u) << boxes()[0].text.substr(0, 200);
        EXPECT_LT(boxes()[0].text.size(), 4096u) << "the box quotes a bounded description";
        EXPECT_TRUE(prompts_seen.empty());
    }
}

TEST_F(HostileUpdateTest, AHostileDownloadUrlAndVersionStayInsideDownloads) {
    struct Case {
        const char* name;
        std::string version;
        std::string path;  // on the local server
    };
    // The last two cases share one URL path, so they can only leave two archives if they are saved
    // under different names. The last version has nine bytes, counting the NUL after -v2.
    const Case cases[] = {
        {"specials in the url path", "v1.0.8", "/filora/releases/[exec%20touch%20PWNED];$x{}.zip"},
        {"a version that climbs out", "v1.0.9/../../../[exec touch PWNED]", "/filora/releases/a.zip"},
        {"a version with a NUL and a dash", std::string("-v2\0/../x", 9), "/filora/releases/a.zip"},
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "download URLs and versions with Tcl specials, ../ climbs, NUL bytes and dashes, downloaded through the real progress window");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.boxes.clear();
        Route archive;
        archive.body = "zip bytes";
        // The archive route has to exist before the prompt is accepted, since accepting starts the
        // download from it.
        server_->set_route(c.path, archive);
        serve_record("{\"version\":" + json_string(c.version) + ",\"download_url\":" + json_string(server_->url(c.path)) +
                     "}");
        answer_prompt(true);
        EXPECT_TRUE(checker().check_for_updates(false));
        // The check returns before the download has ended, so events are pumped until the closing
        // box appears.
        ASSERT_TRUE(pump_until([&] { return !boxes().empty(); }));
        EXPECT_EQ(boxes()[0].title, "下载完成") << boxes()[0].text;
    }
    // Each archive is a plain file directly inside Downloads.
    std::size_t archives = 0;
    // The walk is recursive so that a folder created from a slash in a version would show up and
    // fail the regular-file check. An archive saved elsewhere would leave the count below 3.
    for (const auto& e : fs::recursive_directory_iterator(downloads())) {
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        EXPECT_EQ(e.path().parent_path(), downloads());
        EXPECT_EQ(testsupport::read_file(e.path()), "zip bytes");
        ++archives;
    }
    EXPECT_EQ(archives, 3u);
}

}  // namespace
