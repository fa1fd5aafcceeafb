/*
 * Writes and reads the journal of a rename batch as lines of text, each closed by a checksum of
 * its own. A header gives version, time, folder, count and one line per file; the records after it
 * name a file by its index and tell what was tried and what came of it. The format functions build
 * single lines or the header, and parse_batch replays them in order into the entries' state.
 * parse_batch checks form and order but not where paths lead: path_fault does that on the parsed
 * batch, and its caller has to ask for it.
 */
#include "rename/core/journal_format.hpp"

#include <array>
#include <charconv>

namespace renaming::journal {

namespace {

constexpr char kMagic[] = "filora-journal";
constexpr char kHex[] = "0123456789abcdef";
constexpr std::size_t kShortestFileLine = 20;

// Blank and newline are not plain because they part words and lines, and '%' is not because it
// opens an escape.
bool plain_byte(unsigned char c) { return c >= '!' && c <= '~' && c != '%'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The sum covers the body without the blank that follows it. The eight digits are lower case,
// highest first, so a line is ten bytes longer than its body. The body must hold no newline, which
// escape_field ensures for paths.
std::string line(std::string body) {
    const std::uint32_t sum = crc32(body);
    body += ' ';
    for (int shift = 28; shift >= 0; shift -= 4) body += kHex[(sum >> shift) & 0xF];
    body += '\n';
    return body;
}

// Splits at each single blank, so two blanks in a row give an empty word and the word counts in
// parse_batch then refuse the line. An empty body gives one empty word.
std::vector<std::string_view> words(std::string_view body) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = body.find(' ', start);
        out.push_back(body.substr(start, blank - start));
        if (blank == std::string_view::npos) return out;
        start = blank + 1;
    }
}

// Accepts one spelling per number: "0" and "70" pass, while "", "07", "7x" and a value too large
// for T give nullopt.
template <typename T>
std::optional<T> number(std::string_view text) {
    T value{};
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

ParseResult damaged(std::string why) {
    ParseResult r;
    r.error = std::move(why);
    return r;
}

}  // namespace

// "a b%" becomes "a%20b%25". A lone "%" stands for the empty field and cannot be mistaken for a
// percent sign, which is written "%25".
std::string escape_field(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (plain_byte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    // An empty field would vanish between two blanks.
    return out.empty() ? "%" : out;
}

std::optional<std::string> unescape_field(std::string_view field) {
    if (field == "%") return std::string();
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c == '%') {
            // Both digits must be there: "%41" gives "A", while "%4" is refused.
            if (i + 2 >= field.size()) return std::nullopt;
            const int hi = hex_value(field[i + 1]);
            const int lo = hex_value(field[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (plain_byte(c)) {
            out += static_cast<char>(c);
        } else {
            // A byte that escape_field would have escaped is refused when it comes raw.
            return std::nullopt;
        }
    }
    return out;
}

// The usual reflected CRC-32, one byte at a time over a table built on the first call. Journals
// already written depend on its exact result. Empty input gives 0.
std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Each table entry is the remainder of one byte after eight single-bit steps, so the
            // loop below can take a whole byte with one lookup.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// parse_batch knows the header lines by their position, so their order is part of the format. An
// entry without a planned path is written with the asked path in its place, which keeps each file
// line at four words.
std::string format_header(const Batch& batch) {
    std::string out = line(std::string(kMagic) + " " + std::to_string(kFormatVersion));
    out += line("time " + std::to_string(batch.time));
    out += line("folder " + escape_field(batch.folder));
    out += line("count " + std::to_string(batch.entries.size()));
    for (const Entry& e : batch.entries)
        out += line("file " + escape_field(e.old_path) + " " + escape_field(e.asked_path) + " " +
                    escape_field(e.planned_path.empty() ? e.asked_path : e.planned_path));
    return out;
}

// The index is the file's place in batch.entries, counted from 0; parse_batch uses it to find the
// entry again.
std::string format_try(std::size_t index, std::string_view path) {
    return line("try " + std::to_string(index) + " " + escape_field(path));
}
std::string format_done(std::size_t index) { return line("done " + std::to_string(index)); }
std::string format_back(std::size_t index) { return line("back " + std::to_string(index)); }
std::string format_failed(std::size_t index) { return line("failed " + std::to_string(index)); }
std::string format_hop(std::size_t index, std::string_view from, std::string_view to) {
    return line("hop " + std::to_string(index) + " " + escape_field(from) + " " + escape_field(to));
}
std::string format_hopped(std::size_t index) { return line("hopped " + std::to_string(index)); }

ParseResult parse_batch(std::string_view content) {
    ParseResult result;
    Batch batch;
    std::size_t count = 0;
    int version = 0;
    std::size_t line_no = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t end = content.find('\n', pos);
        // A last line without its newline was not written to the end. It is left out and flagged,
        // while the whole lines before it still count.
        if (end == std::string_view::npos) {
            result.cut_short = true;
            break;
        }
        const std::string_view text = content.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        const std::string where = "line " + std::to_string(line_no) + ": ";
        // The shortest line has one byte of body, a blank and eight digits. The blank must stand
        // ninth from the end.
        if (text.size() < 10 || text[text.size() - 9] != ' ') return damaged(where + "no checksum");
        const std::string_view body = text.substr(0, text.size() - 9);
        std::uint32_t sum = 0;
        for (char c : text.substr(text.size() - 8)) {
            const int v = hex_value(c);
            // hex_value takes capitals too, for escapes, but line writes the sum in lower case, so
            // capitals are refused here.
            if (v < 0 || (c >= 'A' && c <= 'F')) return damaged(where + "bad checksum");
            sum = sum << 4 | static_cast<std::uint32_t>(v);
        }
        // The words are looked at only after the sum agrees, so the checks below meet a body that
        // is as it was when the sum was made.
        if (sum != crc32(body)) return damaged(where + "wrong checksum");

        const auto w = words(body);
        const std::size_t header_lines = 4 + count;
        if (line_no == 1) {
            if (w.size() != 2 || w[0] != kMagic) return damaged(where + "not a rename journal");
            if (w[1] == "1") version = 1;
            else if (w[1] == "2") version = 2;
            else return damaged(where + "unknown format version");
        } else if (line_no == 2) {
            // number would read a leading minus for a signed type, so a negative time is turned
            // away before it.
            auto t = w.size() == 2 && w[0] == "time"
                         ? (w[1].size() > 1 && w[1][0] == '-' ? std::optional<std::int64_t>{}
                                                              : number<std::int64_t>(w[1]))
                         : std::nullopt;
            if (!t) return damaged(where + "bad time");
            batch.time = *t;
        } else if (line_no == 3) {
            auto f = w.size() == 2 && w[0] == "folder" ? unescape_field(w[1]) : std::nullopt;
            if (!f) return damaged(where + "bad folder");
            batch.folder = std::move(*f);
        } else if (line_no == 4) {
            auto n = w.size() == 2 && w[0] == "count" ? number<std::size_t>(w[1]) : std::nullopt;
            // No more files than the rest of the content could list, each line
            // at least "file % % 01234567\n"; nothing is reserved on its word.
            if (!n || *n > (content.size() - pos) / kShortestFileLine) return damaged(where + "bad count");
            count = *n;
        } else if (line_no <= header_lines) {
            if (w.size() != (version == 1 ? 3u : 4u) || w[0] != "file") return damaged(where + "bad file line");
            auto old_path = unescape_field(w[1]);
            auto asked = unescape_field(w[2]);
            // Version 1 has no planned path in its file lines, so the asked path serves as both.
            auto planned = version == 1 ? asked : unescape_field(w[3]);
            if (!old_path || !asked || !planned) return damaged(where + "bad file line");
            Entry e;
            e.old_path = std::move(*old_path);
            e.asked_path = std::move(*asked);
            e.planned_path = std::move(*planned);
            batch.entries.push_back(std::move(e));
        } else if (w.size() == 1 && w[0] == "undone" && version == 1) {
            batch.undone = true;
        } else {
            if (w.size() < 2) return damaged(where + "unknown record");
            auto index = number<std::size_t>(w[1]);
            // The file lines have all been read by now, so entries holds count elements and this
            // test keeps the access below in range.
            if (!index || *index >= count) return damaged(where + "bad index");
            Entry& e = batch.entries[*index];
            if (w[0] == "try" && w.size() == 3) {
                auto path = unescape_field(w[2]);
                // A file is tried once: a second try record for the same index makes the journal
                // damaged.
                if (!path || e.tried_path) return damaged(where + "bad try");
                e.tried_path = std::move(*path);
                // hop_last tells which came later, a try or a hop; a hop record sets it again.
                e.hop_last = false;
            } else if (w[0] == "done" && w.size() == 2) {
                // A try ends in done or failed, not both, and neither may come twice.
                if (!e.tried_path || e.done || e.failed) return damaged(where + "done before try");
                e.done = true;
            } else if (w[0] == "failed" && w.size() == 2 && version >= 2) {
                if (!e.tried_path || e.done || e.failed) return damaged(where + "failed before try");
                e.failed = true;
            } else if (w[0] == "back" && w.size() == 2) {
                // Format 2 undoes a file from its plan alone too.
                if (!e.tried_path && version == 1) return damaged(where + "back before try");
                // The file counts as restored until a later hop record takes that back, and
                // hopped_since_back starts afresh from here.
                e.restored = true;
                e.hopped_since_back = false;
            } else if (w[0] == "hop" && w.size() == (version == 1 ? 3u : 4u)) {
                // The target is the last word in both versions; version 2 puts the start of the
                // hop before it.
                auto path = unescape_field(w.back());
                std::optional<std::string> from;
                if (version >= 2) {
                    from = unescape_field(w[2]);
                    if (!from) return damaged(where + "bad hop");
                }
                if (!path) return damaged(where + "bad hop");
                // A new hop replaces the one before. hopped is cleared because the record only
                // announces the move, and a "hopped" record must follow to confirm it.
                e.hop_path = std::move(*path);
                e.hop_from = std::move(from);
                e.hopped = false;
                e.hop_last = true;
                e.restored = false;
                e.hopped_since_back = true;
            } else if (w[0] == "hopped" && w.size() == 2) {
                if (!e.hop_path || e.hopped) return damaged(where + "hopped before hop");
                e.hopped = true;
            } else {
                return damaged(where + "unknown record");
            }
        }
    }
    // line_no counts whole lines, file lines included: a count of 2 needs at least 6. Without them
    // there is no full list of files, so the content is refused, unlike a cut among the later
    // records.
    if (line_no < 4 + count) return damaged("header cut short");
    result.batch = std::move(batch);
    return result;
}

namespace {

// separators is a set of characters, each of which parts a path by itself.
bool is_separator(char c, std::string_view separators) { return separators.find(c) != std::string_view::npos; }

// The name after `folder` (which ends in a separator) in `path`, when it is one plain name.
bool plain_name_in(std::string_view folder, std::string_view path, std::string_view separators,
                   std::string_view forbidden) {
    // The folder must match byte for byte, and a path equal to it has no name left and is refused.
    if (path.size() <= folder.size() || path.substr(0, folder.size()) != folder) return false;
    const std::string_view name = path.substr(folder.size());
    if (name == "." || name == "..") return false;
    for (char c : name)
        if (c == '\0' || is_separator(c, separators) || forbidden.find(c) != std::string_view::npos) return false;
    return true;
}

}  // namespace

// Gives the first fault found, or an empty string when there is none. The folder of an entry's old
// path is the measure: each other path the entry holds must be one name directly in it, so a
// rename cannot lead to another folder.
std::string path_fault(const Batch& batch, std::string_view separators, std::string_view forbidden) {
    for (std::size_t i = 0; i < batch.entries.size(); ++i) {
        const Entry& e = batch.entries[i];
        const std::string where = "file " + std::to_string(i) + ": ";
        std::size_t cut = std::string_view::npos;
        // Looks for the last separator from the end. Testing k before lowering it ends the loop at
        // 0 without wrapping and skips an empty path.
        for (std::size_t k = e.old_path.size(); k-- > 0;)
            if (is_separator(e.old_path[k], separators)) {
                cut = k;
                break;
            }
        if (cut == std::string_view::npos) return where + "no folder";
        // Keeps the separator at the end, so "/a/b.txt" gives "/a/", and "/ab/c.txt" does not pass
        // as lying in "/a/".
        const std::string_view folder = std::string_view(e.old_path).substr(0, cut + 1);
        // Each step of the folder: no "." or "..", which would lead elsewhere.
        std::size_t start = 0;
        // Runs one place past the end so that the last step is checked too. "/a/../" gives the
        // steps "", "a", ".." and is refused at the third; empty steps, as before a leading
        // separator, pass.
        for (std::size_t k = 0; k <= folder.size(); ++k) {
            if (k == folder.size() || is_separator(folder[k], separators)) {
                const std::string_view step = folder.substr(start, k - start);
                if (step == "." || step == "..") return where + "a folder with a . or .. step";
                if (step.find('\0') != std::string_view::npos) return where + "a folder with a NUL";
                start = k + 1;
            }
        }
        const auto inside = [&](const std::string& path) { return plain_name_in(folder, path, separators, forbidden); };
        if (!inside(e.old_path)) return where + "the old path is no plain name";
        if (!inside(e.asked_path) || !inside(e.planned_path)) return where + "a new path outside its folder";
        // The paths from try and hop records are optional, so they are checked only where a record
        // set them.
        if (e.tried_path && !inside(*e.tried_path)) return where + "a tried path outside its folder";
        if (e.hop_path && !inside(*e.hop_path)) return where + "a hop outside its folder";
        if (e.hop_from && !inside(*e.hop_from)) return where + "a hop from outside its folder";
    }
    return {};
}

}  // namespace renaming::journal
