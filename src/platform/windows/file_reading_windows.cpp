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

std::string ReadOnlyFile::read_at(std::uint64_t offset, std::size_t count) {
    std::string out;
    if (handle_ == INVALID_HANDLE_VALUE || count == 0) return out;
    out.resize(count);
    std::size_t got = 0;
    while (got < count) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + got;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD n = 0;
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
