#include <windows.h>

#include <cstdio>
#include <iostream>

#include "platform/services/stack_trace.hpp"

namespace platform {

// Return addresses with the module they lie in and the offset into it, which
// addr2line turns back into source lines against the unstripped build.
void write_stack_trace_to_stderr() noexcept {
    void* frames[64];
    USHORT n = CaptureStackBackTrace(0, 64, frames, nullptr);
    for (USHORT i = 0; i < n; ++i) {
        HMODULE module = nullptr;
        char name[MAX_PATH] = "?";
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCSTR>(frames[i]), &module)) {
            char full[MAX_PATH];
            DWORD len = GetModuleFileNameA(module, full, MAX_PATH);
            if (len > 0 && len < MAX_PATH) {
                const char* base = full;
                for (const char* p = full; *p; ++p)
                    if (*p == '\\' || *p == '/') base = p + 1;
                std::snprintf(name, sizeof name, "%s", base);
            }
        }
        auto offset = reinterpret_cast<const char*>(frames[i]) - reinterpret_cast<const char*>(module);
        // Through std::cerr, so the trace reaches the diagnostic log too.
        char line[MAX_PATH + 48];
        std::snprintf(line, sizeof line, "  %s+0x%llx\n", name, static_cast<unsigned long long>(offset));
        std::cerr << line;
    }
    std::cerr.flush();
}

}  // namespace platform
