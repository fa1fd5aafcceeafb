/*
 * Splits a name into views of the caller's text.
 */
#include "core/file_name_parts.hpp"

namespace core {

NameParts split_name(std::string_view name) {
    auto dot = name.rfind('.');
    // In "..x" the first non-dot, 2, lies past the last dot, 1: no suffix.
    if (dot == std::string_view::npos || name.find_first_not_of('.') >= dot) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace core
