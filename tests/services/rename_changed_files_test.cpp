// Files of a batch that another program deletes or replaces between the
// preview and the rename, or while the batch runs: each is reported, never
// renamed in its stead, and no file is renamed twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/preview_files.hpp"
#include "rename/services/rename_engine.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;
using Folder = std::map<std::string, std::string>;

const auto contents = testsupport::folder_contents;

enum class Change { deleted, replaced };
enum class When {
    after_preview,             // identities as the preview read them
    after_preview_unrecorded,  // a caller without a preview: the batch reads them itself
    during_batch,              // at the batch's first rename
};

// Another program's doing: a replacement is a new file moved over the old
// one, so it cannot be given the old one's inode.
void make_change(const fs::path& dir, const std::string& name, Change change) {
    if (change == Change::deleted) {
        fs::remove(dir / name);
        return;
    }
    // The new file has left its .incoming name by the end, so that name never shows in the
    // expected folder.
    const fs::path fresh = dir / (name + ".incoming");
    std::ofstream(fresh) << "stranger";
    fs::rename(fresh, dir / name);
}

// One row: the batch, what happens to which of its files and when, and what must be left. changed
// is empty where no other program interferes and the list itself is the trouble.
struct ChangedCase {
    const char* title;
    bool as_previewed;
    std::vector<std::pair<std::string, std::string>> renames;  // listed file -> new name
    std::string changed;
    Change change;
    When when;
    Folder after;
    std::vector<std::string> failures;
    bool hard_linked = false;  // the listed files are all links of the first
};

TEST(ChangedFiles, AFileGoneOrReplacedIsReportedAndNeverRenamedInItsStead) {
    const std::string gone = "文件已不存在", replaced = "文件已被其他程序替换";
    // The moment decides which name 1.txt gets in the swap in list order. With 2.txt deleted
    // beforehand the name is free and is used. Deleted at the first rename, 2.txt was still there
    // when the target was picked, so the file lands on 2_1.txt. A replaced 2.txt is a stranger
    // holding its name, with the same result.
    const ChangedCase cases[] = {
        {"a swap in list order, the second deleted after the preview", false,
         {{"1.txt", "2.txt"}, {"2.txt", "1.txt"}}, "2.txt", Change::deleted, When::after_preview,
         {{"2.txt", "1.txt"}}, {"2.txt: " + gone}},
        {"the same swap applied by a caller without a preview", false,
         {{"1.txt", "2.txt"}, {"2.txt", "1.txt"}}, "2.txt", Change::deleted, When::after_preview_unrecorded,
         {{"2.txt", "1.txt"}}, {"2.txt: " + gone}},
        {"a swap in list order, the second deleted while the batch runs", false,
         {{"1.txt", "2.txt"}, {"2.txt", "1.txt"}}, "2.txt", Change::deleted, When::during_batch,
         {{"2_1.txt", "1.txt"}}, {"2.txt: " + gone}},
        {"a swap in list order, the second replaced", false,
         {{"1.txt", "2.txt"}, {"2.txt", "1.txt"}}, "2.txt", Change::replaced, When::after_preview,
         {{"2_1.txt", "1.txt"}, {"2.txt", "stranger"}}, {"2.txt: " + replaced}},
        {"a swap as previewed, the second deleted", true,
         {{"1.txt", "2.txt"}, {"2.txt", "1.txt"}}, "2.txt", Change::deleted, When::after_preview,
         {{"2.txt", "1.txt"}}, {"2.txt: " + gone}},
        {"a rotation as previewed, the third replaced: the others as a chain", true,
         {{"a", "b"}, {"b", "c"}, {"c", "a"}}, "c", Change::replaced, When::after_preview,
         {{"b", "a"}, {"c_1", "b"}, {"c", "stranger"}}, {"c: " + replaced}},
        {"a rotation as previewed, the third deleted", true,
         {{"a", "b"}, {"b", "c"}, {"c", "a"}}, "c", Change::deleted, When::after_preview,
         {{"b", "a"}, {"c", "b"}}, {"c: " + gone}},
        {"a rotation as previewed, the third replaced while it runs: put back whole", true,
         {{"a", "b"}, {"b", "c"}, {"c", "a"}}, "c", Change::replaced, When::during_batch,
         {{"a", "a"}, {"b", "b"}, {"c", "stranger"}},
         {"a: 保持原名：c 无法重命名（" + replaced + "）", "b: 保持原名：c 无法重命名（" + replaced + "）",
          "c: " + replaced}},
        {"one file listed twice", false, {{"a.txt", "x.txt"}, {"a.txt", "y.txt"}}, "", Change::deleted,
         When::after_preview, {{"x.txt", "a.txt"}}, {"a.txt: " + gone}},
        {"two links of one file in a swap, the second deleted", false, {{"a.txt", "b.txt"}, {"b.txt", "a.txt"}},
         "b.txt", Change::deleted, When::after_preview, {{"b.txt", "a.txt"}}, {"b.txt: " + gone}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        std::vector<std::string> files, names;
        for (const auto& [from, to] : c.renames) {
            const fs::path path = dir.path() / from;
            // The row that lists a.txt twice must not write it twice. Both entries mean one file,
            // and once it has become x.txt the second entry finds it gone.
            if (!fs::exists(path)) {
                // The second name becomes a link of the first file, so both have the content
                // a.txt; the check at the end allows for that.
                if (c.hard_linked && !files.empty())
                    fs::create_hard_link(platform::text_to_path(files.front()), path);
                else
                    dir.write(from, from);
            }
            files.push_back(platform::path_to_text(path));
            names.push_back(to);
        }
        // A copy, because apply_renames rewrites files[] and the last check needs to know which
        // entries moved.
        const std::vector<std::string> listed = files;
        renaming::ApplyControl control;
        control.as_previewed = c.as_previewed;
        // The identities must be read before the change is made, as a preview would have done. In
        // the other rows the list stays empty and the batch reads them itself.
        if (c.when == When::after_preview)
            for (const auto& file : renaming::read_preview_files(files))
                control.identities.push_back(file ? file->identity : std::nullopt);
        if (c.when != When::during_batch && !c.changed.empty()) make_change(dir.path(), c.changed, c.change);
        bool first = true;
        const renaming::Renamer renamer = [&](const platform::Path& from, const platform::Path& to) {
            // The test on c.when comes first, so the flag is used up only in the rows that want
            // it. The change then happens once, just before the first rename reaches the disk,
            // when the batch has already chosen that rename's target.
            if (c.when == When::during_batch && std::exchange(first, false)) make_change(dir.path(), c.changed, c.change);
            platform::rename_no_replace(from, to);
        };

        const auto result = renaming::apply_renames(files, names, control, renamer);
        EXPECT_EQ(contents(dir.path()), c.after);
        EXPECT_EQ(result.failed_files, c.failures);
        EXPECT_EQ(result.success_count, c.renames.size() - c.failures.size());
        // Only files that moved are read: a failed one may be deleted or have the stranger's
        // content under its name.
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i] != listed[i]) EXPECT_EQ(read_file(files[i]), c.hard_linked ? "a.txt" : c.renames[i].first);
    }
}

TEST(ChangedFiles, IdentitiesForAnotherNumberOfFilesAreRefusedBeforeAnyRename) {
    TempDir dir;
    std::vector<std::string> files{platform::path_to_text(dir.write("a.txt", "a"))};
    renaming::ApplyControl control;
    // An empty list is accepted, as the rows above show, but two identities for one file cannot be
    // paired by index, so the call throws instead of reporting a failed file.
    control.identities.resize(2);
    EXPECT_THROW(renaming::apply_renames(files, {"b.txt"}, control), std::invalid_argument);
    EXPECT_EQ(contents(dir.path()), (Folder{{"a.txt", "a"}}));
}

}  // namespace
