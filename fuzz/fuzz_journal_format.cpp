// Any bytes as a journal file: either damage with a reason, or a batch whose
// every mark points at one of its files and which writes back to a file that
// reads the same, in either format.
#include <cstdlib>
#include <string>
#include <string_view>

#include "rename/core/journal_format.hpp"

using namespace renaming::journal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ParseResult r = parse_batch(bytes);
    if (!r.batch) {
        if (r.error.empty()) std::abort();
        return 0;
    }
    const Batch& b = *r.batch;
    // Written back in the current format: a format 1 batch gains its plan
    // (the asked paths) and loses only its batch-wide "undone".
    std::string again = format_header(b);
    for (std::size_t i = 0; i < b.entries.size(); ++i) {
        const Entry& e = b.entries[i];
        if ((e.done || e.failed) && !e.tried_path) std::abort();
        if (e.done && e.failed) std::abort();
        if (e.tried_path) again += format_try(i, *e.tried_path);
        if (e.done) again += format_done(i);
        if (e.failed) again += format_failed(i);
        if (e.restored) again += format_back(i);
    }
    const ParseResult back = parse_batch(again);
    if (!back.batch || back.cut_short || back.batch->folder != b.folder || back.batch->time != b.time ||
        back.batch->entries.size() != b.entries.size())
        std::abort();
    for (std::size_t i = 0; i < b.entries.size(); ++i) {
        const Entry &x = b.entries[i], &y = back.batch->entries[i];
        if (x.old_path != y.old_path || x.asked_path != y.asked_path || x.planned_path != y.planned_path ||
            x.tried_path != y.tried_path || x.done != y.done || x.failed != y.failed || x.restored != y.restored)
            std::abort();
    }
    return 0;
}
