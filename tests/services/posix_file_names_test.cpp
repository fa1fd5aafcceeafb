// POSIX file names as text: any byte string, including the ill-formed UTF-8
// that spells a stand-in or another surrogate, comes back byte for byte, and
// two names never share a text. Windows names are UTF-16 (see
// windows_platform_test.cpp); on Windows this file holds no test.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "core/unicode_text.hpp"
#include "platform/services/file_names.hpp"

namespace {

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
        out += ' ';
    }
    return out;
}

// The text must give back the same bytes, and the rest of the program,
// which re-decodes it, must read it unchanged.
bool round_trips(const std::string& native) {
    const std::string text = platform::native_name_to_text(native);
    return platform::text_to_path(text).native() == native && core::to_utf8(core::to_code_points(text)) == text;
}

TEST(PosixNames, EveryByteStringComesBackAndKeepsATextOfItsOwn) {
    // Native name, and how it shows on screen: one U+FFFD per byte that is not
    // part of well-formed UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"x\xED\xB3\x80.txt", "x\uFFFD\uFFFD\uFFFD.txt"},  // spells the stand-in for C0...
        {"x\xC0.txt", "x\uFFFD.txt"},                       // ...which is this name's
        {"\xED\xB2\x80", "\uFFFD\uFFFD\uFFFD"},
        {"\x80", "\uFFFD"},
        {"\xED\xB3\xBF", "\uFFFD\uFFFD\uFFFD"},
        {"\xFF", "\uFFFD"},
        {"\xEF\xBF\xBD", "\uFFFD"},  // a real U+FFFD: looks like \xFF, is another name
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"\xED\xBF\xBF", "\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\xBD\xED\xB8\x80.txt", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.txt"},  // CESU-8 for U+1F600
        {"\xF0\x9F\x98\x80.txt", "\U0001F600.txt"},
        {"\xED\x9F\xBF\xEE\x80\x80", "\uD7FF\uE000"},  // either side of the surrogates
        {"\xC0", "\uFFFD"},
        {"\xC1\xBF", "\uFFFD\uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},           // overlong '/'
        {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x80\x80\xAF", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF8\xFB\xFC\xFE", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE4\xB8", "\uFFFD\uFFFD"},           // 中 cut short
        {"\xF0\x9F\x98", "\uFFFD\uFFFD\uFFFD"},  // 😀 cut short
        {"\xE4\xB8\xAD\xE4\xB8.\xE6\x96\x87", "中\uFFFD\uFFFD.文"},
        {"照片\xD6\xD0\xED\xB2\x80\xF0\x9F\x98\x80.jpg", "照片\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\U0001F600.jpg"},
        {"中文.txt", "中文.txt"},
        {"plain.txt", "plain.txt"},
    };
    std::map<std::string, std::string> owner;  // text -> the name it came from
    for (const auto& [native, shown] : cases) {
        SCOPED_TRACE(hex(native));
        EXPECT_TRUE(round_trips(native));
        const std::string text = platform::native_name_to_text(native);
        EXPECT_EQ(platform::display_text(text), shown);
        EXPECT_EQ(platform::path_to_text(platform::Path("/d") / native), "/d/" + text);
        const auto [at, fresh] = owner.emplace(text, native);
        EXPECT_TRUE(fresh) << "same text as " << hex(at->second);
    }
    // Valid UTF-8 is the text itself.
    EXPECT_EQ(platform::native_name_to_text("中文 \xF0\x9F\x98\x80.txt"), "中文 \xF0\x9F\x98\x80.txt");
}

// A round trip for every name is what makes two names never share a text.
TEST(PosixNames, EveryShortByteStringComesBack) {
    int failures = 0;
    auto check = [&](std::initializer_list<int> bytes) {
        std::string name;
        for (int b : bytes) name.push_back(static_cast<char>(b));
        if (!round_trips(name) && ++failures <= 10) ADD_FAILURE() << hex(name);
    };
    for (int a = 1; a < 256; ++a) {
        check({a});
        for (int b = 1; b < 256; ++b) {
            check({a, b});
            if (a < 0xE0 || a > 0xEF) continue;  // three-byte leads, the surrogates' among them
            for (int c = 1; c < 256; ++c) check({a, b, c});
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace

#endif  // _WIN32
