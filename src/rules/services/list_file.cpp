/*
 * Turns each outcome of a platform read into decoded text or a message to show, so reading reports
 * failure in its result while writing reports it by exception.
 */
#include "rules/services/list_file.hpp"

#include "core/failure_texts.hpp"
#include "platform/services/durable_file.hpp"
#include "platform/services/file_reading.hpp"
#include "rules/core/list_text.hpp"

namespace rules {

ListFile read_list_file(const platform::Path& file) {
    const platform::SmallFile read = platform::read_regular_file(file, kListFileLimit, platform::Links::follow);
    switch (read.status) {
        case platform::SmallFile::Status::ok: return {decode_list_text(read.content).text, {}};
        case platform::SmallFile::Status::missing: return {{}, core::kFileGoneText};
        case platform::SmallFile::Status::not_regular: return {{}, "不是普通文件"};
        case platform::SmallFile::Status::too_large: return {{}, "文件过大（超过 64 MiB）"};
        case platform::SmallFile::Status::unreadable: return {{}, read.error};
    }
    // Needed for a status outside the cases above: without it, control would run off the end,
    // which is undefined.
    return {{}, read.error};
}

void write_list_file(const platform::Path& file, std::string_view data) {
    // The link is resolved first, so that the replacement lands on its target and the link itself
    // survives.
    platform::write_file_durably(platform::link_target(file), data);
}

}  // namespace rules
