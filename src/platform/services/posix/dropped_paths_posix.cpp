/*
 * Repairs the text of a dropped path whose bytes arrived as one code point each, asking the file
 * system in doubtful cases.
 */
#include "platform/services/dropped_paths.hpp"

#include "core/unicode_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"

namespace platform {

std::string dropped_path_text(std::string_view text) {
    if (core::is_ascii(text)) return std::string(text);
    std::string bytes;
    // U+00C3 U+00A4 become the bytes C3 A4, the UTF-8 form of U+00E4. A code point above U+00FF
    // cannot be a byte, so the text is kept as it came.
    for (char32_t cp : core::to_code_points(text)) {
        if (cp > 0xFF) return std::string(text);
        bytes.push_back(static_cast<char>(cp));
    }
    std::string as_bytes = native_name_to_text(bytes);
    // The text as given wins only if it exists and the byte reading does not; with both or
    // neither, the byte reading is returned.
    if (!platform::exists(text_to_path(as_bytes)) && platform::exists(text_to_path(text))) return std::string(text);
    return as_bytes;
}

}  // namespace platform
