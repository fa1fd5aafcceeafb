/*
 * Covers three steps on the way from raw bytes to a version record: checking for UTF-8, choosing
 * one encoding for a whole body, and reading four text keys from a JSON object. The functions are
 * called separately, so a failure points at one step. Three of the tests walk tables of
 * independent rows, and the EXPECT macros let a loop go on after a bad row.
 */
#include <gtest/gtest.h>

#include <string>

#include "update/core/body_decoding.hpp"
#include "update/core/version_record.hpp"

namespace {

using namespace update;

TEST(Utf8Validation, AcceptsWellFormedAndRejectsEveryIllFormedKind) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The verdicts follow from the payload bits: E0 80 AF carries 2F, which fits in one byte, so
    // it is overlong; F4 90 80 80 carries 110000, one past the last code point. The strings are
    // built from plain literals, so a row holding a zero byte would be cut there.
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xE6\x9B\xB4\xE6\x96\xB0", true},          // 更新
        {"\xF0\x9F\x93\x82", true},                  // U+1F4C2
        {"\xEF\xBB\xBF{}", true},                     // a BOM is well-formed UTF-8
        {"\xF4\x8F\xBF\xBF", true},                  // U+10FFFF
        {"\xC0\xAF", false},                         // overlong "/"
        {"\xE0\x80\xAF", false},                     // overlong, 3 bytes
        {"\xF0\x80\x80\xAF", false},                 // overlong, 4 bytes
        {"\xED\xA0\x80", false},                     // surrogate U+D800
        {"\xED\xBF\xBF", false},                     // surrogate U+DFFF
        {"\xF4\x90\x80\x80", false},                 // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},                             // lone continuation byte
        {"\xE6\x9B", false},                         // cut short
        {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

TEST(BodyDecoding, TriesUtf8ThenGbkThenLatin1) {
    struct Case {
        const char* name;
        std::string bytes;
        BodyEncoding encoding;
        std::string text;
    };
    // The encoding is chosen for the body as a whole: D0 DE is a good GBK pair, but a lone B8
    // after it sends all three bytes to Latin-1. There E9 becomes the two bytes C3 A9. A hex
    // escape swallows the hex digits that follow it, so such a literal has to be split before a
    // digit or a letter from a to f.
    const Case cases[] = {
        {"utf8 chinese", "{\"changelog\":\"\xE4\xBF\xAE\xE5\xA4\x8D\"}", BodyEncoding::utf8,
         "{\"changelog\":\"\xE4\xBF\xAE\xE5\xA4\x8D\"}"},
        // 修复 in GBK is D0 DE B8 B4.
        {"gbk chinese", "{\"changelog\":\"\xD0\xDE\xB8\xB4\"}", BodyEncoding::gbk,
         "{\"changelog\":\"\xE4\xBF\xAE\xE5\xA4\x8D\"}"},
        // ·(A1A4) and —(A1AA): GBK's own readings.
        {"gbk punctuation", "\xA1\xA4\xA1\xAA", BodyEncoding::gbk, "\xC2\xB7\xE2\x80\x94"},
        // The euro of code page 936 is not GBK: read byte by byte.
        {"0x80", "x\x80y", BodyEncoding::latin1, "x\xC2\x80y"},
        // User-defined areas (AAA1.., F8A1.., A140..) are not GBK either.
        {"user area 1", "\xAA\xA1", BodyEncoding::latin1, "\xC2\xAA\xC2\xA1"},
        {"user area 2", "\xF8\xA1", BodyEncoding::latin1, "\xC3\xB8\xC2\xA1"},
        {"user area 3", "\xA1\x40", BodyEncoding::latin1, "\xC2\xA1@"},
        {"0xFF", "\xFF", BodyEncoding::latin1, "\xC3\xBF"},
        {"gbk cut short", "\xD0\xDE\xB8", BodyEncoding::latin1, "\xC3\x90\xC3\x9E\xC2\xB8"},
        {"bad trail byte", "\x81\x7F", BodyEncoding::latin1, "\xC2\x81\x7F"},
        {"overlong utf8 that is gbk", "\xC0\xAF", BodyEncoding::gbk, "\xE8\x9C\xA1"},
        {"latin1 text", "caf\xE9 \xE0 la cr\xE8me", BodyEncoding::latin1,
         "caf\xC3\xA9 \xC3\xA0 la cr\xC3\xA8me"},
    };
    for (const auto& c : cases) {
        DecodedBody d = decode_body(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding) << c.name;
        EXPECT_EQ(d.text, c.text) << c.name;
    }
}

TEST(VersionRecord, ReadsTheFourKeysAndIgnoresOthers) {
    // In a raw literal \n stays a backslash and an n, so it is the JSON reader that makes the line
    // break.
    auto r = parse_version_record(
        R"({"version":"v1.0.8","changelog":"a\nb","download_url":"https://x/y.zip",)"
        R"("release_date":"2026-01-02","extra":[1,2,{"x":null}]})");
    EXPECT_EQ(r.version, "v1.0.8");
    EXPECT_EQ(r.changelog, "a\nb");
    EXPECT_EQ(r.download_url, "https://x/y.zip");
    EXPECT_EQ(r.release_date, "2026-01-02");

    // Blanks around the object are allowed, and a null value reads like an absent key: as an empty
    // string, not as an error.
    auto sparse = parse_version_record(R"(  {"version":"v2","changelog":null}  )");
    EXPECT_EQ(sparse.version, "v2");
    EXPECT_EQ(sparse.changelog, "");
    EXPECT_EQ(sparse.download_url, "");
    EXPECT_EQ(sparse.release_date, "");
}

TEST(VersionRecord, SortsFailuresByKind) {
    using Kind = RecordError::Kind;
    struct Case {
        std::string text;
        Kind kind;
    };
    const Case cases[] = {
        {"{\"version\": ", Kind::malformed_json},
        {"not json", Kind::malformed_json},
        {"", Kind::malformed_json},
        {"{\"version\":\"v1\"} trailing", Kind::malformed_json},
        {"\xEF\xBB\xBF{\"version\":\"v1.0.8\"}", Kind::malformed_json},  // BOM, never skipped
        {"{\"version\":NaN}", Kind::malformed_json},
        {"[{\"version\":\"v1.0.8\"}]", Kind::not_an_object},
        {"\"v1.0.8\"", Kind::not_an_object},
        {"null", Kind::not_an_object},
        {"{\"version\":108}", Kind::not_text},
        {"{\"version\":\"v1\",\"changelog\":[\"a\"]}", Kind::not_text},
        {"{\"version\":\"v1\",\"download_url\":false}", Kind::not_text},
        {"{\"version\":\"v1\",\"release_date\":{}}", Kind::not_text},
    };
    for (const auto& c : cases) {
        try {
            parse_version_record(c.text);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and ends the test with the remaining rows unchecked.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RecordError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.text;
            EXPECT_NE(std::string(e.what()), "") << c.text;
            EXPECT_EQ(std::string(e.what()).find("[json.exception"), std::string::npos) << e.what();
        }
    }
}

// A record deep enough to exhaust a recursive reader's stack is still just malformed or
// not an object, never a crash.
TEST(VersionRecord, SurvivesDeepNesting) {
    std::string deep(200000, '[');
    // With the brackets closed the text is well-formed JSON, so a reader cannot refuse it merely
    // for a missing end.
    deep += std::string(200000, ']');
    EXPECT_THROW(parse_version_record(deep), RecordError);
}

}  // namespace
