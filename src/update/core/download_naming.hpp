#pragma once
// The name the release archive is saved under: the version made safe for a
// file name, and the numbered forms of that name.
#include <string>
#include <string_view>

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

}  // namespace update
