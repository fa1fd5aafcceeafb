#pragma once
// Legacy text encodings the system's own converters know.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Decodes bytes of code page 936 (GBK as Windows has it: 0x80 is the euro
// sign, the user-defined areas map to private-use code points). Nothing when
// a byte sequence has no mapping or is cut short; never substitutes.
std::optional<std::u32string> decode_code_page_936(std::string_view bytes);

}  // namespace platform
