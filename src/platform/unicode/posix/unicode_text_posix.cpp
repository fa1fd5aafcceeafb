#include <unicode/brkiter.h>
#include <unicode/rbbi.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "core/unicode_text.hpp"

// The core's Unicode questions, answered by ICU.
namespace core {

namespace {

std::vector<UChar> to_utf16(std::u32string_view text) {
    std::vector<UChar> src;
    src.reserve(text.size() + 8);
    for (char32_t cp : text) {
        if (cp < 0x10000) {
            src.push_back(static_cast<UChar>(cp));
        } else {
            src.push_back(U16_LEAD(cp));
            src.push_back(U16_TRAIL(cp));
        }
    }
    return src;
}

std::u32string from_utf16(const UChar* text, int32_t n) {
    std::u32string out;
    out.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n;) {
        UChar32 cp;
        U16_NEXT(text, i, n, cp);
        out.push_back(static_cast<char32_t>(cp));
    }
    return out;
}

using FullMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// A full mapping of the root locale ("") through ICU's string API. Lone
// surrogates, which the stand-ins are, come through unchanged.
std::u32string map_full(std::u32string_view text, FullMapping map, UChar32 (*simple)(UChar32)) {
    const std::vector<UChar> src = to_utf16(text);
    std::vector<UChar> dst(src.size() * 3 + 8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = map(dst.data(), static_cast<int32_t>(dst.size()), src.data(), static_cast<int32_t>(src.size()), "",
                    &status);
    if (U_FAILURE(status)) {
        std::u32string out(text);
        for (auto& cp : out) cp = static_cast<char32_t>(simple(static_cast<UChar32>(cp)));
        return out;
    }
    return from_utf16(dst.data(), n);
}

// ASCII alone needs no ICU; returns false at the first other code point.
bool map_ascii(std::u32string_view text, std::u32string& out, char32_t from, char32_t to) {
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp >= 0x80) return false;
        out.push_back(cp >= from && cp <= to ? cp ^ 0x20 : cp);
    }
    return true;
}

bool is_stand_in(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// ICU wants UTF-16: the code-point index of each code unit, then the size.
std::vector<std::size_t> code_point_index(std::u32string_view text) {
    std::vector<std::size_t> at;
    at.reserve(text.size() + 1);
    for (std::size_t k = 0; k < text.size(); ++k) {
        at.push_back(k);
        if (text[k] >= 0x10000) at.push_back(k);
    }
    at.push_back(text.size());
    return at;
}

std::vector<std::size_t> breaks_of(icu::BreakIterator* iter, std::u32string_view text, const std::vector<UChar>& units) {
    std::vector<std::size_t> out;
    if (!iter) {
        for (std::size_t k = 0; k <= text.size(); ++k) out.push_back(k);
        return out;
    }
    const std::vector<std::size_t> at = code_point_index(text);
    icu::UnicodeString s(false, units.data(), static_cast<int32_t>(units.size()));  // read-only alias
    iter->setText(s);
    for (int32_t p = iter->first(); p != icu::BreakIterator::DONE; p = iter->next()) out.push_back(at[p]);
    if (out.empty()) out.push_back(0);
    return out;
}

// ICU's word rules without the dictionary set: the dictionaries cut runs of
// Thai or Chinese where no word with case begins, and the Windows tables
// cannot follow them. The rules are the root locale's own, read back.
std::unique_ptr<icu::BreakIterator> rules_only_word_iterator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> word(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return nullptr;
    auto* rbbi = dynamic_cast<icu::RuleBasedBreakIterator*>(word.get());
    if (!rbbi) return word;
    icu::UnicodeString rules = rbbi->getRules();
    const icu::UnicodeString named(u"$dictionary=");
    const int32_t at = rules.indexOf(named);
    if (at < 0) return word;
    rules.replace(at, named.length(), icu::UnicodeString(u"$unusedDictionary="));
    UParseError parse{};
    status = U_ZERO_ERROR;
    auto plain = std::make_unique<icu::RuleBasedBreakIterator>(rules, parse, status);
    if (U_FAILURE(status)) return word;
    return plain;
}

}  // namespace

std::vector<std::size_t> grapheme_breaks(std::u32string_view text) {
    thread_local std::unique_ptr<icu::BreakIterator> iter = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(it);
    }();
    std::vector<std::size_t> out = breaks_of(iter.get(), text, to_utf16(text));
    // A stand-in is a character of its own: ICU takes a lone surrogate for
    // any other character, which marks would join.
    std::vector<std::size_t> alone;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (is_stand_in(text[k])) alone.insert(alone.end(), {k, k + 1});
    if (alone.empty()) return out;
    std::vector<std::size_t> merged;
    std::set_union(out.begin(), out.end(), alone.begin(), alone.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    return merged;
}

std::vector<std::size_t> word_breaks(std::u32string_view text) {
    // Built from the rules once (some milliseconds), cloned for each thread.
    static const std::unique_ptr<icu::BreakIterator> built = rules_only_word_iterator();
    thread_local std::unique_ptr<icu::BreakIterator> iter(built ? built->clone() : nullptr);
    // A stand-in is a byte of another encoding; ICU would take the lone
    // surrogate for a word of its own. A letter without case stands in for it.
    std::u32string letters(text);
    for (char32_t& c : letters)
        if (is_stand_in(c)) c = 0x01BB;
    return breaks_of(iter.get(), text, to_utf16(letters));
}

bool is_space_or_punctuation(char32_t cp) {
    const auto c = static_cast<UChar32>(cp);
    return (U_GET_GC_MASK(c) & (U_GC_Z_MASK | U_GC_P_MASK)) != 0 || u_isUWhiteSpace(c);
}

std::u32string to_lower(std::u32string_view text) {
    std::u32string out;
    if (map_ascii(text, out, 'A', 'Z')) return out;
    // Full mapping (İ becomes i + U+0307) goes through ICU's string API.
    return map_full(text, u_strToLower, u_tolower);
}

std::u32string to_upper(std::u32string_view text) {
    std::u32string out;
    if (map_ascii(text, out, 'a', 'z')) return out;
    return map_full(text, u_strToUpper, u_toupper);
}

std::u32string title_case(char32_t cp) {
    if (cp < 0x80) return std::u32string(1, cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
    // The whole one-letter text is titled as it stands: no word breaking, no
    // moving to a later letter, nothing lowered.
    thread_local struct Map {
        UCaseMap* map = nullptr;
        Map() {
            UErrorCode status = U_ZERO_ERROR;
            map = ucasemap_open("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT | U_TITLECASE_NO_LOWERCASE,
                                &status);
            if (U_FAILURE(status)) map = nullptr;
        }
        ~Map() { ucasemap_close(map); }
    } title;
    const std::vector<UChar> src = to_utf16(std::u32string_view(&cp, 1));
    UChar dst[16];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = title.map ? ucasemap_toTitle(title.map, dst, 16, src.data(), static_cast<int32_t>(src.size()), &status)
                          : 0;
    if (!title.map || U_FAILURE(status)) return std::u32string(1, static_cast<char32_t>(u_totitle(static_cast<UChar32>(cp))));
    return from_utf16(dst, n);
}

bool is_cased(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CASED); }

char32_t fold_case(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

std::optional<int> decimal_digit_value(char32_t cp) {
    if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
    if (cp < 0x80) return std::nullopt;
    if (u_charType(static_cast<UChar32>(cp)) != U_DECIMAL_DIGIT_NUMBER) return std::nullopt;
    return u_charDigitValue(static_cast<UChar32>(cp));
}

}  // namespace core
