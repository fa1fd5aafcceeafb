/*
 * Asks the shell for per-user folders, falling back to the environment and then the home folder
 * for the program's own two, while a missing Downloads answer stays empty for the caller to
 * handle.
 */
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/services/known_folders.hpp"

#include <cstdlib>

#include "platform/services/file_system.hpp"

namespace platform {

std::optional<Path> downloads_dir() {
    wchar_t* path = nullptr;
    // KF_FLAG_DONT_VERIFY: the path even when the folder is missing; the
    // caller creates it.
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::optional<Path> out;
    if (SUCCEEDED(hr) && path && *path) out = Path(path);
    // Freed on failure too, as the shell requires; a null pointer is harmless, and `out` already
    // holds its own copy.
    CoTaskMemFree(path);
    return out;
}

Path app_state_dir() {
    wchar_t* path = nullptr;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &path);
    Path base;
    if (SUCCEEDED(hr) && path && *path) base = Path(path);
    CoTaskMemFree(path);
    // With neither source, a home of C:\Users\x gives C:\Users\x\AppData\Local\Filora, so the
    // result is never empty.
    if (base.empty()) {
        if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local) base = Path(local);
        else base = home_dir() / L"AppData" / L"Local";
    }
    return base / L"Filora";
}

// Roaming, unlike the state folder, so settings can follow a user between machines.
Path app_config_dir() {
    wchar_t* path = nullptr;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path);
    Path base;
    if (SUCCEEDED(hr) && path && *path) base = Path(path);
    CoTaskMemFree(path);
    if (base.empty()) {
        if (const wchar_t* roaming = _wgetenv(L"APPDATA"); roaming && *roaming) base = Path(roaming);
        else base = home_dir() / L"AppData" / L"Roaming";
    }
    return base / L"Filora";
}

}  // namespace platform
