#include <gtest/gtest.h>

#include <libexif/exif-data.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_system.hpp"
#include "rename/services/photo_dates.hpp"
#include "rename/services/preview_files.hpp"
#include "support/photo_fixtures.hpp"
#include "support/temp_dir.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using testsupport::exif_block;
using testsupport::jpeg;
using testsupport::segment;
using testsupport::Tag;
using renaming::exif_date_seconds;
using renaming::photo_taken_in;

// 2023-08-15 09:30:05 and 2024-02-29 23:59:59, counted by hand from 1970.
constexpr std::int64_t kAugust = 19584LL * 86400 + 9 * 3600 + 30 * 60 + 5;
// 1 January 2024 is day 19723, and 31 + 28 days later comes 29 February, day 19782. The text names
// no time zone, so the clock time is counted as it is written.
constexpr std::int64_t kLeapDay = 19782LL * 86400 + 23 * 3600 + 59 * 60 + 59;

// A refused text gives an empty optional rather than a special number, because -1 is a real
// answer: the last second of 1969. Both separators of the day may be colons or both dashes, but
// not one of each. 1900 was no leap year, so its 29 February is refused and its 1 March is day
// -25508. One NUL after the text is accepted, an extra digit is not.
TEST(ExifDateSeconds, ReadsRealMomentsAndRefusesTheRest) {
    const struct {
        std::string_view text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"1970:01:01 00:00:00", 0},
        {"2023:08:15 09:30:05", kAugust},
        {"2024:02:29 23:59:59", kLeapDay},
        {std::string_view("2023:08:15 09:30:05\0", 20), kAugust},
        {"2023-08-15 09:30:05", kAugust},
        {"1969:12:31 23:59:59", -1},
        {"1900:03:01 00:00:00", -25508LL * 86400},
        {"0000:00:00 00:00:00", std::nullopt},
        {"    :  :     :  :  ", std::nullopt},
        {"", std::nullopt},
        {"2023:08:15", std::nullopt},
        {"2023:02:29 12:00:00", std::nullopt},
        {"1900:02:29 12:00:00", std::nullopt},
        {"2023:13:01 12:00:00", std::nullopt},
        {"2023:04:31 12:00:00", std::nullopt},
        {"2023:08:15 24:00:00", std::nullopt},
        {"2023:08:15 12:60:00", std::nullopt},
        {"2023:08:15 12:00:60", std::nullopt},
        {"2023:08:1a 12:00:00", std::nullopt},
        {"2023:08-15 12:00:00", std::nullopt},
        {"2023:08:15T12:00:00", std::nullopt},
        {"2023:08:15 12:00:001", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(exif_date_seconds(c.text), c.seconds) << c.text;
}

// Puts the high byte first whatever the order of the machine, as the boxes of a HEIC file need.
std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string box(const std::string& type, const std::string& content) {
    // The size counts the whole box, including its own four bytes and the four of the type: 16
    // bytes of content give a size of 24.
    return be32(static_cast<std::uint32_t>(content.size() + 8)) + type + content;
}
// Adds one version byte and three zero flag bytes in front of the content, so the header takes 12
// bytes in all.
std::string full_box(const std::string& type, unsigned version, const std::string& content) {
    return box(type, std::string(1, static_cast<char>(version)) + std::string(3, '\0') + content);
}

// A HEIC laid out as phones write one: ftyp, meta (hdlr, iinf, iloc) naming
// an image item and the Exif item, then mdat holding both.
std::string heic(const std::string& exif) {
    const std::string ftyp = box("ftyp", "heic" + be32(0) + "mif1heic");
    const std::string image = "not really an image";
    const std::string exif_item = be32(6) + exif;  // the TIFF header comes after "Exif\0\0"
    const std::string hdlr = full_box("hdlr", 0, be32(0) + "pict" + std::string(13, '\0'));
    // Two entries: item 1 is the image and item 2 the Exif block. Each has an empty name, written
    // as a single NUL. The same ids come back in iloc, which is how a reader gets from the type
    // "Exif" to a place in the file.
    const std::string iinf = full_box("iinf", 0, be16(2) + full_box("infe", 2, be16(1) + be16(0) + "hvc1" + '\0') +
                                                     full_box("infe", 2, be16(2) + be16(0) + "Exif" + '\0'));
    auto iloc = [](std::uint32_t image_at, std::uint32_t image_size, std::uint32_t exif_at, std::uint32_t exif_size) {
        // The first two bytes announce four-byte offsets, four-byte lengths and no base offset,
        // which must match the be32 values that follow. The explicit length of 2 keeps the NUL.
        // Each item then has one extent, given as offset and length.
        return full_box("iloc", 0, std::string("\x44\x00", 2) + be16(2) + be16(1) + be16(0) + be16(1) +
                                       be32(image_at) + be32(image_size) + be16(2) + be16(0) + be16(1) + be32(exif_at) +
                                       be32(exif_size));
    };
    // The offsets depend on the size of meta, which itself contains them. Since they have a fixed
    // width, a first build with zeros has the same size as the final one.
    const std::size_t meta_size = full_box("meta", 0, hdlr + iinf + iloc(0, 0, 0, 0)).size();
    // The extra 8 skips the header of mdat, so this is where its content starts, counted from the
    // beginning of the file.
    const std::uint32_t mdat_at = static_cast<std::uint32_t>(ftyp.size() + meta_size + 8);
    const std::string meta =
        full_box("meta", 0,
                 hdlr + iinf +
                     iloc(mdat_at, static_cast<std::uint32_t>(image.size()),
                          mdat_at + static_cast<std::uint32_t>(image.size()), static_cast<std::uint32_t>(exif_item.size())));
    // The image must come before the Exif item, because the Exif offset was computed as the start
    // of mdat's content plus the image size.
    return ftyp + meta + box("mdat", image + exif_item);
}

const std::string kAugustText = "2023:08:15 09:30:05";
// As long as kAugustText, so photos that differ only in this text have the same size; the cache
// test depends on that.
const std::string kOtherText = "2001:01:01 01:01:01";

std::string taken_photo() { return jpeg(exif_block({{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, kAugustText}})); }

TEST(PhotoTakenIn, FindsTheCameraDateInEachKindOfPhotoAndNothingElse) {
    // The two tags hold different dates, so reading DateTime instead of DateTimeOriginal gives a
    // wrong number and not the right one by luck.
    const std::string both = exif_block({{EXIF_IFD_0, EXIF_TAG_DATE_TIME, kOtherText},
                                         {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, kAugustText}});
    const std::string only_saved = exif_block({{EXIF_IFD_0, EXIF_TAG_DATE_TIME, kOtherText}});
    const std::string motorola =
        exif_block({{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, kAugustText}}, EXIF_BYTE_ORDER_MOTOROLA);
    const std::string zero = exif_block({{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, "0000:00:00 00:00:00"}});
    const std::string whole = taken_photo();
    // Several cases are cut from the blocks above. Dropping the first 6 bytes, "Exif" and two
    // NULs, leaves a plain TIFF. Bytes 10 to 13 of the block are the offset of the first IFD,
    // after those 6 bytes and 4 of TIFF header, so overwriting them points far past the end. The
    // late EXIF case removes the two-byte end marker, adds the segment and puts the marker back. A
    // segment length of 1 is impossible, since the length counts its own two bytes.
    const struct {
        const char* what;
        std::string bytes;
        std::optional<std::int64_t> taken;
    } cases[] = {
        {"JPEG with DateTimeOriginal and DateTime", jpeg(both), kAugust},
        {"JPEG, big-endian EXIF", jpeg(motorola), kAugust},
        {"JPEG with only DateTime", jpeg(only_saved), std::nullopt},
        {"JPEG with a zero date", jpeg(zero), std::nullopt},
        {"JPEG without EXIF", jpeg(""), std::nullopt},
        {"JPEG whose EXIF comes after the scan", jpeg("").substr(0, jpeg("").size() - 2) + segment(0xE1, both) + "\xFF\xD9",
         std::nullopt},
        {"TIFF, little-endian", both.substr(6), kAugust},
        {"TIFF, big-endian", motorola.substr(6), kAugust},
        {"HEIC", heic(both), kAugust},
        {"HEIC with only DateTime", heic(only_saved), std::nullopt},
        {"JPEG cut inside its EXIF", whole.substr(0, whole.find("Exif") + 40), std::nullopt},
        {"JPEG cut inside a segment length", whole.substr(0, 5), std::nullopt},
        {"segment length under two", std::string("\xFF\xD8\xFF\xE1\x00\x01", 6) + whole.substr(2), std::nullopt},
        {"EXIF block with its IFD offset out of range",
         jpeg(both.substr(0, 10) + std::string("\xFF\xFF\xFF\x7F", 4) + both.substr(14)), std::nullopt},
        {"HEIC cut inside its meta box", heic(both).substr(0, 60), std::nullopt},
        {"plain text", "2023:08:15 09:30:05 is not a photo", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(photo_taken_in(c.bytes), c.taken) << c.what;
}

// Every prefix of a photo is a damaged photo: nothing, never a crash, and
// never a date other than the photo's.
TEST(PhotoTakenIn, EveryCutOfAPhotoGivesItsDateOrNothing) {
    const std::string exif = exif_block({{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, kAugustText}});
    for (const std::string& whole : {jpeg(exif), heic(exif), exif.substr(6)}) {
        // Starts with the empty prefix and stops one byte short of the whole photo.
        for (std::size_t n = 0; n < whole.size(); ++n) {
            const auto taken = photo_taken_in(whole.substr(0, n));
            if (taken) EXPECT_EQ(*taken, kAugust) << n;
        }
        std::string flipped = whole;
        // Inverts one byte at a time and restores it, so each try has a single damaged byte. The
        // answer is dropped because a changed digit may well give another date; the point is that
        // the call returns.
        for (std::size_t i = 0; i < flipped.size(); ++i) {
            flipped[i] = static_cast<char>(~flipped[i]);
            (void)photo_taken_in(flipped);
            flipped[i] = whole[i];
        }
    }
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing status
// is reported and then replaced by zeros, so the optional is not read while empty.
renaming::PreviewFile status_of(const std::filesystem::path& path) {
    const auto s = platform::status(path);
    EXPECT_TRUE(s) << path;
    return {s ? s->size : 0, s ? s->mtime : 0, std::nullopt};
}

TEST(PhotoDateCache, ReadsFilesByAnyNameThroughTheirStatus) {
    testsupport::TempDir dir;
    const std::string photo = taken_photo();
    struct Case {
        std::filesystem::path name;
        std::string bytes;
        std::optional<std::int64_t> taken;
    };
    // Entry i describes files[i], so whatever is added to one list below must be added to the
    // other in the same order.
    std::vector<Case> cases = {
        {std::filesystem::path(u8"假期照片 2023.jpg"), photo, kAugust},
        {"plain.jpg", photo, kAugust},
        {"notes.txt", "hello", std::nullopt},
        {"no-date.jpg", jpeg(""), std::nullopt},
    };
#ifndef _WIN32
    // These bytes are not valid UTF-8, so the name has to survive the way to text and back for the
    // photo to be opened.
    cases.push_back({std::filesystem::path(std::string("\xB4\xF3\xCD\xBC.jpg")), photo, kAugust});  // GBK bytes
#endif
    std::vector<std::string> files;
    for (const auto& c : cases) files.push_back(platform::path_to_text(dir.write(c.name, c.bytes)));
    files.push_back(platform::path_to_text(dir.mkdir("folder.jpg")));
    // Added only after the loop that writes the cases, which would otherwise try to write a file
    // of this name.
    cases.push_back({"folder.jpg", "", std::nullopt});
#ifndef _WIN32
    // A named pipe opened for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.jpg").c_str(), 0600), 0);
    files.push_back(platform::path_to_text(dir.path() / "pipe.jpg"));
    cases.push_back({"pipe.jpg", "", std::nullopt});
#endif
    // Has no entry in cases, so files is one longer and the loop below stops before it.
    files.push_back(platform::path_to_text(dir.path() / "gone.jpg"));

    auto found = renaming::read_preview_files(files);
    renaming::PhotoDateCache cache;
    // Fills the taken field of the entries that read_preview_files produced.
    renaming::read_photo_dates(files, found, cache);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The folder and the pipe must have a status too; it is only their date that is missing.
        ASSERT_TRUE(found[i]) << files[i];
        EXPECT_EQ(found[i]->taken, cases[i].taken) << files[i];
    }
    // A file that does not exist has no entry at all, and reading the dates must leave it that
    // way.
    EXPECT_FALSE(found.back());
    // A file whose status was read but which went before its photo was.
    EXPECT_EQ(cache.taken(files.back(), {photo.size(), 0, std::nullopt}), std::nullopt);
}

// Asked one file at a time, or for a list whose known dates are filled first.
std::optional<std::int64_t> ask_one(renaming::PhotoDateCache& cache, const std::string& path,
                                    const renaming::PreviewFile& status) {
    return cache.taken(path, status);
}
// Has the same signature as ask_one, so the test can run both ways of asking through one loop.
std::optional<std::int64_t> ask_list(renaming::PhotoDateCache& cache, const std::string& path,
                                     const renaming::PreviewFile& status) {
    const std::vector<std::string> files = {path};
    // The status goes in without a date, so the answer has to come from the cache or from the
    // file.
    std::vector<std::optional<renaming::PreviewFile>> found = {status};
    renaming::read_photo_dates(files, found, cache);
    return found[0]->taken;
}

TEST(PhotoDateCache, KeepsADateUntilTheFileChanges) {
    testsupport::TempDir dir;
    const std::string first = taken_photo();
    const std::string second = jpeg(exif_block({{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, kOtherText}}));
    // With different sizes, the case of an unchanged file would claim a status that the file on
    // disk does not have.
    ASSERT_EQ(first.size(), second.size());
    // The two numbers are added to the status that is passed in, not to the file. The expected
    // date tells where the answer came from: kAugust was remembered, the other date was read anew.
    const struct {
        const char* what;
        std::int64_t more_bytes, later;
        std::optional<std::int64_t> taken;
    } changes[] = {
        {"same size and time", 0, 0, kAugust},
        {"another time", 0, 60, exif_date_seconds(kOtherText)},
        {"another size", 1, 0, exif_date_seconds(kOtherText)},
    };
    for (auto ask : {ask_one, ask_list}) {
        for (const auto& c : changes) {
            const auto path = dir.write("p.jpg", first);
            const std::string text = platform::path_to_text(path);
            // A new cache for each case, so that a date left by the case before cannot answer.
            renaming::PhotoDateCache cache;
            const auto old_time = std::filesystem::last_write_time(path);
            const auto status = status_of(path);
            // This first question puts the date of the first photo into the cache.
            ASSERT_EQ(ask(cache, text, status), kAugust);
            // Other bytes under the same size and time are not read.
            dir.write("p.jpg", second);
            // The second write moved the file's time. Setting it back makes the disk agree with
            // the status claimed in the unchanged case.
            std::filesystem::last_write_time(path, old_time);
            const renaming::PreviewFile changed{status.size + c.more_bytes, status.mtime + c.later, std::nullopt};
            // In the unchanged case the file already holds the other date, so kAugust can only
            // come from the cache.
            EXPECT_EQ(ask(cache, text, changed), c.taken) << c.what;
        }
    }
}

// Enough photos to be read by several threads: each keeps its own date.
TEST(PhotoDateCache, ManyFilesReadSideBySideKeepTheirOwnDates) {
    testsupport::TempDir dir;
    const std::string dated = taken_photo();
    const std::string plain = jpeg("");
    std::vector<std::string> files;
    // Each third file, starting with the first, has no date: 500 plain photos among 1000 dated
    // ones. A date stored under a neighbour's index would show up in the check.
    for (std::size_t i = 0; i < 1500; ++i)
        files.push_back(platform::path_to_text(dir.write("p" + std::to_string(i) + ".jpg", i % 3 ? dated : plain)));
    auto found = renaming::read_preview_files(files);
    renaming::PhotoDateCache cache;
    // The second round meets a filled cache and entries that already have their dates, and must
    // give the same answers, including none for the plain photos.
    for (int round = 0; round < 2; ++round) {
        renaming::read_photo_dates(files, found, cache);
        for (std::size_t i = 0; i < files.size(); ++i)
            ASSERT_EQ(found[i]->taken, i % 3 ? std::optional<std::int64_t>(kAugust) : std::nullopt) << files[i];
    }
}

}  // namespace
