#include "rename/services/photo_dates.hpp"

#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/services/file_names.hpp"
#include "platform/services/file_reading.hpp"
#include "platform/services/parallel.hpp"

namespace renaming {

namespace {

// What a photo's date may cost to find: a JPEG's segments before the image
// data are walked, a TIFF's first bytes are parsed, a HEIF's boxes up to its
// item table. Every read is bounded so a damaged or hostile file costs no
// more than a healthy one. libexif parses no more than 0xfffe bytes of an
// EXIF block, so a TIFF is read that far and no further.
constexpr std::size_t kTiffBytes = 0xfffe - 6;
constexpr std::size_t kMaxSegments = 64;
constexpr std::size_t kMaxBoxes = 64;
constexpr std::size_t kMaxMetaBytes = 1u << 20;
constexpr std::size_t kMaxExifItemBytes = 1u << 20;

// Reads pieces of a file or of a buffer alike: read(offset, count) gives up
// to count bytes, fewer at the end.
template <class Read>
struct Source {
    Read read;
    std::uint64_t size;
};

unsigned be16(std::string_view b, std::size_t at) {
    return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (static_cast<std::uint32_t>(be16(b, at)) << 16) | be16(b, at + 2);
}
std::uint64_t be_n(std::string_view b, std::size_t at, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<std::string_view> ascii_of(ExifEntry* e) {
    if (!e || !e->data || e->size == 0) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(e->data), e->size);
}

// `segment` starts with "Exif\0\0" and holds the TIFF structure.
std::optional<std::int64_t> taken_in_exif(std::string_view segment) {
    ExifData* data = exif_data_new();
    if (!data) return std::nullopt;
    // As the file has it: no tags dropped for sitting in an unusual place,
    // and none made up (the fix-ups would add a DateTime of today).
    exif_data_unset_option(data, EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data, reinterpret_cast<const unsigned char*>(segment.data()),
                        static_cast<unsigned>(segment.size()));
    std::optional<std::int64_t> out;
    for (ExifIfd ifd : {EXIF_IFD_EXIF, EXIF_IFD_0}) {
        if (const auto text = ascii_of(exif_content_get_entry(data->ifd[ifd], EXIF_TAG_DATE_TIME_ORIGINAL))) {
            out = exif_date_seconds(*text);
            if (out) break;
        }
    }
    exif_data_unref(data);
    return out;
}

const std::string_view kExifHeader("Exif\0\0", 6);

template <class Read>
std::optional<std::int64_t> taken_in_jpeg(Source<Read>& src) {
    std::uint64_t at = 2;
    for (std::size_t n = 0; n < kMaxSegments && at + 4 <= src.size; ++n) {
        const std::string head = src.read(at, 4);
        if (head.size() < 4 || static_cast<unsigned char>(head[0]) != 0xFF) return std::nullopt;
        const unsigned marker = static_cast<unsigned char>(head[1]);
        if (marker == 0xFF) {  // fill byte before a marker
            at += 1;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data or the end: no EXIF before it
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const unsigned length = be16(head, 2);
        if (length < 2) return std::nullopt;
        if (marker == 0xE1 && length >= 2 + kExifHeader.size()) {
            const std::string segment = src.read(at + 4, length - 2);
            if (segment.compare(0, kExifHeader.size(), kExifHeader) == 0) return taken_in_exif(segment);
        }
        at += 2 + length;
    }
    return std::nullopt;
}

template <class Read>
std::optional<std::int64_t> taken_in_tiff(Source<Read>& src) {
    std::string segment(kExifHeader);
    segment += src.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(src.size, kTiffBytes)));
    return taken_in_exif(segment);
}

struct Box {
    std::uint64_t at = 0;       // where its content starts
    std::uint64_t size = 0;     // of its content
    std::string type;
};

// The boxes one after another in [begin, end) of `b`.
std::vector<Box> boxes_in(std::string_view b, std::size_t begin, std::size_t end) {
    std::vector<Box> out;
    std::size_t at = begin;
    while (at + 8 <= end && out.size() < kMaxBoxes) {
        std::uint64_t size = be32(b, at);
        std::size_t header = 8;
        if (size == 1) {
            if (at + 16 > end) break;
            size = be_n(b, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        if (size < header || size > end - at) break;
        out.push_back({at + header, size - header, std::string(b.substr(at + 4, 4))});
        at += size;
    }
    return out;
}

// Where the Exif item of a HEIF 'meta' box's content lies in the file.
std::optional<std::pair<std::uint64_t, std::uint64_t>> exif_item_extent(std::string_view meta) {
    if (meta.size() < 4) return std::nullopt;
    std::optional<std::uint32_t> exif_id;
    std::string_view iloc;
    for (const Box& box : boxes_in(meta, 4, meta.size())) {
        const std::string_view content = meta.substr(box.at, box.size);
        if (box.type == "iinf" && content.size() >= 6) {
            const unsigned version = static_cast<unsigned char>(content[0]);
            const std::size_t first = version == 0 ? 6 : 8;
            for (const Box& infe : boxes_in(content, std::min(first, content.size()), content.size())) {
                const std::string_view e = content.substr(infe.at, infe.size);
                if (infe.type != "infe" || e.size() < 4) continue;
                const unsigned v = static_cast<unsigned char>(e[0]);
                if (v < 2) continue;
                const std::size_t id_size = v == 2 ? 2 : 4;
                if (e.size() < 4 + id_size + 2 + 4) continue;
                if (e.substr(4 + id_size + 2, 4) == "Exif") {
                    exif_id = static_cast<std::uint32_t>(be_n(e, 4, id_size));
                    break;
                }
            }
        } else if (box.type == "iloc") {
            iloc = content;
        }
    }
    if (!exif_id || iloc.size() < 8) return std::nullopt;
    const unsigned version = static_cast<unsigned char>(iloc[0]);
    if (version > 2) return std::nullopt;
    const unsigned offset_size = static_cast<unsigned char>(iloc[4]) >> 4;
    const unsigned length_size = static_cast<unsigned char>(iloc[4]) & 15;
    const unsigned base_size = static_cast<unsigned char>(iloc[5]) >> 4;
    const unsigned index_size = version >= 1 ? static_cast<unsigned char>(iloc[5]) & 15 : 0;
    for (unsigned s : {offset_size, length_size, base_size, index_size})
        if (s != 0 && s != 4 && s != 8) return std::nullopt;
    std::size_t at = 6;
    auto take = [&](std::size_t n, std::uint64_t& v) {
        if (at + n > iloc.size()) return false;
        v = be_n(iloc, at, n);
        at += n;
        return true;
    };
    std::uint64_t count = 0;
    if (!take(version < 2 ? 2 : 4, count)) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t id = 0, method = 0, reference = 0, base = 0, extents = 0;
        if (!take(version < 2 ? 2 : 4, id)) return std::nullopt;
        if (version >= 1 && !take(2, method)) return std::nullopt;
        if (!take(2, reference) || !take(base_size, base) || !take(2, extents)) return std::nullopt;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> first;
        for (std::uint64_t k = 0; k < extents; ++k) {
            std::uint64_t index = 0, offset = 0, length = 0;
            if (!take(index_size, index) || !take(offset_size, offset) || !take(length_size, length))
                return std::nullopt;
            if (k == 0) first = {base + offset, length};
        }
        // Only an item stored in the file itself, in one piece, is read.
        if (id == *exif_id) {
            if ((method & 15) != 0 || reference != 0 || extents != 1 || !first) return std::nullopt;
            return first;
        }
    }
    return std::nullopt;
}

template <class Read>
std::optional<std::int64_t> taken_in_heif(Source<Read>& src) {
    std::uint64_t at = 0;
    for (std::size_t n = 0; n < kMaxBoxes && at + 8 <= src.size; ++n) {
        const std::string head = src.read(at, 16);
        if (head.size() < 8) return std::nullopt;
        std::uint64_t size = be32(head, 0);
        std::uint64_t header = 8;
        if (size == 1) {
            if (head.size() < 16) return std::nullopt;
            size = be_n(head, 8, 8);
            header = 16;
        } else if (size == 0) {
            size = src.size - at;
        }
        if (size < header || size > src.size - at) return std::nullopt;
        if (head.compare(4, 4, "meta") == 0) {
            if (size - header > kMaxMetaBytes) return std::nullopt;
            const std::string meta = src.read(at + header, static_cast<std::size_t>(size - header));
            const auto extent = exif_item_extent(meta);
            if (!extent || extent->first >= src.size) return std::nullopt;
            std::uint64_t length = extent->second == 0 ? src.size - extent->first : extent->second;
            if (length > kMaxExifItemBytes || length < 4) return std::nullopt;
            const std::string item = src.read(extent->first, static_cast<std::size_t>(length));
            if (item.size() < 4) return std::nullopt;
            // The item opens with the offset of the TIFF header, past any
            // "Exif\0\0" in front of it.
            const std::uint64_t tiff = 4 + static_cast<std::uint64_t>(be32(item, 0));
            if (tiff >= item.size()) return std::nullopt;
            return taken_in_exif(std::string(kExifHeader) + item.substr(static_cast<std::size_t>(tiff)));
        }
        at += size;
    }
    return std::nullopt;
}

template <class Read>
std::optional<std::int64_t> taken_in(Source<Read> src) {
    const std::string head = src.read(0, 12);
    if (head.size() < 4) return std::nullopt;
    if (static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xD8)
        return taken_in_jpeg(src);
    if (head.compare(0, 4, std::string_view("II*\0", 4)) == 0 || head.compare(0, 4, std::string_view("MM\0*", 4)) == 0)
        return taken_in_tiff(src);
    if (head.size() >= 12 && head.compare(4, 4, "ftyp") == 0) return taken_in_heif(src);
    return std::nullopt;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<std::int64_t> exif_date_seconds(std::string_view text) {
    // Cameras write colons; some programs write the date with dashes or slashes.
    if (text.size() < 19) return std::nullopt;
    const char date_sep = text[4];
    if ((date_sep != ':' && date_sep != '-' && date_sep != '/') || text[7] != date_sep || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t n) -> std::optional<unsigned> {
        unsigned v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            v = v * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return v;
    };
    const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
               s = number(17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*y == 0 || *mo < 1 || *mo > 12 || *d < 1 || *d > kDays[*mo - 1] + (*mo == 2 && leap(*y)) || *h > 23 ||
        *mi > 59 || *s > 59)
        return std::nullopt;
    // What follows may be a terminating NUL and padding, never more digits.
    for (char c : text.substr(19))
        if (c != '\0' && c != ' ') return std::nullopt;
    return days_from_civil(*y, *mo, *d) * 86400 + *h * 3600 + *mi * 60 + *s;
}

std::optional<std::int64_t> photo_taken_in(std::string_view bytes) {
    auto read = [bytes](std::uint64_t at, std::size_t count) {
        return at >= bytes.size() ? std::string() : std::string(bytes.substr(static_cast<std::size_t>(at), count));
    };
    return taken_in(Source<decltype(read)>{read, bytes.size()});
}

namespace {

std::optional<std::int64_t> photo_taken_at(const std::string& path, std::uint64_t size) {
    platform::ReadOnlyFile file(platform::text_to_path(path));
    if (!file.open()) return std::nullopt;
    auto read = [&file](std::uint64_t at, std::size_t count) { return file.read_at(at, count); };
    return taken_in(Source<decltype(read)>{read, size});
}

}  // namespace

struct PhotoDateCache::State {
    struct Entry {
        std::uint64_t size;
        std::int64_t mtime;
        std::optional<std::int64_t> taken;
    };
    std::shared_mutex mutex;
    std::unordered_map<std::string, Entry> entries;
};

PhotoDateCache::PhotoDateCache() : state_(std::make_unique<State>()) {}
PhotoDateCache::~PhotoDateCache() = default;

std::optional<std::int64_t> PhotoDateCache::taken(const std::string& path, const PreviewFile& status) {
    {
        std::shared_lock lock(state_->mutex);
        const auto it = state_->entries.find(path);
        if (it != state_->entries.end() && it->second.size == status.size && it->second.mtime == status.mtime)
            return it->second.taken;
    }
    // Read without the lock, so files are read side by side; two threads
    // asking for one path both read it and agree.
    const auto taken = photo_taken_at(path, status.size);
    std::unique_lock lock(state_->mutex);
    state_->entries.insert_or_assign(path, State::Entry{status.size, status.mtime, taken});
    return taken;
}

std::vector<std::size_t> PhotoDateCache::fill_known(std::span<const std::string> files,
                                                    std::span<std::optional<PreviewFile>> found) {
    std::vector<std::size_t> unknown;
    const std::size_t count = std::min(files.size(), found.size());
    std::shared_lock lock(state_->mutex);
    for (std::size_t i = 0; i < count; ++i) {
        if (!found[i]) continue;
        const auto it = state_->entries.find(files[i]);
        if (it != state_->entries.end() && it->second.size == found[i]->size && it->second.mtime == found[i]->mtime)
            found[i]->taken = it->second.taken;
        else
            unknown.push_back(i);
    }
    return unknown;
}

void read_photo_dates(std::span<const std::string> files, std::span<std::optional<PreviewFile>> found,
                      PhotoDateCache& cache) {
    // Dates already kept are filled on this thread, at the cost of a lookup;
    // only photos not read before wait on the disk, and the cores share those.
    const std::vector<std::size_t> unread = cache.fill_known(files, found);
    platform::for_slices(unread.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const std::size_t i = unread[k];
            found[i]->taken = cache.taken(files[i], *found[i]);
        }
    }, 64);
}

}  // namespace renaming
