#include "core/unicode_text.hpp"

// to_lower, to_upper, title_case, is_cased, fold_case, decimal_digit_value, grapheme_breaks,
// word_breaks and is_space_or_punctuation come from the platform layer: ICU on Linux
// (platform/posix), generated tables on Windows (platform/windows).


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

namespace {

bool ascii_space_or_punctuation(char c) {
    return (c >= '\t' && c <= '\r') || c == ' ' || (c >= '!' && c <= '/' && c != '$' && c != '+') ||
           c == ':' || c == ';' || c == '?' || c == '@' || (c >= '[' && c <= ']') || c == '_' || c == '{' ||
           c == '}';
}

// The lowered text with the code points at `raised` (ascending) in their
// title form. Lowering the whole text keeps the final-sigma context; a
// letter's lower form alone has the length it has in context (only the
// sigma depends on context, one for one).
std::u32string lower_raising(std::u32string_view text, const std::vector<std::size_t>& raised) {
    if (raised.empty()) return to_lower(text);
    const std::u32string lowered = to_lower(text);
    std::u32string out;
    out.reserve(lowered.size() + 4);
    std::size_t from = 0, at = 0;
    for (std::size_t k : raised) {
        const std::size_t before = to_lower(text.substr(from, k - from)).size();
        out.append(lowered, at, before);
        at += before + to_lower(text.substr(k, 1)).size();
        out += title_case(text[k]);
        from = k + 1;
    }
    out.append(lowered, at, std::u32string::npos);
    return out;
}

// The first character of [from, to) that is not a space or punctuation,
// when it is cased.
std::optional<std::size_t> letter_to_raise(std::u32string_view text, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
        if (is_space_or_punctuation(text[k])) continue;
        if (is_cased(text[k])) return k;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::u32string to_capitalized(std::u32string_view text) {
    std::vector<std::size_t> raised;
    if (auto k = letter_to_raise(text, 0, text.size())) raised.push_back(*k);
    return lower_raising(text, raised);
}

std::string to_capitalized_utf8(std::string_view utf8) {
    if (ascii_cased_only(utf8)) {
        std::string out(utf8);
        bool decided = false;
        for (std::size_t i = 0; i < out.size();) {
            char& c = out[i];
            if (static_cast<unsigned char>(c) >= 0x80) {
                char32_t cp = 0;
                const std::size_t n = decode_at(out, i, cp);
                if (!decided && !is_space_or_punctuation(cp)) decided = true;
                i += n;
                continue;
            }
            const bool upper = c >= 'A' && c <= 'Z';
            const bool lower = c >= 'a' && c <= 'z';
            if (!decided && !ascii_space_or_punctuation(c)) {
                decided = true;
                if (lower) c = static_cast<char>(c - 32);
            } else if (upper) {
                c = static_cast<char>(c + 32);
            }
            ++i;
        }
        return out;
    }
    return to_utf8(to_capitalized(to_code_points(utf8)));
}

std::string to_word_capitalized_utf8(std::string_view utf8) {
    const std::u32string text = to_code_points(utf8);
    const std::vector<std::size_t> words = word_breaks(text);
    std::vector<std::size_t> raised;
    for (std::size_t w = 0; w + 1 < words.size(); ++w)
        if (auto k = letter_to_raise(text, words[w], words[w + 1])) raised.push_back(*k);
    return to_utf8(lower_raising(text, raised));
}

std::vector<std::size_t> grapheme_bounds(std::string_view utf8) {
    std::vector<std::size_t> bounds;
    if (is_ascii(utf8)) {
        // One byte one character, but CR LF is one.
        bounds.reserve(utf8.size() + 1);
        for (std::size_t i = 0; i < utf8.size(); ++i)
            if (i == 0 || utf8[i - 1] != '\r' || utf8[i] != '\n') bounds.push_back(i);
        bounds.push_back(utf8.size());
        return bounds;
    }
    std::u32string text;
    std::vector<std::size_t> offsets;  // byte offset of each code point, then the size
    text.reserve(utf8.size());
    offsets.reserve(utf8.size() + 1);
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        offsets.push_back(i);
        i += decode_at(utf8, i, cp);
        text.push_back(cp);
    }
    offsets.push_back(utf8.size());
    for (std::size_t k : grapheme_breaks(text)) bounds.push_back(offsets[k]);
    return bounds;
}

}  // namespace core
