#pragma once
// The file-system operations the tool needs, with the OS's own error messages.
// Failures throw std::system_error whose code().message() is the system's text.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/file_identity.hpp"
#include "core/file_status.hpp"
#include "platform/services/file_names.hpp"

namespace platform {

using core::FileIdentity;
using core::FileStatus;

// Status following symbolic links; nothing when the path does not resolve.
std::optional<FileStatus> status(const Path& path);
// Like status, but throws the system's error when the path cannot be read.
FileStatus status_or_throw(const Path& path);

// The identity of the entry at the path itself (a link's own, not its
// target's): what a rename of the path would move. Nothing when no entry is
// there; throws the system's error when the path cannot be read.
std::optional<FileIdentity> entry_identity(const Path& path);

// status(), and the entry's own identity where it could be read, in as few
// reads as the system allows.
struct IdentifiedStatus {
    FileStatus status;
    std::optional<FileIdentity> identity;
};
std::optional<IdentifiedStatus> identified_status(const Path& path);

bool exists(const Path& path);  // file or folder, following links
// Any entry at the path, a link that leads nowhere included: the name is taken.
bool entry_exists(const Path& path);
bool is_directory(const Path& path);

// Entry names of a folder (not "." and ".."), as native names, in the order
// the system returns them. `limit` > 0 stops after that many names.
std::vector<Path> list_names(const Path& folder, std::size_t limit = 0);

// A folder's entry names as texts, read in one pass, and whether the folder
// finds a name in any letter case (NTFS, FAT, ext4 case-folding; Windows always).
struct FolderNames {
    std::vector<std::string> names;
    bool ignores_case = false;
};
// Throws the system's error when the folder cannot be listed.
FolderNames folder_names(const Path& folder);

// A name in the OS's own form (bytes on POSIX), without the cost of a Path.
using NativeName = Path::string_type;

struct ListedFile {
    NativeName name;
    FileStatus status;
};
// One pass over a folder: every entry that is a regular file (following
// links), with its status, in listing order. Any entry whose status cannot be
// read fails the whole call, as does the folder itself.
std::vector<ListedFile> list_regular_files(const Path& folder);

// Entries of a folder that are directories (following links), in listing order.
std::vector<Path> list_folders(const Path& folder);

// True when the folder holds at least one directory (following links). Reads
// the listing only up to the first one; a failing listing counts as none.
bool has_subfolder(const Path& folder);

// Renames without ever replacing an existing entry. Throws std::system_error
// (EEXIST when the target appeared) and never overwrites. Onto the path
// itself it changes nothing; onto another spelling of the same entry (a
// case-ignoring file system) it changes the letter case of the name.
void rename_no_replace(const Path& from, const Path& to);

// Whether a rename from -> to changes only the letter case of one entry's
// name on a disk that takes such a rename in two moves, through a free name
// beside the file. rename_no_replace makes both itself; a caller that records
// every move makes them one by one (temporary_sibling gives the middle name).
bool letter_case_needs_hop(const Path& from, const Path& to);

// A name beside `path`, of the form core::temporary_name, that no entry holds
// at the time of asking.
Path temporary_sibling(const Path& path);

// Whether the folder lists the entry at `path` under exactly that spelling:
// some file systems keep a spelling of their own after a change of letter
// case only (8.3 names, say). False when nothing is there.
bool spelled_as(const Path& path);

// The same file system entry, ignoring letter case where the file system
// does: the texts are equal, or both name one entry of one folder with names
// equal under simple case folding, and the folder does not hold both
// spellings. A second hard link is never the entry itself.
bool same_path(const Path& a, const Path& b);

void create_directories(const Path& path);
Path home_dir();
Path temp_dir();

// Local broken-down time of a moment.
std::tm local_time(std::int64_t seconds_since_epoch);
std::int64_t now_seconds();

// Whether access was refused (EACCES/EPERM and their Windows kin).
bool is_access_denied(const std::error_code& code);

}  // namespace platform
