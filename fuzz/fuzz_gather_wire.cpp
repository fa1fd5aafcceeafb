// A message from another process: the head's length is bounded, a body is
// taken whole or not at all, and what is taken is written back byte for byte.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/gather_wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto length = platform::gathered_body_length(bytes.substr(0, 4)))
        if (*length > platform::kMaxGatherMessage) std::abort();
    const std::string_view body = bytes.size() >= 4 ? bytes.substr(4) : bytes;
    const auto paths = platform::decode_gathered_paths(body);
    if (!paths) return 0;
    for (const auto& path : *paths)
        if (path.empty() || path.find('\0') != std::string::npos) std::abort();
    if (platform::encode_gathered_paths(*paths).substr(4) != body) std::abort();
    return 0;
}
