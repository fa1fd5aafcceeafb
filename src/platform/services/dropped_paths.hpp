#pragma once
// A path dropped onto a window, as the drag-and-drop extension hands it over
// (one element of its file list, as UTF-8), turned into the lossless path text
// of platform/services/file_names.hpp.
#include <string>
#include <string_view>

namespace platform {

// On X11 the file list arrives as URIs whose %XX escapes were decoded into the
// characters U+0000..U+00FF, one per byte of the name, while unescaped letters
// stay themselves: a text that holds nothing above U+00FF is read as the
// name's bytes, unless only its UTF-8 spelling names something that exists.
// Windows hands over the UTF-16 names themselves.
std::string dropped_path_text(std::string_view text);

}  // namespace platform
