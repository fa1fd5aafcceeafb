/*
 * Foretells how a batch of renames would end without renaming anything, by playing it on in-memory
 * pictures of the folders concerned. A folder is listed when first asked for; from then on only
 * the renames played here change its picture. Files are taken in list order, so a later file meets
 * the names that earlier ones left or took. For each file a free path is searched for against the
 * pictures, the result is settled with the search, and a successful move is entered in the
 * pictures. Outcomes gather over add() calls until take() moves them out.
 */
#include "rename/rename_prediction.hpp"

#include <stdexcept>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "rename/candidate_search.hpp"
#include "rename/taken_numbers.hpp"

namespace renaming {

namespace {

// One folder as its listing showed it, with the batch's renames played on it.
struct FolderPicture {
    std::string error;  // why it could not be listed; then it holds nothing
    bool ignores_case = false;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::size_t> folded;  // spellings per folded name

    bool holds(const std::string& name) const {
        if (!ignores_case) return names.count(name) > 0;
        auto found = folded.find(folded_name(name));
        return found != folded.end() && found->second > 0;
    }
    // A spelling already present is not counted again, or one remove() could not bring its folded
    // count back to zero.
    void add(std::string name) {
        auto [it, fresh] = names.insert(std::move(name));
        if (fresh && ignores_case) ++folded[folded_name(*it)];
    }
    void remove(const std::string& name) {
        // With two spellings of one folded name, removing one leaves a count of 1, so holds()
        // still answers true.
        if (names.erase(name) && ignores_case) --folded[folded_name(name)];
    }
};

}  // namespace

struct ListedFolders::Pictures {
    // The reference stays valid while other folders are added, because unordered_map does not move
    // its elements when it grows. RenamePredictor::add, which holds two at once, and last_ both
    // depend on this.
    FolderPicture& at(const std::string& folder) {
        // A batch asks for one folder many times in a row.
        if (last_ && last_->first == folder) return last_->second;
        auto [it, fresh] = folders_.try_emplace(folder);
        last_ = &*it;
        if (fresh) {
            FolderPicture& f = it->second;
            try {
                platform::FolderNames listed = platform::folder_names(platform::text_to_path(folder));
                // Set before the names go in, since add() counts folded names only under this
                // flag.
                f.ignores_case = listed.ignores_case;
                f.names.reserve(listed.names.size());
                for (auto& name : listed.names) f.add(std::move(name));
            } catch (const std::system_error& e) {
                // The empty picture is kept with its error, so a folder that failed is not listed
                // again.
                f.error = e.code().message();
            }
        }
        return it->second;
    }

private:
    std::unordered_map<std::string, FolderPicture> folders_;
    std::pair<const std::string, FolderPicture>* last_ = nullptr;
};

ListedFolders::ListedFolders() : pictures_(std::make_unique<Pictures>()) {}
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
        listed.pictures_->at(folder);
        previous = std::move(folder);
    }
    return listed;
}

std::vector<RenameOutcome> predict_renames(std::span<const std::string> files,
                                           std::span<const std::string> new_names, bool as_previewed) {
    return predict_renames(files, new_names, ListedFolders(), as_previewed);
}

// Lives across add() calls, so a batch fed in pieces is predicted like one fed whole.
struct RenamePredictor::State {
    ListedFolders listed;
    CandidateSearch search;
    std::vector<RenameOutcome> outcomes;
};

RenamePredictor::RenamePredictor(ListedFolders listed, bool as_previewed) : state_(std::make_unique<State>()) {
    (void)as_previewed;
    state_->listed = std::move(listed);
    // A moved-from ListedFolders has no pictures, and add() dereferences them; an empty set lists
    // folders on demand instead.
    if (!state_->listed.pictures_) state_->listed = ListedFolders();
}
RenamePredictor::~RenamePredictor() = default;

void RenamePredictor::add(std::span<const std::string> files, std::span<const std::string> new_names) {
    if (files.size() != new_names.size())
        throw std::invalid_argument("predict_renames: one new name per file is needed");
    std::vector<RenameOutcome>& outcomes = state_->outcomes;
    const std::size_t first = outcomes.size();
    // Resized once before the loop, so the reference to each outcome stays valid; earlier calls'
    // outcomes stay in front.
    outcomes.resize(first + files.size());
    ListedFolders::Pictures& folders = *state_->listed.pictures_;
    CandidateSearch& search = state_->search;
    for (std::size_t i = 0; i < files.size(); ++i) {
        RenameOutcome& out = outcomes[first + i];
        const std::string& old_path = files[i];
        if (const auto fault = new_name_fault(new_names[i]); fault != core::NameFault::none) {
            out.kind = RenameOutcome::Kind::fails;
            out.fault = fault;
            // The file keeps its old name in the picture, so that name is still taken for the
            // files after it.
            continue;
        }
        const std::string old_folder = platform::parent_path_text(old_path);
        const std::string old_name = last_component(old_path);
        const std::string target = platform::join_path_text(old_folder, new_names[i]);
        const bool remember = !holds_separator(new_names[i]);
        // As platform::exists and platform::same_path would answer on the folder as pictured.
        CandidateSearch::Found found = search.find(old_path, target, remember, [&](const std::string& candidate) {
            if (candidate == old_path) return true;
            const std::string folder = platform::parent_path_text(candidate);
            const std::string name = last_component(candidate);
            const FolderPicture& f = folders.at(folder);
            // A folder that could not be listed holds nothing, so its candidates pass here and its
            // error is reported after the search.
            if (!f.holds(name)) return true;
            // Another spelling of the file itself, unless the folder lists both.
            return folder == old_folder && f.ignores_case && same_folded_name(name, old_name) &&
                   !(f.names.count(name) && f.names.count(old_name));
        });
        FolderPicture& from = folders.at(old_folder);
        FolderPicture& to = folders.at(platform::parent_path_text(found.path));
        std::string failure = !from.error.empty() ? from.error : to.error;
        // The exact spelling must still be listed. A file given twice fails the second time if its
        // first entry renamed it.
        if (failure.empty() && !from.names.count(old_name))
            failure = std::make_error_code(std::errc::no_such_file_or_directory).message();
        if (!failure.empty()) {
            search.settle(old_path, target, found, remember, false);
            out.kind = RenameOutcome::Kind::fails;
            out.reason = std::move(failure);
            continue;
        }
        search.settle(old_path, target, found, remember, true);
        out.final_name = last_component(found.path);
        // Tested first because a numbered path can be the file's own: "a_1.txt" asked to become
        // "a.txt" while that is taken ends as numbered, under its old name.
        if (found.number) out.kind = RenameOutcome::Kind::numbered;
        else if (found.path == old_path) out.kind = RenameOutcome::Kind::unchanged;
        else out.kind = RenameOutcome::Kind::renamed;
        // Given "a" to "b", then "b" to "c", the first file finds "b" still taken and gets "b_1";
        // in the opposite order "b" has already been removed and both get the names asked for.
        if (found.path != old_path) {
            from.remove(old_name);
            to.add(out.final_name);
        }
    }
}

std::vector<RenameOutcome> RenamePredictor::take() { return std::move(state_->outcomes); }

std::vector<RenameOutcome> predict_renames(std::span<const std::string> files,
                                           std::span<const std::string> new_names, ListedFolders listed,
                                           bool as_previewed) {
    RenamePredictor predictor(std::move(listed), as_previewed);
    predictor.add(files, new_names);
    return predictor.take();
}

}  // namespace renaming
