#pragma once
// The one rule by which the whole tool splits a file name into stem and suffix.
#include <string_view>

namespace core {

struct NameParts {
    std::string_view stem;
    std::string_view suffix;  // from the last dot, or empty
};

// The suffix runs from the last dot to the end, provided some character other
// than a dot stands before that dot: photo.jpg -> photo + .jpg, notes. -> notes + .,
// .gitignore and ..x have no suffix.
NameParts split_name(std::string_view name);

}  // namespace core
