/*
 * Reads files in three ways: ranges at an offset, a whole regular file up to a size limit, and a C
 * stream. Failed system calls show in the result instead of being thrown: as an empty string, a
 * status or a null stream. The whole-file and stream functions check the type on the opened
 * descriptor, so a path swapped after the open cannot change what was checked.
 */
#include "platform/services/file_reading.hpp"
#include "platform/services/error_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace platform {

// Not blocking: a named pipe in the folder would otherwise wait for a writer.
ReadOnlyFile::ReadOnlyFile(const Path& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReadOnlyFile::open() const { return fd_ >= 0; }

// pread leaves the descriptor's position alone, so one call does not affect where the next one
// reads. The result is shorter than count at the end of the file; an error gives an empty string
// even after some bytes were read.
std::string ReadOnlyFile::read_at(std::uint64_t offset, std::size_t count) {
    std::string out;
    if (fd_ < 0 || count == 0) return out;
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, out.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {};
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

}  // namespace platform

namespace platform {

SmallFile read_regular_file(const Path& path, std::uint64_t max_size, Links links) {
    SmallFile out;
    const auto unreadable = [&](int error) {
        out.status = SmallFile::Status::unreadable;
        out.error = error_text(errno_code(error));
        return out;
    };
    const int fd = ::open(path.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            out.status = SmallFile::Status::missing;
            return out;
        }
        // Something is there, but not a regular file: ELOOP comes from a link refused by
        // O_NOFOLLOW or from a loop of links, ENXIO from a socket, for example.
        if (errno == ELOOP || errno == ENXIO) {
            out.status = SmallFile::Status::not_regular;
            return out;
        }
        return unreadable(errno);
    }
    // Closes the descriptor on each way out from here, including an exception while the buffer
    // grows.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return unreadable(errno);
    if (!S_ISREG(st.st_mode)) {
        out.status = SmallFile::Status::not_regular;
        return out;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_size) {
        out.status = SmallFile::Status::too_large;
        return out;
    }
    // It may grow meanwhile: read one byte past the bound at most, to tell.
    std::string content(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        // A full buffer does not show whether the file ends here. With max_size 10 and a file of 4
        // bytes that keeps growing, the buffer goes from 5 to 10 to 11, and an 11th byte means
        // too_large. A file of exactly 10 leaves one byte free, so the next read can return 0 and
        // end the loop.
        if (got == content.size()) {
            if (got > max_size) {
                out.status = SmallFile::Status::too_large;
                return out;
            }
            content.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max_size + 1, content.size() * 2)));
        }
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > max_size) {
        out.status = SmallFile::Status::too_large;
        return out;
    }
    content.resize(got);
    out.content = std::move(content);
    out.status = SmallFile::Status::ok;
    return out;
}

}  // namespace platform

namespace platform {

CStream open_c_stream(const Path& path) {
    // Not blocking: a named pipe put in its place would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    // Once fdopen succeeds the stream owns the descriptor, and closing the stream closes it; only
    // after a failure must it be closed here.
    if (!stream) ::close(fd);
    return CStream(stream);
}

}  // namespace platform
