#include "platform/services/file_system.hpp"
#include "platform/services/rename_steps.hpp"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <system_error>

#include "core/temporary_names.hpp"
#include "platform/services/windows/win_error.hpp"

namespace platform {

namespace {

// FILETIME counts 100 ns steps since 1601; the program counts seconds since 1970.
std::int64_t to_unix_seconds(FILETIME ft) {
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    constexpr std::int64_t kEpochDiff = 116444736000000000LL;
    std::int64_t since = ticks - kEpochDiff;
    // Floor, so a moment before 1970 does not round toward it.
    return since >= 0 ? since / 10000000 : -((-since + 9999999) / 10000000);
}

FileStatus from_attributes(DWORD attributes, DWORD size_high, DWORD size_low, FILETIME mtime) {
    FileStatus s;
    s.is_directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    s.is_regular = !s.is_directory && !(attributes & FILE_ATTRIBUTE_DEVICE);
    s.size = s.is_directory ? 0 : (static_cast<std::uint64_t>(size_high) << 32) | size_low;
    s.mtime = to_unix_seconds(mtime);
    return s;
}

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The status of what a link leads to: opening the path follows every
// reparse point on the way, as stat() follows symbolic links.
bool status_through_handle(const Path& path, FileStatus& out, DWORD& error) {
    HANDLE raw = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    Handle h(raw);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(raw, &info)) {
        error = GetLastError();
        return false;
    }
    out = from_attributes(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime);
    return true;
}

bool status_of(const Path& path, FileStatus& out, DWORD& error) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        error = GetLastError();
        return false;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return status_through_handle(path, out, error);
    out = from_attributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
    return true;
}

// A drive or a card reader without a medium answers "not ready" instead of
// raising the system's "insert a disk" box.
class QuietErrors {
public:
    QuietErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietErrors() { SetErrorMode(old_); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    UINT old_;
};

struct FindCloser {
    void operator()(HANDLE h) const {
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
    }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

bool is_dot_entry(const wchar_t* n) { return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0)); }

Path pattern_for(const Path& folder) {
    std::wstring p = folder.native();
    if (p.empty()) p = L".";
    if (p.back() != L'\\' && p.back() != L'/') p.push_back(L'\\');
    p.push_back(L'*');
    return Path(std::move(p));
}

// Calls `visit` for each entry but "." and ".."; `visit` returns false to stop.
// Throws the system's error when the folder cannot be read.
template <class Visit>
void for_each_entry(const Path& folder, Visit visit) {
    QuietErrors quiet;
    WIN32_FIND_DATAW data;
    HANDLE raw = FindFirstFileExW(pattern_for(folder).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                  nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (raw == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        // An empty drive root has no "." entry to find: nothing to list.
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_NO_MORE_FILES) return;
        throw_win32_error(err);
    }
    FindHandle h(raw);
    do {
        if (is_dot_entry(data.cFileName)) continue;
        if (!visit(data)) return;
    } while (FindNextFileW(raw, &data));
    DWORD err = GetLastError();
    if (err != ERROR_NO_MORE_FILES) throw_win32_error(err);
}

Path child_of(const Path& folder, const wchar_t* name) { return folder / Path(name); }

bool entry_is_directory(const Path& folder, const WIN32_FIND_DATAW& data) {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    FileStatus s;
    DWORD err = 0;
    return status_through_handle(child_of(folder, data.cFileName), s, err) && s.is_directory;
}

RenameStepFault& rename_step_fault() {
    static RenameStepFault fault;
    return fault;
}

// One MoveFileExW without MOVEFILE_REPLACE_EXISTING: it fails with
// ERROR_ALREADY_EXISTS rather than replace anything. A test may make the step fail.
void move_no_replace(RenameStep step, const Path& from, const Path& to) {
    if (rename_step_fault()) {
        if (std::error_code ec = rename_step_fault()(step, from, to)) throw std::system_error(ec);
    }
    if (!MoveFileExW(from.c_str(), to.c_str(), 0)) throw_win32_error(GetLastError());
}

// A name beside `from` that nothing holds, for the middle step of a case-only rename.
Path two_step_sibling(const Path& from) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        const std::string ascii = core::two_step_name(GetCurrentProcessId(), ++counter);
        const std::wstring name(ascii.begin(), ascii.end());
        Path candidate = from.parent_path() / name;
        if (GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) return candidate;
    }
}

std::wstring preferred(const Path& p) {
    std::wstring s = p.native();
    for (auto& c : s)
        if (c == L'/') c = L'\\';
    return s;
}

}  // namespace

std::optional<FileStatus> status(const Path& path) {
    QuietErrors quiet;
    FileStatus s;
    DWORD err = 0;
    if (!status_of(path, s, err)) return std::nullopt;
    return s;
}

FileStatus status_or_throw(const Path& path) {
    QuietErrors quiet;
    FileStatus s;
    DWORD err = 0;
    if (!status_of(path, s, err)) throw_win32_error(err);
    return s;
}

namespace {

// The entry itself, a reparse point's own and not what it leads to: what
// MoveFileExW would move. Shared every way, so no other program is kept out.
HANDLE open_entry(const Path& path) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool is_missing(DWORD err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME ||
           err == ERROR_BAD_NETPATH;
}

}  // namespace

std::optional<FileIdentity> entry_identity(const Path& path) {
    QuietErrors quiet;
    HANDLE raw = open_entry(path);
    if (raw == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        if (is_missing(err)) return std::nullopt;
        throw_win32_error(err);
    }
    Handle h(raw);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(raw, &info)) throw_win32_error(GetLastError());
    return identity_of(info);
}

std::optional<IdentifiedStatus> identified_status(const Path& path) {
    QuietErrors quiet;
    HANDLE raw = open_entry(path);
    if (raw != INVALID_HANDLE_VALUE) {
        Handle h(raw);
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(raw, &info)) {
            IdentifiedStatus out{
                from_attributes(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime),
                identity_of(info)};
            // A link's status is that of what it leads to.
            if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                DWORD err = 0;
                if (!status_through_handle(path, out.status, err)) return std::nullopt;
            }
            return out;
        }
    }
    // An entry that cannot be opened may still show its status.
    if (auto s = platform::status(path)) return IdentifiedStatus{*s, std::nullopt};
    return std::nullopt;
}

bool exists(const Path& path) { return platform::status(path).has_value(); }

// The attributes of a reparse point are its own, wherever it leads.
bool entry_exists(const Path& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool is_directory(const Path& path) {
    auto s = platform::status(path);
    return s && s->is_directory;
}

std::vector<Path> list_names(const Path& folder, std::size_t limit) {
    std::vector<Path> names;
    for_each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
        names.emplace_back(data.cFileName);
        return !(limit && names.size() >= limit);
    });
    return names;
}

std::vector<ListedFile> list_regular_files(const Path& folder) {
    std::vector<ListedFile> files;
    for_each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return true;
            files.push_back({NativeName(data.cFileName),
                             from_attributes(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                                             data.ftLastWriteTime)});
            return true;
        }
        // A link: what it leads to counts; one that leads nowhere is skipped.
        FileStatus s;
        DWORD err = 0;
        if (!status_through_handle(child_of(folder, data.cFileName), s, err)) {
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_CANT_RESOLVE_FILENAME)
                return true;
            throw_win32_error(err);
        }
        if (s.is_regular) files.push_back({NativeName(data.cFileName), s});
        return true;
    });
    return files;
}

std::vector<Path> list_folders(const Path& folder) {
    std::vector<Path> folders;
    for_each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
        if (entry_is_directory(folder, data)) folders.emplace_back(data.cFileName);
        return true;
    });
    return folders;
}

bool has_subfolder(const Path& folder) {
    bool found = false;
    try {
        for_each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
            found = entry_is_directory(folder, data);
            return !found;
        });
    } catch (const std::system_error&) {
        return false;
    }
    return found;
}

void set_rename_step_fault(RenameStepFault fault) { rename_step_fault() = std::move(fault); }

void rename_no_replace(const Path& from, const Path& to) {
    if (same_path(from, to)) {
        if (preferred(from) == preferred(to)) {
            // Onto itself: nothing changes, provided the entry is there.
            status_or_throw(from);
            return;
        }
        // Only the letter case differs. NTFS takes that in one move, but not
        // every file system does (Wine's keeps the old case and reports
        // success): go through a free name beside the file instead.
        Path middle = two_step_sibling(from);
        move_no_replace(RenameStep::no_replace_rename, from, middle);
        try {
            move_no_replace(RenameStep::plain_rename, middle, to);
        } catch (...) {
            MoveFileExW(middle.c_str(), from.c_str(), 0);
            throw;
        }
        return;
    }
    // MoveFileExW refuses an existing target by itself; Wine's, though, lets
    // a second hard link to the same file be "replaced". Refuse it here too.
    if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) throw_win32_error(ERROR_ALREADY_EXISTS);
    move_no_replace(RenameStep::no_replace_rename, from, to);
}

bool letter_case_needs_hop(const Path& from, const Path& to) {
    // As rename_no_replace does it: not every file system takes the change in one move.
    return preferred(from) != preferred(to) && same_path(from, to);
}

bool spelled_as(const Path& path) {
    const std::wstring full = preferred(path);
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(full.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    // The long name as the folder holds it, compared exactly.
    const std::size_t slash = full.find_last_of(L"\\/");
    return full.compare(slash == std::wstring::npos ? 0 : slash + 1, std::wstring::npos, found.cFileName) == 0;
}

bool same_path(const Path& a, const Path& b) {
    const std::wstring x = preferred(a), y = preferred(b);
    if (x.size() > static_cast<std::size_t>(INT_MAX) || y.size() > static_cast<std::size_t>(INT_MAX)) return x == y;
    // Ordinal, ignoring case the way NTFS compares names (no locale rules).
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()),
                                TRUE) == CSTR_EQUAL;
}

void create_directories(const Path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The library's system category speaks English: the system's own text instead.
    if (ec && ec.category() == std::system_category()) throw_win32_error(static_cast<DWORD>(ec.value()));
    if (ec) throw std::system_error(ec);
    if (!platform::is_directory(path)) throw_win32_error(ERROR_DIRECTORY);
}

Path home_dir() {
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile) return Path(profile);
    const wchar_t* drive = _wgetenv(L"HOMEDRIVE");
    const wchar_t* home = _wgetenv(L"HOMEPATH");
    if (drive && home && *drive && *home) return Path(std::wstring(drive) + home);
    return Path(L"C:\\");
}

Path temp_dir() {
    wchar_t buffer[MAX_PATH + 2];
    DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) return Path(L"C:\\Windows\\Temp");
    std::wstring dir(buffer, n);
    // "C:\Users\x\AppData\Local\Temp\" without its last separator, unless a root.
    if (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    return Path(std::move(dir));
}

std::tm local_time(std::int64_t seconds) {
    __time64_t t = static_cast<__time64_t>(seconds);
    std::tm out{};
    if (_localtime64_s(&out, &t) != 0) {
        __time64_t zero = 0;
        _localtime64_s(&out, &zero);
    }
    return out;
}

std::int64_t now_seconds() { return static_cast<std::int64_t>(_time64(nullptr)); }

bool is_access_denied(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

}  // namespace platform

namespace platform {

FolderNames folder_names(const Path& folder) {
    FolderNames out;
    out.ignores_case = true;
    for_each_entry(folder, [&](const WIN32_FIND_DATAW& data) {
        out.names.push_back(native_name_to_text(data.cFileName));
        return true;
    });
    return out;
}

}  // namespace platform
