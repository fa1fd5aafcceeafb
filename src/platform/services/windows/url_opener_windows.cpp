#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/services/url_opener.hpp"

namespace platform {

namespace {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

}  // namespace

bool open_url(const std::string& url) noexcept {
    try {
        if (!is_openable_url(url)) return false;
        std::wstring address = widen(url);
        if (address.empty()) return false;
        // The address is the file ShellExecute opens with its default verb: no
        // command line is built and nothing waits for the browser.
        auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    } catch (...) {
        return false;
    }
}

}  // namespace platform
