/*
 * Renames a list of files on disk, either in list order or in an order worked out so that each
 * file's wanted name is first vacated by the file holding it, and moves files back to earlier
 * names for an undo. `waits_for` finds which file blocks which, `core::rename_order` turns that
 * into steps, and `apply_in_order` and `move_all` carry the steps out. Files that block each other
 * in a ring are solved by parking one at a temporary name. The caller's `files` list is rewritten
 * as files move, and a failing file is reported in the result instead of ending the batch.
 */
#include "rename/rename_engine.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "core/rename_order.hpp"
#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "platform/name_rules.hpp"
#include "rename/candidate_search.hpp"
#include "rename/rename_outcome.hpp"
#include "rename/taken_numbers.hpp"

namespace renaming {

namespace {

std::string error_text(const std::exception& e) {
    // A system_error's what() can carry extra context put in by the thrower; the code's own
    // message gives just the reason, which the failure lists append to a file name.
    if (auto* se = dynamic_cast<const std::system_error*>(&e)) return se->code().message();
    return e.what();
}

// A name in the file's own folder that no one picked and no one has. Not
// built from the file's name, which may leave no room for more.
std::string temporary_path(const std::string& path) {
    // One generator per thread, seeded on first use, so worker and GUI threads share no state. The
    // clock is mixed in in case random_device gives the same value on each run.
    static thread_local std::mt19937_64 random{std::random_device{}() ^
                                              static_cast<std::uint64_t>(platform::now_seconds())};
    const std::string folder = platform::parent_path_text(path);
    for (;;) {
        // Sixteen hex digits and the closing NUL. Zero padding keeps the whole name at 28
        // characters whatever number is drawn.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
        std::string candidate = platform::join_path_text(folder, std::string(".filora-tmp-") + hex);
        if (!platform::entry_exists(platform::text_to_path(candidate))) return candidate;
    }
}

// Renames one file of a batch to its new name or the first free numbered form.
class BatchRenamer {
public:
    // Keeps references to all three arguments, so they must outlive this object. The search object
    // lives as long as the batch, so what one file settled is known when the next one looks for a
    // name.
    BatchRenamer(const std::vector<std::string>& new_names, const ApplyControl& control, const Renamer& renamer)
        : new_names_(new_names), control_(control), renamer_(renamer) {}

    // The file at `at` (files[i] but while it sits at a temporary name) to the
    // new name asked for file i whose old path is `old_path`. Returns the path
    // it went to; throws what the rename threw.
    std::string rename(std::size_t i, const std::string& old_path, const std::string& at) {
        // `batch_holders` has already left such a file out of the ordering; here the same fault
        // becomes that file's own error, before anything on disk is touched.
        if (const auto fault = new_name_fault(new_names_[i]); fault != platform::NameFault::none)
            throw std::system_error(name_fault_code(fault));
        // The folder comes from the old path and not from `at`, so a file parked at a temporary
        // name is still placed by where it started.
        const std::string target = platform::join_path_text(platform::parent_path_text(old_path), new_names_[i]);
        const platform::Path at_native = platform::text_to_path(at);
        // A candidate counts as free when nothing is there or when the entry there is this very
        // file. Without the second test, changing A.txt to a.txt in a folder that ignores case
        // would see the file block itself.
        CandidateSearch::Found found = search_.find(old_path, target, [&](const std::string& candidate) {
            const platform::Path native = platform::text_to_path(candidate);
            return !platform::entry_exists(native) || platform::same_path(native, at_native);
        });
        if (const auto fault = found_name_fault(found); fault != platform::NameFault::none) {
            // The find above has handed out this name; settling with false tells the search that
            // the file did not go there after all.
            search_.settle(old_path, target, found, false);
            throw std::system_error(name_fault_code(fault));
        }
        // `renaming` is called before the disk changes and `renamed` after it, so a listener that
        // saw the first without the second knows the rename failed or was cut off.
        if (control_.renaming) control_.renaming(i, found.path);
        try {
            // Between the test above and this rename another program may take
            // the name; the rename then fails instead of replacing that file.
            renamer_(at_native, platform::text_to_path(found.path));
        } catch (...) {
            search_.settle(old_path, target, found, false);
            throw;
        }
        search_.settle(old_path, target, found, true);
        if (control_.renamed) control_.renamed(i);
        // Must read `found.path` before the return below moves it away. Only a numbered form is
        // noted, since then the name differs from the one asked for.
        if (found.number) differences[i] = last_component(found.path);
        return std::move(found.path);
    }

    // A move that is not a final rename: recorded as such, never replacing.
    void move(std::size_t i, const std::string& from, const std::string& to) {
        // Used for parking a ring's first file and for putting files back. These go through
        // `moving` and `moved`, so a listener can tell them from final renames.
        if (control_.moving) control_.moving(i, from, to);
        renamer_(platform::text_to_path(from), platform::text_to_path(to));
        if (control_.moved) control_.moved(i);
    }

    std::map<std::size_t, std::string> differences;  // by index, for list order

private:
    CandidateSearch search_;
    const std::vector<std::string>& new_names_;
    const ApplyControl& control_;
    const Renamer& renamer_;
};

}  // namespace

// For each file, gives the index of the file that must leave before its target is free, or nothing
// if it need not wait. With files a, b and targets b, c, file 0 waits for file 1. An empty target,
// or one equal to the file's path, means that the file stays, so it neither waits nor is waited
// for.
std::vector<std::optional<std::size_t>> waits_for(const std::vector<std::string>& files,
                                                const std::vector<std::string>& targets) {
    const std::size_t n = files.size();
    // Two indexes of the files about to move: by exact path, and by folder plus case-folded name.
    // The second can hold several files per key, as a case-sensitive folder may have both A.txt
    // and a.txt.
    std::unordered_map<std::string, std::size_t> leaving;
    std::unordered_map<std::string, std::vector<std::size_t>> leaving_folded;
    const auto key = [](const std::string& path) {
        // The NUL keeps folder and name from running together into the same key as another pair.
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
        // The entry is made before the listing is tried, so a folder that can't be listed keeps an
        // empty optional and isn't tried again; `same_path` then decides for it.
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
        // If the folder ignores case and lists A.txt but not a.txt, then a.txt can only mean
        // A.txt. A spelling that is itself listed is an entry of its own.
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
        // An exact holder settles the matter, even when it turns out not to leave: the file then
        // gets no wait, and the name is simply found held when its turn comes.
        if (auto it = leaving.find(targets[i]); it != leaving.end()) {
            if (it->second != i && leaves(it->second)) waits[i] = it->second;
            continue;
        }
        const auto it = leaving_folded.find(key(targets[i]));
        if (it == leaving_folded.end()) continue;
        for (std::size_t j : it->second) {
            // A folded match is only a hint. The file waits only if the folder really treats both
            // spellings as one entry and the holder gives it up.
            if (j != i && names_entry(targets[i], j) && leaves(j)) {
                waits[i] = j;
                break;
            }
        }
    }
    return waits;
}

namespace {

std::vector<std::optional<std::size_t>> batch_holders(const std::vector<std::string>& files,
                                                      const std::vector<std::string>& new_names) {
    // A file whose new name is refused keeps an empty target, so it counts as staying and others
    // don't wait for a name it will not give up.
    std::vector<std::string> targets(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (new_name_fault(new_names[i]) == platform::NameFault::none)
            targets[i] = platform::join_path_text(platform::parent_path_text(files[i]), new_names[i]);
    return waits_for(files, targets);
}

// Runs the ordered steps. For a and b swapping names, with a as opener, the steps are a to a
// temporary name, b to a, then the temporary name to b. Results are gathered by index, because
// steps may run out of list order.
ApplyResult apply_in_order(std::vector<std::string>& files, const std::vector<std::string>& new_names,
                           const ApplyControl& control, const Renamer& renamer) {
    ApplyResult result;
    const std::vector<core::RenameStep> steps = core::rename_order(batch_holders(files, new_names));
    BatchRenamer batch(new_names, control, renamer);
    std::map<std::size_t, std::string> failures;  // by index, for list order
    const auto fail = [&](std::size_t i, const std::string& reason) {
        // Takes the name from `files[i]`, so it must be called while that entry still holds the
        // old path.
        failures[i] = last_component(files[i]) + ": " + reason;
    };
    const auto handled = [&] {
        ++result.done;
        if (control.progress) control.progress(result.done);
    };
    std::size_t s = 0;
    while (s < steps.size()) {
        // Tested only between whole steps or whole rings, so a stop can't leave a ring half done
        // with its opener parked.
        if (control.stop && control.stop->load()) break;
        const core::RenameStep& step = steps[s];
        if (step.kind == core::RenameStep::Kind::rename) {
            try {
                std::string now = batch.rename(step.index, files[step.index], files[step.index]);
                if (now != files[step.index]) ++result.success_count;  // onto itself: not renamed
                files[step.index] = std::move(now);
            } catch (const std::exception& e) {
                fail(step.index, error_text(e));
            }
            ++s;
            handled();
            continue;
        }
        // A ring, from its to_temp step to its from_temp step.
        std::size_t end = s;
        while (steps[end].kind != core::RenameStep::Kind::from_temp) ++end;
        // The opener has two steps in the ring, the first and the last, so a ring from `s` to
        // `end` covers end - s files.
        const std::size_t opener = step.index;
        std::string temp;
        try {
            temp = temporary_path(files[opener]);
            batch.move(opener, files[opener], temp);
        } catch (const std::exception& e) {
            // Nothing moved: the others find their names held, as by a file that stays.
            fail(opener, error_text(e));
            handled();
            // The other members are still tried directly. One that wants the opener's name finds
            // it taken and gets a numbered form, and the ring's last step is skipped since nothing
            // was parked.
            for (++s; s < end; ++s) {
                try {
                    std::string now = batch.rename(steps[s].index, files[steps[s].index], files[steps[s].index]);
                    if (now != files[steps[s].index]) ++result.success_count;
                    files[steps[s].index] = std::move(now);
                } catch (const std::exception& e2) {
                    fail(steps[s].index, error_text(e2));
                }
                handled();
            }
            s = end + 1;
            continue;
        }
        std::vector<std::pair<std::size_t, std::string>> done;  // member, its path before
        std::optional<std::string> broken;
        std::size_t k = s + 1;
        for (; k <= end; ++k) {
            const std::size_t i = steps[k].index;
            // The last step picks the opener up from the temporary name, while `files[opener]`
            // still holds its old path.
            const std::string& at = k == end ? temp : files[i];
            try {
                std::string now = batch.rename(i, files[i], at);
                // The old path is saved before the next line overwrites it; putting the file back
                // depends on it.
                done.emplace_back(i, files[i]);
                files[i] = std::move(now);
            } catch (const std::exception& e) {
                broken = error_text(e);
                fail(i, *broken);
                break;
            }
        }
        if (broken) {
            // Put back what moved, the last first, so that each old name is free again.
            for (auto it = done.rbegin(); it != done.rend(); ++it) {
                try {
                    batch.move(it->first, files[it->first], it->second);
                    files[it->first] = it->second;
                    // The file no longer has its numbered name, so the note about it must go. The
                    // path is restored before `fail` so that the message shows the old name.
                    batch.differences.erase(it->first);
                    fail(it->first, *broken);
                } catch (const std::exception&) {
                    ++result.success_count;  // left under its new name
                }
            }
            try {
                batch.move(opener, temp, files[opener]);
                fail(opener, *broken);
            } catch (const std::exception& e) {
                fail(opener, error_text(e));
                // The file really is at the temporary name now, and `files` has to say so. Set
                // after `fail`, so that the message shows the old name.
                files[opener] = temp;
            }
            // Members the ring never reached get the same reason. The opener was dealt with above,
            // hence the bound before `end`.
            for (std::size_t later = k + 1; later < end; ++later) fail(steps[later].index, *broken);
        } else {
            result.success_count += done.size();
        }
        // Progress for a ring is reported once it is over, one call per file, whether it worked or
        // was put back.
        for (std::size_t m = s; m < end; ++m) handled();
        s = end + 1;
    }
    // Both maps are sorted by index, which brings the lists back to the caller's order.
    for (auto& [i, text] : failures) result.failed_files.push_back(std::move(text));
    for (auto& [i, name] : batch.differences) result.differences.push_back({new_names[i], std::move(name)});
    return result;
}

}  // namespace

// With `as_previewed`, a file waits for its name to be vacated. Otherwise files go strictly in
// list order and each takes what is free at that moment: for a, b renamed to b, c, the first finds
// b still held and gets a numbered form. Lists of unequal length throw before any file is touched.
ApplyResult apply_renames(std::vector<std::string>& files, const std::vector<std::string>& new_names,
                          const ApplyControl& control, const Renamer& renamer) {
    if (files.size() != new_names.size())
        throw std::invalid_argument("apply_renames: one new name per file is needed");
    if (control.as_previewed) return apply_in_order(files, new_names, control, renamer);
    ApplyResult result;
    CandidateSearch search;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (control.stop && control.stop->load()) break;
        const std::string& old_path = files[i];
        try {
            // Refused before the OS sees it: a separator would lead out of the
            // folder, a NUL cut the name short, and Windows drops a trailing
            // dot or opens a device instead.
            if (const auto fault = new_name_fault(new_names[i]); fault != platform::NameFault::none)
                throw std::system_error(name_fault_code(fault));
            const std::string target =
                platform::join_path_text(platform::parent_path_text(old_path), new_names[i]);
            const platform::Path old_native = platform::text_to_path(old_path);
            CandidateSearch::Found found = search.find(old_path, target, [&](const std::string& candidate) {
                const platform::Path native = platform::text_to_path(candidate);
                return !platform::entry_exists(native) || platform::same_path(native, old_native);
            });
            if (const auto fault = found_name_fault(found); fault != platform::NameFault::none) {
                search.settle(old_path, target, found, false);
                throw std::system_error(name_fault_code(fault));
            }
            if (control.renaming) control.renaming(i, found.path);
            try {
                // Between the test above and this rename another program may take
                // the name; the rename then fails instead of replacing that file.
                renamer(platform::text_to_path(old_path), platform::text_to_path(found.path));
            } catch (...) {
                search.settle(old_path, target, found, false);
                throw;
            }
            search.settle(old_path, target, found, true);
            if (control.renamed) control.renamed(i);
            // `old_path` refers to `files[i]`, so this comparison and the reading of `found.path`
            // must come before the move into `files[i]` below.
            if (found.path != old_path) ++result.success_count;  // onto itself: not renamed
            if (found.number) result.differences.push_back({new_names[i], last_component(found.path)});
            files[i] = std::move(found.path);
        } catch (const std::exception& e) {
            result.failed_files.push_back(last_component(old_path) + ": " + error_text(e));
        }
        // Counts files handled, failed ones included; after a stop it tells how far the list was
        // worked through.
        result.done = i + 1;
        if (control.progress) control.progress(result.done);
    }
    return result;
}

// Moves each file to exactly the place given, with no numbered forms. The result has one text per
// file, empty where the file arrived.
std::vector<std::string> move_all(const std::vector<std::string>& from, const std::vector<std::string>& to,
                                  const Renamer& renamer, const MoveHooks& hooks) {
    if (from.size() != to.size()) throw std::invalid_argument("move_all: one place per file is needed");
    std::vector<std::string> errors(from.size());
    // Where each file is right now, which differs from `from` while a file is parked or after it
    // has arrived.
    std::vector<std::string> at = from;
    // `arriving` marks a final move, which reports `arrived`; parking and putting back report
    // `moving` and `moved`. `at` changes only after the renamer returns, so a failed move leaves
    // it correct.
    const auto move = [&](std::size_t k, const std::string& path, bool arriving) {
        if (!arriving && hooks.moving) hooks.moving(k, at[k], path);
        renamer(platform::text_to_path(at[k]), platform::text_to_path(path));
        at[k] = path;
        if (arriving && hooks.arrived) hooks.arrived(k);
        if (!arriving && hooks.moved) hooks.moved(k);
    };
    const std::vector<core::RenameStep> steps = core::rename_order(waits_for(from, to));
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const core::RenameStep& step = steps[s];
        if (step.kind == core::RenameStep::Kind::rename) {
            try {
                move(step.index, to[step.index], true);
            } catch (const std::exception& e) {
                errors[step.index] = error_text(e);
            }
            continue;
        }
        std::size_t end = s;
        while (steps[end].kind != core::RenameStep::Kind::from_temp) ++end;
        const std::size_t opener = step.index;
        try {
            move(opener, temporary_path(at[opener]), false);
        } catch (const std::exception& e) {
            errors[opener] = error_text(e);
            // The opener could not step aside, so the rest are tried one by one. Ending with `s`
            // at `end` lets the outer loop step past the move out of the temporary name.
            for (++s; s < end; ++s) {
                try {
                    move(steps[s].index, to[steps[s].index], true);
                } catch (const std::exception& e2) {
                    errors[steps[s].index] = error_text(e2);
                }
            }
            s = end;
            continue;
        }
        std::size_t k = s + 1;
        std::string broken;
        for (; k <= end; ++k) {
            try {
                move(steps[k].index, to[steps[k].index], true);
            } catch (const std::exception& e) {
                broken = error_text(e);
                break;
            }
        }
        if (!broken.empty()) {
            // Each file back where it was, the last moved first.
            for (std::size_t m = k; m-- > s + 1;) {
                try {
                    move(steps[m].index, from[steps[m].index], false);
                } catch (const std::exception&) {
                    continue;  // it stays where it went
                }
            }
            // A member that could not be put back still sits at its target and keeps an empty
            // error, so it counts as moved. The others, reached or not, get the reason the ring
            // broke.
            for (std::size_t m = s + 1; m < end; ++m)
                if (at[steps[m].index] != to[steps[m].index]) errors[steps[m].index] = broken;
            try {
                move(opener, from[opener], false);
                errors[opener] = broken;
            } catch (const std::exception& e) {
                errors[opener] = error_text(e);
            }
        }
        s = end;
    }
    return errors;
}

// Gives files their original names within the folder they are in now. A file that no longer
// exists, already has its name, or finds it held by something that will not leave is passed over,
// counted neither as success nor as error.
UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names,
                        std::ostream& console, const Renamer& renamer) {
    if (files.size() != original_names.size())
        throw std::invalid_argument("undo_renames: one original name per file is needed");
    UndoResult result;
    // `which` leads from a position in the shortened lists back to the index in `files`; `kept`
    // does the same after the second sifting.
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
        // Here an existing target normally means the name is occupied. With a wait, the holder is
        // itself part of this undo, so two files that swapped names can swap back.
        if (!waits[k] && platform::exists(platform::text_to_path(to[k]))) continue;
        kept.push_back(which[k]);
        kept_from.push_back(std::move(from[k]));
        kept_to.push_back(std::move(to[k]));
    }
    // The order is worked out afresh from the kept files alone, and `errors` lines up with `kept`,
    // not with `files`.
    const std::vector<std::string> errors = move_all(kept_from, kept_to, renamer);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (errors[k].empty()) {
            ++result.success_count;
            // Only a file that arrived gets its path updated.
            files[kept[k]] = std::move(kept_to[k]);
        } else {
            console << "撤消失败: " << errors[k] << std::endl;
            result.errors.push_back(errors[k]);
        }
    }
    return result;
}

// Reports failures to standard output and leaves the renamer at its default.
UndoResult undo_renames(std::vector<std::string>& files, const std::vector<std::string>& original_names) {
    return undo_renames(files, original_names, std::cout);
}

}  // namespace renaming
