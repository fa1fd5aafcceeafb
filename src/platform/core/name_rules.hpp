#pragma once
// Which names a file system refuses, judged before anything is renamed.
// Names are lossless texts (platform/services/file_names.hpp) of one path component.
// Both rule sets are pure functions, so either can be checked on any OS.
#include <string_view>

#include "core/name_fault.hpp"

namespace platform {

using core::NameFault;

// Linux and other POSIX systems: empty, "." or "..", holding "/" or NUL, or
// over 255 bytes in the name's own bytes.
NameFault posix_name_fault(std::string_view name);

// Windows: empty, "." or "..", a separator ("/" or "\") or NUL, another
// reserved character (<>:"|?* and U+0001..U+001F), over 255 UTF-16 units, a
// trailing dot or blank, or a device name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, COM¹-COM³ and LPT¹-LPT³, any letter case, also with an extension).
NameFault windows_name_fault(std::string_view name);

// The rules of the system the program runs on.
NameFault name_fault(std::string_view name);

}  // namespace platform
