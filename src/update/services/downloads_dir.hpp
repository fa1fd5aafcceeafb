#pragma once
// The folder the release archive is downloaded into.
#include "platform/services/file_names.hpp"

namespace update {

// The desktop's own download folder where it has one (Windows: the known
// folder Downloads, wherever the user moved it), else home/"Downloads";
// created with its missing parents when nothing stands
// there. When creating fails, writes "无法创建下载目录: {error}" to the
// standard output and returns the temporary directory. An existing entry of
// that name is returned as it is, even when it is not a folder.
platform::Path get_downloads_dir();

}  // namespace update
