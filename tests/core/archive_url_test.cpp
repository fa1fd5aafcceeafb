/*
 * Tests how a version text becomes the file name in the default download address.
 * percent_encode_segment escapes the text, and default_archive_url places the result between a
 * fixed prefix and ".zip" below the given base.
 */
#include "update/core/archive_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using update::default_archive_url;
using update::percent_encode_segment;

TEST(ArchiveUrl, EverythingButUnreservedCharactersIsPercentEncoded) {
    struct Case {
        std::string text;
        std::string segment;
    };
    // Encoding works byte by byte with uppercase hex digits, so one Chinese character of three
    // UTF-8 bytes gives three escapes. The last case passes its length, 5, because the leading
    // zero byte would otherwise end the string at once.
    const Case cases[] = {
        {"v1.0.8", "v1.0.8"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"", ""},
        {"v3.0/../../secret", "v3.0%2F..%2F..%2Fsecret"},
        {"..", ".."},  // harmless: it is never a whole segment of the URL
        {"v3.0 beta", "v3.0%20beta"},
        {"a\\b?c#d%e&f+g;h=i:j@k", "a%5Cb%3Fc%23d%25e%26f%2Bg%3Bh%3Di%3Aj%40k"},
        {"v2.0-\xE6\xAD\xA3\xE5\xBC\x8F", "v2.0-%E6%AD%A3%E5%BC%8F"},
        {std::string("\x00\x1F\x7F\x80\xFF", 5), "%00%1F%7F%80%FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_encode_segment(c.text), c.segment) << c.text;
}

TEST(ArchiveUrl, TheVersionStaysInsideTheFileNameSegment) {
    EXPECT_EQ(default_archive_url("https://u.example/filora/releases", "v1.0.8"),
              "https://u.example/filora/releases/Filora_Tool_v1.0.8.zip");
    // Each slash in the version turns into %2F, so the dots between them cannot climb out of the
    // releases folder.
    EXPECT_EQ(default_archive_url("https://u.example/filora/releases", "v3.0/../../secret"),
              "https://u.example/filora/releases/Filora_Tool_v3.0%2F..%2F..%2Fsecret.zip");
}

}  // namespace
