#pragma once
// What a user reads for a failure of the system: the tool's own words where
// it can name the failure (a file another program holds, core/failure_texts.hpp),
// otherwise the system's own message in the user's language, as one line
// without a full stop (core::tidy_system_message). On Windows that is
// FormatMessageW in the user's UI language; on Linux strerror under the
// user's locale (LC_MESSAGES), never the "C" locale's English where the
// user's has a translation.
#include <exception>
#include <string>
#include <system_error>

namespace platform {

// Errors of every category: this system's (errno, std::generic_category(),
// Windows error codes), and the program's own (such as a refused name),
// whose message() is already the tool's text.
std::string error_text(const std::error_code& code);

// A std::system_error as error_text of its code, prefixed by the context it
// was thrown with ("{context}: {text}"); any other exception as its what().
std::string error_text(const std::exception& error);

// The user's words for an errno value of the C library (each system's own).
std::string errno_text(int error);

// errno values of the C library as error codes whose message() is
// error_text: what the platform layer throws for a failed POSIX or CRT call.
// They compare equal to the std::errc of the same value.
const std::error_category& errno_category();

inline std::error_code errno_code(int error) { return std::error_code(error, errno_category()); }

[[noreturn]] inline void throw_errno(int error) { throw std::system_error(errno_code(error)); }

}  // namespace platform
