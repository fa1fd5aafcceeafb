/*
 * Owns one descriptor from constructor to destructor and reads from explicit offsets, so calls do
 * not depend on a shared file position.
 */
#include "platform/file_reading.hpp"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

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
