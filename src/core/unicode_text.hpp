#pragma once
// Unicode helpers shared by the pure core: code-point access to UTF-8 text,
// lower-, upper- and title-casing, simple case folding, decimal digits, and
// grapheme cluster and word breaks (ICU underneath on Linux, tables generated
// from the same ICU and the same break rules on Windows).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Decodes UTF-8 to code points. Ill-formed bytes never throw: each becomes
// one code point U+DC80..U+DCFF carrying the byte (the stand-ins used for
// file names that are not UTF-8), and an encoded stand-in decodes to itself.
std::u32string to_code_points(std::string_view utf8);

// Turns bytes from outside the program (a POSIX file name) into text: valid
// UTF-8 is kept, every other byte becomes its stand-in. Unlike to_code_points
// this counts every encoded surrogate as ill-formed, a stand-in's own three
// bytes included: a name on disk may hold them, and read as a stand-in they
// would map back to one byte, naming another file.
std::string text_from_native_bytes(std::string_view bytes);

// Decodes the one code point at byte `pos` (pos < utf8.size()) by the same
// rule, without allocating; returns the number of bytes it takes (1..4).
std::size_t decode_at(std::string_view utf8, std::size_t pos, char32_t& cp);

// Encodes code points as UTF-8; stand-ins U+DC80..U+DCFF are written as the
// three-byte form that to_code_points reads back.
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t cp);

// Full Unicode lower-case mapping of a text (used for case-insensitive order).
std::u32string to_lower(std::u32string_view text);
std::string to_lower_utf8(std::string_view utf8);

// Full upper-case mapping, root locale (no Turkish dotted I): ß becomes SS,
// ŉ becomes ʼN. Stand-ins pass unchanged.
std::u32string to_upper(std::u32string_view text);
std::string to_upper_utf8(std::string_view utf8);

// The full title-case mapping of one code point: ß gives Ss, ǆ gives ǅ, the
// Armenian ligature և gives Եւ.
std::u32string title_case(char32_t cp);

// Whether the code point is cased (Unicode property Cased).
bool is_cased(char32_t cp);

// Everything gets the full lower-case mapping, but the first character that
// is not a space or punctuation gets its title-case mapping instead
// ("(éCLAIR) ΟΔΟΣ" -> "(Éclair) οδος"); when that character has no case (a
// digit, a Chinese character, a symbol, a stand-in) nothing is raised
// ("2ND_ALBUM" -> "2nd_album"). Only one letter of the whole text is raised.
std::u32string to_capitalized(std::u32string_view text);
std::string to_capitalized_utf8(std::string_view utf8);

// The same within each word: every word's first character that is not a
// space or punctuation is raised when it has case, everything else is
// lowered ("2nd album (live)" -> "2nd Album (Live)"). Words break as
// word_breaks says.
std::string to_word_capitalized_utf8(std::string_view utf8);

// Byte offsets into the text where its user-perceived characters (extended
// grapheme clusters) begin, then its size: "e\u0301x" gives {0, 3, 4}, ""
// gives {0}. A stand-in is a character of its own.
std::vector<std::size_t> grapheme_bounds(std::string_view utf8);

// The same in code points: indices where extended grapheme clusters begin
// (ICU's character break rules), then the text's size.
std::vector<std::size_t> grapheme_breaks(std::u32string_view text);

// Indices where ICU's word break rules of the root locale break the text,
// from 0 to its size. The rules alone: runs of Thai or Chinese stay whole
// where ICU's dictionaries would cut them, cuts that start no cased word. A
// stand-in counts as a letter, so a word with a byte of another encoding
// stays one word.
std::vector<std::size_t> word_breaks(std::u32string_view text);

// White_Space, or general category Z (separators) or P (punctuation).
bool is_space_or_punctuation(char32_t cp);

// Simple (one code point for one) case folding: ß stays ß, K (Kelvin) folds to k.
char32_t fold_case(char32_t cp);

// The value 0..9 of a Unicode decimal digit (general category Nd), else nothing.
std::optional<int> decimal_digit_value(char32_t cp);

// Whether cp lies in a block the case mappings pass over wholesale (CJK,
// kana, Hangul and the like); the UTF-8 mappings above copy such text as is.
bool is_caseless_block(char32_t cp);

// True when every byte is ASCII: the common case, served without ICU.
bool is_ascii(std::string_view text);

}  // namespace core
