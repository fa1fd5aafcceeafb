#pragma once
// Dictionaries some kinds read: OpenCC's conversions, the pinyin readings.
// They live in files, so the services read them, once a process and only
// when a rule first asks; the core asks through this interface. A step that
// finds its dictionary missing says StepResult::no_dictionary rather than
// leave the name as if it had been converted.
#include <memory>
#include <string>
#include <string_view>

namespace rules {

// A conversion between Chinese scripts, by phrase (OpenCC). Thread-safe.
class TextConversion {
public:
    virtual ~TextConversion() = default;
    virtual std::string convert(std::string_view utf8) const = 0;
};

class PinyinReadings;  // rules/core/pinyin_readings.hpp

class Lexicons {
public:
    virtual ~Lexicons() = default;
    // The conversion of OpenCC's configuration `name` ("s2t", "tw2sp"), read
    // on the first ask; nullptr when its files cannot be read.
    virtual const TextConversion* conversion(std::string_view name) const = 0;
    // The pinyin readings, read on the first ask; nullptr when they cannot be read.
    virtual const PinyinReadings* pinyin() const = 0;
    // Whether asking for `name` (a conversion's, or "pinyin") reads no file
    // any more: a step that would read one never runs on the GUI thread.
    virtual bool ready(std::string_view name) const = 0;
};

// The program's dictionaries, given once at start (and by tests); nullptr
// before: every step that needs one then says no_dictionary.
void provide_lexicons(const Lexicons* lexicons);
const Lexicons* lexicons();

}  // namespace rules
