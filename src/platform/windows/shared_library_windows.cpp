#include <windows.h>

#include "platform/shared_library.hpp"

namespace platform {

void* load_library(const std::vector<const char*>& names) noexcept {
    for (const char* name : names)
        if (HMODULE library = LoadLibraryA(name)) return reinterpret_cast<void*>(library);
    return nullptr;
}

void* library_symbol(void* library, const char* symbol) noexcept {
    if (!library) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

// The DLL ships beside the program; other builds of libcurl name it so too.
std::vector<const char*> curl_library_names() {
    return {"libcurl.dll", "libcurl-4.dll", "libcurl-x64.dll"};
}

}  // namespace platform
