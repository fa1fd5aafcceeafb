#include "rename/services/rename_journal.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "platform/services/durable_file.hpp"
#include "platform/services/file_reading.hpp"
#include "platform/services/error_text.hpp"
#include "platform/services/file_system.hpp"

namespace renaming {

namespace {

constexpr const char* kBatchSuffix = ".batch";
constexpr std::size_t kNumberDigits = 8;

// The number of a journal file name "{8 digits}.batch[...]", else nothing.
std::optional<unsigned long> batch_number(const std::string& name, bool exact) {
    if (name.size() < kNumberDigits + 6) return std::nullopt;
    unsigned long n = 0;
    for (std::size_t i = 0; i < kNumberDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    if (name.compare(kNumberDigits, 6, kBatchSuffix) != 0) return std::nullopt;
    if (exact && name.size() != kNumberDigits + 6) return std::nullopt;
    return n;
}

std::string number_name(unsigned long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08lu", n);
    return std::string(buf) + kBatchSuffix;
}

std::string last_component(const std::string& path) { return platform::file_name_text(platform::text_to_path(path)); }

std::string error_text(const std::exception& e) { return platform::error_text(e); }

// The separators of a path and what else no name may hold (a stream name on Windows).
std::string separators() { return std::string(1, platform::path_separator()) + "/"; }
std::string forbidden_in_names() { return platform::path_separator() == '\\' ? ":" : ""; }

// ---- Where a file of a batch is ----------------------------------------------

struct Whereabouts {
    enum class Kind {
        home,     // at its old path, or never moved
        away,     // at `at`, to go back
        lost,     // moved for sure, but found nowhere
        foreign,  // what is at `at` is no regular file: never moved
        back,     // renamed back by an undo
        blocked,  // maybe at `at` per its plan, but its old name is held
    };
    Kind kind = Kind::home;
    std::string at;
};

struct Account {
    std::vector<std::string> places;  // where the records say it may be, likeliest first
    bool sure = false;                // it left its old path: the last recorded move happened
    bool may_go_on = false;           // lost records may have moved it on, to its planned path
};

Account account_of(const journal::Entry& e) {
    Account a;
    if (e.hop_path && e.hop_last) {
        // A hop came last: to a temporary name, or back where the file was.
        a.places.push_back(*e.hop_path);
        if (!e.hopped) {
            if (e.hop_from) a.places.push_back(*e.hop_from);
            else if (e.tried_path) a.places.push_back(*e.tried_path);
            a.places.push_back(e.old_path);
        }
        a.sure = e.hopped && *e.hop_path != e.old_path;
        // A hop that opened a ring or a case-only rename: its try may be lost.
        a.may_go_on = !e.tried_path && *e.hop_path != e.old_path;
    } else if (e.tried_path) {
        const std::string& before = e.hop_path ? *e.hop_path : e.old_path;
        if (e.done) {
            a.places.push_back(*e.tried_path);
            a.sure = *e.tried_path != e.old_path;
        } else if (e.failed) {
            a.places.push_back(before);
            a.sure = before != e.old_path;
        } else {
            a.places.push_back(*e.tried_path);
            a.places.push_back(before);
        }
    } else {
        a.places.push_back(e.old_path);
        a.may_go_on = true;
    }
    return a;
}

enum class EntryType { none, regular, other };

EntryType entry_type(const std::string& path) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(platform::text_to_path(path), ec);
    if (ec || st.type() == std::filesystem::file_type::not_found) return EntryType::none;
    return st.type() == std::filesystem::file_type::regular ? EntryType::regular : EntryType::other;
}

// Each entry's whereabouts. With `count_only`, a file that surely moved is
// taken to be where its records last put it, without asking the disk.
//
// Where records are missing (a crash, a power cut), a file may be at the
// path its plan predicted (or the one asked). Something there is taken for
// it when its old name is free: it left. When its old name is held, the
// other files of the batch decide: a planned path that is another file's old
// path holds this file only once that file is known to have left it; a file
// still on this file's old name must be one of the batch that went there.
std::vector<Whereabouts> survey(const journal::Batch& batch, bool count_only) {
    using Kind = Whereabouts::Kind;
    const std::size_t n = batch.entries.size();
    std::vector<Whereabouts> out(n);
    std::unordered_map<std::string, std::size_t> by_old;
    for (std::size_t i = 0; i < n; ++i) by_old.emplace(batch.entries[i].old_path, i);
    std::vector<bool> left(n, false);                            // known to have left its old path
    std::unordered_multimap<std::size_t, std::size_t> waits_on;  // owner of a planned path -> who may be there
    std::unordered_map<std::string, std::size_t> held_old;       // a held old path -> whose it is
    std::vector<bool> sure(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const journal::Entry& e = batch.entries[i];
        Whereabouts& w = out[i];
        if (e.restored) {
            w.kind = Kind::back;
            continue;
        }
        Account a = account_of(e);
        sure[i] = a.sure;
        left[i] = a.sure;
        if (count_only && a.sure) {
            w = {Kind::away, a.places.front()};
            continue;
        }
        const std::size_t recorded = a.places.size();
        if (a.may_go_on) {
            for (const std::string* p : {&e.planned_path, &e.asked_path})
                if (std::find(a.places.begin(), a.places.end(), *p) == a.places.end()) a.places.push_back(*p);
        }
        const platform::Path old = platform::text_to_path(e.old_path);
        std::optional<bool> old_held;
        const auto held = [&] {
            if (!old_held) old_held = platform::entry_exists(old);
            return *old_held;
        };
        bool settled = false;
        bool at_old = false;  // the records put it at its old path, and something is there
        for (std::size_t k = 0; k < a.places.size() && !settled; ++k) {
            const std::string& p = a.places[k];
            const bool inferred = k >= recorded;
            if (p == e.old_path) {
                // Looked at last: a file of the batch may have taken the name since.
                at_old = at_old || held();
                continue;
            }
            const EntryType type = entry_type(p);
            if (type == EntryType::none) continue;
            if (type == EntryType::other) {
                if (inferred) continue;
                w = {Kind::foreign, p};
                settled = true;
                continue;
            }
            if (inferred && !a.sure && held()) {
                // Another spelling of the old name: nothing tells whether it moved.
                if (platform::same_path(platform::text_to_path(p), old)) break;
                w = {Kind::blocked, p};
                if (auto owner = by_old.find(p); owner != by_old.end() && owner->second != i)
                    waits_on.emplace(owner->second, i);
                else
                    held_old.emplace(e.old_path, i);
                settled = true;
                continue;
            }
            w = {Kind::away, p};
            settled = true;
        }
        if (!settled) w = {a.sure && !at_old ? Kind::lost : Kind::home, a.places.front()};
        if (w.kind == Kind::away) left[i] = true;
    }
    // Settle what the others tell, each file that leaves telling the next.
    std::vector<std::size_t> news;
    for (std::size_t i = 0; i < n; ++i)
        if (left[i] || out[i].kind == Kind::away) news.push_back(i);
    const auto arrive = [&](std::size_t j) {
        if (out[j].kind != Kind::blocked) return;
        out[j].kind = Kind::away;
        left[j] = true;
        news.push_back(j);
    };
    while (!news.empty()) {
        const std::size_t i = news.back();
        news.pop_back();
        // Its old path is free of it: whoever was found there planned is there.
        auto [from, to] = waits_on.equal_range(i);
        std::vector<std::size_t> freed;
        for (auto it = from; it != to; ++it) freed.push_back(it->second);
        waits_on.erase(i);
        for (std::size_t j : freed) arrive(j);
        // Where it is, the old path of one found waiting: that one left.
        if (out[i].kind == Kind::away) {
            if (auto it = held_old.find(out[i].at); it != held_old.end()) {
                const std::size_t j = it->second;
                held_old.erase(it);
                arrive(j);
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (out[i].kind == Kind::blocked) out[i].kind = Kind::home;
    return out;
}

BatchTally tally_of(const std::vector<Whereabouts>& where) {
    BatchTally t;
    for (const auto& w : where) {
        if (w.kind == Whereabouts::Kind::home) continue;
        ++t.renamed;
        if (w.kind == Whereabouts::Kind::back) ++t.back;
    }
    return t;
}

}  // namespace

// ---- Writing ----------------------------------------------------------------------

JournalWriter::JournalWriter(const platform::Path& file) {
    try {
        file_ = platform::AppendFile::open_existing(file);
        kept_ = true;
        committed_ = std::chrono::steady_clock::now();
    } catch (const std::exception& e) {
        lose(e);
    }
}

JournalWriter::~JournalWriter() { commit(); }

void JournalWriter::lose(const std::exception& e) {
    if (kept_ || failure_.empty()) failure_ = error_text(e);
    kept_ = false;
    buffer_.clear();
}

void JournalWriter::write_out(bool sync) {
    if (!kept_) return;
    try {
        if (!buffer_.empty()) file_.append(buffer_);
        buffer_.clear();
        if (sync && waiting_ > 0) {
            file_.sync_data();
            waiting_ = 0;
            committed_ = std::chrono::steady_clock::now();
        }
    } catch (const std::exception& e) {
        lose(e);
    }
}

void JournalWriter::add(const std::string& record, bool hand_over) {
    if (!kept_) return;
    buffer_ += record;
    ++waiting_;
    if (waiting_ >= kGroupRecords || std::chrono::steady_clock::now() - committed_ >= kGroupTime) write_out(true);
    else if (hand_over) write_out(false);
}

void JournalWriter::settle() {
    if (!open_try_) return;
    const std::size_t index = *open_try_;
    open_try_.reset();
    add(journal::format_failed(index), false);
}

void JournalWriter::commit() {
    settle();
    write_out(true);
}

void JournalWriter::trying(std::size_t index, const std::string& final_path) {
    settle();
    add(journal::format_try(index, final_path), false);
    // A try the plan does not foretell is on the disk before its rename:
    // without it, undo would take the plan's word and go after whatever
    // file holds the planned name, while this one went elsewhere. Such
    // tries are rare (a name taken since the preview), so syncing them costs little.
    if (index >= planned_.size() || planned_[index] != final_path) write_out(true);
    open_try_ = index;
}
void JournalWriter::done(std::size_t index) {
    if (open_try_ == index) open_try_.reset();
    settle();
    add(journal::format_done(index), false);
}
void JournalWriter::failed(std::size_t index) {
    if (open_try_ == index) open_try_.reset();
    settle();
    add(journal::format_failed(index), false);
}
void JournalWriter::back(std::size_t index) {
    settle();
    add(journal::format_back(index), false);
}
void JournalWriter::hop(std::size_t index, const std::string& from, const std::string& to) {
    settle();
    add(journal::format_hop(index, from, to), true);
}
void JournalWriter::hopped(std::size_t index) {
    settle();
    // Handed over too: the files of a ring may move into the name it left.
    add(journal::format_hopped(index), true);
}

// ---- The journal folder ----------------------------------------------------------

RenameJournal::RenameJournal(platform::Path folder) : folder_(std::move(folder)) {}

std::vector<std::pair<unsigned long, std::string>> RenameJournal::batch_files() {
    std::vector<std::pair<unsigned long, std::string>> out;
    for (const auto& p : platform::list_names(folder_)) {
        std::string name = platform::path_to_text(p);
        if (auto n = batch_number(name, false)) out.emplace_back(*n, std::move(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<JournalWriter> RenameJournal::begin(std::int64_t time, const std::vector<std::string>& files,
                                                    const std::vector<std::string>& new_names,
                                                    const std::vector<std::string>& predicted_names) {
    journal::Batch batch;
    batch.time = time;
    if (!files.empty()) batch.folder = platform::parent_path_text(files.front());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string folder = platform::parent_path_text(files[i]);
        journal::Entry e;
        e.old_path = files[i];
        if (i < new_names.size()) e.asked_path = platform::join_path_text(folder, new_names[i]);
        e.planned_path = i < predicted_names.size() && !predicted_names[i].empty()
                             ? platform::join_path_text(folder, predicted_names[i])
                             : e.asked_path;
        batch.entries.push_back(std::move(e));
    }
    try {
        platform::create_directories(folder_);
        auto existing = batch_files();
        // Numbers only grow, so the order of batches never hangs on the clock.
        unsigned long next = existing.empty() ? 1 : existing.back().first + 1;
        platform::Path file;
        platform::AppendFile out;
        for (;; ++next) {
            file = folder_ / platform::text_to_path(number_name(next));
            if (platform::entry_exists(file)) continue;
            try {
                out = platform::AppendFile::create_new(file);
                break;
            } catch (const std::system_error& e) {
                if (e.code() != std::errc::file_exists) throw;
            }
        }
        auto writer = std::make_unique<JournalWriter>();
        writer->file_ = std::move(out);
        writer->kept_ = true;
        writer->planned_.reserve(batch.entries.size());
        for (const journal::Entry& e : batch.entries) writer->planned_.push_back(e.planned_path);
        // The whole plan in one write, on the disk before any file moves: a
        // power cut leaves all of it, or a batch that never began.
        writer->file_.append(journal::format_header(batch));
        writer->file_.sync_data();
        platform::sync_folder(folder_);
        writer->committed_ = std::chrono::steady_clock::now();
        prune(existing, next);
        return writer;
    } catch (const std::exception& e) {
        return std::make_unique<JournalWriter>(error_text(e));
    }
}

void RenameJournal::prune(const std::vector<std::pair<unsigned long, std::string>>& existing, unsigned long newest) {
    std::vector<unsigned long> numbers{newest};
    for (const auto& [n, name] : existing)
        if (batch_number(name, true)) numbers.push_back(n);
    std::sort(numbers.rbegin(), numbers.rend());
    for (std::size_t i = kKeptBatches; i < numbers.size(); ++i) {
        std::error_code ec;  // one that cannot go now goes at a later batch
        std::filesystem::remove(folder_ / platform::text_to_path(number_name(numbers[i])), ec);
    }
}

void RenameJournal::set_aside(const std::string& name, std::vector<std::string>& out) {
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
    const platform::Path from = folder_ / platform::text_to_path(name);
    std::string aside = name + ".damaged";
    for (int n = 1;; ++n) {
        try {
            if (!platform::entry_exists(folder_ / platform::text_to_path(aside))) {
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
    out.push_back(name);
}

std::optional<journal::Batch> RenameJournal::load(const std::string& id, std::vector<std::string>& set_aside_out) {
    // Read whole and closed before it may be set aside: Windows renames no open file.
    platform::SmallFile file = platform::read_regular_file(folder_ / platform::text_to_path(id), kMaxFileBytes);
    using Status = platform::SmallFile::Status;
    if (file.status == Status::missing || file.status == Status::unreadable) return std::nullopt;
    if (file.status != Status::ok) {
        set_aside(id, set_aside_out);
        return std::nullopt;
    }
    std::optional<journal::Batch> batch;
    try {
        journal::ParseResult parsed = journal::parse_batch(file.content);
        if (parsed.batch && journal::path_fault(*parsed.batch, separators(), forbidden_in_names()).empty())
            batch = std::move(parsed.batch);
    } catch (const std::bad_alloc&) {
    }
    if (!batch) set_aside(id, set_aside_out);
    return batch;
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
        if (std::find(reported_.begin(), reported_.end(), it->second) != reported_.end()) continue;
        try {
            if (auto batch = load(it->second, listing.set_aside)) {
                const BatchTally tally = tally_of(survey(*batch, true));
                if (tally.renamed > 0) listing.batches.push_back({it->second, std::move(*batch), tally});
            }
        } catch (const std::exception&) {
            // One that cannot be read now is left for later; the others are listed.
        }
    }
    return listing;
}

std::size_t RenameJournal::undoable(const journal::Batch& batch) {
    std::size_t n = 0;
    for (const auto& w : survey(batch, false))
        if (w.kind == Whereabouts::Kind::away) ++n;
    return n;
}

JournalUndo RenameJournal::undo(const std::string& id, const Renamer& renamer) {
    JournalUndo result;
    std::vector<std::string> ignored;
    std::optional<journal::Batch> batch = load(id, ignored);
    if (!batch) return result;
    result.found = true;
    const std::vector<Whereabouts> where = survey(*batch, false);
    const BatchTally tally = tally_of(where);
    if (tally.pending() == 0) {
        result.already_undone = tally.back > 0;
        return result;
    }
    std::vector<std::size_t> which;  // entries to move back, last first
    std::vector<std::string> from, to;
    std::vector<bool> old_taken;
    for (std::size_t k = batch->entries.size(); k-- > 0;) {
        const journal::Entry& e = batch->entries[k];
        const Whereabouts& w = where[k];
        try {
            switch (w.kind) {
                case Whereabouts::Kind::home:
                case Whereabouts::Kind::back:
                case Whereabouts::Kind::blocked:
                    continue;
                case Whereabouts::Kind::lost:
                    result.not_restored.push_back(last_component(w.at) + ": 文件已不存在");
                    continue;
                case Whereabouts::Kind::foreign:
                    result.not_restored.push_back(last_component(w.at) + ": 不是普通文件");
                    continue;
                case Whereabouts::Kind::away:
                    break;
            }
            const platform::Path current = platform::text_to_path(w.at);
            const platform::Path old_native = platform::text_to_path(e.old_path);
            // Another spelling of the same entry (a letter-case change) is no obstacle.
            const bool taken = platform::entry_exists(old_native) && !platform::same_path(current, old_native);
            which.push_back(k);
            from.push_back(w.at);
            to.push_back(e.old_path);
            old_taken.push_back(taken);
        } catch (const std::exception& ex) {
            result.not_restored.push_back(last_component(w.at.empty() ? e.old_path : w.at) + ": " + error_text(ex));
        }
    }
    // An old name that is taken stays so unless one of these files leaves it.
    std::vector<std::size_t> kept;
    std::vector<std::string> kept_from, kept_to;
    {
        std::vector<std::optional<std::size_t>> waits(from.size());
        try {
            waits = waits_for(from, to);
        } catch (const std::exception&) {
        }
        for (std::size_t n = 0; n < from.size(); ++n) {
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
    JournalWriter writer(folder_ / platform::text_to_path(id));
    MoveHooks hooks;
    hooks.moving = [&](std::size_t n, const std::string& at, const std::string& path) {
        writer.hop(kept[n], at, path);
    };
    hooks.moved = [&](std::size_t n) { writer.hopped(kept[n]); };
    hooks.arrived = [&](std::size_t n) { writer.back(kept[n]); };
    const std::vector<std::string> errors = move_all(kept_from, kept_to, renamer, hooks);
    for (std::size_t n = 0; n < kept.size(); ++n) {
        if (errors[n].empty()) ++result.restored;
        else result.not_restored.push_back(last_component(kept_from[n]) + ": " + errors[n]);
    }
    writer.commit();
    result.recorded = writer.kept();
    return result;
}

}  // namespace renaming
