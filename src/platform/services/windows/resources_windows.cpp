#include <windows.h>

#include <string>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/resources.hpp"

namespace platform {

namespace {

constexpr const wchar_t* kIconName = L"filora.ico";

// The folder of the running program, from the system rather than argv[0].
Path executable_dir() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return Path(buffer).parent_path();
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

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

}  // namespace platform
