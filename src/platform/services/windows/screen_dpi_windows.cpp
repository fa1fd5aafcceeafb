#include "platform/services/screen_dpi.hpp"

#include <windows.h>
#include <commctrl.h>

#include <exception>
#include <iostream>

#include "platform/services/windows/native_window.hpp"

namespace platform {

namespace {

constexpr UINT_PTR kSubclassId = 0x44504957;  // one per window is enough

// GetDpiForSystem is Windows 10's; older systems answer through the screen's device context.
UINT system_dpi() {
    using GetDpiForSystemFn = UINT(WINAPI*)();
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
        if (auto fn = reinterpret_cast<GetDpiForSystemFn>(
                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem"))))
            return fn();
    }
    UINT dpi = 0;
    if (HDC screen = GetDC(nullptr)) {
        dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}

}  // namespace

std::optional<double> desktop_dpi(const std::string&) {
    const UINT dpi = system_dpi();
    if (dpi == 0) return std::nullopt;
    return static_cast<double>(dpi);
}

struct DpiWatch::State {
    Handler on_change;
    HWND window = nullptr;
};

namespace {

LRESULT CALLBACK dpi_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* state = reinterpret_cast<DpiWatch::State*>(data);
    if (message == WM_DPICHANGED) {
        // Told first, while the window still has the size it was laid out at.
        // Nothing may unwind through the system's message dispatch.
        try {
            if (state->on_change) state->on_change(HIWORD(wparam));
        } catch (const std::exception& e) {
            std::cerr << "filora: a change of DPI was not followed: " << e.what() << std::endl;
        }
        // The system's suggestion keeps the window on the monitor it moved to.
        if (const auto* suggested = reinterpret_cast<const RECT*>(lparam))
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, dpi_proc, kSubclassId);
        state->window = nullptr;
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
}

void detach(DpiWatch::State& state) {
    if (!state.window) return;
    if (IsWindow(state.window)) RemoveWindowSubclass(state.window, dpi_proc, kSubclassId);
    state.window = nullptr;
}

}  // namespace

DpiWatch::DpiWatch(Handler on_change) : state_(std::make_unique<State>()) { state_->on_change = std::move(on_change); }

DpiWatch::~DpiWatch() { detach(*state_); }

bool DpiWatch::available() { return true; }

bool DpiWatch::attach(const std::string& native_window) {
    HWND window = window_of(native_window);
    if (!window) return false;
    if (window == state_->window) return true;
    detach(*state_);
    if (!SetWindowSubclass(window, dpi_proc, kSubclassId, reinterpret_cast<DWORD_PTR>(state_.get()))) return false;
    state_->window = window;
    return true;
}

}  // namespace platform
