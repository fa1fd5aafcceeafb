// Inputs that once got through where they should not have, found by the
// hostile-input tests and the fuzz targets (fuzz/). One row per input.
#include <gtest/gtest.h>

#include <string>

#include "update/body_decoding.hpp"
#include "update/version_record.hpp"

namespace {

using update::RecordError;

std::string with_nul(const std::string& before, const std::string& after) { return before + '\0' + after; }

// The JSON reader stops at a NUL byte as if the text ended there, so a record
// followed by a NUL and anything at all was read as the record alone.
TEST(HostileInputRegressions, ANulByteAnywhereMakesTheRecordMalformed) {
    struct Case {
        const char* name;
        std::string body;
        std::string description;
    };
    const Case cases[] = {
        {"after the object", with_nul("{\"version\":\"v1.0.8\"}", ""), "line 1, column 21"},
        {"after the object, then junk", with_nul("{\"version\":\"v9\"}", "[exec rm -rf ~]"), "line 1, column 17"},
        {"inside a string", with_nul("{\"version\":\"v1.0.8\",\"changelog\":\"a", "b\"}"), "line 1, column 35"},
        {"on a later line", with_nul("{\n  \"version\": \"v2\"\n}\n", ""), "line 4, column 1"},
        {"alone", std::string(1, '\0'), "line 1, column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = update::decode_body(c.body).text;
        try {
            update::parse_version_record(text);
            ADD_FAILURE() << "accepted";
        } catch (const RecordError& e) {
            EXPECT_EQ(e.kind(), RecordError::Kind::malformed_json);
            EXPECT_NE(std::string(e.what()).find(c.description), std::string::npos) << e.what();
        }
    }
    // An escaped NUL is JSON's own way to carry one, and stays accepted.
    EXPECT_EQ(update::parse_version_record("{\"changelog\":\"a\\u0000b\"}").changelog, std::string("a\0b", 3));
}

}  // namespace
