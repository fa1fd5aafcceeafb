/*
 * Gives Windows error codes a std::error_category of their own. Comparing such a code with a
 * std::errc value goes through default_error_condition, which folds several Windows codes into one
 * portable condition, while the text is looked up only when message is called. Codes travel as int
 * and are cast back to DWORD for use.
 */
#include "platform/services/windows/win_error.hpp"

#include "platform/services/file_names.hpp"

namespace platform {

namespace {

class Win32Category : public std::error_category {
public:
    const char* name() const noexcept override { return "win32"; }

    std::string message(int code) const override { return win32_error_text(static_cast<DWORD>(code)); }

    std::error_condition default_error_condition(int code) const noexcept override {
        switch (static_cast<DWORD>(code)) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_INVALID_DRIVE:
            case ERROR_BAD_NETPATH:
            case ERROR_BAD_NET_NAME:
                return std::errc::no_such_file_or_directory;
            // ERROR_SHARING_VIOLATION (32) thus equals std::errc::permission_denied, yet the
            // error_code's value() stays 32 for callers that must tell the cases apart.
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
                return std::errc::permission_denied;
            case ERROR_FILE_EXISTS:
            case ERROR_ALREADY_EXISTS:
                return std::errc::file_exists;
            case ERROR_NOT_SAME_DEVICE:
                return std::errc::cross_device_link;
            case ERROR_DIR_NOT_EMPTY:
                return std::errc::directory_not_empty;
            case ERROR_DIRECTORY:
                return std::errc::not_a_directory;
            case ERROR_FILENAME_EXCED_RANGE:
                return std::errc::filename_too_long;
            case ERROR_INVALID_NAME:
            case ERROR_INVALID_PARAMETER:
                return std::errc::invalid_argument;
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                return std::errc::no_space_on_device;
            case ERROR_WRITE_PROTECT:
                return std::errc::read_only_file_system;
            case ERROR_NOT_READY:
                return std::errc::no_such_device;
            case ERROR_NOT_ENOUGH_MEMORY:
            case ERROR_OUTOFMEMORY:
                return std::errc::not_enough_memory;
            default:
                // An unlisted code keeps its number within this category, so it cannot match an
                // errno of the same number. Code 0 lands here too and does not equal std::errc{}.
                return std::error_condition(code, *this);
        }
    }
};

}  // namespace

const std::error_category& win32_category() {
    // Categories compare by address, so all codes must refer to this one object.
    static const Win32Category category;
    return category;
}

std::string utf8_of_wide(const wchar_t* text, std::size_t length) {
    // The length is explicit, so text needs no terminating zero.
    return native_name_to_text(std::wstring(text, length));
}

}  // namespace platform
