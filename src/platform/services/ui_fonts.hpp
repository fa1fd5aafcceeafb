#pragma once
// Which installed font families may stand in for the program's UI family.
#include <string>
#include <vector>

namespace platform {

// Families to use, in order of preference, when the UI family cannot be
// found by name. Empty where the system's font matcher picks a good face for
// each character itself (fontconfig on Linux), so the choice is left to it.
std::vector<std::string> ui_font_stand_ins();

}  // namespace platform
