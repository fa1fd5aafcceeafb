#include "core/unicode_text.hpp"
#include "platform/services/file_names.hpp"

// Windows names are UTF-16 and may hold lone surrogates, which no UTF-8 text
// can. Such a unit travels as its three WTF-8 bytes (ED A0..BF xx), each byte
// written as the program's stand-in code point U+DC00 + byte, so the text
// stays well-formed for the core and the name comes back unit for unit.
namespace platform {

namespace {

constexpr char32_t kStandInBase = 0xDC00;

bool is_stand_in(char32_t cp) { return cp >= kStandInBase + 0x80 && cp <= kStandInBase + 0xFF; }

void append_lone_surrogate(std::string& out, char16_t unit) {
    const unsigned char bytes[3] = {static_cast<unsigned char>(0xE0 | (unit >> 12)),
                                    static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F)),
                                    static_cast<unsigned char>(0x80 | (unit & 0x3F))};
    for (unsigned char b : bytes) core::append_utf8(out, kStandInBase + b);
}

// The surrogate unit that the stand-ins at text[i..i+2] carry, if they do.
bool surrogate_at(const std::u32string& text, std::size_t i, char16_t& unit) {
    if (i + 2 >= text.size()) return false;
    if (!is_stand_in(text[i]) || !is_stand_in(text[i + 1]) || !is_stand_in(text[i + 2])) return false;
    const unsigned b0 = text[i] - kStandInBase, b1 = text[i + 1] - kStandInBase, b2 = text[i + 2] - kStandInBase;
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return false;
    unit = static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Length of the root of a path text: "C:\" (3), "C:" (2), "\\server\share\" or
// "\" (1); 0 for a relative path.
std::size_t root_length(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return (path.size() >= 3 && is_separator(path[2])) ? 3 : 2;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // \\server\share\ : the root runs to the separator after the share.
        std::size_t server_end = path.find_first_of("\\/", 2);
        if (server_end == std::string_view::npos) return path.size();
        std::size_t share_end = path.find_first_of("\\/", server_end + 1);
        return share_end == std::string_view::npos ? path.size() : share_end + 1;
    }
    if (!path.empty() && is_separator(path[0])) return 1;
    return 0;
}

}  // namespace

std::string native_name_to_text(const std::wstring& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t u = static_cast<char16_t>(name[i]);
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
                   name[i + 1] <= 0xDFFF) {
            core::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                       (static_cast<char32_t>(name[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            append_lone_surrogate(out, u);
        } else {
            core::append_utf8(out, u);
        }
    }
    return out;
}

std::string path_to_text(const Path& path) { return native_name_to_text(path.native()); }

Path text_to_path(std::string_view text) {
    std::wstring units;
    units.reserve(text.size());
    if (core::is_ascii(text)) {
        units.assign(text.begin(), text.end());
        return Path(std::move(units));
    }
    const std::u32string cps = core::to_code_points(text);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t cp = cps[i];
        char16_t unit = 0;
        if (is_stand_in(cp) && surrogate_at(cps, i, unit)) {
            units.push_back(static_cast<wchar_t>(unit));
            i += 2;
        } else if (is_stand_in(cp)) {
            // A byte that no Windows name can hold (a name text from elsewhere).
            units.push_back(L'\uFFFD');
        } else if (cp >= 0x10000) {
            units.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<wchar_t>(cp));
        }
    }
    return Path(std::move(units));
}

std::string display_text(std::string_view text) {
    if (core::is_ascii(text)) return std::string(text);
    const std::u32string cps = core::to_code_points(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char16_t unit = 0;
        if (is_stand_in(cps[i]) && surrogate_at(cps, i, unit)) {
            core::append_utf8(out, U'\uFFFD');  // one mark per lone surrogate
            i += 2;
            continue;
        }
        core::append_utf8(out, (cps[i] >= 0xD800 && cps[i] <= 0xDFFF) ? U'\uFFFD' : cps[i]);
    }
    return out;
}

std::string file_name_text(const Path& path) { return path_to_text(path.filename()); }

char path_separator() { return '\\'; }

std::string join_path_text(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || !is_separator(out.back())) out.push_back('\\');
    out.append(name);
    return out;
}

std::string parent_path_text(std::string_view path) {
    const std::size_t root = root_length(path);
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string_view::npos || cut < root) {
        if (root) return std::string(path.substr(0, root));
        return ".";
    }
    if (cut + 1 <= root) return std::string(path.substr(0, root));
    return std::string(path.substr(0, cut));
}

std::string native_path_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

}  // namespace platform

#include "platform/core/name_rules.hpp"

namespace platform {

NameFault name_fault(std::string_view name) { return windows_name_fault(name); }

}  // namespace platform
