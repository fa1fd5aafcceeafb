// The rename journal's records: what is written reads back byte for byte, a
// crash's cut-off last line is no damage, and anything else that is off is.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rename/journal_format.hpp"

namespace {

using namespace renaming::journal;

// The paths hold what a line-based format could trip over: spaces, a newline, bytes that are not
// valid UTF-8, and a literal %20 that must not come back as a space. The last three values of an
// entry are the tried path, done and restored, all unset as before any renaming.
Batch sample() {
    Batch b;
    b.time = 1781234567;
    b.folder = "/home/u/照片 2024";
    b.entries = {{"/home/u/照片 2024/a b.jpg", "/home/u/照片 2024/x.jpg", std::nullopt, false, false},
                 {std::string("/home/u/照片 2024/\xed\xb2\x80%20.txt"), "/home/u/照片 2024/\n.txt", std::nullopt, false,
                  false},
                 {"/home/u/照片 2024/c", "/home/u/照片 2024/d", std::nullopt, false, false}};
    return b;
}

// A line as the journal writes it, whatever its body.
std::string record(const std::string& body) {
    // A space, eight hex digits, the newline and the closing NUL take 11 bytes, so 16 are enough.
    // The sum covers the body alone, without the space before it.
    char sum[16];
    std::snprintf(sum, sizeof sum, " %08x\n", crc32(body));
    return body + sum;
}

// Leaves each file in a different state: file 0 is tried, done and put back, file 1 is tried but
// not done, and file 2 has no record of its own. The closing undone mark belongs to the batch, not
// to a file.
std::string full_record() {
    return format_header(sample()) + format_try(0, "/home/u/照片 2024/x_1.jpg") + format_done(0) +
           format_try(1, "/home/u/照片 2024/\n.txt") + format_back(0) + format_undone();
}

TEST(JournalFormat, FieldsComeBackByteForByte) {
    const std::vector<std::string> fields = {
        "", " ", "%", "%41", "a b\tc\nd\re", std::string("\0x", 2), "\xff\xfe\x80", "照片.jpg", "~!", "\x7f",
    };
    for (const auto& f : fields) {
        const std::string escaped = escape_field(f);
        // Records end at a newline and set their checksum off with a space, so neither may be left
        // bare inside a field.
        EXPECT_EQ(escaped.find_first_of(" \n\r\t"), std::string::npos) << escaped;
        EXPECT_EQ(unescape_field(escaped), f) << escaped;
    }
}

TEST(JournalFormat, MalformedFieldsAreRefused) {
    // A raw byte 0x80 is refused, so escape_field has to escape such bytes for the round trip
    // above to hold.
    for (const char* f : {"%4", "%zz", "a%", "%%", "a b", "\x80"}) EXPECT_FALSE(unescape_field(f)) << f;
}

TEST(JournalFormat, ChecksumIsCrc32) {
    // This is the standard check value of CRC-32. Another polynomial or start value would still
    // agree with itself here, but would reject journals already on disk.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32(""), 0u);
}

TEST(JournalFormat, ARecordReadsBackWithItsMarks) {
    const ParseResult r = parse_batch(full_record());
    // An assertion that stops the test, because the batch is dereferenced right after it.
    ASSERT_TRUE(r.batch) << r.error;
    EXPECT_FALSE(r.cut_short);
    const Batch& b = *r.batch;
    EXPECT_EQ(b.time, 1781234567);
    EXPECT_EQ(b.folder, sample().folder);
    ASSERT_EQ(b.entries.size(), 3u);
    EXPECT_EQ(b.entries[1].old_path, sample().entries[1].old_path);
    EXPECT_EQ(b.entries[1].asked_path, sample().entries[1].asked_path);
    EXPECT_EQ(b.entries[0].tried_path, "/home/u/照片 2024/x_1.jpg");
    EXPECT_TRUE(b.entries[0].done);
    EXPECT_TRUE(b.entries[0].restored);
    EXPECT_EQ(b.entries[1].tried_path, "/home/u/照片 2024/\n.txt");
    EXPECT_FALSE(b.entries[1].done);
    EXPECT_FALSE(b.entries[2].tried_path);
    EXPECT_TRUE(b.undone);
}

// A file that opened a ring: its temporary name, then its final one, and a
// file of a ring that could not close, put back where it was.
TEST(JournalFormat, HopsReadBackInTheirOrderWithTheTry) {
    // File 0 hops before its try and file 2 after it. The order of the records is all that sets
    // hop_last, so it is false for file 0 and true for file 2.
    const std::string record = format_header(sample()) + format_hop(0, "/home/u/照片 2024/.a b.jpg.tmp 1") +
                               format_hopped(0) + format_try(0, "/home/u/照片 2024/x.jpg") + format_try(2, "/d") +
                               format_done(2) + format_hop(2, "/home/u/照片 2024/c");
    const ParseResult r = parse_batch(record);
    ASSERT_TRUE(r.batch) << r.error;
    const Batch& b = *r.batch;
    EXPECT_EQ(b.entries[0].hop_path, "/home/u/照片 2024/.a b.jpg.tmp 1");
    EXPECT_TRUE(b.entries[0].hopped);
    EXPECT_FALSE(b.entries[0].hop_last);
    EXPECT_EQ(b.entries[0].tried_path, "/home/u/照片 2024/x.jpg");
    EXPECT_FALSE(b.entries[0].done);
    EXPECT_FALSE(b.entries[1].hop_path);
    EXPECT_EQ(b.entries[2].hop_path, "/home/u/照片 2024/c");
    EXPECT_FALSE(b.entries[2].hopped);
    EXPECT_TRUE(b.entries[2].hop_last);
    EXPECT_TRUE(b.entries[2].done);

    // A hopped mark needs an open hop of the same file, and one hop takes only one mark.
    EXPECT_FALSE(parse_batch(format_header(sample()) + format_hopped(0)).batch) << "hopped before hop";
    EXPECT_FALSE(parse_batch(format_header(sample()) + format_hop(0, "/x") + format_hopped(0) + format_hopped(0)).batch)
        << "hopped twice";
}

TEST(JournalFormat, ACrashCutsOnlyTheLastRecord) {
    const std::string whole = format_header(sample()) + format_try(0, "/x") + format_done(0);
    // Cut anywhere inside the last line: that mark is missing, the rest holds.
    for (std::size_t keep = 1; keep < format_done(0).size(); ++keep) {
        const ParseResult r = parse_batch(whole.substr(0, whole.size() - keep));
        ASSERT_TRUE(r.batch) << keep << ": " << r.error;
        EXPECT_TRUE(r.cut_short);
        EXPECT_EQ(r.batch->entries[0].tried_path, "/x");
        EXPECT_FALSE(r.batch->entries[0].done);
    }
}

TEST(JournalFormat, DamageIsFound) {
    const std::string header = format_header(sample());
    std::string flipped = full_record();
    // The record keeps its old checksum and others follow it, so this cannot pass for a cut-off
    // last line.
    flipped[header.size() + 5] ^= 1;  // inside the first "try" record
    std::string wrong_sum = header;
    // The byte before the final newline is the last hex digit. Swapping 0 for 1, or anything else
    // for 0, makes sure it changes.
    wrong_sum[wrong_sum.size() - 2] = wrong_sum[wrong_sum.size() - 2] == '0' ? '1' : '0';
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not a journal", "hello world 00000000\n"},
        {"header cut short", header.substr(0, header.find("file"))},
        {"a changed byte", flipped},
        {"a wrong checksum", wrong_sum},
        {"a newer version", record("filora-journal 2") + header.substr(header.find('\n') + 1)},
        {"an index past the files", header + format_try(3, "/x")},
        {"done before try", header + format_done(0)},
        {"two tries of one file", header + format_try(0, "/x") + format_try(0, "/y")},
        {"an unknown record", header + record("undono")},
        {"a count past the content", record("filora-journal 1") + record("time 1") + record("folder %") +
                                         record("count 99999999999")},
        {"a record without its checksum", header + "undone\n"},
        {"an empty line in the middle", header + "\n" + format_undone()},
    };
    // Cases built with record carry a correct checksum, so their content alone must get them
    // refused. Index 3 is the first one past the three files of sample.
    for (const auto& c : cases) {
        const ParseResult r = parse_batch(c.content);
        EXPECT_FALSE(r.batch) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

}  // namespace
