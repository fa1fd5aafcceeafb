#pragma once
// How a failed update check is told to the user: the three classes of
// failure and the text of the "检查更新失败" box for each.
#include <exception>
#include <string>

namespace update {

enum class CheckFailureClass {
    cannot_connect = 1,  // not sent, or answered with an HTTP error status
    malformed = 2,       // the record is not JSON
    other = 3,           // anything else: time-out after sending, not an object, ...
};

struct CheckFailure {
    CheckFailureClass failure_class;
    std::string text;  // the box's text, {error} filled in
};

// Sorts what a check threw (HttpsError, RecordError or anything else).
CheckFailure describe_check_failure(std::exception_ptr error);

inline constexpr const char* kCheckFailedTitle = "检查更新失败";

}  // namespace update
