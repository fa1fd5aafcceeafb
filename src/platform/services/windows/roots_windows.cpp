#include "platform/services/roots.hpp"

#include <windows.h>

#include <string>

namespace platform {

// Drive letters C to Z that exist now; A and B (floppy drives) are never
// touched, since probing an empty floppy drive can stall or raise a prompt.
std::vector<RootFolder> root_folders() {
    std::vector<RootFolder> roots;
    const DWORD drives = GetLogicalDrives();
    // A card reader or an optical drive without a medium must not ask the
    // user to insert one.
    const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (!(drives & (DWORD{1} << (letter - 'A')))) continue;
        const wchar_t wide_root[] = {static_cast<wchar_t>(letter), L':', L'\\', 0};
        if (GetFileAttributesW(wide_root) == INVALID_FILE_ATTRIBUTES) continue;
        const std::string root{letter, ':', '\\'};
        roots.push_back({root.substr(0, root.size() - 1) + " (" + root + ")", root});
    }
    SetErrorMode(old_mode);
    return roots;
}

}  // namespace platform
