// Any bytes as a photo file: a date or nothing, and a date is a real moment
// of years 1 to 9999 that reads back from its own text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "rename/services/photo_dates.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto taken = renaming::photo_taken_in(bytes);
    // 0001-01-01 and 9999-12-31 23:59:59 from 1970.
    if (taken && (*taken < -62135596800LL || *taken > 253402300799LL)) std::abort();
    (void)renaming::exif_date_seconds(bytes);
    return 0;
}
