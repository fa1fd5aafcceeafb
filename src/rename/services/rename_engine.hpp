#pragma once
// Applying and undoing a batch of renames on disk, one file after another.
// Paths are full-path texts in the lossless form of platform/services/file_names.hpp.
#include <atomic>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/core/apply_summary.hpp"
#include "rename/core/taken_numbers.hpp"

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
    // A throw from `renaming` keeps that file from being renamed: it fails
    // with that error, as if its rename had.
    std::function<void(std::size_t index, const std::string& final_path)> renaming;
    std::function<void(std::size_t index)> renamed;
    // Around each move of file `index` that is not its final rename, from
    // where it is to a temporary name that opens a ring or makes the first of
    // the two moves of a letter-case change, or back to where it was when the
    // ring could not close or the second move failed. Every move is told
    // before it is made.
    std::function<void(std::size_t index, const std::string& from, const std::string& to)> moving;
    std::function<void(std::size_t index)> moved;
    // Chains and swaps within the batch end as previewed: a file whose new
    // name another file of the batch is leaving waits for it, through a
    // temporary name where they form a ring.
    bool as_previewed = false;
    // How a taken name is numbered ("冲突编号格式:", "位数:", "起始:"): the
    // first free number from the start, in that form.
    ConflictFormat conflict;
    // What each file's entry was (one per file, as read when the preview was
    // made; nothing where it was not read). Before each move the entry at the
    // file's present path must still be it. Empty: each file's is read before
    // the first rename.
    std::vector<std::optional<platform::FileIdentity>> identities;
    // Files whose new name the rules could not make (one per file, or empty):
    // such a file fails with its fault's reason and keeps its name.
    std::vector<core::NameFault> refused;
};

// Renames files[i] to new_names[i] (a name beside the file, never a path) in
// list order, never replacing anything. A taken target gives the first free
// "{stem}_{n}{suffix}" beside it (n = 1, 2, ...; always built from the
// target; control.conflict may ask for another form and start); the target counts as free when it is the file itself. A name the
// file system refuses (platform::name_fault), the numbered one included,
// fails that file before the system sees it, with name_fault_text as its
// reason. files[i] becomes the new path of each renamed file; a file that
// fails keeps its name and its entry. Nothing is rolled back.
// Before each move the entry at the file's present path is checked against
// control.identities: a file that is gone, or that the batch itself has
// already moved elsewhere, fails with "文件已不存在"; another entry in its
// place fails with "文件已被其他程序替换". No file is moved twice toward its
// new name. A change of letter case only that the disk takes in two moves
// (platform::letter_case_needs_hop) is made as two moves, each told to
// `control`; when the second fails the file goes back. A file that could not
// be put back where it was is reported with the name it has
// ("（文件现名为 {name}）") and files[i] is that path.
// With control.as_previewed the order follows core::rename_order instead: a
// name that a file of the batch leaves counts as free for the file that wants
// it. A ring whose rename fails midway is put back as it was, each of its files
// under its old name and listed as failed; a file that cannot go back keeps
// its new name, and so then do those that would go back to the names they
// hold; the file that opened the ring then goes on to its new name (its
// "_n" form where the name is taken) rather than stay on its temporary name.
// A file found gone or replaced before the batch starts is left out of the
// rings and chains: the others treat its name as free or held, as the disk
// shows it.
// Throws std::invalid_argument when the two lists differ in length.
ApplyResult apply_renames(std::vector<std::string>& files, const std::vector<std::string>& new_names,
                          const ApplyControl& control = {}, const Renamer& renamer = platform::rename_no_replace);

// For each file, the other file whose present path is the place it wants
// (targets[i], full-path texts, empty when it wants none), when that file is
// there and leaves for another name: exact texts, and other spellings of one
// entry where the folder ignores case. What core::rename_order takes.
std::vector<std::optional<std::size_t>> waits_for(const std::vector<std::string>& files,
                                                  const std::vector<std::string>& targets);

// What moving a set of files tells on the way: before and after a move to a
// place where a file does not stay (a temporary name, or back), and after a
// file reached its place.
struct MoveHooks {
    std::function<void(std::size_t index, const std::string& from, const std::string& to)> moving;
    std::function<void(std::size_t index)> moved;
    std::function<void(std::size_t index)> arrived;
};

// Renames from[k] to to[k] (full-path texts) for every k, never replacing
// anything: a place that another of the files leaves waits for it to leave,
// and a ring of them goes through one temporary name. A ring that cannot
// close is moved back where it was, as apply_renames puts one back. A change
// of letter case only goes through a free name beside the file where the disk
// needs it, told by `moving`/`moved` like a temporary name. Returns for each k
// the error that kept it from its place, empty when it got there. Throws
// std::invalid_argument when the lists differ in length.
std::vector<std::string> move_all(const std::vector<std::string>& from, const std::vector<std::string>& to,
                                  const Renamer& renamer = platform::rename_no_replace, const MoveHooks& hooks = {});

struct UndoResult {
    std::size_t success_count = 0;
    std::vector<std::string> errors;  // messages of the renames that failed
};

// Gives files[i] its name original_names[i] back, through move_all, only when
// files[i] exists and the restored path does not or another of the files
// leaves it (a swap undone). A failed rename writes
// "撤消失败: {error}" to `console` and is not counted. files[i] becomes the
// restored path of each file renamed back.
UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names,
                        std::ostream& console, const Renamer& renamer = platform::rename_no_replace);

}  // namespace renaming
