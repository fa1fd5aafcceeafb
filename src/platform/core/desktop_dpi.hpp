#pragma once
// How an X desktop states its resolution for text and layouts, read the way
// GTK reads it, so that Filora is drawn as large as the desktop's own programs.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Xft.dpi from the text of the X resource database (XResourceManagerString):
// none where it is missing or not a positive number.
std::optional<double> xft_dpi(std::string_view resources);

// The desktop's resolution in dots per inch from Xft.dpi (96 where it is
// missing), GDK_SCALE (a whole factor, for every size) and GDK_DPI_SCALE (a
// factor for text): the product, as GTK draws its text. None where none of
// the three says anything usable, so the toolkit keeps its own reckoning.
std::optional<double> desktop_dpi_from(std::optional<double> xft, const char* gdk_scale, const char* gdk_dpi_scale);

}  // namespace platform
