/*
 * Fills in the size, times and read-only flag of one file, following links, with statx where it is
 * available and stat otherwise.
 */
#include "platform/services/file_details_reading.hpp"
#include "platform/services/error_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

core::FileDetails file_details(const Path& path) {
    core::FileDetails d;
    mode_t mode = 0;
    struct statx stx;
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &stx) == 0) {
        d.size = stx.stx_size;
        d.mtime = stx.stx_mtime.tv_sec;
        d.atime = stx.stx_atime.tv_sec;
        // The mask tells whether a birth time was supplied; without it btime stays as constructed.
        if (stx.stx_mask & STATX_BTIME) d.btime = stx.stx_btime.tv_sec;
        mode = stx.stx_mode;
    } else {
        if (errno != ENOSYS) throw_errno(errno);
        // A kernel or sandbox without statx: no birth time.
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) throw_errno(errno);
        d.size = static_cast<std::uint64_t>(st.st_size);
        d.mtime = st.st_mtim.tv_sec;
        d.atime = st.st_atim.tv_sec;
        mode = st.st_mode;
    }
    // Mode 0444 has no write bit and counts as read-only even for root, whom access may let
    // through. access adds what the mode cannot tell, such as a read-only mount.
    d.read_only = (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
    return d;
}

}  // namespace platform
