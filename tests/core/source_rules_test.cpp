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
    // Kept apart from the function names so that this file, which is scanned as well, does not
    // match itself.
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
            // A prefix test; generic_string gives forward slashes on Windows too.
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

// With MinGW's emulated TLS a thread's thread_local storage is freed before
// the C++ runtime runs that thread's thread_local destructors, so an object
// with a destructor, on any thread that ends, damages the heap. Outside the
// GUI thread's code (src/ui) and the Linux-only code (src/platform/*/posix) a
// thread_local is a pointer or a plain value; buffers are kept by the caller.
TEST(SourceRules, ThreadLocalsOnWorkersHaveNoDestructor) {
    const fs::path root = FILORA_SOURCE_DIR;
    // The type between `thread_local` and the declared name.
    const std::regex declaration(R"(\bthread_local\s+(?:static\s+)?([^;{}=()]*?)\s*\b\w+\s*[;{=(])");
    // Trivially destructible: a pointer, or one of a few plain types.
    const std::regex pointer(R"((?:const\s+)?[\w:<>]+\s*(?:const\s*)?(?:\*\s*(?:const\s*)?)+)");
    const std::regex plain(
        R"((?:const\s+)?(?:std::)?(?:mt19937(?:_64)?|u?int(?:8|16|32|64)_t|size_t|bool|char|int|unsigned|double))");
    std::vector<std::string> offenders;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
        const auto rel = fs::relative(entry.path(), root).generic_string();
        if (rel.starts_with("src/ui/") || (rel.starts_with("src/platform/") && rel.find("/posix/") != std::string::npos))
            continue;
        std::ifstream in(entry.path());
        std::string line, text;
        while (std::getline(in, line)) {
            const auto comment = line.find("//");
            text += line.substr(0, comment) + "\n";
        }
        std::smatch m;
        for (auto it = text.cbegin(); std::regex_search(it, text.cend(), m, declaration); it = m[0].second) {
            const std::string type = m[1];
            if (!std::regex_match(type, pointer) && !std::regex_match(type, plain))
                offenders.push_back(rel + ": " + type);
        }
    }
    EXPECT_TRUE(offenders.empty()) << "thread_local of a type that may have a destructor: "
                                   << ::testing::PrintToString(offenders);
}

}  // namespace
