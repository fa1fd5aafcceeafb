#pragma once
// Reading pieces of a file, such as a photo's header, by its native path: the
// Windows side opens the wide path, so any name a folder holds can be read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/services/file_names.hpp"

namespace platform {

class ReadOnlyFile {
public:
    // Not open() when the path cannot be opened for reading.
    explicit ReadOnlyFile(const Path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool open() const;
    // Up to `count` bytes from `offset`; fewer at the end of the file, none
    // on a read error or when not open.
    std::string read_at(std::uint64_t offset, std::size_t count);

private:
#ifdef _WIN32
    void* handle_;
#else
    int fd_;
#endif
};

// A whole file that the program did not necessarily write itself (its own
// records or settings, which anything may have replaced): read only when it
// is a regular file of at most `max_size` bytes, looked at before anything is
// read, so a larger one is never read at all. Never waits on a named pipe.
// With Links::refuse a link in its place is not followed (not_regular).
struct SmallFile {
    enum class Status { ok, missing, not_regular, too_large, unreadable };
    Status status = Status::unreadable;
    std::string content;  // when ok
    std::string error;    // when unreadable: the system's message
};
enum class Links { follow, refuse };
SmallFile read_regular_file(const Path& path, std::uint64_t max_size, Links links = Links::refuse);

// A regular file as a C stream, for a library that reads from a FILE*: opened
// by the wide path on Windows, so no code page decides which folders can be
// read. Nothing when it cannot be opened or is no regular file.
struct CStreamCloser {
    void operator()(std::FILE* stream) const noexcept { std::fclose(stream); }
};
using CStream = std::unique_ptr<std::FILE, CStreamCloser>;
CStream open_c_stream(const Path& path);

}  // namespace platform
