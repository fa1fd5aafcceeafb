#include <windows.h>

#include <string>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/resources.hpp"

namespace platform {

namespace {

constexpr const wchar_t* kIconName = L"filora.ico";

// The running program's own file, from the system rather than argv[0].
Path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return Path(buffer);
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

Path executable_dir() { return executable_path().parent_path(); }

bool is_file(const Path& p) {
    auto s = platform::status(p);
    return s && s->is_regular;
}

}  // namespace

std::string application_icon_path() {
    // Packed: the icon lies beside filora.exe; otherwise the bare name, which
    // the system resolves against the working directory.
    if (Path dir = executable_dir(); !dir.empty() && is_file(dir / kIconName)) return path_to_text(dir / kIconName);
    if (is_file(Path(kIconName))) return path_to_text(Path(kIconName));
    return {};
}

bool show_program_icon(std::uintptr_t frame) {
    HWND window = reinterpret_cast<HWND>(frame);
    if (!window || !IsWindow(window)) return false;
    // The sizes for the window's DPI: a per-monitor aware program measures
    // with GetSystemMetricsForDpi (Windows 10 1607 on), else the system's.
    using ForDpi = int(WINAPI*)(int, UINT);
    using DpiOf = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto metric_for_dpi = reinterpret_cast<ForDpi>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetSystemMetricsForDpi")));
    auto dpi_of = reinterpret_cast<DpiOf>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    const UINT dpi = dpi_of ? dpi_of(window) : 0;
    auto metric = [&](int index) { return metric_for_dpi && dpi ? metric_for_dpi(index, dpi) : GetSystemMetrics(index); };
    // Shared icons: the system keeps one of each size for the process, so
    // a window showing it again, or a new wrapper Tk makes, leaks nothing.
    HINSTANCE program = GetModuleHandleW(nullptr);
    auto load = [&](int width, int height) {
        return static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, width, height, LR_SHARED));
    };
    HICON small_icon = load(metric(SM_CXSMICON), metric(SM_CYSMICON));
    HICON big_icon = load(metric(SM_CXICON), metric(SM_CYICON));
    if (!small_icon || !big_icon) return false;
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
    return true;
}

bool icon_is_windows_icon_file() { return true; }

std::string bundled_tcl_library() {
    Path dir = executable_dir();
    if (dir.empty()) return {};
    // The zip's layout (lib beside the program), then the build tree's (the
    // tests run one folder below it).
    for (const Path& candidate : {dir / L"lib" / L"tcl8.6", dir.parent_path() / L"lib" / L"tcl8.6"}) {
        if (is_file(candidate / L"init.tcl")) {
            std::string text = path_to_text(candidate);
            for (char& c : text)
                if (c == '\\') c = '/';  // Tcl's own spelling of a path
            return text;
        }
    }
    return {};
}

Path opencc_data_folder() {
    Path dir = executable_dir();
    if (dir.empty()) return {};
    // As for Tcl's library: the zip's layout, then the build tree's.
    for (const Path& candidate : {dir / L"share" / L"opencc", dir.parent_path() / L"share" / L"opencc"})
        if (is_file(candidate / L"s2t.json")) return candidate;
    return dir / L"share" / L"opencc";
}

Path data_file_path(std::string_view name) {
    const Path file = text_to_path(name);
    const Path dir = executable_dir();
    if (dir.empty()) return Path(L"share") / L"filora" / file;
    const Path beside = dir / L"share" / L"filora" / file;
    if (is_file(beside)) return beside;
    // The build tree's tests run one folder below the program.
    if (const Path up = dir.parent_path() / L"share" / L"filora" / file; is_file(up)) return up;
    return beside;
}

}  // namespace platform
