// A readings file from anywhere: it is taken whole or refused, and what is
// taken reads any text within its own tables.
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/core/pinyin_readings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto readings = rules::PinyinReadings::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!readings) return 0;
    std::u32string text = U"银行长大a1";
    for (char32_t c = 0x4E00; c < 0x4E40; ++c) text.push_back(c);
    text.append(U"\U00020000\U0010FFFF");
    std::vector<std::uint16_t> syllables;
    rules::PinyinScratch scratch;
    readings->read(text, syllables, scratch);
    if (syllables.size() != text.size()) std::abort();
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (syllables[k] == rules::PinyinReadings::kNone) continue;
        const rules::PinyinSyllable s = readings->syllable(syllables[k]);
        if (s.letters.empty() || s.tone < 1 || s.tone > 5 || !readings->has_reading(text[k])) std::abort();
        (void)readings->letters_rank(syllables[k]);
    }
    return 0;
}
