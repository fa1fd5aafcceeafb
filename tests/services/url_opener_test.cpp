#include <gtest/gtest.h>

#ifndef _WIN32
#include <dirent.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/url_opener.hpp"
#include "support/temp_dir.hpp"
#include "support/waiting.hpp"

namespace {

// The opener tests put a fake xdg-open first on PATH; Windows hands the
// address to ShellExecuteW instead, which no test can watch without a desktop.
#ifndef _WIN32
namespace fs = std::filesystem;

#ifdef __APPLE__
constexpr const char* kOpenerName = "open";
#else
constexpr const char* kOpenerName = "xdg-open";
#endif

std::string quoted(const std::string& text) {  // for the test's own shell script
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

using testsupport::eventually;

// Children of this process that have ended but were never collected.
int zombie_children() {
    int count = 0;
    std::string me = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!in || !std::getline(in, stat)) continue;
        auto close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        char state = stat[close + 2];
        std::string rest = stat.substr(close + 4);
        std::string ppid = rest.substr(0, rest.find(' '));
        if (ppid == me && state == 'Z') ++count;
    }
    return count;
}

// A fake desktop opener first on PATH: it waits for a gate file, then writes
// its argument count and each argument (one per line) to a log.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        bin_ = dir_.mkdir("bin");
        log_ = dir_.path() / "argv.log";
        gate_ = dir_.path() / "gate";
        std::string script = "#!/bin/sh\n"
                             "n=0\n"
                             "while [ ! -e " + quoted(gate_.string()) + " ] && [ $n -lt 500 ]; do\n"
                             "  /bin/sleep 0.01; n=$((n+1))\n"
                             "done\n"
                             "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " +
                             quoted(log_.string() + ".part") + "\n"
                             "/bin/mv " + quoted(log_.string() + ".part") + " " + quoted(log_.string()) + "\n";
        auto opener = dir_.write(fs::path("bin") / kOpenerName, script);
        fs::permissions(opener, fs::perms::owner_all);
        ::setenv("PATH", bin_.c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

    std::vector<std::string> logged_argv() {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    testsupport::TempDir dir_;
    fs::path bin_, log_, gate_;
    std::string saved_path_;
};

TEST_F(UrlOpenerTest, HandsTheAddressAsOneArgumentWithoutAShellAndWithoutWaiting) {
    const std::string pwned = (dir_.path() / "PWNED").string();
    const std::string url = "https://x/?a=1&b=$(touch " + pwned + ");c`touch " + pwned + "` 'q\" | touch " + pwned +
                            " ; ${HOME}*";

    ASSERT_TRUE(platform::open_url(url));
    // The opener is still waiting at its gate: open_url did not wait for it.
    EXPECT_FALSE(fs::exists(log_));
    std::ofstream(gate_).put('x');

    ASSERT_TRUE(eventually([&] { return fs::exists(log_); }));
    EXPECT_EQ(logged_argv(), (std::vector<std::string>{"1", url}));
    EXPECT_FALSE(fs::exists(pwned));
    // The finished opener is collected: no zombie stays behind.
    EXPECT_TRUE(eventually([] { return zombie_children() == 0; }));
}

TEST_F(UrlOpenerTest, MailtoAddressesAreHandedOverToo) {
    std::ofstream(gate_).put('x');
    ASSERT_TRUE(platform::open_url("mailto:feedback@filora.app"));
    ASSERT_TRUE(eventually([&] { return fs::exists(log_); }));
    EXPECT_EQ(logged_argv(), (std::vector<std::string>{"1", "mailto:feedback@filora.app"}));
}

TEST_F(UrlOpenerTest, RefusedAddressesNeverReachTheOpener) {
    std::ofstream(gate_).put('x');
    for (const char* url : {"", "-h", "--help https://x", "file:///etc/passwd", "javascript:alert(1)",
                            "https://x/\nsecond", "https://x/\x1b[2J", "/usr/bin/xterm", "https://", "mailto:"}) {
        EXPECT_FALSE(platform::open_url(url)) << url;
    }
    // Time for an opener that was started after all to write its log.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(log_));
}

TEST_F(UrlOpenerTest, FilesAndTheirFolderAreHandedOverAsOnePathEach) {
    std::ofstream(gate_).put('x');
    // A name a shell would act on, and one byte that is no UTF-8: the opener gets the bytes.
    const fs::path file = dir_.write("a $(id) `id`; * \xff.txt", "x");
    const std::string text = platform::path_to_text(file);
    ASSERT_TRUE(platform::open_file(text));
    ASSERT_TRUE(eventually([&] { return fs::exists(log_); }));
    EXPECT_EQ(logged_argv(), (std::vector<std::string>{"1", file.string()}));
    fs::remove(log_);

    ASSERT_TRUE(platform::show_in_folder({text, platform::path_to_text(dir_.write("b.txt", "b"))}));
    ASSERT_TRUE(eventually([&] { return fs::exists(log_); }));
    EXPECT_EQ(logged_argv(), (std::vector<std::string>{"1", dir_.path().string()}));
    fs::remove(log_);

    // What could pass for an option, or is no absolute path, never reaches the opener.
    for (const char* refused : {"", "-h", "--help", "relative.txt", "/tmp/a\nb"}) {
        EXPECT_FALSE(platform::open_file(refused)) << refused;
        EXPECT_FALSE(platform::show_in_folder({refused})) << refused;
    }
    EXPECT_FALSE(platform::show_in_folder({}));
}

TEST_F(UrlOpenerTest, AMissingOpenerIsReportedAndLeavesNothingRunning) {
    fs::remove(bin_ / kOpenerName);
    EXPECT_FALSE(platform::open_url("https://filora.app"));
    EXPECT_EQ(zombie_children(), 0);
}

#endif

TEST(UrlCheck, AcceptsTheWebAndMailSchemesInAnyCase) {
    for (const char* url : {"https://filora.app", "HTTP://filora.app/a?b=c", "MailTo:someone@example.org",
                            "https://例子.测试/路径"})
        EXPECT_TRUE(platform::is_openable_url(url)) << url;
}

}  // namespace
