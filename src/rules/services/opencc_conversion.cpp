#include "rules/services/lexicons.hpp"

namespace rules {

std::unique_ptr<TextConversion> open_conversion(std::string_view) { return nullptr; }

}  // namespace rules
