// Many files given one name: the batch remembers the numbers it found taken,
// and must still give exactly what a search from "_1" for each file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "core/file_name_parts.hpp"
#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/rename_engine.hpp"
#include "rename/core/taken_numbers.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::TempDir;

TEST(NumberedNames, SplitIsTheInverseOfNumbering) {
    for (const char* name : {"photo.jpg", "archive.tar.gz", "README", ".config", "notes.", "x_1.txt", "_", "..x",
                             "中文.txt"}) {
        for (unsigned long long n : {1ULL, 9ULL, 10ULL, 123456789ULL}) {
            const auto split = renaming::split_numbered(renaming::numbered_name(name, n));
            ASSERT_TRUE(split) << name;
            EXPECT_EQ(split->first, name);
            EXPECT_EQ(split->second, n);
        }
    }
    // Forms no batch builds.
    for (const char* name : {"photo.jpg", "photo_.jpg", "photo_01.jpg", "photo_0.jpg", "photo_1a.jpg", "photo-1.jpg",
                             "p_99999999999999999999.jpg"})
        EXPECT_FALSE(renaming::split_numbered(name)) << name;
}

TEST(NumberedNames, FreeingANumberOnlyLowersWhatIsKnown) {
    renaming::TakenNumbers taken;
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 1u);
    taken.taken_below("/d", "a.txt", 7);
    taken.taken_below("/d", "A.txt", 3);  // another spelling is another target
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 7u);
    EXPECT_EQ(taken.first_untried("/d", "A.txt"), 3u);
    EXPECT_EQ(taken.first_untried("/e", "a.txt"), 1u);
    taken.freed("/d", "b_2.txt");
    taken.freed("/e", "a_2.txt");
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 7u);
    // On a case-ignoring disk "A_5.txt" leaving frees "a_5.txt" as well.
    taken.freed("/d", "A_5.txt");
    EXPECT_EQ(taken.first_untried("/d", "a.txt"), 5u);
    EXPECT_EQ(taken.first_untried("/d", "A.txt"), 3u);
}

TEST(ManyToOneName, EveryFileArrivesUnderItsOwnNumber) {
    TempDir dir;
    dir.write("same_7.txt", "bystander");
    std::vector<std::string> files, names;
    for (int i = 0; i < 300; ++i) {
        files.push_back(platform::path_to_text(dir.write("f" + std::to_string(i), std::to_string(i))));
        names.push_back("same.txt");
    }
    const auto result = renaming::apply_renames(files, names);
    EXPECT_EQ(result.success_count, 300u);
    EXPECT_TRUE(result.failed_files.empty());
    EXPECT_EQ(read_file(dir.path() / "same_7.txt"), "bystander");
    for (int i = 0; i < 300; ++i) {
        const int n = i < 7 ? i : i + 1;  // 7 was taken before the batch
        const std::string expected = n == 0 ? "same.txt" : "same_" + std::to_string(n) + ".txt";
        EXPECT_EQ(files[i], platform::path_to_text(dir.path() / expected));
        EXPECT_EQ(read_file(dir.path() / expected), std::to_string(i));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 301);
}

// The rule as written: each file searches from its target, then "_1", "_2", ...
// A name with a separator is refused and touches nothing.
void apply_one_by_one(std::vector<std::string>& files, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (names[i].find('/') != std::string::npos) continue;
        const std::string target = platform::join_path_text(platform::parent_path_text(files[i]), names[i]);
        const std::string name = platform::file_name_text(platform::text_to_path(target));
        const auto parts = core::split_name(name);
        std::string candidate = target;
        for (unsigned n = 1;; ++n) {
            const auto native = platform::text_to_path(candidate);
            if (!platform::exists(native) || platform::same_path(native, platform::text_to_path(files[i]))) break;
            candidate = platform::join_path_text(platform::parent_path_text(target),
                                                 std::string(parts.stem) + "_" + std::to_string(n) +
                                                     std::string(parts.suffix));
        }
        try {
            platform::rename_no_replace(platform::text_to_path(files[i]), platform::text_to_path(candidate));
            files[i] = candidate;
        } catch (const std::system_error&) {
        }
    }
}

std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = read_file(e.path());
    return out;
}

TEST(ManyToOneName, RandomBatchesMatchTheSearchFromOne) {
    // Few names, so that batches collide, free numbered names and hold them.
    const std::vector<std::string> pool{"a.txt", "a_1.txt", "a_2.txt", "a_3.txt", "a_1_1.txt", "b",
                                        "b_1",   "b_2",     "c.d.e",   "c.d_1.e", "a_10.txt"};
    std::mt19937 random(20261216);
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir ours, reference;
        std::vector<std::string> listed;
        for (const auto& name : pool)
            if (random() % 3 != 0) listed.push_back(name);
        std::shuffle(listed.begin(), listed.end(), random);
        std::vector<std::string> files_ours, files_reference, names;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const bool in_batch = random() % 4 != 0;  // the others are bystanders
            auto a = ours.write(listed[i], listed[i]);
            auto b = reference.write(listed[i], listed[i]);
            if (!in_batch) continue;
            files_ours.push_back(platform::path_to_text(a));
            files_reference.push_back(platform::path_to_text(b));
            // "./a.txt", a path to the same target, is refused amid the batch.
            if (random() % 8 == 0)
                names.push_back(random() % 2 ? "./a.txt" : "./a_1.txt");
            else
                names.push_back(pool[random() % 4 == 0 ? random() % pool.size() : random() % 3]);
        }
        renaming::apply_renames(files_ours, names);
        apply_one_by_one(files_reference, names);
        EXPECT_EQ(contents(ours.path()), contents(reference.path()));
        for (std::size_t i = 0; i < files_ours.size(); ++i)
            EXPECT_EQ(platform::file_name_text(platform::text_to_path(files_ours[i])),
                      platform::file_name_text(platform::text_to_path(files_reference[i])));
    }
}

}  // namespace
