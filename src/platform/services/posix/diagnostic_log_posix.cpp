#include "platform/services/diagnostic_log.hpp"

#include <iostream>

namespace platform {

// The standard streams are the terminal or the desktop's journal here.
void start_diagnostic_log(const Path&) {}

void write_console_text(std::string_view text, bool is_error) {
    std::ostream& out = is_error ? std::cerr : std::cout;
    out << text;
    out.flush();
}

}  // namespace platform
