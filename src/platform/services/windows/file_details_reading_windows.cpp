#include "platform/services/file_details_reading.hpp"

#include <windows.h>

#include "platform/services/windows/win_error.hpp"

namespace platform {

namespace {

// FILETIME counts 100 ns steps since 1601; floored to seconds since 1970.
std::int64_t unix_seconds(FILETIME ft) {
    const auto ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    const std::int64_t since = ticks - 116444736000000000LL;
    return since >= 0 ? since / 10000000 : -((-since + 9999999) / 10000000);
}

}  // namespace

core::FileDetails file_details(const Path& path) {
    // Opening the path follows every reparse point on the way, as stat() follows links.
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_win32_error(GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL ok = GetFileInformationByHandle(h, &info);
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    if (!ok) throw_win32_error(error);
    core::FileDetails d;
    d.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    d.mtime = unix_seconds(info.ftLastWriteTime);
    d.atime = unix_seconds(info.ftLastAccessTime);
    // A file system that keeps no creation time reports zero.
    if (info.ftCreationTime.dwHighDateTime || info.ftCreationTime.dwLowDateTime)
        d.btime = unix_seconds(info.ftCreationTime);
    d.read_only = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return d;
}

}  // namespace platform
