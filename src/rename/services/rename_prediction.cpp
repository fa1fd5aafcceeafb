/*
 * Works out how each rename of a batch would end, played on in-memory listings of the folders, so
 * nothing on the disk is renamed. A folder is listed when it is first asked for, and its picture
 * is then changed by each predicted rename, so a later file meets the names left by the ones
 * before it. Without as_previewed, files are predicted as they are added; with it, they are kept
 * until take(), which first works out who waits for whose name and plays them in that order. Both
 * ways share one prediction step, which asks the candidate search for a free name.
 */
#include "rename/services/rename_prediction.hpp"

#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/rename_order.hpp"
#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/candidate_search.hpp"
#include "rename/core/taken_numbers.hpp"

namespace renaming {

namespace {

// One folder as its listing showed it, with the batch's renames played on it.
struct FolderPicture {
    std::string error;  // why it could not be listed; then it holds nothing
    bool ignores_case = false;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::size_t> folded;  // spellings per folded name

    // Where case is ignored, a name is held while at least one spelling of it is left. With
    // "a.txt" and "A.txt" both listed the count is 2, so removing one leaves 1 and "A.TXT" is
    // still held.
    bool holds(const std::string& name) const {
        if (!ignores_case) return names.count(name) > 0;
        auto found = folded.find(folded_name(name));
        return found != folded.end() && found->second > 0;
    }
    // Counts a spelling only when it is new to the set, so that adding a name twice cannot leave a
    // count that one remove() does not bring back to zero.
    void add(std::string name) {
        auto [it, fresh] = names.insert(std::move(name));
        if (fresh && ignores_case) ++folded[folded_name(*it)];
    }
    void remove(const std::string& name) {
        if (names.erase(name) && ignores_case) --folded[folded_name(name)];
    }
};

}  // namespace

// The pictures by folder path, filled on demand. A folder that could not be listed stays here with
// its error, so it is not tried again.
struct ListedFolders::Pictures {
    FolderPicture& at(const std::string& folder) {
        // A batch asks for one folder many times in a row.
        if (last_ && last_->first == folder) return last_->second;
        auto [it, fresh] = folders_.try_emplace(folder);
        last_ = &*it;
        if (fresh) {
            FolderPicture& f = it->second;
            try {
                platform::FolderNames listed = platform::folder_names(platform::text_to_path(folder));
                // Must be set before the names go in, because add() counts folded spellings only
                // when it is set.
                f.ignores_case = listed.ignores_case;
                f.names.reserve(listed.names.size());
                for (auto& name : listed.names) f.add(std::move(name));
            } catch (const std::system_error& e) {
                f.error = platform::error_text(e.code());
            }
        }
        return it->second;
    }

private:
    std::unordered_map<std::string, FolderPicture> folders_;
    // Points into folders_, whose elements keep their address when the map grows; nothing is
    // erased from it, so the pointer stays good.
    std::pair<const std::string, FolderPicture>* last_ = nullptr;
};

ListedFolders::ListedFolders() : pictures_(std::make_unique<Pictures>()) {}
// Defined here, where Pictures is complete, as unique_ptr needs for deleting it. A move leaves the
// source without pictures, which the RenamePredictor constructor checks for.
ListedFolders::ListedFolders(ListedFolders&&) noexcept = default;
ListedFolders& ListedFolders::operator=(ListedFolders&&) noexcept = default;
ListedFolders::~ListedFolders() = default;

ListedFolders ListedFolders::of(std::span<const std::string> files) {
    ListedFolders listed;
    std::string previous;
    for (const auto& file : files) {
        std::string folder = platform::parent_path_text(file);
        // Files come folder by folder: most share the one before them.
        if (folder == previous) continue;
        // Called for its effect: the folder is listed now and its picture kept.
        listed.pictures_->at(folder);
        previous = std::move(folder);
    }
    return listed;
}

// Starts with no pictures, so each folder is listed when its first file is predicted.
std::vector<RenameOutcome> predict_renames(std::span<const std::string> files,
                                           std::span<const std::string> new_names, bool as_previewed,
                                           const ConflictFormat& conflict) {
    return predict_renames(files, new_names, ListedFolders(), as_previewed, conflict);
}

struct RenamePredictor::State {
    ListedFolders listed;
    CandidateSearch search;
    std::vector<RenameOutcome> outcomes;
    // For files a, b with new names b, c: if false, a is played first and meets b still held; if
    // true, b leaves first and a gets the plain name b.
    bool as_previewed = false;
    // As previewed, later files may free a name: the batch is played at take().
    std::vector<std::string> files, new_names;

    void predict(std::size_t index, const std::string& old_path, const std::string& new_name, bool from_temp);
    std::vector<std::optional<std::size_t>> holders();
    void play_in_order();
};

// The rename of one file on the folders as pictured; `from_temp`: the file
// had already left its name to open a ring.
void RenamePredictor::State::predict(std::size_t index, const std::string& old_path, const std::string& new_name,
                                     bool from_temp) {
    // The outcome has its place before this is called, and outcomes must not be resized while the
    // reference is in use.
    RenameOutcome& out = outcomes[index];
    ListedFolders::Pictures& folders = *listed.pictures_;
    if (const auto fault = new_name_fault(new_name); fault != core::NameFault::none) {
        out.kind = RenameOutcome::Kind::fails;
        out.fault = fault;
        return;
    }
    const std::string old_folder = platform::parent_path_text(old_path);
    const std::string old_name = last_component(old_path);
    const std::string target = platform::join_path_text(old_folder, new_name);
    // As platform::exists and platform::same_path would answer on the folder as pictured.
    CandidateSearch::Found found = search.find(old_path, target, [&](const std::string& candidate) {
        // True means the file may take the candidate. Its own present path counts as free, but
        // after opening a ring it no longer has that name, which another file may have taken
        // since, so it is looked up like any other.
        if (candidate == old_path && !from_temp) return true;
        const std::string folder = platform::parent_path_text(candidate);
        const std::string name = last_component(candidate);
        const FolderPicture& f = folders.at(folder);
        if (!f.holds(name)) return true;
        // Another spelling of the file itself, unless the folder lists both.
        return !from_temp && folder == old_folder && f.ignores_case && same_folded_name(name, old_name) &&
               !(f.names.count(name) && f.names.count(old_name));
    });
    if (const auto fault = found_name_fault(found); fault != core::NameFault::none) {
        // Each find() in here is followed by one settle() on every way out, with true only when
        // the file is predicted to end on the found name.
        search.settle(old_path, target, found, false);
        out.kind = RenameOutcome::Kind::fails;
        out.fault = fault;
        return;
    }
    FolderPicture& from = folders.at(old_folder);
    // The second lookup may insert a folder, yet `from` stays valid, since an unordered_map does
    // not move its elements when it grows.
    FolderPicture& to = folders.at(platform::parent_path_text(found.path));
    // Listing errors come before the check for a missing file: a folder that could not be listed
    // holds no names, so each file in it would seem gone.
    std::string failure = !from.error.empty() ? from.error : to.error;
    if (failure.empty() && !from_temp && !from.names.count(old_name))
        failure = kFileGoneText;
    if (!failure.empty()) {
        search.settle(old_path, target, found, false);
        out.kind = RenameOutcome::Kind::fails;
        out.reason = std::move(failure);
        return;
    }
    search.settle(old_path, target, found, true);
    out.final_name = last_component(found.path);
    if (found.number) out.kind = RenameOutcome::Kind::numbered;
    else if (found.path == old_path) out.kind = RenameOutcome::Kind::unchanged;
    else out.kind = RenameOutcome::Kind::renamed;
    if (found.path != old_path) {
        // A file coming from a ring already had its name taken off by the to_temp step. By now
        // another file may hold that name, and removing it here would lose that one.
        if (!from_temp) from.remove(old_name);
        to.add(out.final_name);
    }
}

// As the engine finds them: the file of the batch whose name each file
// wants, when that file is there and leaves it.
std::vector<std::optional<std::size_t>> RenamePredictor::State::holders() {
    ListedFolders::Pictures& folders = *listed.pictures_;
    const std::size_t n = files.size();
    std::vector<std::string> targets(n);
    std::vector<bool> valid(n, false);
    std::unordered_map<std::string, std::size_t> leaving;
    std::unordered_map<std::string, std::vector<std::size_t>> leaving_folded;
    // The zero byte cannot occur in a path, so folder and name cannot run together: "ab" with "c"
    // and "a" with "bc" give different keys.
    const auto key = [](const std::string& folder, const std::string& name) { return folder + '\0' + folded_name(name); };
    for (std::size_t j = 0; j < n; ++j) {
        if (new_name_fault(new_names[j]) != core::NameFault::none) continue;
        valid[j] = true;
        const std::string folder = platform::parent_path_text(files[j]);
        targets[j] = platform::join_path_text(folder, new_names[j]);
        // A file that keeps its name frees nothing, so no other file can wait for it.
        if (targets[j] == files[j]) continue;
        const std::string name = last_component(files[j]);
        const FolderPicture& f = folders.at(folder);
        if (!f.error.empty() || !f.names.count(name)) continue;  // nothing there to leave
        // A change of letter case only keeps the name held.
        if (f.ignores_case && platform::parent_path_text(targets[j]) == folder &&
            same_folded_name(last_component(targets[j]), name) && !f.names.count(last_component(targets[j])))
            continue;
        // A path given twice keeps its first index here, as emplace does not replace an entry.
        leaving.emplace(files[j], j);
        if (f.ignores_case) leaving_folded[key(folder, name)].push_back(j);
    }
    // waits[i] is the file that must leave before i can have its name. For a to b and b to c this
    // gives {1, none}; for a swap of a and b it gives {1, 0}, a ring.
    std::vector<std::optional<std::size_t>> waits(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!valid[i] || targets[i] == files[i]) continue;
        if (auto it = leaving.find(targets[i]); it != leaving.end()) {
            if (it->second != i) waits[i] = it->second;
            continue;
        }
        const std::string folder = platform::parent_path_text(targets[i]);
        const std::string name = last_component(targets[i]);
        // Filled only for folders that ignore case, so elsewhere nothing is found and only the
        // exact match above counts. Where case is ignored, a file wanting "B.txt" waits for a
        // leaving "b.txt".
        const auto it = leaving_folded.find(key(folder, name));
        if (it == leaving_folded.end()) continue;
        const FolderPicture& f = folders.at(folder);
        for (std::size_t j : it->second) {
            // Another spelling of j's name, unless the folder lists both.
            if (j != i && !f.names.count(name)) {
                waits[i] = j;
                break;
            }
        }
    }
    return waits;
}

// Plays the kept files in the order the waits ask for. Outcomes are written by step.index, so they
// still line up with the files as they were added.
void RenamePredictor::State::play_in_order() {
    outcomes.assign(files.size(), RenameOutcome{});
    ListedFolders::Pictures& folders = *listed.pictures_;
    for (const core::RenameStep& step : core::rename_order(holders())) {
        const std::size_t i = step.index;
        switch (step.kind) {
        case core::RenameStep::Kind::rename: predict(i, files[i], new_names[i], false); break;
        // Changes only the picture; the file's outcome is written by its from_temp step. In a
        // swap, taking a off lets b find the name a free, and a then finds b free.
        case core::RenameStep::Kind::to_temp: {
            // Every file of a ring is there and leaves: the move cannot be refused as pictured.
            folders.at(platform::parent_path_text(files[i])).remove(last_component(files[i]));
            break;
        }
        case core::RenameStep::Kind::from_temp: predict(i, files[i], new_names[i], true); break;
        }
    }
    // Dropped once played, so that another take() does not play them again on pictures they have
    // already changed.
    files.clear();
    new_names.clear();
}

RenamePredictor::RenamePredictor(ListedFolders listed, bool as_previewed, const ConflictFormat& conflict)
    : state_(std::make_unique<State>()) {
    state_->as_previewed = as_previewed;
    state_->search = CandidateSearch(conflict);
    state_->listed = std::move(listed);
    // Pictures that were moved away are replaced by an empty set, since predict() uses them
    // without a check.
    if (!state_->listed.pictures_) state_->listed = ListedFolders();
}
RenamePredictor::~RenamePredictor() = default;

// May be called several times; the batches join into one, and the outcomes follow the order of
// adding. A different number of files and names throws before anything is stored.
void RenamePredictor::add(std::span<const std::string> files, std::span<const std::string> new_names) {
    if (files.size() != new_names.size())
        throw std::invalid_argument("predict_renames: one new name per file is needed");
    State& state = *state_;
    if (state.as_previewed) {
        // Copied, so the caller's strings need not live until take().
        state.files.insert(state.files.end(), files.begin(), files.end());
        state.new_names.insert(state.new_names.end(), new_names.begin(), new_names.end());
        return;
    }
    const std::size_t first = state.outcomes.size();
    state.outcomes.resize(first + files.size());
    for (std::size_t i = 0; i < files.size(); ++i) state.predict(first + i, files[i], new_names[i], false);
}

std::vector<RenameOutcome> RenamePredictor::take() {
    if (state_->as_previewed) state_->play_in_order();
    return std::move(state_->outcomes);
}

// Playing the batch changes the pictures, so `listed` is taken over and does not serve a second
// prediction.
std::vector<RenameOutcome> predict_renames(std::span<const std::string> files,
                                           std::span<const std::string> new_names, ListedFolders listed,
                                           bool as_previewed, const ConflictFormat& conflict) {
    RenamePredictor predictor(std::move(listed), as_previewed, conflict);
    predictor.add(files, new_names);
    return predictor.take();
}

}  // namespace renaming
