#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/services/file_names.hpp"
#include "platform/services/url_opener.hpp"

extern char** environ;

namespace platform {

namespace {

#ifdef __APPLE__
constexpr const char* kOpener = "open";
#else
constexpr const char* kOpener = "xdg-open";
#endif

// Collects the opener once it ends, so no zombie stays behind. The thread is
// detached: a browser that keeps its launcher running never holds up exit.
void reap_later(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // No thread to spare: the child stays a zombie until the program ends.
    }
}

class SpawnSetup {
public:
    SpawnSetup() {
        ok_ = posix_spawn_file_actions_init(&actions_) == 0;
        if (!ok_) return;
        attr_ok_ = posix_spawnattr_init(&attr_) == 0;
        ok_ = attr_ok_;
        if (!ok_) return;
        // The launcher's chatter stays off the program's console; it reads nothing.
        ok_ = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
              posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Our own descriptors (sockets, the X connection) are not the browser's business.
        if (ok_) ok_ = posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
#endif
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
        // Its own session: closing the terminal or Ctrl+C on the tool leaves the browser alone.
        flags |= POSIX_SPAWN_SETSID;
#else
        flags |= POSIX_SPAWN_SETPGROUP;
        if (ok_) ok_ = posix_spawnattr_setpgroup(&attr_, 0) == 0;
#endif
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
        if (ok_)
            ok_ = posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
                  posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
                  posix_spawnattr_setflags(&attr_, flags) == 0;
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        if (attr_ok_) posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attr_{};
    bool ok_ = false;
    bool attr_ok_ = false;
};

// Starts the opener with `argument` as its one argument.
bool spawn_opener(std::string argument) {
    SpawnSetup setup;
    if (!setup.ok()) return false;
    std::string program = kOpener;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, kOpener, setup.actions(), setup.attr(), argv, environ) != 0) return false;
    reap_later(pid);
    return true;
}

// An absolute path cannot pass for an option of the opener; a control
// character has no business in what a desktop launcher is handed.
bool openable_path(const std::string& text) {
    if (text.empty() || text[0] != '/') return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

bool open_url(const std::string& url) noexcept {
    try {
        if (!is_openable_url(url)) return false;
        return spawn_opener(url);
    } catch (...) {
        return false;
    }
}

bool open_file(const std::string& path) noexcept {
    try {
        if (!openable_path(path)) return false;
        return spawn_opener(text_to_path(path).native());
    } catch (...) {
        return false;
    }
}

// No desktop-wide way to select a file in the file manager: the folder opens.
bool show_in_folder(const std::vector<std::string>& files) noexcept {
    try {
        if (files.empty()) return false;
        for (const auto& file : files)
            if (!openable_path(file)) return false;
        return open_file(parent_path_text(files.front()));
    } catch (...) {
        return false;
    }
}

}  // namespace platform
