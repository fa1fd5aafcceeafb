#include "update/body_decoding.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf16.h>

#include <memory>
#include <vector>

#include "core/unicode_text.hpp"

namespace update {

bool is_valid_utf8(std::string_view s) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    // The bound is tested before the byte is read, so a sequence cut off at the end of the text is
    // refused, not read past.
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
            // The second byte settles both cases below: E0 9F BF would spell U+07FF, which fits in
            // two bytes, and ED A0 80 the surrogate U+D800.
            unsigned char b1 = byte(i + 1);
            if (b0 == 0xE0 && b1 < 0xA0) return false;   // overlong
            if (b0 == 0xED && b1 >= 0xA0) return false;   // surrogates
            i += 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return false;
            // Likewise F0 8F BF BF would spell U+FFFF, which fits in three bytes, and F4 90 80 80
            // would be U+110000.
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

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

bool is_private_use(char32_t cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

}  // namespace

std::optional<std::string> decode_gbk_strict(std::string_view bytes) {
    if (bytes.empty()) return std::string();
    if (bytes.size() > 0x3FFFFFFF) return std::nullopt;  // beyond ICU's int32 lengths
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open("GBK", &status));
    if (U_FAILURE(status)) return std::nullopt;
    // Stop at the first byte sequence without a mapping instead of substituting.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;

    std::vector<UChar> units(bytes.size() * 2 + 1);
    int32_t n = ucnv_toUChars(conv.get(), units.data(), static_cast<int32_t>(units.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;

    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(units.data(), i, n, cp);
        // ICU's table is code page 936: 0x80 reads as the euro sign (no GBK
        // double byte maps to it) and the user-defined areas as private use.
        if (cp == 0x20AC || is_private_use(static_cast<char32_t>(cp))) return std::nullopt;
        core::append_utf8(out, static_cast<char32_t>(cp));
    }
    return out;
}

std::string decode_latin1(std::string_view bytes) {
    std::string out;
    // Bytes from 0x80 up take two bytes in UTF-8 (0xE9 becomes C3 A9), so twice the input length
    // is the most that can be needed.
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) core::append_utf8(out, b);
    return out;
}

DecodedBody decode_body(std::string_view bytes) {
    // Plain ASCII and empty input pass this test too, so both are reported as utf8.
    if (is_valid_utf8(bytes)) return {std::string(bytes), BodyEncoding::utf8};
    if (auto gbk = decode_gbk_strict(bytes)) return {std::move(*gbk), BodyEncoding::gbk};
    return {decode_latin1(bytes), BodyEncoding::latin1};
}

}  // namespace update
