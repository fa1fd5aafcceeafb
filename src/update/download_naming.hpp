#pragma once
// Where the release archive goes: the download folder and a free file name
// in it.
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_names.hpp"

namespace update {

// The version as it may stand in a file name: every character that a Windows
// file name cannot hold (\ / : * ? " < > | and U+0000..U+001F) becomes "_",
// so the archive always lands directly in the download folder; so does every
// direction or format mark (U+200E, U+200F, U+202A..U+202E, U+2066..U+2069,
// U+FEFF), so the name shown is the name as it reads on disk.
std::string file_name_safe_version(std::string_view version);

// "Filora_Tool_{version}.zip" for counter 0, else "_{counter}" inserted
// before the last extension: "Filora_Tool_{version}_{counter}.zip".
std::string archive_file_name(std::string_view version, unsigned long counter = 0);

// The first candidate in `folder` under which nothing exists (a file and a
// folder both count as taken). `taken` defaults to the file system's own test.
using NameTaken = std::function<bool(const platform::Path&)>;
platform::Path choose_archive_path(const platform::Path& folder, std::string_view version,
                                   const NameTaken& taken = {});

// The desktop's own download folder where it has one (Windows: the known
// folder Downloads, wherever the user moved it), else home/"Downloads";
// created with its missing parents when nothing stands
// there. When creating fails, writes "无法创建下载目录: {error}" to the
// standard output and returns the temporary directory. An existing entry of
// that name is returned as it is, even when it is not a folder.
platform::Path get_downloads_dir();

}  // namespace update
