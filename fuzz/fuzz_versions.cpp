// Version comparison over any two texts: never crashes and is an order:
// antisymmetric and reflexive, and normalising is stable under a leading "v".
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "update/core/version_compare.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string a = in.ConsumeRandomLengthString(256);
    const std::string b = in.ConsumeRemainingBytesAsString();
    const int ab = update::compare_versions(a, b);
    const int ba = update::compare_versions(b, a);
    if (ab != -ba || ab < -1 || ab > 1) std::abort();
    if (update::compare_versions(a, a) != 0) std::abort();
    const auto pieces = update::normalize_version(b);
    if (!(b.starts_with("v") || b.starts_with("V")) && update::normalize_version("v" + b) != pieces) std::abort();
    return 0;
}
