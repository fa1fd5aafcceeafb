// OpenCC's conversions as the program reads them: the same texts as OpenCC's
// own Converter gives, from a folder of any name, and nothing (never a
// crash) from files that are missing or damaged.
#include <gtest/gtest.h>

#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/resources.hpp"
#include "rules/services/lexicons.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Names without ".json"; the test adds the ending itself for OpenCC's own reader, while
// open_conversion takes them as they are.
const char* const kConfigurations[] = {"s2t", "t2s", "s2tw", "s2twp", "s2hk", "tw2s", "tw2sp", "hk2s"};

// Every key of every dictionary, three to a text, so that phrases meet
// phrases; and a few sentences.
std::vector<std::string> corpus(const fs::path& folder) {
    std::vector<std::string> texts = {
        "我们的头发和后来的软件", "皇后在乾隆年间吃了一碗面条", "內存不足時請關閉視窗", "香港的衞生署發佈了消息",
        "SQL注入与U盘", "台湾的鼠标和打印机", "IMG_0001 头发 (2)", "著名的着手处",
    };
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The folder also holds the configurations, which are not dictionaries.
        if (entry.path().extension() != ".ocd2") continue;
        const auto dict = opencc::SerializableDict::NewFromFile<opencc::MarisaDict>(entry.path().string());
        std::string text;
        int count = 0;
        for (const auto& item : *dict->GetLexicon()) {
            text += item->Key();
            // A moved-from string has no certain content, so it is cleared before the next keys
            // are added. Seven keys give two texts of three and a last one with the single key
            // left over.
            if (++count % 3 == 0) texts.push_back(std::move(text)), text.clear();
        }
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

TEST(OpenccConversion, GivesWhatOpenccsOwnConverterGives) {
    const fs::path folder = platform::opencc_data_folder();
    const std::vector<std::string> texts = corpus(folder);
    // Guards against an empty or half-filled data folder, with which the comparison would pass
    // having compared next to nothing.
    ASSERT_GT(texts.size(), 10000u);
    for (const char* name : kConfigurations) {
        SCOPED_TRACE(name);
        const auto ours = rules::open_conversion(name);
        ASSERT_NE(ours, nullptr);
        opencc::Config config;
        const opencc::ConverterPtr theirs = config.NewFromFile((folder / (std::string(name) + ".json")).string());
        // Counts every text that differs but prints only the first five, so that a broad mismatch
        // does not flood the log.
        int differ = 0;
        for (const std::string& text : texts)
            if (ours->convert(text) != theirs->Convert(text) && ++differ <= 5)
                ADD_FAILURE() << text << ": " << ours->convert(text) << " against " << theirs->Convert(text);
        EXPECT_EQ(differ, 0);
    }
}

// Gives a test its own copy of the data, which it can damage without touching the folder the other
// tests read.
void copy_data(const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(platform::opencc_data_folder()))
        fs::copy_file(entry.path(), to / entry.path().filename());
}

// OpenCC opens files by narrow paths; Windows spells those in its ANSI code page.
TEST(OpenccConversion, ReadsFromAFolderOfAnyName) {
    testsupport::TempDir dir;
    // Mixes Chinese, an accented Latin letter and a symbol, so a path that loses characters on the
    // way to OpenCC does not find the folder.
    const fs::path folder = dir.path() / platform::text_to_path("澄序 données ✓") / "opencc";
    copy_data(folder);
    const auto conversion = rules::open_conversion(folder, "s2twp");
    ASSERT_NE(conversion, nullptr);
    // Both words need the phrase dictionaries: going character by character would not turn 软件 into
    // 軟體.
    EXPECT_EQ(conversion->convert("头发与软件"), "頭髮與軟體");
}

TEST(OpenccConversion, MissingOrDamagedFilesGiveNoConversion) {
    testsupport::TempDir dir;
    EXPECT_EQ(rules::open_conversion(dir.path() / "nothing", "s2t"), nullptr);
    const fs::path folder = dir.path() / "opencc";
    copy_data(folder);
    // "../opencc/s2t" leads back to a configuration that exists, and "S2T" would be found on a
    // case-ignoring disk, so it is the name itself that must be refused.
    for (const char* name : {"", "s2t.json", "../opencc/s2t", "no_such", "S2T"})
        EXPECT_EQ(rules::open_conversion(folder, name), nullptr) << name;

    // A dictionary cut short, one of noise, one gone, one outside the folder.
    const std::string phrases = testsupport::read_file(folder / "STPhrases.ocd2");
    dir.write("opencc/STPhrases.ocd2", phrases.substr(0, phrases.size() / 2));
    EXPECT_EQ(rules::open_conversion(folder, "s2t"), nullptr);
    // Noise of the right length, so the size alone cannot give it away.
    dir.write("opencc/STPhrases.ocd2", std::string(phrases.size(), '\x7f'));
    EXPECT_EQ(rules::open_conversion(folder, "s2t"), nullptr);
    // The true first 64 bytes followed by noise: the start of the file looks right and the damage
    // comes later.
    dir.write("opencc/STPhrases.ocd2", phrases.substr(0, 64) + std::string(4096, '\xff'));
    EXPECT_EQ(rules::open_conversion(folder, "s2t"), nullptr);
    fs::remove(folder / "STCharacters.ocd2");
    EXPECT_EQ(rules::open_conversion(folder, "s2t"), nullptr);
    // A copy of a whole dictionary, so only its place outside the folder can be the reason for
    // refusing it.
    dir.write("outside.ocd2", testsupport::read_file(folder / "TSPhrases.ocd2"));
    dir.write("opencc/escape.json",
              R"({"segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "../outside.ocd2"}},
                  "conversion_chain": [{"dict": {"type": "ocd2", "file": "TSCharacters.ocd2"}}]})");
    EXPECT_EQ(rules::open_conversion(folder, "escape"), nullptr);

    // Configurations that are no such thing.
    for (const char* text : {"", "{", "[]", R"({"segmentation": {"type": "mmseg"}})",
                             R"({"segmentation": {"type": "other", "dict": {"type": "ocd2", "file": "TSPhrases.ocd2"}},
                                 "conversion_chain": []})",
                             R"({"segmentation": {"type": "mmseg", "dict": {"type": "ocd9", "file": "TSPhrases.ocd2"}},
                                 "conversion_chain": []})",
                             R"({"segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": 7}},
                                 "conversion_chain": []})"}) {
        // Each text replaces the configuration while the dictionaries for "t2s" are still whole,
        // so the refusal comes from the configuration.
        dir.write("opencc/t2s.json", text);
        EXPECT_EQ(rules::open_conversion(folder, "t2s"), nullptr) << text;
    }
    // The folder itself where a file should be.
    fs::remove(folder / "t2s.json");
    // The name now exists but cannot be read as a file, which must end in no conversion as well.
    fs::create_directory(folder / "t2s.json");
    EXPECT_EQ(rules::open_conversion(folder, "t2s"), nullptr);
}

}  // namespace
