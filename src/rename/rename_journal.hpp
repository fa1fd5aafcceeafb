#pragma once
// The record of applied batches that lets a batch be undone later, even after
// the program was closed, or crashed in the middle of it. One file per batch
// in the journal folder (format: rename/journal_format.hpp); the newest
// kKeptBatches are kept.
//
// Threads: the RenameJournal is used on one thread (the GUI thread); a
// JournalWriter belongs to the batch it records and is used by whichever
// thread renames, one at a time.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_names.hpp"
#include "rename/journal_format.hpp"
#include "rename/rename_engine.hpp"

namespace renaming {

// Appends one batch's records, each flushed before the call returns.
class JournalWriter {
public:
    // A writer that keeps nothing: kept() is false.
    JournalWriter() = default;
    explicit JournalWriter(const platform::Path& file);

    // Every record so far reached the file.
    bool kept() const { return kept_; }
    // Before file `index` is renamed to `final_path`, and after it was.
    void trying(std::size_t index, const std::string& final_path);
    void done(std::size_t index);
    void back(std::size_t index);
    // Around a move of file `index` to a place it does not stay at.
    void hop(std::size_t index, const std::string& path);
    void hopped(std::size_t index);
    void undone();

private:
    friend class RenameJournal;
    void write(const std::string& record);
    std::ofstream out_;
    bool kept_ = false;
};

struct StoredBatch {
    std::string id;  // the file's name in the journal folder
    journal::Batch batch;
};

struct JournalUndo {
    bool found = false;           // the batch is in the journal and readable
    bool already_undone = false;  // nothing was tried: it had been undone before
    std::size_t restored = 0;
    std::vector<std::string> not_restored;  // "{name}: {reason}", names as lossless text
    bool recorded = true;                   // the journal learnt what was restored
};

class RenameJournal {
public:
    static constexpr std::size_t kKeptBatches = 50;

    explicit RenameJournal(platform::Path folder);
    const platform::Path& folder() const { return folder_; }

    // Writes and flushes the record of a batch about to be applied (files and
    // the names asked for them, as apply_renames takes them), then forgets
    // the oldest batches beyond kKeptBatches. A journal that cannot be
    // written gives a writer whose kept() is false.
    std::unique_ptr<JournalWriter> begin(std::int64_t time, const std::vector<std::string>& files,
                                         const std::vector<std::string>& new_names);

    struct Listing {
        std::vector<StoredBatch> batches;     // newest first
        std::vector<std::string> set_aside;   // damaged files found now, each moved to "{name}.damaged"
    };
    // Reads every batch. A damaged file is renamed aside, never deleted, and
    // listed in set_aside once.
    Listing read();

    // Renames batch `id`'s files back, last first, never replacing anything,
    // through move_all: a swap is undone as one. A rename whose completion
    // was not recorded (a crash) is undone only when the disk shows it
    // happened: its new path there, its old one free; a file caught on a
    // temporary name goes back from there.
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
