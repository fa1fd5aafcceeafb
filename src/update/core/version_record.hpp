#pragma once
// The version record the update server publishes: one JSON object of which
// four keys are read.
#include <stdexcept>
#include <string>
#include <string_view>

namespace update {

struct VersionRecord {
    std::string version;
    std::string changelog;
    std::string download_url;
    std::string release_date;
};

class RecordError : public std::runtime_error {
public:
    enum class Kind {
        malformed_json,  // the text is not JSON at all
        not_an_object,   // valid JSON whose top level is not an object
        not_text,        // one of the four keys holds a number, boolean, array or object
    };
    RecordError(Kind kind, const std::string& description)
        : std::runtime_error(description), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Parses decoded text (UTF-8). A missing key and a null value read as the
// empty text; any other non-text value of the four keys is a not_text error,
// since the record would be unusable and guessing a text for it (a number's
// JSON form, say) would offer a version the server never named. Other keys
// are ignored whatever they hold. A leading byte-order mark is not JSON: it
// is reported as malformed, never skipped.
VersionRecord parse_version_record(std::string_view text);

}  // namespace update
