#pragma once
// The names a file wears for a moment while the tool renames it: the hop of
// a ring (swap, rotation) or of a change of letter case only, and the middle
// step of the platform's own two-step rename. The file list never shows them.
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// ".filora-tmp-" and `bits` as 16 lower-case hex digits.
std::string temporary_name(std::uint64_t bits);

// ".filora-rename-{process}-{count}.tmp".
std::string two_step_name(std::uint64_t process, std::uint64_t count);

// Whether a file name (no folder) has either form exactly.
bool is_temporary_name(std::string_view name);

}  // namespace core
