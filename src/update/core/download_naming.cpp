#include "update/core/download_naming.hpp"

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"

namespace update {

namespace {

// Marks that change how a name reads without showing: "v1.0.8\u202Egpj.exe"
// would read as "v1.0.8exe.jpg" in the completion box.
bool is_format_control(char32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
           cp == 0xFEFF;
}

}  // namespace

std::string file_name_safe_version(std::string_view version) {
    std::string out;
    out.reserve(version.size());
    for (std::size_t i = 0; i < version.size();) {
        const char c = version[i];
        char32_t cp = 0;
        const std::size_t n = core::decode_at(version, i, cp);
        const bool forbidden = cp < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
                               c == '<' || c == '>' || c == '|' || is_format_control(cp);
        if (forbidden)
            out.push_back('_');
        else
            out.append(version.substr(i, n));
        i += n;
    }
    return out;
}

std::string archive_file_name(std::string_view version, unsigned long counter) {
    std::string first = "Filora_Tool_" + file_name_safe_version(version) + ".zip";
    if (counter == 0) return first;
    auto parts = core::split_name(first);
    return std::string(parts.stem) + "_" + std::to_string(counter) + std::string(parts.suffix);
}

}  // namespace update
