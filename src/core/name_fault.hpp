#pragma once
// Why a file system would refuse a name, as the platform layer judges it.

namespace core {

enum class NameFault {
    none,
    empty,
    too_long,
    bad_character,          // on Windows <>:"|?* and control characters but NUL
    reserved_name,          // a Windows device name such as CON or LPT1, with or without an extension
    trailing_dot_or_blank,  // Windows drops them silently
    // A name is one path component: a separator would lead out of the
    // file's folder or into another one.
    slash,
    backslash,      // on Windows
    nul_character,  // it would cut the name short
    dot_name,       // "." or "..": the folder itself or its parent
    // Not the file system's: the name could not be computed, an expression
    // having run out of its match budget.
    too_complex,
    // Nor is this: a dictionary a rule reads could not be read.
    no_dictionary,
};

}  // namespace core
