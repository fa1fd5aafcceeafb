/*
 * Wraps the real no-replace rename: the fault is asked first, and its error is thrown before that
 * rename is reached.
 */
#include "support/failing_renames.hpp"

#include <utility>

#include "platform/services/file_system.hpp"

namespace testsupport {

renaming::Renamer failing_renamer(RenameFault fault) {
    return [fault = std::move(fault)](const std::filesystem::path& from, const std::filesystem::path& to) {
        if (std::error_code ec = fault(from, to)) throw std::system_error(ec);
        platform::rename_no_replace(from, to);
    };
}

}  // namespace testsupport
