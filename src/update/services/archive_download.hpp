#pragma once
// Streams the release archive into a new file of the download folder, in
// blocks of 8192 bytes, reporting progress after each block.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/services/file_names.hpp"
#include "update/services/https_client.hpp"

namespace update {

inline constexpr std::int64_t kDownloadBlockSize = 8192;

// The first archive_file_name for `version` in `folder` under which nothing
// exists (a file and a folder both count as taken). `taken` defaults to the
// file system's own test.
using NameTaken = std::function<bool(const platform::Path&)>;
platform::Path choose_archive_path(const platform::Path& folder, std::string_view version,
                                   const NameTaken& taken = {});

// Called once before the first block with block_num 0, then after each block
// written with the number of blocks so far; total is the response's
// Content-Length or -1. Returning false aborts the transfer.
using BlockProgress =
    std::function<bool(std::int64_t block_num, std::int64_t block_size, std::int64_t total)>;

// GETs url and, once the response has arrived, creates the archive file in
// `folder` under the first free name for `version` (choose_archive_path). The
// file is created exclusively: if another download takes the name in the
// meantime, the next free name is used, so no existing file is ever replaced.
// keep_going is asked about once a second while waiting for data; false
// aborts. Returns the path written. Throws HttpsError for network failures
// (kind aborted after a stop) and std::system_error when the file cannot be
// created or written; whatever was received stays in the file.
platform::Path download_archive(const std::string& url, const platform::Path& folder,
                                std::string_view version, const BlockProgress& progress,
                                const std::function<bool()>& keep_going,
                                const HttpsOptions& options = {});

}  // namespace update
