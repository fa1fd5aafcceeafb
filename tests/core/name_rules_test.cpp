// The names each file system refuses: both rule sets run on any OS.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/name_rules.hpp"
#include "rename/core/naming_rules.hpp"

namespace {

using platform::NameFault;

struct NameCase {
    std::string name;
    NameFault fault;
};

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t k = 0; k < times; ++k) out += piece;
    return out;
}

TEST(NameRules, PosixRefusesEmptyOverlongSlashAndNul) {
    const std::string stand_in = "\xED\xB2\x80";  // one undecodable byte on disk
    const NameCase cases[] = {
        {"photo.jpg", NameFault::none},
        {"", NameFault::empty},
        // A name is one path component, never a way out of the folder or into another.
        {"a/b.txt", NameFault::slash},
        {"../escaped", NameFault::slash},
        {"sub/", NameFault::slash},
        {"/", NameFault::slash},
        {repeated("a", 300) + "/b", NameFault::slash},
        {std::string("a\0b", 3), NameFault::nul_character},
        {std::string("a\0b/c", 5), NameFault::nul_character},
        {".", NameFault::dot_name},
        {"..", NameFault::dot_name},
        {"...", NameFault::none},
        {".hidden", NameFault::none},
        {repeated("a", 255), NameFault::none},
        {repeated("a", 256), NameFault::too_long},
        // 85 three-byte characters are 255 bytes; one more is too many.
        {repeated("照", 85), NameFault::none},
        {repeated("照", 86), NameFault::too_long},
        // A stand-in counts as the one byte it stands for.
        {repeated(stand_in, 255), NameFault::none},
        {repeated(stand_in, 256), NameFault::too_long},
        // What Windows refuses, Linux takes.
        {"CON", NameFault::none},
        {"COM¹.txt", NameFault::none},
        {"a:b?.txt", NameFault::none},
        {"notes.", NameFault::none},
        {"trailing ", NameFault::none},
        {"back\\slash", NameFault::none},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::posix_name_fault(c.name), c.fault) << c.name;
}

TEST(NameRules, WindowsRefusesReservedCharactersDevicesTrailingDotsAndOverlongNames) {
    const NameCase cases[] = {
        {"photo.jpg", NameFault::none},
        {"", NameFault::empty},
        {"a<b", NameFault::bad_character},
        {"a>b", NameFault::bad_character},
        {"a:b", NameFault::bad_character},
        {"a\"b", NameFault::bad_character},
        {"a/b", NameFault::slash},
        {"../escaped", NameFault::slash},
        {"a\\b", NameFault::backslash},
        {"..\\escaped", NameFault::backslash},
        {"a\\b/c", NameFault::backslash},
        {"a|b", NameFault::bad_character},
        {"a?b", NameFault::bad_character},
        {"a*b", NameFault::bad_character},
        {"tab\there", NameFault::bad_character},
        {std::string("a\x1f", 2), NameFault::bad_character},
        {std::string("a\0b", 3), NameFault::nul_character},
        {"CON", NameFault::reserved_name},
        {"con", NameFault::reserved_name},
        {"Con.txt", NameFault::reserved_name},
        {"nul.tar.gz", NameFault::reserved_name},
        {"PRN", NameFault::reserved_name},
        {"aux.log", NameFault::reserved_name},
        {"COM1", NameFault::reserved_name},
        {"com9.txt", NameFault::reserved_name},
        {"LPT5", NameFault::reserved_name},
        {"NUL .txt", NameFault::reserved_name},
        // The Latin-1 superscripts are digits to Windows as well.
        {"COM¹", NameFault::reserved_name},
        {"com²", NameFault::reserved_name},
        {"Com³.txt", NameFault::reserved_name},
        {"LPT¹.tar.gz", NameFault::reserved_name},
        {"lpt²", NameFault::reserved_name},
        {"LpT³ .log", NameFault::reserved_name},
        {"COM¹ ", NameFault::trailing_dot_or_blank},
        {"LPT³.", NameFault::trailing_dot_or_blank},
        {"COM⁴", NameFault::none},
        {"LPT⁰", NameFault::none},
        {"COM¹¹", NameFault::none},
        {"COM¹2", NameFault::none},
        {"CON¹", NameFault::none},
        {"AUX²", NameFault::none},
        {"COM₁", NameFault::none},
        {"my COM¹.txt", NameFault::none},
        {"COM0", NameFault::none},
        {"COM10", NameFault::none},
        {"LPT", NameFault::none},
        {"CONSOLE.txt", NameFault::none},
        {"my con.txt", NameFault::none},
        {".con", NameFault::none},
        {"notes.", NameFault::trailing_dot_or_blank},
        {"notes ", NameFault::trailing_dot_or_blank},
        {".", NameFault::dot_name},
        {"..", NameFault::dot_name},
        {"...", NameFault::trailing_dot_or_blank},
        {" leading blank.txt", NameFault::none},
        {repeated("a", 255), NameFault::none},
        {repeated("a", 256), NameFault::too_long},
        // 255 UTF-16 units, not bytes: 255 CJK characters fit.
        {repeated("照", 255), NameFault::none},
        {repeated("照", 256), NameFault::too_long},
        // Beyond U+FFFF a character takes two units.
        {repeated("📂", 127) + "a", NameFault::none},
        {repeated("📂", 128), NameFault::too_long},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::windows_name_fault(c.name), c.fault) << c.name;
}

// A replacement stops growing a name past kMaxComposedBytes: whatever it holds,
// a text that long must be one that neither system takes.
TEST(NameRules, PastTheComposedBoundEveryNameIsTooLong) {
    const std::size_t past = renaming::kMaxComposedBytes + 1;
    // One, two, three and four bytes a character; a stand-in is one byte on disk.
    for (std::string_view piece : {"a", "\xC3\xA9", "照", "📂", "\xED\xB2\x80"}) {
        const std::string name = repeated(piece, (past + piece.size() - 1) / piece.size());
        EXPECT_EQ(platform::posix_name_fault(name), NameFault::too_long) << piece;
        EXPECT_EQ(platform::windows_name_fault(name), NameFault::too_long) << piece;
    }
}

}  // namespace
