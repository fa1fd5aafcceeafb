// Renames that fail on chosen files, at every layer of the rename that never
// replaces: the others still go through, each failure carries the system's
// message, nothing is overwritten and no file's content goes missing.
// The steps faulted here (renameat2, link, unlink) are those of the POSIX rename.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/services/error_text.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "platform/services/rename_steps.hpp"
#include "rename/services/rename_engine.hpp"
#include "support/failing_renames.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::RenameStep;
using testsupport::read_file;
using testsupport::TempDir;

struct HookGuard {
    ~HookGuard() { platform::set_rename_step_fault(nullptr); }
};

std::string message_of(int err) { return platform::error_text(std::error_code(err, std::generic_category())); }

// Every file under a folder: relative path -> content.
std::map<std::string, std::string> files_under(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = read_file(e.path());
    return out;
}

std::vector<std::string> sorted_contents(const std::map<std::string, std::string>& files) {
    std::vector<std::string> out;
    for (const auto& [name, content] : files) out.push_back(content);
    std::sort(out.begin(), out.end());
    return out;
}

// A fault on one file (matched by the name it is renamed from), either on the
// whole rename or on one system call inside it.
struct Fault {
    std::string file;
    int err;
    std::optional<RenameStep> step;  // none: the whole rename fails
};

struct FaultCase {
    const char* title;
    bool no_replace_unsupported;  // renameat2 answers EINVAL: the link fallback runs
    bool no_hard_links;           // link answers EPERM too: test-then-rename runs
    std::vector<Fault> faults;
};

// Ten files 0.txt..9.txt, each with its own content; a bystander keep.txt that
// file 7 is renamed onto (so it must step to keep_1.txt); a new name of 300
// bytes for file 9, which the file system itself refuses.
TEST(RenameFaults, OnlyTheFailingFilesKeepTheirNamesAndNothingIsLost) {
    const FaultCase cases[] = {
        {"system errors on the whole rename",
         false, false,
         {{"1.txt", EACCES, {}}, {"3.txt", ENAMETOOLONG, {}}, {"4.txt", EXDEV, {}}, {"6.txt", EIO, {}}}},
        {"renameat2 itself fails", false, false,
         {{"2.txt", EIO, RenameStep::no_replace_rename}, {"5.txt", EXDEV, RenameStep::no_replace_rename}}},
        {"no-replace unsupported: link and unlink", true, false, {}},
        {"no-replace unsupported, the link fails", true, false,
         {{"2.txt", EIO, RenameStep::link}, {"5.txt", EXDEV, RenameStep::link}}},
        {"no-replace unsupported, removing the old name fails", true, false,
         {{"3.txt", EACCES, RenameStep::unlink_source}, {"8.txt", EIO, RenameStep::unlink_source}}},
        {"neither no-replace nor hard links", true, true, {}},
        {"neither no-replace nor hard links, the rename fails", true, true,
         {{"0.txt", EIO, RenameStep::plain_rename}, {"4.txt", EACCES, RenameStep::plain_rename}}},
        {"every layer at once", true, false,
         {{"0.txt", EIO, {}}, {"1.txt", ENAMETOOLONG, RenameStep::link}, {"2.txt", EACCES, RenameStep::unlink_source}}},
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "apply_renames on 10 files with EACCES, ENAMETOOLONG, EXDEV, EIO on the whole rename, on renameat2, on the link fallback (link, unlink), on test-then-rename, plus a real 300-byte name and a taken target");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TempDir dir;
        HookGuard guard;
        std::vector<std::string> files, new_names;
        for (int i = 0; i < 10; ++i) {
            const std::string name = std::to_string(i) + ".txt";
            files.push_back(platform::path_to_text(dir.write(name, "content of file " + std::to_string(i))));
            new_names.push_back(i == 7 ? "keep.txt" : i == 9 ? std::string(300, 'n') : "new_" + name);
        }
        dir.write("keep.txt", "the bystander");
        const auto before = files_under(dir.path());

        std::map<std::string, const Fault*> by_file;
        for (const auto& f : c.faults) by_file[f.file] = &f;
        const auto renamer = testsupport::failing_renamer([&](const fs::path& from, const fs::path&) -> std::error_code {
            auto it = by_file.find(from.filename().string());
            if (it != by_file.end() && !it->second->step) return {it->second->err, std::generic_category()};
            return {};
        });
        platform::set_rename_step_fault([&](RenameStep step, const fs::path& from, const fs::path&) -> std::error_code {
            auto it = by_file.find(from.filename().string());
            if (it != by_file.end() && it->second->step == step) return {it->second->err, std::generic_category()};
            if (step == RenameStep::no_replace_rename && c.no_replace_unsupported) return {EINVAL, std::generic_category()};
            if (step == RenameStep::link && c.no_hard_links) return {EPERM, std::generic_category()};
            return {};
        });

        const std::vector<std::string> listed = files;
        const renaming::ApplyResult result = renaming::apply_renames(files, new_names, {}, renamer);

        std::vector<std::string> expected_failures;
        std::map<std::string, std::string> expected_after = {{"keep.txt", "the bystander"}};
        std::size_t expected_success = 0;
        for (int i = 0; i < 10; ++i) {
            const std::string old_name = std::to_string(i) + ".txt";
            const std::string content = "content of file " + std::to_string(i);
            auto it = by_file.find(old_name);
            if (it != by_file.end()) {
                expected_failures.push_back(old_name + ": " + message_of(it->second->err));
                expected_after[old_name] = content;
                EXPECT_EQ(files[i], listed[i]) << old_name;
            } else if (i == 9) {
                // Refused before the system sees it, with the preview's reason.
                expected_failures.push_back(old_name + ": 名称过长");
                expected_after[old_name] = content;
            } else {
                const std::string new_name = i == 7 ? "keep_1.txt" : "new_" + old_name;
                expected_after[new_name] = content;
                EXPECT_EQ(files[i], platform::path_to_text(dir.path() / new_name));
                ++expected_success;
            }
        }
        EXPECT_EQ(result.failed_files, expected_failures);
        EXPECT_EQ(result.success_count, expected_success);
        const auto after = files_under(dir.path());
        EXPECT_EQ(after, expected_after);
        EXPECT_EQ(sorted_contents(after), sorted_contents(before));
    }
}

// Another program takes the name between the free-name search and the rename:
// on every path of the rename the intruder keeps its content and the file
// being renamed keeps its name.
TEST(RenameFaults, ATargetTakenMeanwhileIsNeverOverwrittenOnAnyPath) {
    struct Path_ {
        const char* title;
        bool no_replace_unsupported;
        bool no_hard_links;
    };
    const Path_ paths[] = {{"renameat2", false, false}, {"link fallback", true, false}, {"test-then-rename", true, true}};
    RecordProperty("cases", static_cast<int>(std::size(paths)));
    RecordProperty("tried", "a target taken by another program between the free-name search and the rename, on renameat2, the link fallback and test-then-rename");
    for (const auto& p : paths) {
        SCOPED_TRACE(p.title);
        TempDir dir;
        HookGuard guard;
        std::vector<std::string> files = {platform::path_to_text(dir.write("a.txt", "mine")),
                                          platform::path_to_text(dir.write("b.txt", "other"))};
        platform::set_rename_step_fault([&](RenameStep step, const fs::path& from, const fs::path& to) -> std::error_code {
            if (step == RenameStep::no_replace_rename && from.filename() == "a.txt") dir.write(to.filename(), "intruder");
            if (step == RenameStep::no_replace_rename && p.no_replace_unsupported) return {EINVAL, std::generic_category()};
            if (step == RenameStep::link && p.no_hard_links) return {EPERM, std::generic_category()};
            return {};
        });
        const auto result = renaming::apply_renames(files, {"x.txt", "y.txt"});
        EXPECT_EQ(result.failed_files, std::vector<std::string>{"a.txt: " + message_of(EEXIST)});
        EXPECT_EQ(result.success_count, 1u);
        EXPECT_EQ(files_under(dir.path()),
                  (std::map<std::string, std::string>{{"a.txt", "mine"}, {"x.txt", "intruder"}, {"y.txt", "other"}}));
    }
}

// Undo over the same layers: a failed rename back is a console line, the
// rest are restored, nothing is lost.
TEST(RenameFaults, UndoThroughTheFallbackRestoresTheRest) {
    RecordProperty("cases", 1);
    RecordProperty("tried", "undo_renames through the link fallback with one link failing (EIO)");
    TempDir dir;
    HookGuard guard;
    std::vector<std::string> files;
    for (const char* n : {"x1", "x2", "x3"}) files.push_back(platform::path_to_text(dir.write(n, n)));
    platform::set_rename_step_fault([](RenameStep step, const fs::path& from, const fs::path&) -> std::error_code {
        if (step == RenameStep::no_replace_rename) return {EINVAL, std::generic_category()};
        if (step == RenameStep::link && from.filename() == "x2") return {EIO, std::generic_category()};
        return {};
    });
    std::ostringstream console;
    const auto result = renaming::undo_renames(files, {"a", "b", "c"}, console);
    EXPECT_EQ(result.success_count, 2u);
    EXPECT_EQ(console.str(), "撤消失败: " + message_of(EIO) + "\n");
    EXPECT_EQ(files_under(dir.path()),
              (std::map<std::string, std::string>{{"a", "x1"}, {"x2", "x2"}, {"c", "x3"}}));
}

}  // namespace

#endif  // _WIN32
