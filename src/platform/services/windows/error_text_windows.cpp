/*
 * Turns error codes into messages for the user, in the display language where Windows has them.
 * error_text picks the route by the code's category: Win32 and system codes go to
 * win32_error_text, errno and generic ones to errno_text. errno_text in turn maps what it can to a
 * Win32 code, so both kinds of error share the same wording. If no message is found, the text
 * falls back to the bare number.
 */
#include "platform/services/error_text.hpp"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "core/failure_texts.hpp"
#include "platform/services/windows/win_error.hpp"

namespace platform {

namespace {

// The system allocates the buffer, which is why its address is passed in the cast and LocalFree
// releases it. Inserts are ignored because no arguments are supplied for them, and the width mask
// drops the message's own line breaks. A failure yields whatever tidy_system_message makes of an
// empty text.
std::string format_message(DWORD code, DWORD language) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n && buffer) text = utf8_of_wide(buffer, n);
    if (buffer) LocalFree(buffer);
    return core::tidy_system_message(text);
}

// The C library's errno values as the system's own codes, whose messages
// come in the user's language; strerror's are English only.
DWORD win32_of_errno(int error) {
    switch (error) {
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case EACCES: return ERROR_ACCESS_DENIED;
        case EPERM: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENOTDIR: return ERROR_DIRECTORY;
        case EISDIR: return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC: return ERROR_DISK_FULL;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EMFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EIO: return ERROR_IO_DEVICE;
        case ENOTSUP: return ERROR_NOT_SUPPORTED;
        case ENOSYS: return ERROR_NOT_SUPPORTED;
        case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
        case ENODEV: return ERROR_NOT_READY;
        case EBUSY: return ERROR_SHARING_VIOLATION;
        // ERROR_SUCCESS is 0, which errno_text reads as no counterpart.
        default: return ERROR_SUCCESS;
    }
}

}  // namespace

// EBUSY, for example, becomes ERROR_SHARING_VIOLATION and so ends as the file-in-use text. An
// errno without a counterpart takes the C++ library's generic message instead.
std::string errno_text(int error) {
    if (const DWORD code = win32_of_errno(error)) return win32_error_text(code);
    std::string text = core::tidy_system_message(std::generic_category().message(error));
    return text.empty() ? "系统错误 " + std::to_string(error) : text;
}

std::string win32_error_text(DWORD code) {
    // Both codes mean that another process holds the file, so the program's own wording replaces
    // the system's.
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return core::kFileInUseText;
    // The user's display language first; a system without its messages in
    // that language falls back to the system's own choice.
    std::string text;
    if (const LANGID language = GetUserDefaultUILanguage()) text = format_message(code, language);
    if (text.empty()) text = format_message(code, 0);
    return text.empty() ? "系统错误 " + std::to_string(code) : text;
}

std::string error_text(const std::error_code& code) {
    const std::error_category& c = code.category();
    // Success is answered before the category is looked at, so code 0 is not sent to the system's
    // error messages.
    if (!code) return code.message();
    if (c == win32_category()) return win32_error_text(static_cast<DWORD>(code.value()));
    // The C++ library's system category holds GetLastError() codes here.
    if (c == std::system_category()) return win32_error_text(static_cast<DWORD>(code.value()));
    if (c == errno_category() || c == std::generic_category()) return errno_text(code.value());
    return code.message();
}

}  // namespace platform
