/*
 * Searches the C++ files under src, tests and bench for the names of Tcl's string-evaluating
 * functions and fails with a list of the files that hold one outside src/ui/. The search is on
 * plain text, so a mention in a comment counts too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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

}  // namespace
