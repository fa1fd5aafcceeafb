/*
 * Turns the text of a version record into a VersionRecord. The text is parsed as JSON and four
 * fields are then read out as strings. Input that does not fit raises a RecordError, whose kind
 * tells broken JSON, a top level that is no object and a field that is not text apart.
 */
#include "update/version_record.hpp"

#include <nlohmann/json.hpp>

namespace update {

namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] "; the
// user needs only what follows.
std::string readable_parse_error(const std::string& what) {
    if (!what.empty() && what.front() == '[') {
        auto end = what.find("] ");
        if (end != std::string::npos) return what.substr(end + 2);
    }
    return what;
}

std::string text_value(const nlohmann::json& record, const char* key) {
    auto it = record.find(key);
    // A missing key and an explicit null both read as an empty string, so no field is mandatory
    // here.
    if (it == record.end() || it->is_null()) return {};
    if (!it->is_string())
        throw RecordError(RecordError::Kind::not_text,
                          std::string("版本记录中 \"") + key + "\" 的值不是文本，而是 " +
                              it->type_name());
    return it->get<std::string>();
}

}  // namespace

VersionRecord parse_version_record(std::string_view text) {
    // The reader would skip a byte-order mark silently; the record must not
    // start with one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        throw RecordError(RecordError::Kind::malformed_json,
                          "parse error at line 1, column 1: unexpected UTF-8 byte-order mark");

    nlohmann::json record;
    try {
        record = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw RecordError(RecordError::Kind::malformed_json, readable_parse_error(e.what()));
    }
    // Valid JSON may also be an array or a number. find() reports any key as absent there, so
    // without this check "[]" would pass as a record of empty fields.
    if (!record.is_object())
        throw RecordError(RecordError::Kind::not_an_object,
                          std::string("版本记录不是 JSON 对象，而是 ") + record.type_name());

    VersionRecord out;
    out.version = text_value(record, "version");
    out.changelog = text_value(record, "changelog");
    out.download_url = text_value(record, "download_url");
    out.release_date = text_value(record, "release_date");
    return out;
}

}  // namespace update
