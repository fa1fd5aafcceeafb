#pragma once
// Points the user's home (and with it the download folder) at a test folder
// for the life of the object, and puts everything back afterwards. On POSIX
// that is HOME; on Windows USERPROFILE and the known folder "Downloads",
// which the program takes from the system rather than from the home folder.
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class HomeSwitch {
public:
    explicit HomeSwitch(const std::filesystem::path& home);
    ~HomeSwitch();
    HomeSwitch(const HomeSwitch&) = delete;
    HomeSwitch& operator=(const HomeSwitch&) = delete;

private:
    std::optional<std::filesystem::path::string_type> saved_home_;
#ifdef _WIN32
    void* lock_ = nullptr;                         // see DownloadsFolderSwitch
    std::optional<std::wstring> saved_downloads_;  // the registry value, unexpanded
#endif
};

#ifdef _WIN32
// Moves the known folder "Downloads" (as the Explorer's "Location" tab does)
// for the life of the object. The setting is the user's, shared by every test
// process: a system-wide mutex lets one test at a time hold it moved.
class DownloadsFolderSwitch {
public:
    explicit DownloadsFolderSwitch(const std::filesystem::path& folder);
    ~DownloadsFolderSwitch();
    DownloadsFolderSwitch(const DownloadsFolderSwitch&) = delete;
    DownloadsFolderSwitch& operator=(const DownloadsFolderSwitch&) = delete;

private:
    void* lock_ = nullptr;
    std::optional<std::wstring> saved_;
};
#endif

}  // namespace testsupport
