/*
 * Appends bytes to a file through one descriptor that the object owns. Both factories open through
 * the same retrying helper and put the descriptor into the object at once, so a later throw still
 * closes it. A closed or moved-from object holds -1, on which append and sync_data throw
 * bad_file_descriptor.
 */
#include "platform/services/append_file.hpp"
#include "platform/services/error_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform {

namespace {

[[noreturn]] void throw_errno() { platform::throw_errno(errno); }

// Retries when a signal interrupts open. O_NOFOLLOW makes a symbolic link in the last part of the
// path fail instead of being followed.
int open_or_throw(const Path& path, int flags) {
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
        if (fd >= 0) return fd;
        if (errno != EINTR) throw_errno();
    }
}

}  // namespace

AppendFile AppendFile::create_new(const Path& path) {
    AppendFile f;
    f.fd_ = open_or_throw(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
    return f;
}

AppendFile AppendFile::open_existing(const Path& path) {
    AppendFile f;
    // Not blocking on a named pipe put in the file's place.
    f.fd_ = open_or_throw(path, O_WRONLY | O_APPEND | O_NONBLOCK);
    struct stat st;
    // Asks the open descriptor, not the path, so the file checked is the one written to even if
    // the path changes meanwhile.
    if (::fstat(f.fd_, &st) != 0) throw_errno();
    if (!S_ISREG(st.st_mode)) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    return f;
}

AppendFile::AppendFile(AppendFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

AppendFile::~AppendFile() { close(); }

bool AppendFile::is_open() const { return fd_ >= 0; }

void AppendFile::append(std::string_view bytes) {
    if (fd_ < 0) throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor));
    // write may take only a part: of 100 bytes with 60 taken, the next round offers the last 40.
    // After an error, what was already taken stays in the file.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void AppendFile::sync_data() {
    if (fd_ < 0) throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor));
#if defined(__APPLE__)
    if (::fsync(fd_) != 0) throw_errno();
#else
    if (::fdatasync(fd_) != 0) throw_errno();
#endif
}

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
