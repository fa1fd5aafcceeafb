#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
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

// A drive path ("C:\\...") or a share ("\\\\server\\..."), with no control
// character: nothing that ShellExecute could read as a command or a verb.
bool openable_path(const std::wstring& path) {
    if (path.size() < 3) return false;
    const bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool share = path[0] == L'\\' && path[1] == L'\\';
    if (!drive && !share) return false;
    for (wchar_t c : path)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

bool shell_open(const std::wstring& path) {
    // The default verb of the file's type, as Explorer's double click; the
    // path is the file itself, never part of a command line.
    auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

// COM on the calling thread while the scope lasts, where it was not yet.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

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

bool open_file(const std::string& path) noexcept {
    try {
        const std::wstring wide = text_to_path(path).native();
        if (!openable_path(wide)) return false;
        return shell_open(wide);
    } catch (...) {
        return false;
    }
}

bool show_in_folder(const std::vector<std::string>& files) noexcept {
    try {
        if (files.empty()) return false;
        std::vector<std::wstring> wide;
        for (const auto& file : files) {
            wide.push_back(text_to_path(file).native());
            if (!openable_path(wide.back())) return false;
        }
        const std::wstring folder = text_to_path(parent_path_text(files.front())).native();
        ComScope com;
        // Explorer opens the folder with the files selected; their items are
        // relative to the folder's, so each is the last part of its own.
        PIDLIST_ABSOLUTE folder_item = ILCreateFromPathW(folder.c_str());
        bool shown = false;
        if (folder_item) {
            std::vector<PIDLIST_ABSOLUTE> items;
            std::vector<PCUITEMID_CHILD> children;
            for (const auto& file : wide) {
                if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(file.c_str())) {
                    items.push_back(item);
                    children.push_back(ILFindLastID(item));
                }
            }
            shown = !children.empty() &&
                    SUCCEEDED(SHOpenFolderAndSelectItems(folder_item, static_cast<UINT>(children.size()),
                                                         children.data(), 0));
            for (PIDLIST_ABSOLUTE item : items) ILFree(item);
            ILFree(folder_item);
        }
        return shown || shell_open(folder);
    } catch (...) {
        return false;
    }
}

}  // namespace platform
