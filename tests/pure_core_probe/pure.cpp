// Builds: names that only look like forbidden calls, and the calls spoken of
// in comments and texts: fopen(), getenv("HOME"), std::thread, time(nullptr).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {
/* std::chrono::system_clock::now() in a block comment */
const char* kText = "open(\"x\") std::async time(0)";
const char kQuote = '"';
struct Journal {
    void open(int) {}
};
std::string time(long stamp) { return std::to_string(stamp); }
}  // namespace

std::string probe(long stamp, Journal* journal) {
    journal->open(1);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", stamp);
    auto shared = std::make_shared<std::string>(buf);
    return time(stamp) + *shared + kText + kQuote + std::to_string(std::chrono::seconds(stamp).count());
}
