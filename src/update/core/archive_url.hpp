#pragma once
// The release archive's default URL, built from the record's version.
#include <string>
#include <string_view>

namespace update {

// The bytes of `text` as they may stand inside one URL path segment: every
// byte outside the unreserved characters A-Z a-z 0-9 - . _ ~ is written as
// %XX. A "/" thus never starts another segment, and "." or ".." can never
// be a whole segment, so no version moves the path.
std::string percent_encode_segment(std::string_view text);

// "{releases_url}/Filora_Tool_{version}.zip", the version encoded as above.
std::string default_archive_url(std::string_view releases_url, std::string_view version);

}  // namespace update
