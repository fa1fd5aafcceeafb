/*
 * Runs the current test a second time in a child process as user 65534, because root gets into
 * folders whatever their permission bits say. Without root rights rerun_as_nobody returns false
 * and the test simply goes on. As root it forks, starts this same binary with a filter for the one
 * test, reads its log and turns the outcome into a pass, a skip or a failure; it then returns true
 * and the caller must return at once. In the child the same call returns false, which ends the
 * recursion.
 */
#ifndef _WIN32
#include "support/as_nobody.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace testsupport {

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// How the new process ends when it never reaches the test.
constexpr int kCannotDrop = 120;
// Both codes lie outside the 0 and 1 that a GoogleTest run returns, so they cannot be taken for a
// test result.
constexpr int kCannotStart = 121;

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Root's environment, less what would tie the new run to root's files or
// split it into shards, with `own` added.
std::vector<std::string> child_environment(const std::vector<std::string>& own) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The old entries are dropped rather than followed by new ones: with two HOME entries it
        // would be open which one the child sees.
        if (starts_with(entry, "HOME=") || starts_with(entry, "TMPDIR=") || starts_with(entry, "XAUTHORITY=") ||
            starts_with(entry, "XDG_RUNTIME_DIR=") || starts_with(entry, "GTEST_"))
            continue;
        env.push_back(entry);
    }
    env.insert(env.end(), own.begin(), own.end());
    return env;
}

// The X cookie root's display is opened with; xvfb-run keeps it where only root reads.
fs::path x_cookie() {
    // A variable that is set but empty counts as unset. An empty path as the result means there is
    // no cookie to copy.
    if (const char* file = std::getenv("XAUTHORITY"); file && *file) return file;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".Xauthority";
    return {};
}

void give_to_nobody(const fs::path& path, mode_t mode) {
    if (::chown(path.c_str(), kNobody, kNoGroup) != 0 || ::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot hand " + path.string() + " to nobody: " + std::strerror(errno));
}

// A file that cannot be opened yields an empty string; the caller then finds no OK line and
// reports a failure.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

bool rerun_as_nobody() {
    if (::geteuid() != 0) return false;
    // This is null outside a running test, so the function may be called only from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();

    // Holds the child's home, cookie copy and log, so it has to outlive the child and the reading
    // of the log.
    TempDir home;
    give_to_nobody(home.path(), 0700);
    std::vector<std::string> own = {"HOME=" + home.str(), "TMPDIR=" + home.str()};
    std::error_code ec;
    if (const fs::path cookie = x_cookie(); !cookie.empty() && fs::is_regular_file(cookie, ec)) {
        const fs::path copy = home.path() / ".Xauthority";
        fs::copy_file(cookie, copy);
        give_to_nobody(copy, 0600);
        own.push_back("XAUTHORITY=" + copy.string());
    }
    const std::vector<std::string> env = child_environment(own);
    const std::vector<std::string> args = {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name,
                                           "--gtest_color=no"};
    // These arrays point into the strings of env and args, which must stay unchanged until the
    // child has started. They are built before the fork because allocating memory in the child
    // could block on a lock held by another thread.
    std::vector<char*> envp, argv;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    envp.push_back(nullptr);
    argv.push_back(nullptr);

    // Opened as root: the binary's own folders need not be open to nobody.
    const int exe = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (exe < 0) throw std::runtime_error(std::string("cannot open this test binary: ") + std::strerror(errno));
    const fs::path log_path = home.path() / "output.log";
    // The child writes through this inherited descriptor. Its copies made by dup2 lose the
    // close-on-exec flag and survive the start of the new program, while the original closes.
    const int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) {
        // Saved first, because close may overwrite errno.
        const int err = errno;
        ::close(exe);
        throw std::runtime_error("cannot create " + log_path.string() + ": " + std::strerror(err));
    }

    const std::string folder = home.str();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only system calls from here on: the parent may have other threads.
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0) _exit(kCannotDrop);
        if (::chdir(folder.c_str()) != 0) _exit(kCannotStart);
        ::fexecve(exe, argv.data(), envp.data());
        // Reached only if the start failed. _exit leaves out the exit handlers and buffers copied
        // from the parent.
        _exit(kCannotStart);
    }
    ::close(exe);
    ::close(log);
    if (pid < 0) throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    int status = 0;
    // A signal may interrupt the wait before the child has ended, so it is repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string output = read_all(log_path);
    // A child killed by a signal gets -1, which matches neither special code and is reported as a
    // failure.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string ending =
        WIFEXITED(status) ? "exit code " + std::to_string(code) : "signal " + std::to_string(WTERMSIG(status));

    // GTEST_SKIP returns from the function it stands in. Inside the lambda it leaves only the
    // lambda, so the true at the end is still returned.
    auto skip = [](const std::string& why) { GTEST_SKIP() << why; };
    // Exit code 0 alone is no proof, since a filter that matches nothing may also end with 0. The
    // OK line must be there as well, and its " (" keeps a longer test name from matching.
    if (code == kCannotDrop)
        skip("running as root, and this process cannot become nobody (65534) to be refused access");
    else if (code == kCannotStart)
        skip("running as root, and nobody (65534) cannot start this test binary or enter " + folder);
    else if (output.find("[  SKIPPED ] " + name) != std::string::npos)
        skip("skipped as nobody:\n" + output);
    else if (code != 0 || output.find("[       OK ] " + name + " (") == std::string::npos)
        ADD_FAILURE() << name << " failed when run again as nobody (" << ending << "):\n" << output;
    return true;
}

}  // namespace testsupport

#endif  // _WIN32
