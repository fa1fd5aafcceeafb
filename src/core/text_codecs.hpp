#pragma once
// Legacy text encodings. The core only declares the decoder it needs; the
// platform's own converter answers (ICU on Linux, code page 936 on Windows),
// linked in beside the core like the Unicode data of core/unicode_text.hpp.
#include <optional>
#include <string>
#include <string_view>

namespace core {

// Decodes bytes of code page 936 (GBK as Windows has it: 0x80 is the euro
// sign, the user-defined areas map to private-use code points). Nothing when
// a byte sequence has no mapping or is cut short; never substitutes.
std::optional<std::u32string> decode_code_page_936(std::string_view bytes);

}  // namespace core
