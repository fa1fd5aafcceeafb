#include "platform/services/file_system.hpp"
#include "platform/services/error_text.hpp"
#include "platform/services/rename_steps.hpp"

#include "core/temporary_names.hpp"
#include "core/unicode_text.hpp"
#include "platform/services/parallel.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform {

namespace {

FileStatus from_stat(const struct stat& st) {
    FileStatus s;
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    s.is_regular = S_ISREG(st.st_mode);
    s.is_directory = S_ISDIR(st.st_mode);
    return s;
}

// The status the file list shows (type, size, modification time) of an entry
// of the open folder `fd`, following links; false with errno on failure. Only
// those fields are asked for, which spares network file systems the rest.
bool listing_status(int fd, const char* name, FileStatus& out) {
    static std::atomic<bool> no_statx{false};
    if (!no_statx.load(std::memory_order_relaxed)) {
        struct statx stx;
        if (::statx(fd, name, AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME, &stx) == 0) {
            out.size = stx.stx_size;
            out.mtime = stx.stx_mtime.tv_sec;
            out.is_regular = S_ISREG(stx.stx_mode);
            out.is_directory = S_ISDIR(stx.stx_mode);
            return true;
        }
        if (errno != ENOSYS) return false;
        no_statx = true;  // a kernel or sandbox without statx
    }
    struct stat st;
    if (fstatat(fd, name, &st, 0) != 0) return false;
    out = from_stat(st);
    return true;
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle open_dir(const Path& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) throw_errno(errno);
    return DirHandle(d);
}

bool is_dot_entry(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Reads the next entry; nullptr at the end. Throws on a read error.
dirent* next_entry(DIR* d) {
    for (;;) {
        errno = 0;
        dirent* e = readdir(d);
        if (!e) {
            if (errno) throw_errno(errno);
            return nullptr;
        }
        if (!is_dot_entry(e->d_name)) return e;
    }
}

// Whether an entry is a directory, following links; d_type spares most stats.
bool entry_is_directory(DIR* d, const dirent* e) {
    if (e->d_type == DT_DIR) return true;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

Path parent_of(const Path& p) { return p.has_parent_path() ? p.parent_path() : Path("."); }

// The simple case folding of a native name, as find-and-replace uses it.
std::u32string folded(const std::string& name) {
    std::u32string cps = core::to_code_points(name);
    for (char32_t& cp : cps) cp = core::fold_case(cp);
    return cps;
}

// Whether the folder lists entries spelled exactly like each of two names. A
// lookup by name cannot tell: a case-ignoring file system finds any spelling.
bool holds_both_spellings(const Path& folder, const std::string& one, const std::string& other) {
    DIR* raw = opendir(folder.c_str());
    if (!raw) return false;
    DirHandle d(raw);
    bool seen_one = false, seen_other = false;
    try {
        while (dirent* e = next_entry(d.get())) {
            seen_one = seen_one || one == e->d_name;
            seen_other = seen_other || other == e->d_name;
            if (seen_one && seen_other) return true;
        }
    } catch (const std::system_error&) {
    }
    return false;
}

// A name beside `from` that nothing holds, for a rename in two steps.
Path two_step_sibling(const Path& from) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        Path candidate = parent_of(from) / core::two_step_name(static_cast<std::uint64_t>(::getpid()), ++counter);
        struct stat st;
        // Any answer but "taken" ends the search; the rename then reports it.
        if (::lstat(candidate.c_str(), &st) != 0) return candidate;
    }
}

RenameStepFault& rename_step_fault() {
    static RenameStepFault fault;
    return fault;
}

// Runs one system call of a rename, unless a test has made that step fail:
// then errno is set to the chosen error and the call reports failure.
template <class Call>
int rename_step(RenameStep step, const Path& from, const Path& to, Call call) {
    if (rename_step_fault()) {
        if (std::error_code ec = rename_step_fault()(step, from, to)) {
            errno = ec.value();
            return -1;
        }
    }
    return call();
}

// link() refuses for these when the file system has no hard links, or when
// the kernel's link protection forbids linking another user's file.
bool link_unavailable(int err) { return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK; }

}  // namespace

std::optional<FileStatus> status(const Path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return from_stat(st);
}

FileStatus status_or_throw(const Path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw_errno(errno);
    return from_stat(st);
}

namespace {

FileIdentity identity_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<FileIdentity> entry_identity(const Path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return identity_of(st);
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw_errno(errno);
}

std::optional<IdentifiedStatus> identified_status(const Path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    IdentifiedStatus out{from_stat(st), identity_of(st)};
    // Only a link needs a second read: its status is its target's.
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (::stat(path.c_str(), &target) != 0) return std::nullopt;
        out.status = from_stat(target);
    }
    return out;
}

bool exists(const Path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool entry_exists(const Path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_directory(const Path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<Path> list_names(const Path& folder, std::size_t limit) {
    auto d = open_dir(folder);
    std::vector<Path> names;
    while (dirent* e = next_entry(d.get())) {
        names.emplace_back(e->d_name);
        if (limit && names.size() >= limit) break;
    }
    return names;
}

std::vector<ListedFile> list_regular_files(const Path& folder) {
    auto d = open_dir(folder);
    const int fd = dirfd(d.get());
    std::vector<NativeName> names;
    while (dirent* e = next_entry(d.get()))
        if (e->d_type != DT_DIR) names.emplace_back(e->d_name);

    // The status reads wait on the kernel, not on each other: all cores ask.
    struct Read {
        FileStatus status;
        int error = 0;
    };
    std::vector<Read> reads(names.size());
    for_slices(names.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (!listing_status(fd, names[i].c_str(), reads[i].status)) reads[i].error = errno;
        }
    });

    std::vector<ListedFile> files;
    files.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const int err = reads[i].error) {
            // A link that leads nowhere, or an entry gone since the listing,
            // is not a regular file of this folder.
            if (err == ENOENT || err == ELOOP) continue;
            throw_errno(err);
        }
        if (reads[i].status.is_regular) files.push_back({std::move(names[i]), reads[i].status});
    }
    return files;
}

std::vector<Path> list_folders(const Path& folder) {
    auto d = open_dir(folder);
    std::vector<Path> folders;
    while (dirent* e = next_entry(d.get()))
        if (entry_is_directory(d.get(), e)) folders.emplace_back(e->d_name);
    return folders;
}

bool has_subfolder(const Path& folder) {
    DIR* raw = opendir(folder.c_str());
    if (!raw) return false;
    DirHandle d(raw);
    try {
        while (dirent* e = next_entry(d.get()))
            if (entry_is_directory(d.get(), e)) return true;
    } catch (const std::system_error&) {
    }
    return false;
}

void set_rename_step_fault(RenameStepFault fault) { rename_step_fault() = std::move(fault); }

namespace {

void rename_to_free_name(const Path& from, const Path& to) {
    if (rename_step(RenameStep::no_replace_rename, from, to, [&] {
            return static_cast<int>(
                syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
        }) == 0)
        return;
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) throw_errno(err);
    // The file system cannot refuse to replace by itself: a hard link can,
    // since link() fails when the target exists.
    if (from == to) return;
    if (rename_step(RenameStep::link, from, to, [&] { return ::link(from.c_str(), to.c_str()); }) == 0) {
        if (rename_step(RenameStep::unlink_source, from, to, [&] { return ::unlink(from.c_str()); }) != 0) {
            // Both names lead to the same file: dropping the new one loses nothing.
            int unlink_err = errno;
            ::unlink(to.c_str());
            throw_errno(unlink_err);
        }
        return;
    }
    err = errno;
    if (!link_unavailable(err)) throw_errno(err);
    // No hard links either (FAT-like file systems through FUSE, shares): test,
    // then rename. Only a name taken in the instant between the two is at risk,
    // which beats refusing every rename on such a drive.
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) throw_errno(EEXIST);
    if (errno != ENOENT) throw_errno(errno);
    if (rename_step(RenameStep::plain_rename, from, to, [&] { return ::rename(from.c_str(), to.c_str()); }) != 0)
        throw_errno(errno);
}

// Only the letter case differs, on a file system that ignores it. The kernel
// takes a rename onto a name resolving to the same file as done and changes
// nothing, so the file goes through a free name beside it; the listing then
// shows whether the new spelling took.
void rename_letter_case(const Path& from, const Path& to) {
    const Path middle = two_step_sibling(from);
    rename_to_free_name(from, middle);
    try {
        rename_to_free_name(middle, to);
    } catch (...) {
        try {
            rename_to_free_name(middle, from);
        } catch (const std::system_error&) {
            // The old name was taken meanwhile: the file keeps the free name.
        }
        throw;
    }
    // Some file systems keep a spelling of their own (8.3 names, say).
    const std::string name = to.filename().native();
    if (!holds_both_spellings(parent_of(to), name, name)) throw_errno(ENOTSUP);
}

}  // namespace

void rename_no_replace(const Path& from, const Path& to) {
    if (from.native() == to.native()) {
        // RENAME_NOREPLACE calls a path its own target (EEXIST); a rename onto
        // itself succeeds and changes nothing when the entry is there.
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0) throw_errno(errno);
        return;
    }
    if (same_path(from, to)) {
        rename_letter_case(from, to);
        return;
    }
    rename_to_free_name(from, to);
}

bool letter_case_needs_hop(const Path& from, const Path& to) {
    // As rename_no_replace decides: the kernel takes a rename onto another
    // spelling of the same entry as done and changes nothing.
    return from.native() != to.native() && same_path(from, to);
}

bool spelled_as(const Path& path) {
    const std::string name = path.filename().native();
    return holds_both_spellings(parent_of(path), name, name);
}

bool same_path(const Path& a, const Path& b) {
    if (a.native() == b.native()) return true;
    if (a.parent_path().native() != b.parent_path().native()) return false;
    const std::string name_a = a.filename().native(), name_b = b.filename().native();
    if (core::is_ascii(name_a) && core::is_ascii(name_b)) {
        if (name_a.size() != name_b.size() || ::strcasecmp(name_a.c_str(), name_b.c_str()) != 0) return false;
    } else if (folded(name_a) != folded(name_b)) {
        return false;
    }
    // Two spellings of one name: one entry on a file system that ignores
    // case, two files on one that does not.
    struct stat sa, sb;
    if (::lstat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0) return false;
    // A lone link to one inode is one entry; anything else (a hard link, or a
    // FUSE file system that numbers each spelling anew) needs the listing.
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && sa.st_nlink == 1) return true;
    return !holds_both_spellings(parent_of(b), name_a, name_b);
}

void create_directories(const Path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw std::system_error(ec);
    if (!platform::is_directory(path)) throw_errno(ENOTDIR);
}

Path home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return Path(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return Path(pw->pw_dir);
    return Path("/");
}

Path temp_dir() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return Path(tmp);
    return Path("/tmp");
}

std::tm local_time(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

bool is_access_denied(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
}

}  // namespace platform

namespace platform {

namespace {

// The name with its ASCII letters in the other case; empty when it has none.
std::string case_swapped(const std::string& name) {
    std::string out = name;
    bool changed = false;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32), changed = true;
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32), changed = true;
    }
    return changed ? out : std::string();
}

}  // namespace

FolderNames folder_names(const Path& folder) {
    FolderNames out;
    std::vector<std::string> native;
    {
        auto d = open_dir(folder);
        while (dirent* e = next_entry(d.get())) native.emplace_back(e->d_name);
    }
    // Case-folding is a property of each folder (ext4 sets it per directory):
    // look up one entry under another spelling that the listing lacks.
    auto answers_other_case = [](const Path& dir, const std::vector<std::string>& listed) {
        for (const auto& name : listed) {
            const std::string other = case_swapped(name);
            if (other.empty() || std::find(listed.begin(), listed.end(), other) != listed.end()) continue;
            struct stat st;
            return ::lstat((dir / other).c_str(), &st) == 0;
        }
        return false;
    };
    out.ignores_case = answers_other_case(folder, native);
    if (!out.ignores_case && std::none_of(native.begin(), native.end(), [](const std::string& n) {
            return !case_swapped(n).empty();
        })) {
        // No entry to ask: the folder's own name in its parent answers for the disk.
        const Path absolute = std::filesystem::absolute(folder).lexically_normal();
        const std::string own = absolute.filename().native();
        if (!own.empty()) out.ignores_case = answers_other_case(absolute.parent_path(), {own});
    }
    // Most names are their own text: only the others are converted.
    for (auto& n : native)
        if (!core::is_ascii(n)) n = native_name_to_text(n);
    out.names = std::move(native);
    return out;
}

}  // namespace platform
