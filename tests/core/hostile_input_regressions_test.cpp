// Inputs that once got through where they should not have, found by the
// hostile-input tests and the fuzz targets (fuzz/). One row per input.
#include <gtest/gtest.h>

#include <string>

#include "update/core/body_decoding.hpp"
#include "update/core/version_record.hpp"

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
    RecordProperty("cases", static_cast<int>(std::size(cases)) + 1);
    RecordProperty("tried", "records with a raw NUL byte after the object, before junk, inside a string, on a later line, alone; an escaped NUL");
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

// Found by fuzz_version_record: a number beyond a double's range made the
// JSON reader throw its out_of_range error, which is no RecordError, past
// the record parser.
TEST(HostileInputRegressions, ANumberBeyondADoubleIsAMalformedRecord) {
    const std::string fuzzed =
        "{\"v\xff\xff\xff\xff\xff\xff\xff\xff\xd3\xff\xff\xffgelog\":1444e44444444444422222222222222222#sion\":null,"
        "\"\xef\xff\xff\xff\xff\xff\xff\xff\xff\xd3\xff\xff\xffgelog\":1444ps";
    const std::string cases[] = {
        update::decode_body(fuzzed).text,
        "{\"version\":\"v2\",\"x\":1e400}",
        "{\"version\":-1e999}",
    };
    RecordProperty("cases", static_cast<int>(std::size(cases)));
    RecordProperty("tried", "records holding numbers beyond a double's range (the input fuzz_version_record found, 1e400, -1e999)");
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        try {
            update::parse_version_record(text);
            ADD_FAILURE() << "accepted";
        } catch (const RecordError& e) {
            EXPECT_EQ(e.kind(), RecordError::Kind::malformed_json);
            EXPECT_NE(std::string(e.what()).find("number overflow"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
