#include "platform/file_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

// Not blocking: a named pipe in the folder would otherwise wait for a writer.
ReadOnlyFile::ReadOnlyFile(const Path& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ReadOnlyFile::open() const { return fd_ >= 0; }

std::string ReadOnlyFile::read_at(std::uint64_t offset, std::size_t count) {
    std::string out;
    if (fd_ < 0 || count == 0) return out;
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        // pread may return fewer bytes than asked, so the loop continues behind those already read
        // until count or the end of the file.
        const ssize_t n = ::pread(fd_, out.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        // An error drops the bytes read so far, so a partial result always means the file ended.
        if (n < 0) return {};
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

}  // namespace platform

namespace platform {

SmallFile read_regular_file(const Path& path, std::uint64_t max_size) {
    SmallFile out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        out.status = errno == ENOENT ? SmallFile::Status::missing
                     : errno == ELOOP || errno == ENXIO ? SmallFile::Status::not_regular
                                                         : SmallFile::Status::unreadable;
        return out;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return out;
    if (!S_ISREG(st.st_mode)) {
        out.status = SmallFile::Status::not_regular;
        return out;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_size) {
        out.status = SmallFile::Status::too_large;
        return out;
    }
    // Read to the end, but never past the bound, however the file grows meanwhile.
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == content.size()) {
            if (content.size() >= max_size) break;
            content.resize(std::min<std::uint64_t>(max_size, content.size() + 4096));
        }
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return out;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    content.resize(got);
    out.content = std::move(content);
    out.status = SmallFile::Status::ok;
    return out;
}

}  // namespace platform
