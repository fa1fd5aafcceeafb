/*
 * Wraps a Win32 handle that writes bytes at the end of one file. Both factories open through
 * open_or_throw, which leaves the file position at the end, so successive append calls simply
 * continue from there. append hands bytes to the system and sync_data forces them to the disk.
 * Failures surface as Win32 errors thrown by throw_win32_error, and INVALID_HANDLE_VALUE marks an
 * object that holds no file.
 */
#include "platform/services/append_file.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/services/windows/win_error.hpp"

namespace platform {

namespace {

HANDLE open_or_throw(const Path& path, DWORD disposition) {
    // Others may read, rename or delete it meanwhile, as a folder's other files.
    // GENERIC_WRITE, which FlushFileBuffers needs; the one writer appends by
    // starting at the end.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_win32_error(GetLastError());
    LARGE_INTEGER zero{};
    // No object owns the handle yet, so it is closed here by hand. The error is saved first
    // because CloseHandle may overwrite it.
    if (!SetFilePointerEx(h, zero, nullptr, FILE_END)) {
        const DWORD err = GetLastError();
        CloseHandle(h);
        throw_win32_error(err);
    }
    return h;
}

}  // namespace

AppendFile AppendFile::create_new(const Path& path) {
    AppendFile f;
    f.handle_ = open_or_throw(path, CREATE_NEW);
    return f;
}

AppendFile AppendFile::open_existing(const Path& path) {
    AppendFile f;
    f.handle_ = open_or_throw(path, OPEN_EXISTING);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(static_cast<HANDLE>(f.handle_), &info)) throw_win32_error(GetLastError());
    // The open did not follow a link, so a link shows its own reparse attribute here and is
    // refused, like folders, pipes and devices. A throw lets f's destructor close the handle.
    if (GetFileType(static_cast<HANDLE>(f.handle_)) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        throw_win32_error(ERROR_INVALID_PARAMETER);
    return f;
}

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
}

AppendFile::~AppendFile() { close(); }

bool AppendFile::is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

void AppendFile::append(std::string_view bytes) {
    if (handle_ == INVALID_HANDLE_VALUE) throw_win32_error(ERROR_INVALID_HANDLE);
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so each request is capped at 1 GiB: 2.5 GiB goes out as
        // 1, 1 and 0.5 when every write is complete. A short write just leads to another round.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD n = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), ask, &n, nullptr)) throw_win32_error(GetLastError());
        if (n == 0) throw_win32_error(ERROR_WRITE_FAULT);
        bytes.remove_prefix(n);
    }
}

void AppendFile::sync_data() {
    if (handle_ == INVALID_HANDLE_VALUE) throw_win32_error(ERROR_INVALID_HANDLE);
    if (!FlushFileBuffers(static_cast<HANDLE>(handle_))) throw_win32_error(GetLastError());
}

// Resetting the handle makes a second call, or the destructor after it, do nothing.
void AppendFile::close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = INVALID_HANDLE_VALUE;
}

}  // namespace platform
