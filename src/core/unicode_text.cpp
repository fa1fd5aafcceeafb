#include "core/unicode_text.hpp"

// to_lower, to_upper, title_case, is_cased, fold_case and decimal_digit_value come from the platform layer:
// ICU on Linux (platform/posix), generated tables on Windows (platform/windows).


namespace core {

namespace {

constexpr char32_t kStandInBase = 0xDC00;  // stand-in for byte b is U+DC00 + b (b >= 0x80)

// Whether a sequence decoding to a stand-in counts as well-formed: in the
// program's own text it is one, in bytes read from outside it is not.
enum class StandIns { accepted, rejected };

// Length of the well-formed UTF-8 sequence at s[i], or 0 when ill-formed.
std::size_t sequence_length(std::string_view s, std::size_t i, char32_t& cp,
                            StandIns stand_ins = StandIns::accepted) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    auto cont = [&](std::size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF && cont(i + 1)) {
        cp = ((b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && cont(i + 1) && cont(i + 2)) {
        unsigned char b1 = byte(i + 1);
        if (b0 == 0xE0 && b1 < 0xA0) return 0;  // overlong
        cp = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (byte(i + 2) & 0x3F);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Only our own stand-ins for bytes 0x80..0xFF are let through.
            bool stand_in = cp >= kStandInBase + 0x80 && cp <= kStandInBase + 0xFF;
            return (stand_in && stand_ins == StandIns::accepted) ? 3 : 0;
        }
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        unsigned char b1 = byte(i + 1);
        if (b0 == 0xF0 && b1 < 0x90) return 0;  // overlong
        if (b0 == 0xF4 && b1 >= 0x90) return 0;  // beyond U+10FFFF
        cp = ((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
             (byte(i + 3) & 0x3F);
        return 4;
    }
    return 0;
}

// Blocks without any case: the scripts of East Asia (CJK, kana, Yi, Hangul,
// the ideograph planes). A test holds them caseless against the platform.
bool caseless(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Whether every code point is ASCII, caseless or an encoded stand-in: then
// case mapping touches ASCII letters alone and can go byte by byte, the
// common names of this tool (Chinese with Latin) never reaching ICU.
bool ascii_cased_only(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = decode_at(utf8, i, cp);
        const bool stand_in = n == 3 && cp >= kStandInBase + 0x80 && cp <= kStandInBase + 0xFF;
        if (!stand_in && !caseless(cp)) return false;
        i += n;
    }
    return true;
}

}  // namespace

bool is_caseless_block(char32_t cp) { return caseless(cp); }

bool is_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::size_t decode_at(std::string_view utf8, std::size_t pos, char32_t& cp) {
    std::size_t n = sequence_length(utf8, pos, cp);
    if (n == 0) {
        cp = kStandInBase + static_cast<unsigned char>(utf8[pos]);
        return 1;
    }
    return n;
}

std::u32string to_code_points(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        std::size_t n = sequence_length(utf8, i, cp);
        if (n == 0) {
            out.push_back(kStandInBase + static_cast<unsigned char>(utf8[i]));
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

std::string text_from_native_bytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        std::size_t n = sequence_length(bytes, i, cp, StandIns::rejected);
        if (n == 0) {
            append_utf8(out, kStandInBase + static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) append_utf8(out, cp);
    return out;
}

std::string to_lower_utf8(std::string_view utf8) {
    if (ascii_cased_only(utf8)) {
        std::string out(utf8);
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return out;
    }
    return to_utf8(to_lower(to_code_points(utf8)));
}

std::string to_upper_utf8(std::string_view utf8) {
    if (ascii_cased_only(utf8)) {
        std::string out(utf8);
        for (auto& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    }
    return to_utf8(to_upper(to_code_points(utf8)));
}

std::u32string to_capitalized(std::u32string_view text) {
    std::size_t first = 0;
    while (first < text.size() && !is_cased(text[first])) ++first;
    if (first == text.size()) return std::u32string(text);
    // Lower-case from the first cased letter on, so a final sigma still sees
    // the letters before it; then put the title form in place of that
    // letter's own lower form. Only the final sigma depends on context, and it
    // maps one for one, so the letter's lower form alone has the same length.
    std::u32string out(text.substr(0, first));
    out += title_case(text[first]);
    const std::u32string lowered = to_lower(text.substr(first));
    const std::size_t own = to_lower(text.substr(first, 1)).size();
    out.append(lowered, own, std::u32string::npos);
    return out;
}

std::string to_capitalized_utf8(std::string_view utf8) {
    if (ascii_cased_only(utf8)) {
        std::string out(utf8);
        bool raised = false;
        for (auto& c : out) {
            const bool upper = c >= 'A' && c <= 'Z';
            const bool lower = c >= 'a' && c <= 'z';
            if (!raised && (upper || lower)) {
                if (lower) c = static_cast<char>(c - 32);
                raised = true;
            } else if (upper) {
                c = static_cast<char>(c + 32);
            }
        }
        return out;
    }
    return to_utf8(to_capitalized(to_code_points(utf8)));
}

// Code point by code point until the break rules are in.
std::string to_word_capitalized_utf8(std::string_view utf8) { return to_capitalized_utf8(utf8); }

std::vector<std::size_t> grapheme_bounds(std::string_view utf8) {
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i < utf8.size();) {
        bounds.push_back(i);
        char32_t cp = 0;
        i += decode_at(utf8, i, cp);
    }
    bounds.push_back(utf8.size());
    return bounds;
}

}  // namespace core
