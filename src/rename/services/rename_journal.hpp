#pragma once
// The record of applied batches that lets a batch be undone later, even after
// the program was closed, crashed in the middle of it, or the power failed.
// One file per batch in the journal folder (format: rename/core/journal_format.hpp);
// the newest kKeptBatches are kept.
//
// Threads: the RenameJournal is used on one thread (the GUI thread); a
// JournalWriter belongs to the batch it records and is used by whichever
// thread renames, one at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/append_file.hpp"
#include "platform/services/file_names.hpp"
#include "rename/core/journal_format.hpp"
#include "rename/services/rename_engine.hpp"

namespace renaming {

// Appends one batch's records. The plan is on the disk before begin()
// returns; later records are committed (written and synced) in groups of
// kGroupRecords or every kGroupTime, whichever comes first, and when the
// writer goes. A hop is handed to the system before the move it announces,
// and its end right after, so a crashed process leaves no file on a name the
// journal never saw, nor a ring whose start the journal cannot tell.
class JournalWriter {
public:
    static constexpr std::size_t kGroupRecords = 256;
    static constexpr std::chrono::milliseconds kGroupTime{50};

    // A writer that keeps nothing: kept() is false.
    JournalWriter() = default;
    explicit JournalWriter(std::string failure) : failure_(std::move(failure)) {}
    // Appends to a batch file that is there (for an undo).
    explicit JournalWriter(const platform::Path& file);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Every record so far reached the file, or will at the next commit.
    bool kept() const { return kept_; }
    // Why not, the system's message.
    const std::string& failure() const { return failure_; }
    // Before file `index` is renamed to `final_path`, and after it was or was not.
    void trying(std::size_t index, const std::string& final_path);
    void done(std::size_t index);
    void failed(std::size_t index);
    void back(std::size_t index);
    // Around a move of file `index` to a place it does not stay at.
    void hop(std::size_t index, const std::string& from, const std::string& to);
    void hopped(std::size_t index);
    // Writes and syncs what is waiting.
    void commit();

private:
    friend class RenameJournal;
    void add(const std::string& record, bool hand_over);
    // A try not followed by its "done" failed: the engine went on.
    void settle();
    void write_out(bool sync);
    void lose(const std::exception& e);
    platform::AppendFile file_;
    std::vector<std::string> planned_;  // each file's planned final path
    std::string buffer_;
    std::size_t waiting_ = 0;  // records since the last commit
    std::optional<std::size_t> open_try_;
    std::chrono::steady_clock::time_point committed_;
    bool kept_ = false;
    std::string failure_;
};

using BatchTally = journal::Tally;

struct StoredBatch {
    std::string id;  // the file's name in the journal folder
    journal::Batch batch;
    BatchTally tally;
};

struct JournalUndo {
    bool found = false;           // the batch is in the journal and readable
    bool already_undone = false;  // nothing was tried: every file it renamed is back
    std::size_t restored = 0;
    std::vector<std::string> not_restored;  // "{name}: {reason}", names as lossless text
    bool recorded = true;                   // the journal learnt what was restored
};

class RenameJournal {
public:
    static constexpr std::size_t kKeptBatches = 50;
    // Larger files are no journal of this program's (a million files take about 600 MB).
    static constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

    explicit RenameJournal(platform::Path folder);
    const platform::Path& folder() const { return folder_; }

    // Writes the plan of a batch about to be applied (files, the names asked
    // for them as apply_renames takes them, and the names the preview
    // predicted they end under, where known) and makes it durable, then
    // forgets the oldest batches beyond kKeptBatches. A journal that cannot
    // be written gives a writer whose kept() is false, with the reason.
    std::unique_ptr<JournalWriter> begin(std::int64_t time, const std::vector<std::string>& files,
                                         const std::vector<std::string>& new_names,
                                         const std::vector<std::string>& predicted_names = {});

    struct Listing {
        std::vector<StoredBatch> batches;     // newest first; those that renamed nothing left out
        std::vector<std::string> set_aside;   // damaged files found now, each moved to "{name}.damaged"
    };
    // Reads every batch. A damaged file (unreadable as a record, not a
    // regular file, too large, or asking to move what its batch did not) is
    // renamed aside, never deleted, and listed in set_aside once.
    Listing read();

    // The files of this batch that an undo would try now, found on the disk.
    std::size_t undoable(const journal::Batch& batch);

    // Renames batch `id`'s files that are not back yet, last first, never
    // replacing anything, through move_all: a swap is undone as one. Each
    // file is looked for wherever its records say it may be (its final path,
    // a temporary name, its old path), and where records are missing, at the
    // path its plan predicted: found there with its old name free, it goes
    // back. Only regular files move; each one restored is recorded, so that
    // an undo again retries exactly the others.
    JournalUndo undo(const std::string& id, const Renamer& renamer = platform::rename_no_replace);

private:
    std::vector<std::pair<unsigned long, std::string>> batch_files();
    void prune(const std::vector<std::pair<unsigned long, std::string>>& existing, unsigned long newest);
    void set_aside(const std::string& name, std::vector<std::string>& out);
    std::optional<journal::Batch> load(const std::string& id, std::vector<std::string>& set_aside_out);

    platform::Path folder_;
    std::vector<std::string> reported_;  // damaged files that could not be moved aside
};

}  // namespace renaming
