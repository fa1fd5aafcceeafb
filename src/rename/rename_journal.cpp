/*
 * Keeps each batch of renames as a numbered file in one folder, and uses that file to list batches
 * and undo them. begin() writes a header with the planned renames and returns a writer that
 * appends a record around each step, so the file shows how far a batch came even after a crash.
 * read() loads the batches newest first and moves files that do not parse out of the way. undo()
 * compares the records with the disk to find where each file is now, moves the files back through
 * move_all, and appends its own progress to the same file.
 */
#include "rename/rename_journal.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/file_system.hpp"

namespace renaming {

namespace {

// The literal 6 in batch_number() is the length of this suffix; the two must change together.
constexpr const char* kBatchSuffix = ".batch";
// Must agree with the width in the "%08lu" of number_name(), or written names would not be read
// back.
constexpr std::size_t kNumberDigits = 8;

// The number of a journal file name "{8 digits}.batch[...]", else nothing.
std::optional<unsigned long> batch_number(const std::string& name, bool exact) {
    if (name.size() < kNumberDigits + 6) return std::nullopt;
    unsigned long n = 0;
    for (std::size_t i = 0; i < kNumberDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        // Eight digits reach at most 99999999, which fits an unsigned long even where that has 32
        // bits.
        n = n * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    if (name.compare(kNumberDigits, 6, kBatchSuffix) != 0) return std::nullopt;
    // "00000012.batch.damaged" yields 12 only when exact is false: such a file still occupies its
    // number but is not read as a batch.
    if (exact && name.size() != kNumberDigits + 6) return std::nullopt;
    return n;
}

std::string number_name(unsigned long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08lu", n);
    return std::string(buf) + kBatchSuffix;
}

std::string last_component(const std::string& path) { return platform::file_name_text(platform::text_to_path(path)); }

std::string error_text(const std::exception& e) {
    // The code's message alone leaves out the context that what() of a system_error puts around
    // it.
    if (auto* se = dynamic_cast<const std::system_error*>(&e)) return se->code().message();
    return e.what();
}

}  // namespace

// Append mode serves both uses: begin() creates a new file with it, and undo() adds to the end of
// an existing one.
JournalWriter::JournalWriter(const platform::Path& file)
    : out_(file, std::ios::binary | std::ios::app), kept_(out_.good()) {}

void JournalWriter::write(const std::string& record) {
    // After the first failure nothing more is written, so the file never has a gap with later
    // records behind it; kept_ stays false to tell the caller.
    if (!kept_) return;
    out_.write(record.data(), static_cast<std::streamsize>(record.size()));
    // Each record is handed to the system before the rename it announces goes ahead, so it
    // outlives a crash of the program.
    out_.flush();
    if (!out_.good()) kept_ = false;
}

void JournalWriter::trying(std::size_t index, const std::string& final_path) {
    write(journal::format_try(index, final_path));
}
void JournalWriter::done(std::size_t index) { write(journal::format_done(index)); }
void JournalWriter::back(std::size_t index) { write(journal::format_back(index)); }
void JournalWriter::hop(std::size_t index, const std::string& path) { write(journal::format_hop(index, path)); }
void JournalWriter::hopped(std::size_t index) { write(journal::format_hopped(index)); }
void JournalWriter::undone() { write(journal::format_undone()); }

RenameJournal::RenameJournal(platform::Path folder) : folder_(std::move(folder)) {}

std::vector<std::pair<unsigned long, std::string>> RenameJournal::batch_files() {
    std::vector<std::pair<unsigned long, std::string>> out;
    for (const auto& p : platform::list_names(folder_)) {
        std::string name = platform::path_to_text(p);
        if (auto n = batch_number(name, false)) out.emplace_back(*n, std::move(name));
    }
    // Sorted by number first, so back() holds the highest one; files set aside count too.
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<JournalWriter> RenameJournal::begin(std::int64_t time, const std::vector<std::string>& files,
                                                    const std::vector<std::string>& new_names) {
    journal::Batch batch;
    batch.time = time;
    if (!files.empty()) batch.folder = platform::parent_path_text(files.front());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file without a matching new name is recorded with an empty wanted path.
        std::string asked = i < new_names.size()
                                ? platform::join_path_text(platform::parent_path_text(files[i]), new_names[i])
                                : std::string();
        batch.entries.push_back(
            {files[i], std::move(asked), std::nullopt, false, false, std::nullopt, false, false});
    }
    try {
        platform::create_directories(folder_);
        // Listed before the new file exists, which is why prune() gets the new number separately.
        auto existing = batch_files();
        // Numbers only grow, so the order of batches never hangs on the clock.
        unsigned long next = existing.empty() ? 1 : existing.back().first + 1;
        platform::Path file = folder_ / platform::text_to_path(number_name(next));
        while (platform::exists(file)) file = folder_ / platform::text_to_path(number_name(++next));
        auto writer = std::make_unique<JournalWriter>(file);
        // The whole header in one write: a crash leaves all of it or a cut-off tail.
        writer->write(journal::format_header(batch));
        prune(existing, next);
        return writer;
    } catch (const std::exception&) {
        // A journal that cannot be set up gives a writer without a file instead of an exception.
        return std::make_unique<JournalWriter>();
    }
}

void RenameJournal::prune(const std::vector<std::pair<unsigned long, std::string>>& existing, unsigned long newest) {
    // Only exact batch names count towards the limit, so files set aside are neither counted nor
    // deleted.
    std::vector<unsigned long> numbers{newest};
    for (const auto& [n, name] : existing)
        if (batch_number(name, true)) numbers.push_back(n);
    // Highest number first, so everything from index kKeptBatches on is the oldest part. With a
    // limit of 3, the numbers 9 8 7 6 5 would lose 6 and 5.
    std::sort(numbers.rbegin(), numbers.rend());
    for (std::size_t i = kKeptBatches; i < numbers.size(); ++i) {
        std::error_code ec;  // one that cannot go now goes at a later batch
        std::filesystem::remove(folder_ / platform::text_to_path(number_name(numbers[i])), ec);
    }
}

void RenameJournal::set_aside(const std::string& name, std::vector<std::string>& out) {
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
    const platform::Path from = folder_ / platform::text_to_path(name);
    // The names tried are "X.damaged", "X.damaged-1", "X.damaged-2" and so on until one is free.
    // None of them is an exact batch name, so read() passes over the file from then on.
    std::string aside = name + ".damaged";
    for (int n = 1;; ++n) {
        try {
            if (!platform::exists(folder_ / platform::text_to_path(aside))) {
                platform::rename_no_replace(from, folder_ / platform::text_to_path(aside));
                break;
            }
        } catch (const std::exception&) {
            // Left where it is, but told only once while this journal lives.
            reported_.push_back(name);
            break;
        }
        aside = name + ".damaged-" + std::to_string(n);
    }
    // Reported under its original name, whether or not the move worked.
    out.push_back(name);
}

std::optional<journal::Batch> RenameJournal::load(const std::string& id, std::vector<std::string>& set_aside_out) {
    std::string content;
    {
        // Closed before it may be set aside: Windows renames no open file.
        std::ifstream in(folder_ / platform::text_to_path(id), std::ios::binary);
        // A file that cannot be opened is left alone; only content that was read and does not
        // parse is set aside.
        if (!in) return std::nullopt;
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
    }
    journal::ParseResult parsed = journal::parse_batch(content);
    if (!parsed.batch) {
        set_aside(id, set_aside_out);
        return std::nullopt;
    }
    return std::move(parsed.batch);
}

RenameJournal::Listing RenameJournal::read() {
    Listing listing;
    std::vector<std::pair<unsigned long, std::string>> files;
    try {
        files = batch_files();
    } catch (const std::exception&) {
        return listing;  // no journal folder yet: no batches
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!batch_number(it->second, true)) continue;
        // These could not be moved away and would otherwise be parsed and fail again at each call.
        if (std::find(reported_.begin(), reported_.end(), it->second) != reported_.end()) continue;
        if (auto batch = load(it->second, listing.set_aside))
            listing.batches.push_back({it->second, std::move(*batch)});
    }
    return listing;
}

JournalUndo RenameJournal::undo(const std::string& id, const Renamer& renamer) {
    JournalUndo result;
    std::vector<std::string> ignored;
    std::optional<journal::Batch> batch = load(id, ignored);
    if (!batch) return result;
    result.found = true;
    if (batch->undone) {
        result.already_undone = true;
        return result;
    }
    // Opened only after load() has closed its own stream, and only for a batch that is really to
    // be undone.
    JournalWriter writer(folder_ / platform::text_to_path(id));
    std::vector<std::size_t> which;  // entries to move back, last first
    std::vector<std::string> from, to;
    std::vector<bool> old_taken;
    for (std::size_t k = batch->entries.size(); k-- > 0;) {
        const journal::Entry& e = batch->entries[k];
        // Already moved back by an earlier undo that did not get to its end.
        if (e.restored) continue;
        try {
            const auto there = [](const std::string& path) { return platform::exists(platform::text_to_path(path)); };
            std::optional<std::string> at;  // where the file is, as far as the record and the disk tell
            if (e.hop_path && e.hop_last) {
                // The last recorded move was a return to the old name. The file still needs
                // undoing only if that return was not confirmed, its final rename was, and it is
                // still found at the final path.
                if (*e.hop_path == e.old_path) {
                    if (e.hopped || !e.tried_path || !e.done || !there(*e.tried_path)) continue;  // back already
                    at = e.tried_path;
                } else if (there(*e.hop_path)) {
                    at = e.hop_path;
                } else if (e.tried_path && e.done) {
                    at = e.tried_path;  // the hop never happened
                } else {
                    continue;
                }
            } else if (e.hop_path) {
                // The hop is recorded as superseded, but without a final path there is nothing to
                // look for.
                if (!e.tried_path) continue;
                if (e.done) at = e.tried_path;
                else if (e.hopped && there(*e.hop_path)) at = e.hop_path;  // the try never happened
                else at = e.tried_path;
            } else {
                if (!e.tried_path || *e.tried_path == e.old_path) continue;
                at = e.tried_path;
            }
            if (*at == e.old_path) continue;
            const platform::Path current = platform::text_to_path(*at);
            const platform::Path old_native = platform::text_to_path(e.old_path);
            const bool here = platform::exists(current);
            // Another spelling of the same entry (a letter-case change) is no obstacle.
            const bool taken = platform::exists(old_native) && !platform::same_path(current, old_native);
            // Example: a to b was announced but not confirmed. With b missing and a present,
            // nothing happened and the entry is skipped silently; with b present and a missing,
            // the crash came just after the rename, and b is moved back.
            if (!e.done && !e.hop_path && !here && taken) continue;  // the rename never happened
            if (!here) {
                result.not_restored.push_back(last_component(*at) + ": 文件已不存在");
                continue;
            }
            which.push_back(k);
            from.push_back(*at);
            to.push_back(e.old_path);
            // which, from, to and old_taken grow together, so one index n describes the same file
            // in all four.
            old_taken.push_back(taken);
        } catch (const std::exception& ex) {
            result.not_restored.push_back(last_component(e.tried_path ? *e.tried_path : e.old_path) + ": " +
                                          error_text(ex));
        }
    }
    // An old name that is taken stays so unless one of these files leaves it.
    std::vector<std::size_t> kept;
    std::vector<std::string> kept_from, kept_to;
    {
        // If waits_for() throws, all of these stay empty, and every file whose old name is taken
        // is refused.
        std::vector<std::optional<std::size_t>> waits(from.size());
        try {
            waits = waits_for(from, to);
        } catch (const std::exception&) {
        }
        for (std::size_t n = 0; n < from.size(); ++n) {
            // After a swap of a and b both old names are taken, but each file waits for the other,
            // so both pass. A name held by a file outside the batch has no such partner and is
            // reported.
            if (old_taken[n] && !waits[n]) {
                result.not_restored.push_back(last_component(from[n]) + ": 原名称 " + last_component(to[n]) +
                                              " 已被占用");
                continue;
            }
            kept.push_back(which[n]);
            kept_from.push_back(from[n]);
            kept_to.push_back(to[n]);
        }
    }
    // move_all counts in the kept lists, while the journal needs entry numbers. With entries 0 to
    // 2 and entry 1 refused, kept is {2, 0}, so n = 1 is recorded as entry 0.
    MoveHooks hooks;
    hooks.moving = [&](std::size_t n, const std::string& path) { writer.hop(kept[n], path); };
    hooks.moved = [&](std::size_t n) { writer.hopped(kept[n]); };
    hooks.arrived = [&](std::size_t n) { writer.back(kept[n]); };
    const std::vector<std::string> errors = move_all(kept_from, kept_to, renamer, hooks);
    for (std::size_t n = 0; n < kept.size(); ++n) {
        if (errors[n].empty()) ++result.restored;
        else result.not_restored.push_back(last_component(kept_from[n]) + ": " + errors[n]);
    }
    // Written even when some files could not be restored; a later undo() of this batch then stops
    // at already_undone.
    writer.undone();
    // False when the journal could not be opened or any record of this undo failed to be written,
    // even if the files themselves were moved.
    result.recorded = writer.kept();
    return result;
}

}  // namespace renaming
