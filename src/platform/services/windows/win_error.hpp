#pragma once
// Windows error codes as std::system_error: the message is the system's own
// text (in the user's language) as UTF-8, and the common codes compare equal
// to their std::errc conditions, so callers test them as on POSIX.
#include <windows.h>

#include <string>
#include <system_error>

namespace platform {

const std::error_category& win32_category();

inline std::error_code win32_error_code(DWORD error) {
    return std::error_code(static_cast<int>(error), win32_category());
}

[[noreturn]] inline void throw_win32_error(DWORD error) { throw std::system_error(win32_error_code(error)); }

// UTF-16 -> UTF-8 for texts the system hands out (messages, known folders).
std::string utf8_of_wide(const wchar_t* text, std::size_t length);

}  // namespace platform
