/*
 * Converts between native names, which are bytes, and the program's text, and splits and joins
 * paths in that text. Pure ASCII is the same in both forms and skips the conversion. Text may
 * carry surrogate code points in place of raw bytes: text_to_path turns those back into bytes,
 * while display_text replaces surrogates for showing.
 */
#include "platform/services/file_names.hpp"

#include "core/unicode_text.hpp"

namespace platform {

std::string native_name_to_text(const std::string& bytes) {
    if (core::is_ascii(bytes)) return bytes;
    return core::text_from_native_bytes(bytes);
}

std::string path_to_text(const Path& path) { return native_name_to_text(path.native()); }

Path text_to_path(std::string_view text) {
    if (core::is_ascii(text)) return Path(std::string(text));
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t cp : core::to_code_points(text)) {
        // U+DC80 to U+DCFF each stand for one raw byte: U+DCE4 becomes the byte E4, so a name that
        // is not valid UTF-8 can still reach its file.
        if (cp >= 0xDC80 && cp <= 0xDCFF)
            bytes.push_back(static_cast<char>(cp - 0xDC00));
        else
            core::append_utf8(bytes, cp);
    }
    return Path(std::move(bytes));
}

// The result is for showing only: U+FFFD no longer tells which byte stood there, so it cannot be
// turned back into the same path.
std::string display_text(std::string_view text) {
    if (core::is_ascii(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : core::to_code_points(text))
        core::append_utf8(out, (cp >= 0xD800 && cp <= 0xDFFF) ? U'\uFFFD' : cp);
    return out;
}

std::string file_name_text(const Path& path) { return path_to_text(path.filename()); }

char path_separator() { return '/'; }

std::string native_path_text(std::string_view text) { return std::string(text); }

std::string join_path_text(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // An empty folder gets the slash too: "" and "x" give "/x".
    if (out.empty() || out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string parent_path_text(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

}  // namespace platform

#include "platform/core/name_rules.hpp"

namespace platform {

NameFault name_fault(std::string_view name) { return posix_name_fault(name); }

}  // namespace platform
