/*
 * Reads files in three ways: pieces at any offset, a whole small file with a size limit, and a C
 * stream. ReadOnlyFile keeps its handle open between reads and reports failure as an empty result.
 * read_regular_file opens, checks and reads in one call, and its status tells missing, unreadable,
 * too large and not regular apart. It and open_c_stream check the type on the opened handle, not
 * on the path, so the answer concerns the very file being read.
 */
#include "platform/services/file_reading.hpp"

#include <windows.h>
#include <io.h>

#include <algorithm>

#include "platform/services/windows/win_error.hpp"

namespace platform {

ReadOnlyFile::ReadOnlyFile(const Path& path)
    // Others may rename or delete the file meanwhile, as they could were it
    // not open: a preview must not get in the way of a rename.
    : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

// The constructor does not throw, so a failed open shows here.
bool ReadOnlyFile::open() const { return handle_ != INVALID_HANDLE_VALUE; }

// Returns fewer bytes than asked when the file ends first, and none on a read error, even if
// earlier rounds succeeded.
std::string ReadOnlyFile::read_at(std::uint64_t offset, std::size_t count) {
    std::string out;
    if (handle_ == INVALID_HANDLE_VALUE || count == 0) return out;
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        // The offset travels with each request, so no earlier file position matters. It is split
        // into two 32-bit halves: 5 GiB gives OffsetHigh 1 and Offset 0x40000000.
        OVERLAPPED at{};
        const std::uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - got, 1u << 30));
        if (!ReadFile(handle_, out.data() + got, ask, &n, &at)) {
            // With an explicit offset, a read starting at or past the end fails with this error
            // instead of returning 0 bytes. What was read so far is kept.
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

SmallFile read_regular_file(const Path& path, std::uint64_t max_size, Links links) {
    SmallFile out;
    const auto unreadable = [&](DWORD error) {
        out.status = SmallFile::Status::unreadable;
        out.error = win32_error_code(error).message();
        return out;
    };
    // With this flag a link is opened itself, so its attribute can be seen and refused below;
    // without it the system follows the link.
    const DWORD reparse = links == Links::refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | reparse, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME) {
            out.status = SmallFile::Status::missing;
            return out;
        }
        return unreadable(err);
    }
    // Closes the handle on every return from here on.
    struct Closer {
        HANDLE h;
        ~Closer() { CloseHandle(h); }
    } closer{h};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return unreadable(GetLastError());
    // A pipe or a device under that name is no file of ours, nor a folder (opened
    // with backup semantics only to tell), nor a link where links are refused.
    const DWORD not_file = FILE_ATTRIBUTE_DIRECTORY | (reparse ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
    if (GetFileType(h) != FILE_TYPE_DISK || (info.dwFileAttributes & not_file) != 0) {
        out.status = SmallFile::Status::not_regular;
        return out;
    }
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Refused before any buffer is allocated, so a huge file costs no memory.
    if (size > max_size) {
        out.status = SmallFile::Status::too_large;
        return out;
    }
    // It may grow meanwhile: read one byte past the bound at most, to tell.
    std::string content(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        // A full buffer means the file may have grown. With a limit of 100 and a size of 40, the
        // buffer starts at 41 bytes and grows to 82, then 101; filling all 101 proves the file too
        // large. An unchanged file leaves one byte spare and ends on a read of 0.
        if (got == content.size()) {
            if (got > max_size) {
                out.status = SmallFile::Status::too_large;
                return out;
            }
            content.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max_size + 1, content.size() * 2)));
        }
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(content.size() - got, 1u << 30));
        if (!ReadFile(h, content.data() + got, ask, &n, nullptr)) {
            const DWORD err = GetLastError();
            if (err == ERROR_HANDLE_EOF) break;
            return unreadable(err);
        }
        if (n == 0) break;
        got += n;
    }
    if (got > max_size) {
        out.status = SmallFile::Status::too_large;
        return out;
    }
    // Drops the unused zero bytes at the end.
    content.resize(got);
    out.content = std::move(content);
    out.status = SmallFile::Status::ok;
    return out;
}

}  // namespace platform

namespace platform {

CStream open_c_stream(const Path& path) {
    CStream stream(_wfopen(path.c_str(), L"rb"));
    if (!stream) return nullptr;
    // The handle still belongs to the stream, so it is inspected here but not closed.
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream.get())));
    BY_HANDLE_FILE_INFORMATION info{};
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return nullptr;
    return stream;
}

}  // namespace platform
