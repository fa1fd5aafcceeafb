// Failing renames through the real rename dialog: the summary box names each
// failure with the system's message and the folder loses nothing.
// The steps faulted here (renameat2, link, unlink) are those of the POSIX rename.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/file_names.hpp"
#include "platform/file_system.hpp"
#include "platform/rename_steps.hpp"
#include "rename/rename_dialog.hpp"
#include "support/failing_renames.hpp"
#include "support/prompt_recorder.hpp"
#include "support/temp_dir.hpp"
#include "ui/interp.hpp"

namespace {

namespace fs = std::filesystem;
using platform::RenameStep;

std::string message_of(int err) { return std::error_code(err, std::generic_category()).message(); }

std::map<std::string, std::string> files_under(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(root))
        if (e.is_regular_file()) out[e.path().filename().string()] = testsupport::read_file(e.path());
    return out;
}

TEST(RenameDialogFaults, FailuresOnEveryLayerAreSummarisedAndNothingIsLost) {
    RecordProperty("cases", 8);
    RecordProperty("tried", "the real RenameDialog applying 8 files through the link fallback, failing with EACCES, EXDEV on link, EIO on unlink, ENAMETOOLONG, one target taken");
    tk::Interp tcl;
    testsupport::PromptRecorder prompts;
    testsupport::TempDir dir;
    struct Guard {
        ~Guard() { platform::set_rename_step_fault(nullptr); }
    } guard;

    // The file system cannot refuse to replace by itself, so every rename
    // takes the link fallback; chosen files then fail at chosen steps.
    const std::map<std::string, std::pair<int, std::optional<RenameStep>>> faults = {
        {"1.txt", {EACCES, std::nullopt}},
        {"3.txt", {EXDEV, RenameStep::link}},
        {"4.txt", {EIO, RenameStep::unlink_source}},
        {"6.txt", {ENAMETOOLONG, std::nullopt}},
    };
    auto renamer = testsupport::failing_renamer([&](const fs::path& from, const fs::path&) -> std::error_code {
        auto it = faults.find(from.filename().string());
        if (it != faults.end() && !it->second.second) return {it->second.first, std::generic_category()};
        return {};
    });

    std::vector<std::string> paths;
    for (int i = 1; i <= 8; ++i)
        paths.push_back(platform::path_to_text(dir.write(std::to_string(i) + ".txt", "body " + std::to_string(i))));
    dir.write("new_2.txt", "already here");
    int refreshed = 0;
    auto dlg = std::make_unique<renaming::RenameDialog>(tcl, prompts, ".", paths, [&] { ++refreshed; },
                                                        std::move(renamer));
    tcl.pump();
    tcl.call({dlg->widgets().filename_entry, "delete", 0, "end"});
    tcl.call({dlg->widgets().filename_entry, "insert", 0, "new_[C]"});
    tcl.call({dlg->widgets().counter.button, "invoke"});
    tcl.pump_for(30);

    platform::set_rename_step_fault([&](RenameStep step, const fs::path& from, const fs::path&) -> std::error_code {
        auto it = faults.find(from.filename().string());
        if (it != faults.end() && it->second.second == step) return {it->second.first, std::generic_category()};
        if (step == RenameStep::no_replace_rename) return {EINVAL, std::generic_category()};
        return {};
    });
    tcl.call({dlg->widgets().apply_button, "invoke"});
    tcl.pump();

    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, ui::BoxKind::warning);
    EXPECT_EQ(prompts.boxes[0].title, "部分成功");
    EXPECT_EQ(prompts.boxes[0].text, "成功重命名 4 个文件，失败 4 个:\n1.txt: " + message_of(EACCES) + "\n3.txt: " +
                                         message_of(EXDEV) + "\n4.txt: " + message_of(EIO) + "\n6.txt: " +
                                         message_of(ENAMETOOLONG));  // new_2_1.txt was foretold
    EXPECT_FALSE(dlg->is_open());
    EXPECT_EQ(refreshed, 1);
    // new_2.txt was taken: file 2 steps to new_2_1.txt, the bystander keeps its body.
    EXPECT_EQ(files_under(dir.path()), (std::map<std::string, std::string>{{"1.txt", "body 1"},
                                                                          {"new_2.txt", "already here"},
                                                                          {"new_2_1.txt", "body 2"},
                                                                          {"3.txt", "body 3"},
                                                                          {"4.txt", "body 4"},
                                                                          {"new_5.txt", "body 5"},
                                                                          {"6.txt", "body 6"},
                                                                          {"new_7.txt", "body 7"},
                                                                          {"new_8.txt", "body 8"}}));
    dlg.reset();
    tcl.pump();
}

}  // namespace

#endif  // _WIN32
