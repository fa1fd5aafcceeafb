#pragma once
// How a failed update check is told to the user: the text of the
// "检查更新失败" box for what the check threw.
#include <exception>
#include <string>

namespace update {

struct CheckFailure {
    std::string text;  // the box's text, {error} filled in
};

// Sorts what a check threw (HttpsError, RecordError or anything else) into
// cannot connect, malformed record or other, and words it accordingly.
CheckFailure describe_check_failure(std::exception_ptr error);

inline constexpr const char* kCheckFailedTitle = "检查更新失败";

}  // namespace update
