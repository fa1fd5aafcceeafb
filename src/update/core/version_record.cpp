#include "update/core/version_record.hpp"

#include <algorithm>
#include <string>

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

    // The reader takes a NUL byte for the end of the text and would ignore
    // whatever follows it; JSON allows no raw NUL anywhere.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        const std::string_view before = text.substr(0, nul);
        const auto last_newline = before.rfind('\n');
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
        const std::size_t column = nul - (last_newline == std::string_view::npos ? 0 : last_newline + 1) + 1;
        throw RecordError(RecordError::Kind::malformed_json,
                          "parse error at line " + std::to_string(line) + ", column " + std::to_string(column) +
                              ": unexpected NUL byte");
    }

    nlohmann::json record;
    try {
        record = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        // Not only syntax: a number beyond a double's range (1e400) fails
        // the reader too, and the record is as unreadable either way.
        throw RecordError(RecordError::Kind::malformed_json, readable_parse_error(e.what()));
    }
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
