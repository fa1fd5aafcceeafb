#include "platform/services/shared_library.hpp"

#include <dlfcn.h>

namespace platform {

void* load_library(const std::vector<const char*>& names) noexcept {
    for (const char* name : names)
        if (void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    return nullptr;
}

void* library_symbol(void* library, const char* symbol) noexcept { return library ? dlsym(library, symbol) : nullptr; }

// The ABI's soname: the package the program depends on installs it.
std::vector<const char*> curl_library_names() { return {"libcurl.so.4"}; }

}  // namespace platform
