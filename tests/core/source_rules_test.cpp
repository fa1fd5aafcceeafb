#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Scripts are evaluated as strings only inside the binding layer; everywhere
// else data reaches Tcl as separate words.
TEST(SourceRules, ScriptEvaluationStaysInsideTheBindingLayer) {
    const std::string prefix = "Tcl_";
    const std::regex forbidden("\\b" + prefix + "(Eval|EvalEx|VarEval|GlobalEval)\\b");
    const fs::path root = FILORA_SOURCE_DIR;
    std::vector<std::string> offenders;
    for (const char* top : {"src", "tests", "bench"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            auto ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".cc") continue;
            auto rel = fs::relative(entry.path(), root).generic_string();
            if (rel.rfind("src/ui/", 0) == 0) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            if (std::regex_search(text.str(), forbidden)) offenders.push_back(rel);
        }
    }
    EXPECT_TRUE(offenders.empty()) << "script evaluation outside src/ui/: " << ::testing::PrintToString(offenders);
}

// The main window's members are defined over several files; its header
// names, above each group of declarations, the file that defines them.
TEST(SourceRules, EachFileRenameToolMemberIsDeclaredUnderItsFile) {
    const fs::path src = fs::path(FILORA_SOURCE_DIR) / "src";
    const auto read = [](const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Which file each declaration in the header sits under.
    std::string header_path;
    for (const auto& entry : fs::recursive_directory_iterator(src))
        if (entry.path().filename() == "file_rename_tool.hpp") header_path = entry.path().string();
    ASSERT_FALSE(header_path.empty());
    std::map<std::string, std::set<std::string>> declared;  // file -> member names
    {
        std::istringstream lines(read(header_path));
        const std::regex group(R"(^\s*// -- ([\w/]+\.cpp))");
        const std::regex member(R"(^\s*(?:[\w:<>,&*\s]+\s+[&*]?)?(~?\w+)\()");
        std::string line, file;
        std::smatch m;
        while (std::getline(lines, line)) {
            if (std::regex_search(line, m, group)) file = m[1];
            else if (!file.empty() && std::regex_search(line, m, member)) declared[file].insert(m[1]);
        }
    }
    std::vector<std::string> misplaced;
    const std::regex defined(R"(\bFileRenameTool::(~?\w+)\s*\()");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        const std::string text = read(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), defined), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (!declared[rel].contains(name)) misplaced.push_back(rel + ": " + name);
        }
    }
    EXPECT_TRUE(misplaced.empty()) << "defined in a file its header does not name above it: "
                                   << ::testing::PrintToString(misplaced);
}

}  // namespace
