#pragma once
// The pinyin readings of characters and words.
namespace rules {

class PinyinReadings {
public:
    virtual ~PinyinReadings() = default;
};

}  // namespace rules
