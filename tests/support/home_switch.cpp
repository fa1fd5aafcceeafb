/*
 * Each constructor saves the current setting before replacing it, and the destructor writes the
 * saved one back. On Windows both classes change the same per-user registry value, so the lock is
 * taken before that value is read and released after it is restored. Otherwise one test could save
 * another test's folder as the user's own.
 */
#include "support/home_switch.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>

namespace testsupport {

#ifndef _WIN32

HomeSwitch::HomeSwitch(const std::filesystem::path& home) {
    if (const char* old = std::getenv("HOME")) saved_home_ = old;
    ::setenv("HOME", home.c_str(), 1);
}

HomeSwitch::~HomeSwitch() {
    // A HOME that was not set is removed again, not left as an empty string.
    if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
    else ::unsetenv("HOME");
}

#else

namespace {

const wchar_t* const kShellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const wchar_t* const kDownloadsValue = L"{374DE290-123F-4565-9164-39C4925E467B}";  // FOLDERID_Downloads

std::optional<std::wstring> read_downloads_value() {
    wchar_t buffer[32768];
    DWORD size = sizeof buffer;
    // RRF_NOEXPAND keeps a value such as %USERPROFILE%\Downloads as written, so restoring it does
    // not freeze the expanded path.
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, kDownloadsValue, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                     RRF_NOEXPAND, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

void write_downloads_value(const std::optional<std::wstring>& value) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // An empty optional means the value did not exist, so it is deleted. The byte count includes
    // the final NUL: 4 characters make 10 bytes.
    if (value)
        RegSetValueExW(key, kDownloadsValue, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, kDownloadsValue);
    RegCloseKey(key);
}

void* take_downloads_lock() {
    HANDLE lock = CreateMutexW(nullptr, FALSE, L"Local\\filora-test-downloads-folder");
    if (lock) WaitForSingleObject(lock, INFINITE);  // an abandoned lock is taken over as well
    return lock;
}

void release_downloads_lock(void* lock) {
    if (!lock) return;
    // A mutex can be released only by the thread that owns it, so a switch must be destroyed on
    // the thread that made it.
    ReleaseMutex(lock);
    CloseHandle(lock);
}

}  // namespace

HomeSwitch::HomeSwitch(const std::filesystem::path& home) : lock_(take_downloads_lock()) {
    if (const wchar_t* old = _wgetenv(L"USERPROFILE")) saved_home_ = old;
    _wputenv_s(L"USERPROFILE", home.c_str());
    saved_downloads_ = read_downloads_value();
    write_downloads_value((home / L"Downloads").wstring());
}

HomeSwitch::~HomeSwitch() {
    write_downloads_value(saved_downloads_);
    // Setting an empty string removes the variable on Windows.
    _wputenv_s(L"USERPROFILE", saved_home_ ? saved_home_->c_str() : L"");
    release_downloads_lock(lock_);
}

// Members are initialised in declaration order, so lock_ must stay declared before saved_ for the
// read to happen under the lock.
DownloadsFolderSwitch::DownloadsFolderSwitch(const std::filesystem::path& folder)
    : lock_(take_downloads_lock()), saved_(read_downloads_value()) {
    write_downloads_value(folder.wstring());
}

DownloadsFolderSwitch::~DownloadsFolderSwitch() {
    write_downloads_value(saved_);
    release_downloads_lock(lock_);
}

#endif

}  // namespace testsupport
