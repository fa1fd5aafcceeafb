// Bytes from the server through decoding and the record parser: either a
// record of well-formed texts or a RecordError, nothing else.
#include <cstdlib>
#include <string_view>

#include "update/core/body_decoding.hpp"
#include "update/core/version_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const update::DecodedBody body = update::decode_body(bytes);
    try {
        const update::VersionRecord r = update::parse_version_record(body.text);
        for (const auto* field : {&r.version, &r.changelog, &r.download_url, &r.release_date})
            if (!update::is_valid_utf8(*field)) std::abort();
    } catch (const update::RecordError&) {
        // The checker reports these in its failure box.
    }
    return 0;
}
