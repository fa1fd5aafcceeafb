#include "platform/services/ui_fonts.hpp"

namespace platform {

// fontconfig already maps a missing family to the user's sans face and finds
// each Chinese character in a font that has it.
std::vector<std::string> ui_font_stand_ins() { return {}; }

}  // namespace platform
