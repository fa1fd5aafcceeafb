#pragma once
// The order in which a batch renames so that chains and swaps end as
// previewed: a file whose new name another file of the batch is leaving goes
// after that file; a ring of such files is opened by moving one of them to a
// temporary name first.
#include <cstddef>
#include <optional>
#include <vector>

namespace core {

struct RenameStep {
    enum class Kind {
        rename,     // the file to its new name
        to_temp,    // the file that opens a ring, to a temporary name
        from_temp,  // that file, from the temporary name to its new name
    };
    Kind kind = Kind::rename;
    std::size_t index = 0;
    // Steps of one ring share a number from 1 up; 0 outside any ring. A ring
    // runs from its to_temp step to its from_temp step without other steps
    // between.
    std::size_t ring = 0;

    bool operator==(const RenameStep&) const = default;
};

// waits_for[i]: the file of the batch whose present name file i's new name
// is, when that file is itself renamed to another name; nothing otherwise
// (the name is free, or held by something that stays). Never i itself.
// Every file gets one rename or from_temp step. Files go as early as they
// may, lower indexes first; a ring is opened at its lowest index. Throws
// std::invalid_argument when an entry points outside the batch or at itself.
std::vector<RenameStep> rename_order(const std::vector<std::optional<std::size_t>>& waits_for);

}  // namespace core
