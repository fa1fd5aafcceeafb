/*
 * Writes through DiagnosticLog and reads its files back, checking the time stamps, the size bound,
 * the rotation into an older file and that lines stay whole across threads. lines_of and text_of
 * turn a file into bare messages, so the tests compare what was written without the varying stamp.
 * On Windows a further test checks that the standard streams reach the log as well.
 */
#include "platform/services/diagnostic_log.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Reads in binary so the bytes come back untranslated. A file that cannot be opened gives an empty
// list.
std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Date, time and milliseconds, then a space; the one group captures the message after them.
const std::regex kStamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*))");

// The text of a stamped line, or "?" when the line is not one.
std::string text_of(const std::string& line) {
    std::smatch m;
    return std::regex_match(line, m, kStamped) ? m[1].str() : "?";
}

TEST(DiagnosticLog, EachLineStampedAndTheFileRotatedAtItsBoundWithLinesWhole) {
    TempDir dir;
    const std::uint64_t bound = 1024;
    platform::DiagnosticLog log(dir.path() / "filora.log", bound);
    log.write("first\nsecond\n");
    log.write("no line break");
    // Two lines from the first write and one from the second, which gets its line break from the
    // log.
    EXPECT_EQ(lines_of(log.file()).size(), 3u);
    // With a 24-byte stamp these lines come to about 10 KB, many times the bound, so the file
    // rotates repeatedly and the three lines above are gone from both files.
    for (int i = 0; i < 200; ++i) log.write("line " + std::to_string(i) + " " + std::string(i % 40, 'x') + "\n");
    ASSERT_TRUE(fs::exists(log.older_file()));
    for (const fs::path& file : {log.file(), log.older_file()}) {
        EXPECT_LE(fs::file_size(file), bound) << file;
        for (const auto& line : lines_of(file)) EXPECT_NE(text_of(line), "?") << line;
    }
    // Nothing lost between the two files but what rotated out of the older one.
    std::vector<std::string> kept;
    // The older file goes first so that the numbers run upwards across the two.
    for (const fs::path& file : {log.older_file(), log.file()})
        for (const auto& line : lines_of(file)) kept.push_back(text_of(line));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), "line 199 " + std::string(199 % 40, 'x'));
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const int prev = std::stoi(kept[k - 1].substr(5)), next = std::stoi(kept[k].substr(5));
        EXPECT_EQ(next, prev + 1) << kept[k];
    }
    // A line too long for the file is cut, at a character, and marked.
    log.write(std::string(300, 'a') + "中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文中文\n");
    const std::string last = text_of(lines_of(log.file()).back());
    EXPECT_EQ(last.substr(last.size() - 3), "…");
    // At most a quarter of the bound, 256 bytes, plus the 3 bytes that "…" takes in UTF-8: 259.
    EXPECT_LE(last.size(), bound / 4 + 3);
}

TEST(DiagnosticLog, LinesFromManyThreadsStayWhole) {
    TempDir dir;
    // 800 lines of 84 bytes are about 67 KB, well under 1 MiB, so nothing rotates and one file
    // holds them all.
    platform::DiagnosticLog log(dir.path() / "filora.log", 1 << 20);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            // t is captured by value, as the loop changes it while the threads run. Each thread
            // repeats its own letter, which makes mixed lines visible.
            for (int i = 0; i < 200; ++i) log.write("thread " + std::to_string(t) + " " + std::string(50, 'a' + t) + "\n");
        });
    for (auto& th : threads) th.join();
    const auto lines = lines_of(log.file());
    EXPECT_EQ(lines.size(), 800u);
    for (const auto& line : lines) {
        const std::string text = text_of(line);
        // "thread 0 " is 9 characters and 50 letters follow. The assert also guards text[9] below.
        ASSERT_EQ(text.size(), 59u) << line;
        EXPECT_EQ(text.substr(9), std::string(50, text[9])) << line;
    }
}

#ifdef _WIN32
// The Windows build has no console: what goes to the standard streams lands in the log too.
TEST(DiagnosticLog, TheStandardStreamsOfTheWindowsBuildLandInTheLog) {
    TempDir dir;
    const fs::path folder = dir.path() / "state";
    platform::start_diagnostic_log(folder);
    std::cout << "更新预览时出错: " << "out line" << std::endl;
    // Joined at once, so the worker's line has a fixed place between the other two.
    std::thread([] { std::cerr << "Background error: " << "from a worker\n"; }).join();
    // No line break yet: the log must hold this back and join it with the next write into one
    // line.
    std::cerr << "partial ";
    std::cerr << "then whole" << std::endl;
    std::vector<std::string> texts;
    for (const auto& line : lines_of(folder / platform::kDiagnosticLogName)) texts.push_back(text_of(line));
    EXPECT_EQ(texts, (std::vector<std::string>{"更新预览时出错: out line", "Background error: from a worker",
                                               "partial then whole"}));
}
#endif

}  // namespace
