#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/known_folders.hpp"

namespace platform {

std::optional<Path> downloads_dir() {
    wchar_t* path = nullptr;
    // KF_FLAG_DONT_VERIFY: the path even when the folder is missing; the
    // caller creates it.
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::optional<Path> out;
    if (SUCCEEDED(hr) && path && *path) out = Path(path);
    // The shell allocates the string and the caller releases it, after a failed call too; a null
    // pointer is accepted.
    CoTaskMemFree(path);
    return out;
}

}  // namespace platform
