#pragma once
// Applying and undoing a batch of renames on disk, one file after another.
// Paths are full-path texts in the lossless form of platform/file_names.hpp.
#include <atomic>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "rename/apply_summary.hpp"

namespace renaming {

// The rename of one file, never replacing anything; failures throw as
// platform::rename_no_replace does. Tests pass one that fails or dawdles on
// chosen files.
using Renamer = std::function<void(const platform::Path& from, const platform::Path& to)>;

// Watching and stopping a batch from outside. Both are used on the thread
// that runs the batch.
struct ApplyControl {
    std::function<void(std::size_t done)> progress;  // after each file
    const std::atomic<bool>* stop = nullptr;         // read before each file
    // Just before file `index` is renamed to its final path (its "_n" form
    // where the name was taken), and just after that rename succeeded: what
    // a journal needs to find the file again after a crash between the two.
    std::function<void(std::size_t index, const std::string& final_path)> renaming;
    std::function<void(std::size_t index)> renamed;
    // Chains and swaps within the batch end as previewed: a file whose new
    // name another file of the batch is leaving waits for it, through a
    // temporary name where they form a ring.
    bool as_previewed = false;
};

// Renames files[i] to new_names[i] (a name, possibly with separators, joined
// to the file's folder) in list order, never replacing anything. A taken
// target gives the first free "{stem}_{n}{suffix}" beside it (n = 1, 2, ...;
// always built from the target); the target counts as free when it is the
// file itself. files[i] becomes the new path of each renamed file; a file that
// fails keeps its name and its entry. Nothing is rolled back.
// Throws std::invalid_argument when the two lists differ in length.
ApplyResult apply_renames(std::vector<std::string>& files, const std::vector<std::string>& new_names,
                          const ApplyControl& control = {}, const Renamer& renamer = platform::rename_no_replace);

struct UndoResult {
    std::size_t success_count = 0;
    std::vector<std::string> errors;  // messages of the renames that failed
};

// Gives files[i] its name original_names[i] back, in list order, only when
// files[i] exists and the restored path does not. A failed rename writes
// "撤消失败: {error}" to `console` and is not counted. files[i] becomes the
// restored path of each file renamed back.
UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names,
                        std::ostream& console, const Renamer& renamer = platform::rename_no_replace);
UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names);

}  // namespace renaming
