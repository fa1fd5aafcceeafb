/*
 * Creates new files, flushes them to disk and moves them over existing ones. A NewFile is written,
 * synced and closed, and replace_file can then put it in place of another file in one rename.
 * link_target finds the real file behind a link, so a caller can replace that file rather than the
 * link. Unexpected system errors are thrown as Win32 errors.
 */
#include "platform/services/durable_file.hpp"

#include <windows.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/services/windows/win_error.hpp"

namespace platform {

namespace {

HANDLE as_handle(void* h) { return static_cast<HANDLE>(h); }

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

}  // namespace

// A name already taken gives nullopt, so the caller can try another; other failures throw. The
// share mode of 0 keeps others from opening the file, and also from renaming it, until it is
// closed.
std::optional<NewFile> NewFile::create(const Path& path) {
    // CREATE_NEW fails on any entry of that name, a link included, so a
    // planted link is never followed.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
        throw_win32_error(error);
    }
    NewFile file;
    file.handle_ = h;
    return file;
}

NewFile::NewFile(NewFile&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }

NewFile::~NewFile() {
    if (as_handle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(as_handle(handle_));
}

void NewFile::write(std::string_view data) {
    while (!data.empty()) {
        // Capped at 1 GiB because WriteFile's count is 32 bits wide; the loop sends the rest.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD n = 0;
        if (!WriteFile(as_handle(handle_), data.data(), ask, &n, nullptr)) throw_win32_error(GetLastError());
        data.remove_prefix(n);
    }
}

void NewFile::sync() {
    if (!FlushFileBuffers(as_handle(handle_))) throw_win32_error(GetLastError());
}

// The member is cleared before CloseHandle, so the destructor does not close the same handle again
// when this throws. Call it once, on an open file.
void NewFile::close() {
    HANDLE h = as_handle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) throw_win32_error(GetLastError());
}

void replace_file(const Path& from, const Path& to) {
    // Write-through: the rename is on the disk when this returns, which is
    // what syncing the folder does on POSIX.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw_win32_error(GetLastError());
}

// Nothing is left to do here, since replace_file already waits for the rename to reach the disk.
void sync_folder(const Path&) {}

// A path that does not exist, or is no reparse point, comes back unchanged. A link whose target
// cannot be opened throws.
Path link_target(const Path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (is_missing(error)) return path;
        throw_win32_error(error);
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    // Opened through the link (no FILE_FLAG_OPEN_REPARSE_POINT): the system
    // follows the whole chain and names where it ends.
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw_win32_error(GetLastError());
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            const DWORD error = GetLastError();
            CloseHandle(h);
            throw_win32_error(error);
        }
        // On success n excludes the terminator; when the buffer is too small, n is the size needed
        // with it. A 300-character result returns 301 for the first 260-unit buffer, which grows
        // to 302, and the next call returns 300 and fits.
        if (n < buffer.size()) {
            CloseHandle(h);
            return Path(std::wstring(buffer.data(), n));
        }
        buffer.resize(n + 1);
    }
}

}  // namespace platform
