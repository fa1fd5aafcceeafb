// Stands in for <unicode/utypes.h> on the include path of a ring that may not use it
// (see "The three rings" in CMakeLists.txt).
#error "ICU belongs to the platform (src/platform/posix): the core declares its Unicode needs in core/unicode_text.hpp and core/text_codecs.hpp"
