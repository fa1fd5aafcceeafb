#include "update/core/body_decoding.hpp"

#include "core/unicode_text.hpp"
#include "core/text_codecs.hpp"

namespace update {

bool is_valid_utf8(std::string_view s) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    auto cont = [&](std::size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char b0 = byte(i);
        if (b0 < 0x80) {
            ++i;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            if (!cont(i + 1)) return false;
            i += 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (!cont(i + 1) || !cont(i + 2)) return false;
            unsigned char b1 = byte(i + 1);
            if (b0 == 0xE0 && b1 < 0xA0) return false;   // overlong
            if (b0 == 0xED && b1 >= 0xA0) return false;   // surrogates
            i += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return false;
            unsigned char b1 = byte(i + 1);
            if (b0 == 0xF0 && b1 < 0x90) return false;   // overlong
            if (b0 == 0xF4 && b1 >= 0x90) return false;  // beyond U+10FFFF
            i += 4;
        } else {
            return false;  // stray continuation byte, C0/C1, F5..FF
        }
    }
    return true;
}

namespace {

bool is_private_use(char32_t cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

}  // namespace

std::optional<std::string> decode_gbk_strict(std::string_view bytes) {
    auto cps = core::decode_code_page_936(bytes);
    if (!cps) return std::nullopt;
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    for (char32_t cp : *cps) {
        // Code page 936 reads 0x80 as the euro sign (no GBK double byte maps
        // to it) and the user-defined areas as private use.
        if (cp == 0x20AC || is_private_use(cp)) return std::nullopt;
        core::append_utf8(out, cp);
    }
    return out;
}

std::string decode_latin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) core::append_utf8(out, b);
    return out;
}

DecodedBody decode_body(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return {std::string(bytes), BodyEncoding::utf8};
    if (auto gbk = decode_gbk_strict(bytes)) return {std::move(*gbk), BodyEncoding::gbk};
    return {decode_latin1(bytes), BodyEncoding::latin1};
}

}  // namespace update
