// The pinyin readings from pinyin.dat, which the build generates from
// Unihan and Rime's terra pinyin (scripts/gen_pinyin_data.py) and ships as a
// file of its own, so the LGPL data stays replaceable.
#include "platform/services/file_reading.hpp"
#include "platform/services/resources.hpp"
#include "rules/core/pinyin_readings.hpp"
#include "rules/services/lexicons.hpp"

namespace rules {

namespace {

// Well above the real file (a few MiB): anything larger is not ours.
constexpr std::uint64_t kMaxFileSize = 64ull << 20;

}  // namespace

std::unique_ptr<PinyinReadings> read_pinyin_readings() {
    const platform::SmallFile file =
        platform::read_regular_file(platform::data_file_path("pinyin.dat"), kMaxFileSize, platform::Links::follow);
    if (file.status != platform::SmallFile::Status::ok) return nullptr;
    return PinyinReadings::parse(file.content);
}

}  // namespace rules
