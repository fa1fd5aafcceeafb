#pragma once
// A file written by appending, whose data can be made to survive a power cut
// (platform/services/durable_file.hpp syncs the folder that holds its name). Plain
// descriptors (handles on Windows) so that the caller decides when the disk
// is waited for. Failures throw std::system_error with the system's message.
#include <cstdint>
#include <string_view>

#include "platform/services/file_names.hpp"

namespace platform {

class AppendFile {
public:
    AppendFile() = default;
    // A new file, never one that is there already and never through a link.
    static AppendFile create_new(const Path& path);
    // A regular file that is there, opened for appending; never through a link.
    static AppendFile open_existing(const Path& path);
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool is_open() const;
    // All of `bytes` at the end of the file, or a throw.
    void append(std::string_view bytes);
    // The data appended so far is on the disk (fdatasync, FlushFileBuffers).
    void sync_data();
    void close();

private:
#ifdef _WIN32
    void* handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));  // INVALID_HANDLE_VALUE
#else
    int fd_ = -1;
#endif
};

}  // namespace platform
