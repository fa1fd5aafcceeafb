#include "rename/services/rename_engine.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "core/rename_order.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/error_text.hpp"
#include "platform/services/file_system.hpp"
#include "platform/core/name_rules.hpp"
#include "platform/services/parallel.hpp"
#include "rename/services/candidate_search.hpp"
#include "rename/core/rename_outcome.hpp"
#include "rename/core/taken_numbers.hpp"

namespace renaming {

namespace {

// Why file i cannot take its new name before anything is asked of the system.
core::NameFault name_fault_of(const ApplyControl& control, const std::vector<std::string>& new_names, std::size_t i) {
    if (i < control.refused.size() && control.refused[i] != core::NameFault::none) return control.refused[i];
    return new_name_fault(new_names[i]);
}

std::string error_text(const std::exception& e) { return platform::error_text(e); }

constexpr const char* kGone = kFileGoneText;
constexpr const char* kReplaced = kFileReplacedText;

// A rename that finds its file gone says so in the tool's words rather than
// the system's "no such file": the file is asked to stay in its own folder,
// so a missing entry at `from` is what failed. Other failures pass as they came.
Renamer telling_gone(const Renamer& renamer) {
    return [&renamer](const platform::Path& from, const platform::Path& to) {
        try {
            renamer(from, to);
        } catch (const std::system_error& e) {
            if (e.code() != std::errc::no_such_file_or_directory || platform::entry_exists(from)) throw;
            throw std::runtime_error(kGone);
        }
    };
}

// A name in the file's own folder that no one picked and no one has. Not
// built from the file's name, which may leave no room for more.
std::string temporary_path(const std::string& path) {
    return platform::join_path_text(platform::parent_path_text(path),
                                    platform::file_name_text(platform::temporary_sibling(platform::text_to_path(path))));
}

// A move failed and so did the move back: the file is at `path`.
class LeftElsewhere : public std::runtime_error {
public:
    LeftElsewhere(const std::string& reason, std::string where)
        : std::runtime_error(reason + "（文件现名为 " + last_component(where) + "）"), path(std::move(where)) {}
    std::string path;
};

// Whether the entry at a file's present path is still the file the batch
// listed: its identity as read when the preview was made, or before the
// first move, and the files the batch itself has moved since.
class ListedFiles {
public:
    ListedFiles(const std::vector<std::string>& files, const std::vector<std::optional<platform::FileIdentity>>& given)
        : expected_(given.empty() ? std::vector<std::optional<platform::FileIdentity>>(files.size()) : given),
          moved_(files.size(), false),
          shared_(files.size(), false) {
        if (expected_.size() != files.size())
            throw std::invalid_argument("apply_renames: one identity per file is needed");
        platform::for_slices(files.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                if (expected_[i]) continue;
                try {
                    expected_[i] = platform::entry_identity(platform::text_to_path(files[i]));
                } catch (const std::exception&) {
                    // Unreadable now: the check before its move tells why.
                }
            }
        });
        index_of_.reserve(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!expected_[i]) continue;
            const auto [it, fresh] = index_of_.try_emplace(*expected_[i], i);
            // Hard links of one file: the identity alone cannot tell them apart.
            if (!fresh) shared_[i] = shared_[it->second] = any_shared_ = true;
        }
    }

    // Throws kGone or kReplaced, or the system's error when the entry cannot be read.
    void check(std::size_t i, const std::string& at) const {
        const auto there = platform::entry_identity(platform::text_to_path(at));
        if (!there) throw std::runtime_error(kGone);
        // A link of this file that the batch moved here is that other file.
        if (any_shared_) {
            if (const auto held = held_.find(at); held != held_.end() && held->second != i)
                throw std::runtime_error(kGone);
        }
        if (expected_[i] && *there == *expected_[i]) return;
        // Another file of the batch, moved here: this one left.
        if (const auto other = index_of_.find(*there);
            other != index_of_.end() && other->second != i && moved_[other->second])
            throw std::runtime_error(kGone);
        throw std::runtime_error(kReplaced);
    }

    bool holds(std::size_t i, const std::string& at) const {
        try {
            check(i, at);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // File i went from `from` to `to`, moved by the batch.
    void moved(std::size_t i, const std::string& from, const std::string& to) {
        moved_[i] = true;
        if (!shared_[i]) return;
        if (const auto it = held_.find(from); it != held_.end() && it->second == i) held_.erase(it);
        held_.insert_or_assign(to, i);
    }

private:
    std::vector<std::optional<platform::FileIdentity>> expected_;
    std::unordered_map<platform::FileIdentity, std::size_t> index_of_;
    std::vector<bool> moved_;   // by the batch, at least once
    std::vector<bool> shared_;  // an identity another file of the batch has too
    bool any_shared_ = false;
    std::unordered_map<std::string, std::size_t> held_;  // where the batch put a file of shared identity
};

// File i from `at` to its final place `to`, told to `control` before each
// move: in one move, or in two through a free name beside it where the disk
// takes a change of letter case only that way. Throws what the move threw,
// with the file back at `at`, or LeftElsewhere where it could not go back.
void place(std::size_t i, const std::string& at, const std::string& to, const ApplyControl& control,
           const Renamer& renamer, ListedFiles& listed) {
    const platform::Path from = platform::text_to_path(at), dest = platform::text_to_path(to);
    if (!platform::letter_case_needs_hop(from, dest)) {
        if (control.renaming) control.renaming(i, to);
        renamer(from, dest);
        listed.moved(i, at, to);
        return;
    }
    const std::string middle = temporary_path(at);
    const platform::Path middle_native = platform::text_to_path(middle);
    if (control.moving) control.moving(i, at, middle);
    renamer(from, middle_native);
    listed.moved(i, at, middle);
    if (control.moved) control.moved(i);
    try {
        // A journal that refuses the second move leaves the file to go back too.
        if (control.renaming) control.renaming(i, to);
        renamer(middle_native, dest);
    } catch (const std::exception& e) {
        const std::string reason = error_text(e);
        try {
            if (control.moving) control.moving(i, middle, at);
            renamer(middle_native, from);
        } catch (const std::exception&) {
            throw LeftElsewhere(reason, middle);
        }
        listed.moved(i, middle, at);
        if (control.moved) control.moved(i);
        throw;
    }
    listed.moved(i, middle, to);
    // A disk that keeps a spelling of its own (8.3 names, say) left the name
    // as it was: the file is where it started, under its old name.
    if (!platform::spelled_as(dest)) throw std::system_error(std::make_error_code(std::errc::not_supported));
}

// Renames one file of a batch to its new name or the first free numbered form.
class BatchRenamer {
public:
    BatchRenamer(const std::vector<std::string>& files, const std::vector<std::string>& new_names,
                 const ApplyControl& control, const Renamer& renamer)
        : listed(files, control.identities), search_(control.conflict), new_names_(new_names), control_(control),
          renamer_(renamer) {}

    // The file at `at` (files[i] but while it sits at a temporary name) to the
    // new name asked for file i whose old path is `old_path`. Returns the path
    // it went to; throws what the rename threw.
    std::string rename(std::size_t i, const std::string& old_path, const std::string& at) {
        if (const auto fault = name_fault_of(control_, new_names_, i); fault != platform::NameFault::none)
            throw std::system_error(name_fault_code(fault));
        const std::string target = platform::join_path_text(platform::parent_path_text(old_path), new_names_[i]);
        listed.check(i, at);
        const platform::Path at_native = platform::text_to_path(at);
        CandidateSearch::Found found = search_.find(old_path, target, [&](const std::string& candidate) {
            const platform::Path native = platform::text_to_path(candidate);
            return !platform::entry_exists(native) || platform::same_path(native, at_native);
        });
        if (const auto fault = found_name_fault(found); fault != platform::NameFault::none) {
            search_.settle(old_path, target, found, false);
            throw std::system_error(name_fault_code(fault));
        }
        try {
            // Between the test above and this rename another program may take
            // the name; the rename then fails instead of replacing that file.
            place(i, at, found.path, control_, renamer_, listed);
        } catch (...) {
            search_.settle(old_path, target, found, false);
            throw;
        }
        search_.settle(old_path, target, found, true);
        if (control_.renamed) control_.renamed(i);
        if (found.number) differences[i] = last_component(found.path);
        return std::move(found.path);
    }

    // A move that is not a final rename: recorded as such, never replacing.
    void move(std::size_t i, const std::string& from, const std::string& to) {
        listed.check(i, from);
        if (control_.moving) control_.moving(i, from, to);
        renamer_(platform::text_to_path(from), platform::text_to_path(to));
        listed.moved(i, from, to);
        if (control_.moved) control_.moved(i);
    }

    ListedFiles listed;
    std::map<std::size_t, std::string> differences;  // by index, for list order

private:
    CandidateSearch search_;
    const std::vector<std::string>& new_names_;
    const ApplyControl& control_;
    const Renamer& renamer_;
};

// The moves of one ring, each throwing what it threw. Member 0 opens the
// ring by leaving for a temporary name; members 1.. then take their places
// in that order, each the place the one before it left; member 0 takes the
// last one's.
struct RingMoves {
    std::size_t size = 0;
    std::function<void()> open;
    std::function<void(std::size_t member)> place;    // 0: from the temporary name
    std::function<void(std::size_t member)> restore;  // back where it was; 0: from the temporary name
};

struct RingRun {
    enum class End { untouched, placed, restored, temporary };
    bool opened = false;
    std::string reason;               // what broke the ring, when something did
    std::size_t broken_at = 0;        // the member whose move broke it
    std::vector<End> ends;            // by member
    std::vector<std::string> errors;  // by member: why it is not at its place
};

// A ring that breaks is put back, the last moved first, so that each old
// place is free again when its file comes back. A file that cannot go back
// keeps its new place, and then so must every one before it (its old place
// is the new place of the one after it); the opener then goes on to its own
// new place rather than stay on the temporary name.
RingRun run_ring(const RingMoves& ring) {
    RingRun run;
    run.ends.assign(ring.size, RingRun::End::untouched);
    run.errors.assign(ring.size, std::string());
    try {
        ring.open();
    } catch (const std::exception& e) {
        run.reason = error_text(e);
        run.errors[0] = run.reason;
        return run;
    }
    run.opened = true;
    run.ends[0] = RingRun::End::temporary;
    std::size_t placed = 0;  // members 1..placed are at their places
    bool broken = false;
    for (std::size_t k = 1; k <= ring.size; ++k) {
        const std::size_t member = k % ring.size;
        try {
            ring.place(member);
        } catch (const std::exception& e) {
            run.reason = error_text(e);
            run.broken_at = member;
            broken = true;
            break;
        }
        run.ends[member] = RingRun::End::placed;
        if (member) placed = member;
    }
    if (!broken) return run;
    for (std::size_t m = placed + 1; m < ring.size; ++m) run.errors[m] = run.reason;
    bool stuck = false;
    for (std::size_t m = placed; m > 0 && !stuck; --m) {
        try {
            ring.restore(m);
            run.ends[m] = RingRun::End::restored;
            run.errors[m] = run.reason;
        } catch (const std::exception&) {
            stuck = true;
        }
    }
    if (!stuck) {
        try {
            ring.restore(0);
            run.ends[0] = RingRun::End::restored;
            run.errors[0] = run.reason;
            return run;
        } catch (const std::exception&) {
        }
    }
    try {
        ring.place(0);
        run.ends[0] = RingRun::End::placed;
    } catch (const std::exception&) {
        run.errors[0] = run.reason;
    }
    return run;
}

}  // namespace

std::vector<std::optional<std::size_t>> waits_for(const std::vector<std::string>& files,
                                                const std::vector<std::string>& targets) {
    const std::size_t n = files.size();
    std::unordered_map<std::string, std::size_t> leaving;
    std::unordered_map<std::string, std::vector<std::size_t>> leaving_folded;
    const auto key = [](const std::string& path) {
        return platform::parent_path_text(path) + '\0' + folded_name(last_component(path));
    };
    for (std::size_t j = 0; j < n; ++j) {
        if (targets[j].empty() || targets[j] == files[j]) continue;
        leaving.emplace(files[j], j);
        leaving_folded[key(files[j])].push_back(j);
    }
    // Whether `spelling` names the entry at files[j]: judged on the folder's
    // listing, since looking the other spelling up can leave a FUSE disk
    // caching it as that entry after the entry moved away.
    std::unordered_map<std::string, std::optional<platform::FolderNames>> listings;
    const auto names_entry = [&](const std::string& spelling, std::size_t j) {
        const std::string folder = platform::parent_path_text(files[j]);
        if (platform::parent_path_text(spelling) != folder ||
            !same_folded_name(last_component(spelling), last_component(files[j])))
            return false;
        auto [it, fresh] = listings.try_emplace(folder);
        if (fresh) {
            try {
                it->second = platform::folder_names(platform::text_to_path(folder));
            } catch (const std::exception&) {
            }
        }
        if (!it->second)
            return platform::same_path(platform::text_to_path(spelling), platform::text_to_path(files[j]));
        const auto& names = it->second->names;
        return it->second->ignores_case &&
               std::find(names.begin(), names.end(), last_component(spelling)) == names.end();
    };
    const auto leaves = [&](std::size_t j) {
        // A change of letter case only keeps the name held; a file gone frees nothing.
        return platform::entry_exists(platform::text_to_path(files[j])) && !names_entry(targets[j], j);
    };
    std::vector<std::optional<std::size_t>> waits(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (targets[i].empty() || targets[i] == files[i]) continue;
        if (auto it = leaving.find(targets[i]); it != leaving.end()) {
            if (it->second != i && leaves(it->second)) waits[i] = it->second;
            continue;
        }
        const auto it = leaving_folded.find(key(targets[i]));
        if (it == leaving_folded.end()) continue;
        for (std::size_t j : it->second) {
            if (j != i && names_entry(targets[i], j) && leaves(j)) {
                waits[i] = j;
                break;
            }
        }
    }
    return waits;
}

namespace {

// A file found gone or replaced is left out: it frees nothing and holds
// nothing of the batch's, and fails at its turn.
std::vector<std::optional<std::size_t>> batch_holders(const std::vector<std::string>& files,
                                                      const std::vector<std::string>& new_names,
                                                      const ApplyControl& control, const ListedFiles& listed) {
    std::vector<std::string> targets(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (name_fault_of(control, new_names, i) == platform::NameFault::none)
            targets[i] = platform::join_path_text(platform::parent_path_text(files[i]), new_names[i]);
    platform::for_slices(files.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            if (!targets[i].empty() && !listed.holds(i, files[i])) targets[i].clear();
    });
    return waits_for(files, targets);
}

ApplyResult apply_in_order(std::vector<std::string>& files, const std::vector<std::string>& new_names,
                           const ApplyControl& control, const Renamer& renamer) {
    ApplyResult result;
    BatchRenamer batch(files, new_names, control, renamer);
    const std::vector<core::RenameStep> steps = core::rename_order(batch_holders(files, new_names, control, batch.listed));
    std::map<std::size_t, std::string> failures;  // by index, for list order
    const auto fail = [&](std::size_t i, const std::string& reason) {
        failures[i] = last_component(files[i]) + ": " + reason;
    };
    const auto handled = [&] {
        ++result.done;
        if (control.progress) control.progress(result.done);
    };
    // One file to its new name; where it ends up away from both names, files[i] follows it.
    const auto rename_one = [&](std::size_t i) {
        try {
            std::string now = batch.rename(i, files[i], files[i]);
            if (now != files[i]) ++result.success_count;  // onto itself: not renamed
            files[i] = std::move(now);
        } catch (const LeftElsewhere& e) {
            fail(i, e.what());
            files[i] = e.path;
        } catch (const std::exception& e) {
            fail(i, error_text(e));
        }
        handled();
    };
    std::size_t s = 0;
    while (s < steps.size()) {
        if (control.stop && control.stop->load()) break;
        const core::RenameStep& step = steps[s];
        if (step.kind == core::RenameStep::Kind::rename) {
            rename_one(step.index);
            ++s;
            continue;
        }
        // A ring, from its to_temp step to its from_temp step.
        std::size_t end = s;
        while (steps[end].kind != core::RenameStep::Kind::from_temp) ++end;
        std::vector<std::size_t> members{step.index};
        for (std::size_t k = s + 1; k < end; ++k) members.push_back(steps[k].index);
        std::vector<std::string> old_paths;
        for (std::size_t i : members) old_paths.push_back(files[i]);
        const std::size_t opener = members[0];
        std::string temp;
        RingMoves ring;
        ring.size = members.size();
        ring.open = [&] {
            temp = temporary_path(files[opener]);
            batch.move(opener, files[opener], temp);
        };
        ring.place = [&](std::size_t m) {
            const std::size_t i = members[m];
            std::string now = batch.rename(i, old_paths[m], m == 0 ? temp : files[i]);
            files[i] = std::move(now);
        };
        ring.restore = [&](std::size_t m) {
            const std::size_t i = members[m];
            batch.move(i, m == 0 ? temp : files[i], old_paths[m]);
            files[i] = old_paths[m];
            batch.differences.erase(i);
        };
        const RingRun run = run_ring(ring);
        if (!run.opened) {
            // Nothing moved: the others find their names held, as by a file that stays.
            fail(opener, run.reason);
            handled();
            for (std::size_t m = 1; m < members.size(); ++m) rename_one(members[m]);
        } else {
            for (std::size_t m = 0; m < members.size(); ++m) {
                const std::size_t i = members[m];
                switch (run.ends[m]) {
                    case RingRun::End::placed:
                        ++result.success_count;
                        break;
                    case RingRun::End::temporary:
                        fail(i, LeftElsewhere(run.errors[m], temp).what());
                        files[i] = temp;
                        break;
                    default:
                        // Those put back for another's sake say whose, not a reason that is not theirs.
                        if (m != run.broken_at && run.errors[m] == run.reason)
                            fail(i, "保持原名：" + last_component(old_paths[run.broken_at]) + " 无法重命名（" +
                                        run.reason + "）");
                        else
                            fail(i, run.errors[m]);
                        break;
                }
                handled();
            }
        }
        s = end + 1;
    }
    for (auto& [i, text] : failures) result.failed_files.push_back(std::move(text));
    for (auto& [i, name] : batch.differences) result.differences.push_back({new_names[i], std::move(name)});
    return result;
}

}  // namespace

ApplyResult apply_renames(std::vector<std::string>& files, const std::vector<std::string>& new_names,
                          const ApplyControl& control, const Renamer& system_renamer) {
    if (files.size() != new_names.size())
        throw std::invalid_argument("apply_renames: one new name per file is needed");
    const Renamer renamer = telling_gone(system_renamer);
    if (control.as_previewed) return apply_in_order(files, new_names, control, renamer);
    ApplyResult result;
    CandidateSearch search(control.conflict);
    ListedFiles listed(files, control.identities);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (control.stop && control.stop->load()) break;
        const std::string& old_path = files[i];
        try {
            // Refused before the OS sees it: a separator would lead out of the
            // folder, a NUL cut the name short, and Windows drops a trailing
            // dot or opens a device instead.
            if (const auto fault = name_fault_of(control, new_names, i); fault != platform::NameFault::none)
                throw std::system_error(name_fault_code(fault));
            const std::string target =
                platform::join_path_text(platform::parent_path_text(old_path), new_names[i]);
            listed.check(i, old_path);
            const platform::Path old_native = platform::text_to_path(old_path);
            CandidateSearch::Found found = search.find(old_path, target, [&](const std::string& candidate) {
                const platform::Path native = platform::text_to_path(candidate);
                return !platform::entry_exists(native) || platform::same_path(native, old_native);
            });
            if (const auto fault = found_name_fault(found); fault != platform::NameFault::none) {
                search.settle(old_path, target, found, false);
                throw std::system_error(name_fault_code(fault));
            }
            try {
                // Between the test above and this rename another program may take
                // the name; the rename then fails instead of replacing that file.
                place(i, old_path, found.path, control, renamer, listed);
            } catch (...) {
                search.settle(old_path, target, found, false);
                throw;
            }
            search.settle(old_path, target, found, true);
            if (control.renamed) control.renamed(i);
            if (found.path != old_path) ++result.success_count;  // onto itself: not renamed
            if (found.number) result.differences.push_back({new_names[i], last_component(found.path)});
            files[i] = std::move(found.path);
        } catch (const LeftElsewhere& e) {
            result.failed_files.push_back(last_component(old_path) + ": " + e.what());
            files[i] = e.path;
        } catch (const std::exception& e) {
            result.failed_files.push_back(last_component(old_path) + ": " + error_text(e));
        }
        result.done = i + 1;
        if (control.progress) control.progress(result.done);
    }
    return result;
}

std::vector<std::string> move_all(const std::vector<std::string>& from, const std::vector<std::string>& to,
                                  const Renamer& system_renamer, const MoveHooks& hooks) {
    if (from.size() != to.size()) throw std::invalid_argument("move_all: one place per file is needed");
    const Renamer renamer = telling_gone(system_renamer);
    std::vector<std::string> errors(from.size());
    std::vector<std::string> at = from;
    const auto hop = [&](std::size_t k, const std::string& path) {
        if (hooks.moving) hooks.moving(k, at[k], path);
        renamer(platform::text_to_path(at[k]), platform::text_to_path(path));
        at[k] = path;
        if (hooks.moved) hooks.moved(k);
    };
    // To `path`, where the file stays when `arriving`; a change of letter case
    // only goes through a free name beside the file where the disk needs it.
    const auto move = [&](std::size_t k, const std::string& path, bool arriving) {
        const std::string before = at[k];
        const bool two_moves =
            platform::letter_case_needs_hop(platform::text_to_path(before), platform::text_to_path(path));
        if (two_moves) hop(k, temporary_path(before));
        if (!arriving && hooks.moving) hooks.moving(k, at[k], path);
        try {
            renamer(platform::text_to_path(at[k]), platform::text_to_path(path));
        } catch (const std::exception& e) {
            if (!two_moves) throw;
            const std::string reason = error_text(e);
            try {
                hop(k, before);
            } catch (const std::exception&) {
                throw LeftElsewhere(reason, at[k]);
            }
            throw;
        }
        at[k] = path;
        if (arriving && hooks.arrived) hooks.arrived(k);
        if (!arriving && hooks.moved) hooks.moved(k);
    };
    const auto arrive = [&](std::size_t k) {
        try {
            move(k, to[k], true);
        } catch (const std::exception& e) {
            errors[k] = error_text(e);
        }
    };
    const std::vector<core::RenameStep> steps = core::rename_order(waits_for(from, to));
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const core::RenameStep& step = steps[s];
        if (step.kind == core::RenameStep::Kind::rename) {
            arrive(step.index);
            continue;
        }
        std::size_t end = s;
        while (steps[end].kind != core::RenameStep::Kind::from_temp) ++end;
        std::vector<std::size_t> members{step.index};
        for (std::size_t k = s + 1; k < end; ++k) members.push_back(steps[k].index);
        RingMoves ring;
        ring.size = members.size();
        ring.open = [&] { hop(members[0], temporary_path(at[members[0]])); };
        ring.place = [&](std::size_t m) { move(members[m], to[members[m]], true); };
        ring.restore = [&](std::size_t m) { hop(members[m], from[members[m]]); };
        const RingRun run = run_ring(ring);
        if (!run.opened) {
            errors[members[0]] = run.reason;
            for (std::size_t m = 1; m < members.size(); ++m) arrive(members[m]);
        } else {
            for (std::size_t m = 0; m < members.size(); ++m) {
                if (run.ends[m] == RingRun::End::temporary)
                    errors[members[m]] = LeftElsewhere(run.errors[m], at[members[m]]).what();
                else if (run.ends[m] != RingRun::End::placed)
                    errors[members[m]] = run.errors[m];
            }
        }
        s = end;
    }
    return errors;
}

UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names,
                        std::ostream& console, const Renamer& renamer) {
    if (files.size() != original_names.size())
        throw std::invalid_argument("undo_renames: one original name per file is needed");
    UndoResult result;
    std::vector<std::size_t> which;
    std::vector<std::string> from, to;
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            if (!platform::exists(platform::text_to_path(files[i]))) continue;
            which.push_back(i);
            from.push_back(files[i]);
            to.push_back(platform::join_path_text(platform::parent_path_text(files[i]), original_names[i]));
        } catch (const std::exception& e) {
            std::string message = error_text(e);
            console << "撤消失败: " << message << std::endl;
            result.errors.push_back(std::move(message));
        }
    }
    // A restored path that is there stays unless a file of this undo leaves it.
    const auto waits = waits_for(from, to);
    std::vector<std::size_t> kept;
    std::vector<std::string> kept_from, kept_to;
    for (std::size_t k = 0; k < from.size(); ++k) {
        if (from[k] == to[k]) continue;
        if (!waits[k] && platform::exists(platform::text_to_path(to[k]))) continue;
        kept.push_back(which[k]);
        kept_from.push_back(std::move(from[k]));
        kept_to.push_back(std::move(to[k]));
    }
    const std::vector<std::string> errors = move_all(kept_from, kept_to, renamer);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (errors[k].empty()) {
            ++result.success_count;
            files[kept[k]] = std::move(kept_to[k]);
        } else {
            console << "撤消失败: " << errors[k] << std::endl;
            result.errors.push_back(errors[k]);
        }
    }
    return result;
}

}  // namespace renaming
