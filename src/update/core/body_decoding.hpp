#pragma once
// Turns the bytes of the version record into text: UTF-8 when they are valid
// UTF-8, else GBK when they are valid GBK, else ISO-8859-1 (which takes any
// byte). Only a decoding failure moves on to the next encoding.
#include <optional>
#include <string>
#include <string_view>

namespace update {

enum class BodyEncoding { utf8, gbk, latin1 };

struct DecodedBody {
    std::string text;  // always well-formed UTF-8
    BodyEncoding encoding;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
// A byte-order mark is kept as U+FEFF.
bool is_valid_utf8(std::string_view bytes);

// Strict GBK as commonly defined: single bytes 0x00..0x7F, double bytes of the
// GBK table; the single byte 0x80 (the euro of code page 936) and the
// user-defined areas (which map to private-use code points) are invalid.
// Returns the text as UTF-8, or nothing when the bytes are not such GBK.
std::optional<std::string> decode_gbk_strict(std::string_view bytes);

// Each byte as the character of the same code.
std::string decode_latin1(std::string_view bytes);

DecodedBody decode_body(std::string_view bytes);

}  // namespace update
