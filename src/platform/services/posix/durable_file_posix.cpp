/*
 * Provides the steps for replacing a file so that its content survives a crash. The order that
 * gives this is to write a new file, sync and close it, rename it over the old one, then sync the
 * folder so that the rename itself lasts. link_target comes before them where links matter, since
 * rename would replace a symbolic link rather than the file it points to.
 */
#include "platform/services/durable_file.hpp"
#include "platform/services/error_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// As many links as Linux follows before ELOOP.
constexpr int kMaxLinks = 40;

}  // namespace

std::optional<NewFile> NewFile::create(const Path& path) {
    // O_EXCL makes the kernel test and create in one step: a name already held, even by a dangling
    // link, gives nullopt. The umask narrows 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return std::nullopt;
        throw_errno(errno);
    }
    NewFile file;
    file.fd_ = fd;
    return file;
}

NewFile::NewFile(NewFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

NewFile::~NewFile() {
    if (fd_ >= 0) ::close(fd_);
}

void NewFile::write(std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

void NewFile::sync() {
#if defined(__APPLE__)
    const int rc = ::fsync(fd_);
#else
    const int rc = ::fdatasync(fd_);
#endif
    if (rc != 0) throw_errno(errno);
}

void NewFile::close() {
    const int fd = fd_;
    // Cleared before closing, so that the destructor does not close the same number again if this
    // throws.
    fd_ = -1;
    // The descriptor is gone whatever close says; EINTR is no failure of the data.
    if (::close(fd) != 0 && errno != EINTR) throw_errno(errno);
}

void replace_file(const Path& from, const Path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw_errno(errno);
}

void sync_folder(const Path& folder) {
    // The parent of a bare file name is empty, which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw_errno(errno);
    const int rc = ::fsync(fd);
    // Kept before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; the rename stands.
    if (rc != 0 && err != EINVAL && err != ENOTSUP) throw_errno(err);
}

Path link_target(const Path& path) {
    Path at = path;
    // hops runs from 0 to 40, so 40 links may be followed and a 41st ends in ELOOP.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) {
            // A dangling link yields the missing path it points to, not an error.
            if (errno == ENOENT) return at;
            throw_errno(errno);
        }
        if (!S_ISLNK(st.st_mode)) return at;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        for (;;) {
            const ssize_t n = ::readlink(at.c_str(), buffer.data(), buffer.size());
            if (n < 0) throw_errno(errno);
            // A full buffer may hold a cut-off target, so only a shorter result is accepted: a
            // link of length 12 gets 13 bytes.
            if (static_cast<std::size_t>(n) < buffer.size()) {
                buffer.resize(static_cast<std::size_t>(n));
                break;
            }
            buffer.resize(buffer.size() * 2);  // the link changed meanwhile
        }
        const Path next(std::string(buffer.begin(), buffer.end()));
        // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    throw_errno(ELOOP);
}

}  // namespace platform
