/*
 * Builds small JPEG files in memory. libexif serialises the tags into an EXIF block, segment()
 * frames each piece with its marker and length, and jpeg() joins the pieces in file order.
 */
#include "support/photo_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

std::string exif_block(const std::vector<Tag>& tags, ExifByteOrder order) {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, order);
    for (const Tag& t : tags) {
        ExifEntry* entry = exif_entry_new();
        // The entry joins its IFD first, since libexif initialises an entry through its parent and
        // does nothing without one.
        exif_content_add_entry(data->ifd[t.ifd], entry);
        exif_entry_initialize(entry, t.tag);
        EXPECT_EQ(entry->size, t.value.size() + 1);
        std::memcpy(entry->data, t.value.c_str(), entry->size);
        exif_entry_unref(entry);
    }
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    std::string out(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    exif_data_unref(data);
    return out;
}

std::string segment(unsigned char marker, const std::string& body) {
    // The length counts its own two bytes but not the marker, high byte first: a 14-byte body
    // gives n = 16, stored as 00 10.
    const std::size_t n = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(n >> 8), static_cast<char>(n & 255)} + body;
}

std::string jpeg(const std::string& exif) {
    std::string out("\xFF\xD8", 2);
    out += segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    out += segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33));
    if (!exif.empty()) out += segment(0xE1, exif);
    out += segment(0xDA, std::string("\1\1\0\0\77\0", 6));
    // FF 00 inside scan data is an escaped FF, which a reader must not take for a marker.
    out += std::string("\x12\x34\xFF\x00\x56", 5);
    out += std::string("\xFF\xD9", 2);
    return out;
}

std::string photo_taken_at(const std::string& taken) {
    return jpeg(exif_block({{EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, taken}}));
}

}  // namespace testsupport
