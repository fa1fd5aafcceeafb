// The rename journal's records: what is written reads back byte for byte, a
// crash's cut-off last line is no damage, and anything else that is off is.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rename/core/journal_format.hpp"

namespace {

using namespace renaming::journal;

// An empty planned path stands for no prediction. Once written and read back, such an entry has
// its asked path as the plan.
Entry entry(std::string old_path, std::string asked, std::string planned = {}) {
    Entry e;
    e.old_path = std::move(old_path);
    e.asked_path = std::move(asked);
    e.planned_path = std::move(planned);
    return e;
}

// The paths are chosen to strain the escaping: spaces, Chinese characters, a newline inside a
// name, and a literal %20 that must not turn into a space. The first entry has a plan that differs
// from what was asked, the other two have none.
Batch sample() {
    Batch b;
    b.time = 1781234567;
    b.folder = "/home/u/照片 2024";
    b.entries = {entry("/home/u/照片 2024/a b.jpg", "/home/u/照片 2024/x.jpg", "/home/u/照片 2024/x_1.jpg"),
                 entry(std::string("/home/u/照片 2024/\xed\xb2\x80%20.txt"), "/home/u/照片 2024/\n.txt"),
                 entry("/home/u/照片 2024/c", "/home/u/照片 2024/d")};
    return b;
}

// A line as the journal writes it, whatever its body.
std::string record(const std::string& body) {
    // A space, eight hex digits, a newline and the final NUL take 11 bytes, so 16 are enough.
    char sum[16];
    std::snprintf(sum, sizeof sum, " %08x\n", crc32(body));
    return body + sum;
}

// The bare word is accepted after a format 1 header, but the same line in a format 2 journal makes
// the whole batch unreadable.
std::string format_undone_v1() { return record("undone"); }

// Takes the three files to different ends: the first is renamed and put back, the second is tried
// and fails, the third is never touched. A mark that lands on the wrong entry therefore shows.
std::string full_record() {
    return format_header(sample()) + format_try(0, "/home/u/照片 2024/x_1.jpg") + format_done(0) +
           format_try(1, "/home/u/照片 2024/\n.txt") + format_failed(1) + format_back(0);
}

TEST(JournalFormat, FieldsComeBackByteForByte) {
    const std::vector<std::string> fields = {
        "", " ", "%", "%41", "a b\tc\nd\re", std::string("\0x", 2), "\xff\xfe\x80", "照片.jpg", "~!", "\x7f",
    };
    // Records are split at blanks and line ends, so an escaped field may contain neither. The
    // literal "%41" has to come back as three characters, not as "A".
    for (const auto& f : fields) {
        const std::string escaped = escape_field(f);
        EXPECT_EQ(escaped.find_first_of(" \n\r\t"), std::string::npos) << escaped;
        EXPECT_EQ(unescape_field(escaped), f) << escaped;
    }
}

TEST(JournalFormat, MalformedFieldsAreRefused) {
    // These are texts the escaping does not produce: escapes cut short, digits that are not hex, a
    // raw space and a raw byte beyond ASCII.
    for (const char* f : {"%4", "%zz", "a%", "%%", "a b", "\x80"}) EXPECT_FALSE(unescape_field(f)) << f;
}

TEST(JournalFormat, ChecksumIsCrc32) {
    // The usual check value for CRC-32. The hand-made records here take their sums from the same
    // function as the reader, so a wrong checksum could agree with itself everywhere else.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32(""), 0u);
}

TEST(JournalFormat, ARecordReadsBackWithItsMarks) {
    const ParseResult r = parse_batch(full_record());
    ASSERT_TRUE(r.batch) << r.error;
    EXPECT_FALSE(r.cut_short);
    const Batch& b = *r.batch;
    EXPECT_EQ(b.time, 1781234567);
    EXPECT_EQ(b.folder, sample().folder);
    ASSERT_EQ(b.entries.size(), 3u);
    EXPECT_EQ(b.entries[1].old_path, sample().entries[1].old_path);
    EXPECT_EQ(b.entries[1].asked_path, sample().entries[1].asked_path);
    EXPECT_EQ(b.entries[0].tried_path, "/home/u/照片 2024/x_1.jpg");
    // Putting a file back adds a mark and does not clear the earlier one: done and restored are
    // both set.
    EXPECT_TRUE(b.entries[0].done);
    EXPECT_TRUE(b.entries[0].restored);
    EXPECT_EQ(b.entries[0].planned_path, "/home/u/照片 2024/x_1.jpg");
    EXPECT_EQ(b.entries[1].planned_path, b.entries[1].asked_path) << "no prediction: the asked path";
    EXPECT_EQ(b.entries[1].tried_path, "/home/u/照片 2024/\n.txt");
    EXPECT_FALSE(b.entries[1].done);
    EXPECT_TRUE(b.entries[1].failed);
    EXPECT_FALSE(b.entries[2].tried_path);
    EXPECT_FALSE(b.undone);
}

// Journals written before the plan and both ends of a hop were recorded.
TEST(JournalFormat, AFormatOneJournalStillReads) {
    // In format 1 a file line holds two paths and a hop line one. The plan is therefore filled in
    // from the asked path, and the start of the hop stays empty.
    const std::string v1 = record("filora-journal 1") + record("time 5") + record("folder /d") + record("count 2") +
                           record("file /d/a /d/b") + record("file /d/c /d/e") + record("try 0 /d/b") +
                           record("done 0") + record("hop 1 /d/.filora-tmp-1") + record("hopped 1") +
                           record("back 0") + record("undone");
    const ParseResult r = parse_batch(v1);
    ASSERT_TRUE(r.batch) << r.error;
    const Batch& b = *r.batch;
    EXPECT_EQ(b.entries[0].planned_path, "/d/b");
    EXPECT_TRUE(b.entries[0].restored);
    EXPECT_EQ(b.entries[1].hop_path, "/d/.filora-tmp-1");
    EXPECT_FALSE(b.entries[1].hop_from);
    EXPECT_TRUE(b.entries[1].hopped);
    EXPECT_TRUE(b.undone);
    // Records of the newer format are not format 1's.
    EXPECT_FALSE(parse_batch(v1 + record("failed 1")).batch);
    EXPECT_FALSE(parse_batch(v1 + record("hop 1 /d/c /d/x")).batch);
    EXPECT_FALSE(parse_batch(format_header(sample()) + format_undone_v1()).batch) << "undone in format 2";
}

// A file that opened a ring: its temporary name, then its final one, and a
// file of a ring that could not close, put back where it was.
TEST(JournalFormat, HopsReadBackInTheirOrderWithTheTry) {
    // The order of the records carries meaning: file 0 hops first and is tried afterwards, file 2
    // is renamed first and hops back afterwards. The local name hides the helper function record()
    // in this test.
    const std::string record =
        format_header(sample()) +
        format_hop(0, "/home/u/照片 2024/a b.jpg", "/home/u/照片 2024/.a b.jpg.tmp 1") + format_hopped(0) +
        format_try(0, "/home/u/照片 2024/x.jpg") + format_try(2, "/d") + format_done(2) +
        format_hop(2, "/d", "/home/u/照片 2024/c");
    const ParseResult r = parse_batch(record);
    ASSERT_TRUE(r.batch) << r.error;
    const Batch& b = *r.batch;
    EXPECT_EQ(b.entries[0].hop_path, "/home/u/照片 2024/.a b.jpg.tmp 1");
    EXPECT_EQ(b.entries[0].hop_from, "/home/u/照片 2024/a b.jpg");
    EXPECT_EQ(b.entries[2].hop_from, "/d");
    EXPECT_TRUE(b.entries[0].hopped);
    // hop_last tells which came later, the hop or the try. It is false for file 0, whose try
    // follows its hop, and true for file 2.
    EXPECT_FALSE(b.entries[0].hop_last);
    EXPECT_EQ(b.entries[0].tried_path, "/home/u/照片 2024/x.jpg");
    EXPECT_FALSE(b.entries[0].done);
    EXPECT_FALSE(b.entries[1].hop_path);
    EXPECT_EQ(b.entries[2].hop_path, "/home/u/照片 2024/c");
    // The hop of file 2 was announced but has no record of having finished, so its path is known
    // while hopped stays false.
    EXPECT_FALSE(b.entries[2].hopped);
    EXPECT_TRUE(b.entries[2].hop_last);
    EXPECT_TRUE(b.entries[2].done);

    // A finished hop needs an announced one before it and can be recorded once per hop.
    EXPECT_FALSE(parse_batch(format_header(sample()) + format_hopped(0)).batch) << "hopped before hop";
    EXPECT_FALSE(
        parse_batch(format_header(sample()) + format_hop(0, "/w", "/x") + format_hopped(0) + format_hopped(0)).batch)
        << "hopped twice";
}

TEST(JournalFormat, ACrashCutsOnlyTheLastRecord) {
    // The cut must stay inside the last record, because the header and the try before it have to
    // survive. Despite its name, keep is the number of bytes taken off. At 1 just the newline is
    // missing, and the record still doesn't count, though its body and checksum are complete.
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
    // full_record() begins with this same header, so the offset falls inside the record after it.
    // Flipping one bit leaves the line's checksum wrong, and since more lines follow, it can't
    // pass for a crash's cut-off end.
    flipped[header.size() + 5] ^= 1;  // inside the first "try" record
    std::string wrong_sum = header;
    // The last byte is the newline, so the one before it is the final checksum digit. Choosing
    // between 0 and 1 makes sure that the digit really changes.
    wrong_sum[wrong_sum.size() - 2] = wrong_sum[wrong_sum.size() - 2] == '0' ? '1' : '0';
    // Lines made by record() or the format functions carry correct checksums, so rows such as
    // "undono" or done before try are refused for what they say, not for their sum. The order for
    // a file is try, then either done or failed, and a second try is refused too. Indexes start at
    // 0, so with three files index 3 is already past the end.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not a journal", "hello world 00000000\n"},
        {"header cut short", header.substr(0, header.find("file"))},
        {"a changed byte", flipped},
        {"a wrong checksum", wrong_sum},
        {"a newer version", record("filora-journal 3") + header.substr(header.find('\n') + 1)},
        {"failed before try", header + format_failed(0)},
        {"done after failed", header + format_try(0, "/x") + format_failed(0) + format_done(0)},
        {"a hop with one end", header + record("hop 0 /x")},
        {"a format 1 file line in format 2", record("filora-journal 2") + record("time 1") + record("folder %") +
                                                 record("count 1") + record("file /a /b")},
        // 300,000,000 files claimed by a file of a few lines: refused, nothing reserved.
        {"a count the file cannot hold", record("filora-journal 2") + record("time 1") + record("folder %") +
                                             record("count 300000000") + std::string(4096, 'x')},
        {"an index past the files", header + format_try(3, "/x")},
        {"done before try", header + format_done(0)},
        {"two tries of one file", header + format_try(0, "/x") + format_try(0, "/y")},
        {"an unknown record", header + record("undono")},
        {"a count past the content", record("filora-journal 1") + record("time 1") + record("folder %") +
                                         record("count 99999999999")},
        {"a record without its checksum", header + "undone\n"},
        {"an empty line in the middle", header + "\n" + format_done(0)},
    };
    for (const auto& c : cases) {
        // A refusal has to come with a reason, so both the missing batch and the error text are
        // checked.
        const ParseResult r = parse_batch(c.content);
        EXPECT_FALSE(r.batch) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }
}

// Undo moves only what a batch moved: every path of a file's entry is one
// plain name in the folder of its old path.
TEST(JournalFormat, PathsOutsideTheirFolderMakeTheBatchDamaged) {
    // Builds a batch with one change to its first entry, so a fault can come from that change
    // alone. Empty plans are filled in beforehand, which gives the batch the shape it has after
    // being read from a journal.
    const auto with = [](auto change) {
        Batch b = sample();
        for (auto& e : b.entries)
            if (e.planned_path.empty()) e.planned_path = e.asked_path;
        change(b.entries[0]);
        return b;
    };
    // The rows reach every path of an entry: old, asked, planned, tried and both ends of a hop.
    // Comparing the beginning of the path would not be enough, since "/home/u/照片 2024/../x.jpg"
    // starts with the right folder and still leads out of it.
    const struct {
        const char* what;
        Batch batch;
        bool damaged;
    } cases[] = {
        {"all in the folder", with([](Entry&) {}), false},
        {"a temporary name in the folder", with([](Entry& e) { e.hop_path = "/home/u/照片 2024/.filora-tmp-1"; }), false},
        {"an asked path in a sub-folder", with([](Entry& e) { e.asked_path = "/home/u/照片 2024/sub/x.jpg"; }), true},
        {"a planned path in the parent", with([](Entry& e) { e.planned_path = "/home/u/x.jpg"; }), true},
        {"a tried path through ..", with([](Entry& e) { e.tried_path = "/home/u/照片 2024/../x.jpg"; }), true},
        {"a tried path that is ..", with([](Entry& e) { e.tried_path = "/home/u/照片 2024/.."; }), true},
        {"a tried path that is .", with([](Entry& e) { e.tried_path = "/home/u/照片 2024/."; }), true},
        {"a hop elsewhere", with([](Entry& e) { e.hop_path = "/tmp/x"; }), true},
        {"a hop from elsewhere", with([](Entry& e) { e.hop_from = "/etc/passwd"; }), true},
        {"the folder itself", with([](Entry& e) { e.tried_path = "/home/u/照片 2024/"; }), true},
        {"an old path with a .. step", with([](Entry& e) { e.old_path = "/home/u/../u/照片 2024/a b.jpg"; }), true},
        {"a relative old path", with([](Entry& e) { e.old_path = "a b.jpg"; }), true},
        {"a NUL in a name", with([](Entry& e) { e.asked_path = std::string("/home/u/照片 2024/x") + '\0' + "y"; }), true},
        {"a forbidden character", with([](Entry& e) { e.asked_path = "/home/u/照片 2024/x:y"; }), true},
        {"another separator", with([](Entry& e) { e.asked_path = "/home/u/照片 2024/x\\y"; }), true},
    };
    for (const auto& c : cases) {
        // The separators and forbidden characters are passed in, so the stricter rules apply on
        // whatever system the test runs. With the backslash as a separator, "x\y" is a step into a
        // sub-folder and not a plain name. An empty result means no fault.
        const std::string fault = path_fault(c.batch, "/\\", ":");
        EXPECT_EQ(!fault.empty(), c.damaged) << c.what << ": " << fault;
    }
}

}  // namespace
