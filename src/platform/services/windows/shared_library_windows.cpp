#include <windows.h>

#include "platform/services/shared_library.hpp"

namespace platform {

void* load_library(const std::vector<const char*>& names) noexcept {
    // Only the program's own folder and the system's: never the current
    // folder or PATH, where anyone could put a library of that name.
    constexpr DWORD kWhere = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    for (const char* name : names)
        if (HMODULE library = LoadLibraryExA(name, nullptr, kWhere)) return reinterpret_cast<void*>(library);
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
