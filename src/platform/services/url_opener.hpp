#pragma once
// Hands a web or mail address to the desktop's default handler.
#include <string>
#include <string_view>

namespace platform {

// True for the addresses the program hands to the desktop: http:, https: and
// mailto: (any letter case), with no control characters. Anything else (a
// local file, a script scheme, a text that starts like an option) is refused.
bool is_openable_url(std::string_view url);

// Starts the desktop's handler for the address (xdg-open on Linux, open on
// macOS, the shell's default verb on Windows) and returns without waiting for
// it. The address travels as one argument; no shell and no command line is
// built. Returns false when the address is refused or no handler could be
// started; never throws.
bool open_url(const std::string& url) noexcept;

}  // namespace platform
