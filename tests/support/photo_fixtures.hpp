#pragma once
// Photos as cameras write them, made in the test: EXIF blocks built by
// libexif itself, and the JPEG around them.
#include <libexif/exif-data.h>

#include <string>
#include <vector>

namespace testsupport {

struct Tag {
    ExifIfd ifd;
    ExifTag tag;
    std::string value;  // 19 characters, as the date tags are
};

// "Exif\0\0" and the TIFF structure with the given ASCII tags.
std::string exif_block(const std::vector<Tag>& tags, ExifByteOrder order = EXIF_BYTE_ORDER_INTEL);

// A JPEG marker segment: marker, length, body.
std::string segment(unsigned char marker, const std::string& body);

// SOI, a JFIF APP0, an XMP APP1 (not EXIF), the EXIF APP1 (none when
// `exif` is empty), a short scan, EOI.
std::string jpeg(const std::string& exif);

// A JPEG whose DateTimeOriginal reads `taken` ("YYYY:MM:DD hh:mm:ss").
std::string photo_taken_at(const std::string& taken);

}  // namespace testsupport
