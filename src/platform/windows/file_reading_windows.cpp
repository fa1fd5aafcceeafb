/*
 * Reads file bytes through Win32 handles in two ways. ReadOnlyFile keeps a handle open for its
 * lifetime and reads ranges at given offsets, while read_regular_file opens, checks, reads and
 * closes in one call and reports a status. Both let other processes write to the file meanwhile,
 * so its size or content may change between reads, and both loop because one read may bring fewer
 * bytes than asked.
 */
#include "platform/file_reading.hpp"

#include <windows.h>

#include <algorithm>

namespace platform {

ReadOnlyFile::ReadOnlyFile(const Path& path)
    // Others may rename or delete the file meanwhile, as they could were it
    // not open: a preview must not get in the way of a rename.
    : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

bool ReadOnlyFile::open() const { return handle_ != INVALID_HANDLE_VALUE; }

// A range past the end gives the bytes there are. A read error drops what was already read and
// gives an empty string, as does a file that did not open.
std::string ReadOnlyFile::read_at(std::uint64_t offset, std::size_t count) {
    std::string out;
    if (handle_ == INVALID_HANDLE_VALUE || count == 0) return out;
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        OVERLAPPED at{};
        // ReadFile takes the offset in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
        const std::uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD n = 0;
        // ReadFile counts in a DWORD, so a large request goes in pieces of at most 1 GiB.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 30));
        if (!ReadFile(handle_, out.data() + got, ask, &n, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return {};
        }
        if (n == 0) break;
        got += n;
    }
    out.resize(got);
    return out;
}

}  // namespace platform

namespace platform {

SmallFile read_regular_file(const Path& path, std::uint64_t max_size) {
    SmallFile out;
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the attribute
    // check below can refuse it.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        out.status = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? SmallFile::Status::missing
                                                                                : SmallFile::Status::unreadable;
        return out;
    }
    struct Closer {
        HANDLE h;
        ~Closer() { CloseHandle(h); }
    } closer{h};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return out;
    if (GetFileType(h) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        out.status = SmallFile::Status::not_regular;
        return out;
    }
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > max_size) {
        out.status = SmallFile::Status::too_large;
        return out;
    }
    std::string content(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    for (;;) {
        // The size above is a first guess, as the file may grow. With 100 bytes and a max_size of
        // 5000 the buffer fills, grows to 4196, and the next read gives 0 and ends the loop. At
        // max_size reading stops.
        if (got == content.size()) {
            if (content.size() >= max_size) break;
            content.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max_size, content.size() + 4096)));
        }
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(content.size() - got, 1u << 30));
        if (!ReadFile(h, content.data() + got, ask, &n, nullptr)) return out;
        if (n == 0) break;
        got += n;
    }
    content.resize(got);
    out.content = std::move(content);
    out.status = SmallFile::Status::ok;
    return out;
}

}  // namespace platform
