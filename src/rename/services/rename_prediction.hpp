#pragma once
// What applying a batch would do now, told without renaming anything: the
// same numbering rule as apply_renames, run against each involved folder as
// one listing shows it plus the renames before it in the batch.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "rename/core/rename_outcome.hpp"
#include "rename/core/taken_numbers.hpp"

namespace renaming {

// files[i] (full-path texts) renamed to new_names[i] in list order, as
// apply_renames would do it if nothing else changed the folders meanwhile.
// Each involved folder is listed once. Throws std::invalid_argument when the
// lists differ in length.
std::vector<RenameOutcome> predict_renames(std::span<const std::string> files,
                                           std::span<const std::string> new_names, bool as_previewed = false,
                                           const ConflictFormat& conflict = {});

// The folders of a batch's files, listed before the new names are known, so
// that the listing can run beside the work that makes them.
class ListedFolders {
public:
    ListedFolders();
    ListedFolders(ListedFolders&&) noexcept;
    ListedFolders& operator=(ListedFolders&&) noexcept;
    ~ListedFolders();

    // Lists the folder of each file once; a folder that cannot be listed keeps
    // its error for the rows in it. Never throws but for lack of memory.
    static ListedFolders of(std::span<const std::string> files);

    struct Pictures;

private:
    friend class RenamePredictor;
    std::unique_ptr<Pictures> pictures_;
};

// As above, over folders listed beforehand; others involved are listed here.
std::vector<RenameOutcome> predict_renames(std::span<const std::string> files,
                                           std::span<const std::string> new_names, ListedFolders listed,
                                           bool as_previewed = false, const ConflictFormat& conflict = {});

// The same prediction made a stretch of the batch at a time, as the new names
// become known; the outcomes equal those of one predict_renames call.
class RenamePredictor {
public:
    // `as_previewed`: as ApplyControl::as_previewed. A later file may then
    // free a name an earlier one wants: add() only gathers, take() decides.
    // `conflict`: as ApplyControl::conflict.
    explicit RenamePredictor(ListedFolders listed = ListedFolders(), bool as_previewed = false,
                             const ConflictFormat& conflict = {});
    ~RenamePredictor();
    RenamePredictor(const RenamePredictor&) = delete;
    RenamePredictor& operator=(const RenamePredictor&) = delete;

    // The next files of the batch, in list order. Throws std::invalid_argument
    // when the lists differ in length.
    void add(std::span<const std::string> files, std::span<const std::string> new_names);
    // The outcomes of every file added so far, in order.
    std::vector<RenameOutcome> take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace renaming
