#pragma once
// The texts of a preview row besides the new name: size, date and location.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace renaming {

// Bytes in decimal with "," between groups of three; longer than 12
// characters (from 1,000,000,000 on) it is cut to 12 and "..." follows.
std::string preview_size_text(std::uint64_t bytes);

// "%Y/%m/%d %H:%M:%S" of a local time.
std::string preview_date_text(const std::tm& local);

// A folder text of more than 30 characters (code points) becomes "..." and
// its last 27 characters.
std::string preview_location_text(std::string_view folder);

}  // namespace renaming
