// The body-decoding chain over any bytes: the text is always well-formed
// UTF-8, and bytes that already are UTF-8 come through unchanged.
#include <cstdlib>
#include <string_view>

#include "update/core/body_decoding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const update::DecodedBody body = update::decode_body(bytes);
    if (!update::is_valid_utf8(body.text)) std::abort();
    if (update::is_valid_utf8(bytes) && (body.encoding != update::BodyEncoding::utf8 || body.text != bytes))
        std::abort();
    if (body.encoding == update::BodyEncoding::latin1 && update::decode_latin1(bytes) != body.text) std::abort();
    return 0;
}
