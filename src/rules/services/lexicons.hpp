#pragma once
// The dictionaries as the program reads them: each from its files on the
// first ask, then kept for the process's life.
#include <filesystem>
#include <memory>
#include <string_view>

#include "rules/core/lexicons.hpp"

namespace rules {

const Lexicons& service_lexicons();

// The readers behind it, one per dictionary; nullptr when the files cannot be read.
std::unique_ptr<TextConversion> open_conversion(std::string_view name);
// The same from another folder of OpenCC's data than the program's.
std::unique_ptr<TextConversion> open_conversion(const std::filesystem::path& folder, std::string_view name);
std::unique_ptr<PinyinReadings> read_pinyin_readings();

}  // namespace rules
