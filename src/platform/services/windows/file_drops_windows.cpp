/*
 * Receives files dropped on a native window and passes their paths to a handler. attach subclasses
 * the window so that drop_proc sees its messages first, and WM_DROPFILES is turned into path texts
 * for on_drop. The Hold behind state_ is shared between the target and drop_proc through a raw
 * pointer, so the target must detach before that memory goes, as its destructor does.
 */
#include "platform/services/file_drops.hpp"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <iostream>

#include "platform/services/file_names.hpp"
#include "platform/services/windows/native_window.hpp"

namespace platform {

namespace {

// A null window means not attached.
struct Hold {
    FileDropTarget::Handler on_drop;
    HWND window = nullptr;
};

constexpr UINT_PTR kSubclassId = 0x46445254;  // one per window is enough

std::vector<std::string> dropped_paths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        // The length excludes the terminator, while the call below needs room for it: a
        // 10-character name passes 11, and the last unit lands on the string's own terminator.
        std::wstring name(length, L'\0');
        if (DragQueryFileW(drop, i, name.data(), length + 1) != length) continue;
        paths.push_back(path_to_text(Path(name)));
    }
    return paths;
}

LRESULT CALLBACK drop_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* state = reinterpret_cast<Hold*>(data);
    if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wparam);
        std::vector<std::string> paths = dropped_paths(drop);
        // The names are already copied, so the drop is released before the handler runs and cannot
        // leak if it throws.
        DragFinish(drop);
        // Nothing may unwind through the system's message dispatch.
        try {
            if (!paths.empty()) state->on_drop(std::move(paths));
        } catch (const std::exception& e) {
            std::cerr << "filora: a drop was lost: " << e.what() << std::endl;
        }
        return 0;
    }
    // This is the window's last message. Clearing the pointer keeps a later detach from touching a
    // handle that Windows may reuse.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, drop_proc, kSubclassId);
        state->window = nullptr;
    }
    return DefSubclassProc(hwnd, message, wparam, lparam);
}

void detach(Hold& state) {
    if (!state.window) return;
    if (IsWindow(state.window)) {
        DragAcceptFiles(state.window, FALSE);
        RemoveWindowSubclass(state.window, drop_proc, kSubclassId);
    }
    state.window = nullptr;
}

}  // namespace

struct FileDropTarget::State : Hold {};

FileDropTarget::FileDropTarget(Handler on_drop) : state_(std::make_unique<State>()) {
    state_->on_drop = std::move(on_drop);
}

FileDropTarget::~FileDropTarget() { detach(*state_); }

bool FileDropTarget::available() { return true; }

bool FileDropTarget::attach(const std::string& native_window) {
    HWND window = window_of(native_window);
    if (!window) return false;
    if (window == state_->window) return true;
    // The old window is let go first, so a failure below leaves the target attached to nothing.
    detach(*state_);
    // drop_proc casts the stored number back to Hold*, so it must be made from a Hold* and not
    // from a State*.
    auto* hold = static_cast<Hold*>(state_.get());
    if (!SetWindowSubclass(window, drop_proc, kSubclassId, reinterpret_cast<DWORD_PTR>(hold))) return false;
    // Drops onto any widget inside reach the nearest window up the chain that accepts files.
    DragAcceptFiles(window, TRUE);
    state_->window = window;
    return true;
}

}  // namespace platform
