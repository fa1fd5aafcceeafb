#pragma once
// Why a file system would refuse a name, as the platform layer judges it.

namespace core {

enum class NameFault {
    none,
    empty,
    too_long,
    bad_character,          // "/" or NUL anywhere; on Windows also <>:"\|?* and control characters
    reserved_name,          // a Windows device name such as CON or LPT1, with or without an extension
    trailing_dot_or_blank,  // Windows drops them silently
};

}  // namespace core
