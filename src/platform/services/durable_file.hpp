#pragma once
// Files the program keeps for itself (presets.json): written as a new file
// beside the one they replace, never through a name someone else planted,
// and on the disk before they take its place (read through
// platform/services/file_reading.hpp's read_regular_file).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/file_names.hpp"

namespace platform {

// A file this process created, open for writing.
class NewFile {
public:
    // Creates `path` exclusively (O_CREAT|O_EXCL, CREATE_NEW): never an entry
    // that is there already, and never a link's target. Nothing when any
    // entry has the name, a link that leads nowhere included; other failures
    // throw std::system_error.
    static std::optional<NewFile> create(const Path& path);
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&&) = delete;
    NewFile(const NewFile&) = delete;
    ~NewFile();

    // All of `data`, or throws.
    void write(std::string_view data);
    // The data on the disk (fdatasync, FlushFileBuffers), or throws.
    void sync();
    // Throws when the system reports a failure on closing.
    void close();

private:
    NewFile() = default;
#ifdef _WIN32
    void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
    int fd_ = -1;
#endif
};

// Renames `from` over `to` in one step, replacing the file there (a link at
// `to` is itself replaced: pass link_target(to) to write through it). Throws.
void replace_file(const Path& from, const Path& to);

// Makes the entries of `folder` durable, such as a rename into it: fsync of
// the folder on POSIX; on Windows the rename writes through by itself. Throws.
void sync_folder(const Path& folder);

// `data` as the whole of `file`, replacing what is there only once it is on
// the disk: written into a new file beside it ("<file>.tmp", or a random
// name when that is taken), synced, renamed over it, the folder synced. The
// new file is removed again when a step fails. Pass link_target(file) to
// write through a link. Throws std::system_error.
void write_file_durably(const Path& file, std::string_view data);

// Where a write to `path` lands: the end of a chain of symbolic links (a
// relative one read from its own folder), or `path` itself when it is no
// link. A link whose end is missing gives that end. Throws std::system_error
// on a loop and when the path cannot be looked at.
Path link_target(const Path& path);

}  // namespace platform
