/*
 * Checks the message that carries a list of paths: a four-byte length, then a body in which a NUL
 * ends each path. The reader takes the head first to learn the body's length, then decodes the
 * body, and either step can refuse.
 */
#include "platform/core/gather_wire.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(GatherWire, PathsSurviveTheRoundTrip) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"C:\\照片\\a.jpg"},
        {"C:\\a b\\x.txt", "\\\\server\\share\\y", "D:\\"},
        {std::string(70000, 'n')},  // longer than 16 bits of length
    };
    for (const auto& paths : cases) {
        const std::string message = platform::encode_gathered_paths(paths);
        ASSERT_GE(message.size(), 4u);
        const auto length = platform::gathered_body_length(message.substr(0, 4));
        ASSERT_TRUE(length);
        ASSERT_EQ(*length, message.size() - 4);
        EXPECT_EQ(platform::decode_gathered_paths(message.substr(4)), paths);
    }
}

TEST(GatherWire, RefusesWhatNoSenderWrites) {
    EXPECT_FALSE(platform::gathered_body_length("\x01\x00\x10"s));                // short head
    // The length is little-endian and leaves out the head itself: these bytes are 0x00100001, one
    // more than the bound of 1 << 20 = 1048576.
    EXPECT_FALSE(platform::gathered_body_length("\x01\x00\x10\x00"s));            // past the bound
    EXPECT_EQ(platform::gathered_body_length("\x00\x00\x10\x00"s), 1u << 20);     // the bound itself
    EXPECT_FALSE(platform::decode_gathered_paths("C:\\a"s));                      // not ended
    // The second NUL ends a path of no characters, which is refused rather than skipped.
    EXPECT_FALSE(platform::decode_gathered_paths("C:\\a\0\0"s));                  // an empty path
    EXPECT_FALSE(platform::decode_gathered_paths("\0C:\\a\0"s));
}

}  // namespace
