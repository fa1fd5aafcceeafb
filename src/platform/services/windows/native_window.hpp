#pragma once
// A window as the toolkit names it ("0x..." from `wm frame`) turned into its handle.
#include <windows.h>

#include <exception>
#include <string>

namespace platform {

// nullptr where the text names no window that exists now.
inline HWND window_of(const std::string& native_window) {
    HWND window = nullptr;
    try {
        window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(native_window, nullptr, 16)));
    } catch (const std::exception&) {
        return nullptr;
    }
    return IsWindow(window) ? window : nullptr;
}

}  // namespace platform
