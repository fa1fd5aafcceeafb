#pragma once
// Windows error codes as std::system_error: the message is win32_error_text,
// and the common codes compare equal to their std::errc conditions, so
// callers test them as on POSIX.
#include <windows.h>

#include <string>
#include <system_error>

namespace platform {

const std::error_category& win32_category();

inline std::error_code win32_error_code(DWORD error) {
    return std::error_code(static_cast<int>(error), win32_category());
}

[[noreturn]] inline void throw_win32_error(DWORD error) { throw std::system_error(win32_error_code(error)); }

// The words error_text (platform/services/error_text.hpp) gives for a
// Windows error code: "文件正被其他程序使用" for a sharing or lock violation,
// else the system's message in the user's UI language, one line, no full stop.
std::string win32_error_text(DWORD error);

// UTF-16 -> UTF-8 for texts the system hands out (messages, known folders).
std::string utf8_of_wide(const wchar_t* text, std::size_t length);

}  // namespace platform
