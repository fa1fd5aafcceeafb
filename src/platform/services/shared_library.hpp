#pragma once
// Libraries loaded when first needed, so that start-up does not pay for
// loading and linking them (libcurl brings in the whole TLS stack).
#include <vector>

namespace platform {

// Loads the first of `names` that the system's loader finds: on Windows in
// the program's folder and the system's only, elsewhere where it looks for
// the libraries the program links; nullptr when none loads. A loaded
// library stays loaded for the life of the process. Any thread may call it.
void* load_library(const std::vector<const char*>& names) noexcept;

// The address of `symbol` in a library from load_library, or nullptr.
void* library_symbol(void* library, const char* symbol) noexcept;

// The names under which the libcurl the program is built for is installed.
std::vector<const char*> curl_library_names();

}  // namespace platform
