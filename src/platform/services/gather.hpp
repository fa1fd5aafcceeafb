#pragma once
// Processes started together for one selection (`filora --gather PATH`,
// which Explorer's menu entry starts once per selected item) become one
// window. The first of them, per user and session, takes the others' paths
// over a named pipe until none has come for `quiet`; the others hand theirs
// over and end. One that comes after the first has stopped taking is first
// of its own. On POSIX, where the desktop hands all paths to one process,
// every process keeps its own.
#include <chrono>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::chrono::milliseconds kGatherQuiet{600};

// The paths this process is to open (its own first, then the others' in the
// order they came); empty: they went to another process, which opens them.
std::vector<std::string> gather_paths(const std::vector<std::string>& own,
                                      std::chrono::milliseconds quiet = kGatherQuiet);

}  // namespace platform
