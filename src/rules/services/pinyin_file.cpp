#include "rules/core/pinyin_readings.hpp"
#include "rules/services/lexicons.hpp"

namespace rules {

std::unique_ptr<PinyinReadings> read_pinyin_readings() { return nullptr; }

}  // namespace rules
