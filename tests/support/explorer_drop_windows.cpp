/*
 * Packs the paths into one global memory block, a DROPFILES header followed by the wide list, and
 * sends its handle to the window. SendMessageW returns only once the window procedure has handled
 * the drop.
 */
#include "support/explorer_drop.hpp"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <stdexcept>

#include "platform/services/file_names.hpp"

namespace testsupport {

void send_explorer_drop(const std::string& native_window, const std::vector<std::string>& paths) {
    // DROPFILES, then each path NUL-terminated, then one more NUL.
    std::wstring list;
    for (const auto& path : paths) {
        list += platform::text_to_path(path).native();
        list += L'\0';
    }
    list += L'\0';
    // For "a" and "b" the list has 5 units, so 20 + 10 = 30 bytes. GHND zeroes the block, leaving
    // the header's other fields 0.
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    if (!memory) throw std::runtime_error("GlobalAlloc failed");
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    const auto window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(native_window, nullptr, 16)));
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

}  // namespace testsupport
