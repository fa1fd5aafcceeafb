#pragma once
// The one text of a number of bytes, for the file list, the file details and
// the download's sizes and speed.
#include <string>

namespace core {

// "{n} B" / "{n} KB" / "{n} MB" / "{n} GB" with 0, 1, 1 and 2 decimals, in
// units of 1024: "0 B", "1.0 KB", "1024.0 MB", "1.50 GB". The unit is chosen
// on the value as given (1023.6 is "1024 B"), the digits are correctly
// rounded with exact ties to even, and no locale's decimal comma is used.
std::string size_text(double bytes);

// `value` in fixed notation with `decimals` decimals, correctly rounded with
// exact ties to even and free of the C locale's decimal comma (Tk may have
// set a locale); "?" for a value too large to write.
std::string fixed_text(double value, int decimals);

}  // namespace core
