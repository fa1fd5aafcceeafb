#pragma once
// A name as an X11 drop hands it over: tkdnd decodes the URI's %XX escapes
// into one character per byte, so each byte above 0x7F arrives as the
// character of that number, in UTF-8.
#include <string>

namespace testsupport {

inline std::string x11_drop_text(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

}  // namespace testsupport
