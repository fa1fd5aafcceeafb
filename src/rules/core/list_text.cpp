/*
 * Turns the bytes of a name list into UTF-8 text, reads such text as rename pairs or plain names,
 * and writes rows as CSV. Decoding goes by byte order mark first, then tries UTF-8 and code page
 * 936, and leaves line feeds as the only breaks. Reading tries the text as records of two or more
 * cells and falls back to one name per line; both ways share read_cell and its quoting rules. No
 * state is kept between calls.
 */
#include "rules/core/list_text.hpp"

#include <optional>

#include "core/text_codecs.hpp"
#include "core/unicode_text.hpp"

namespace rules {

namespace {

// UTF-8 whose only stand-ins are encoded ones: a stray byte decodes to a
// stand-in of one byte.
bool is_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // ASCII is passed over first: it also decodes as one byte and would be taken for a stray
        // one below.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t n = core::decode_at(bytes, i, cp);
        if (n == 1) return false;
        i += n;
    }
    return true;
}

std::string utf16_text(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t cp = unit(i);
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = U+1F600. The extra step of i skips the second unit.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A surrogate still here had no partner, and UTF-8 cannot encode it.
        if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
        core::append_utf8(out, cp);
    }
    // The loop stops before an odd last byte, which is shown as one replacement character instead
    // of vanishing.
    if (bytes.size() % 2) core::append_utf8(out, 0xFFFD);
    return out;
}

std::string with_line_feeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') out.push_back(text[i]);
        else {
            out.push_back('\n');
            // CRLF counts as one break: "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
    }
    return out;
}

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// Past the line break at `i` (CRLF as one).
std::size_t after_break(std::string_view text, std::size_t i) {
    // text[i] must already be a line break; this is not checked.
    return i + (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1);
}

// One cell from `i`, which it leaves at the separator, the line break or the
// end after it. A quoted cell runs to its closing quote; anything between
// that and the separator is kept as it stands, as Excel does. False for a
// quote that never closes.
bool read_cell(std::string_view text, std::size_t& i, char separator, std::string& cell) {
    cell.clear();
    if (i < text.size() && text[i] == '"') {
        for (++i;; ++i) {
            // The quote never closed. read_records then drops every record, and read_list_table
            // reads the text line by line.
            if (i >= text.size()) return false;
            if (text[i] == '"') {
                // A doubled quote stands for one and does not close the cell: "a""b" in quotes
                // reads as a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell.push_back('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            } else if (text[i] == '\r') {
                cell.push_back('\n');
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else cell.push_back(text[i]);
        }
    }
    while (i < text.size() && text[i] != separator && !is_line_break(text[i])) cell.push_back(text[i++]);
    return true;
}

using Record = std::vector<std::string>;

// The CSV records of `text`; nothing when a quote never closes.
std::optional<std::vector<Record>> read_records(std::string_view text, char separator) {
    std::vector<Record> records;
    std::size_t i = 0;
    while (i < text.size()) {
        Record record;
        for (;;) {
            std::string cell;
            if (!read_cell(text, i, separator, cell)) return std::nullopt;
            record.push_back(std::move(cell));
            if (i < text.size() && text[i] == separator) {
                // The next round runs even at the end of the text, so "a," gives two cells, the
                // second empty.
                ++i;
                continue;
            }
            // The break belongs to the record it ends, so a final line break adds no empty record.
            if (i < text.size()) i = after_break(text, i);
            break;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// An empty line reads as one empty cell. A line of a lone separator has two and is not blank.
bool is_blank(const Record& record) { return record.size() == 1 && record[0].empty(); }

bool is_title(std::string_view cell) {
    while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
    std::string lower(cell);
    // Only ASCII letters are folded, so the bytes of the Chinese titles are compared unchanged.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::string_view kTitles[] = {
        "原名称", "旧名称", "原文件名", "文件名", "名称", "新名称", "新文件名", "old name",
        "new name", "name", "file name", "filename", "original name"};
    for (const std::string_view title : kTitles)
        if (lower == title) return true;
    return false;
}

// A line that is one quoted cell is that cell; any other line stands as it is.
std::string name_of_line(std::string_view line) {
    if (line.size() >= 2 && line.front() == '"') {
        std::size_t i = 0;
        std::string cell;
        // With '\0' as separator, commas and tabs stay in the name: "a,b" in quotes gives a,b. The
        // check of the last character keeps a line such as "a"b whole, quotes included.
        if (read_cell(line, i, '\0', cell) && i == line.size() && line.back() == '"') return cell;
    }
    return std::string(line);
}

}  // namespace

DecodedText decode_list_text(std::string_view bytes) {
    using Encoding = DecodedText::Encoding;
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
        // Bytes that break UTF-8 after the mark are decoded as native bytes, yet the encoding is
        // still reported as utf8_bom.
        return {with_line_feeds(is_utf8(bytes) ? std::string(bytes) : core::text_from_native_bytes(bytes)),
                Encoding::utf8_bom};
    }
    if (bytes.starts_with("\xFF\xFE")) return {with_line_feeds(utf16_text(bytes.substr(2), false)), Encoding::utf16_le};
    if (bytes.starts_with("\xFE\xFF")) return {with_line_feeds(utf16_text(bytes.substr(2), true)), Encoding::utf16_be};
    // Tried before code page 936, because many UTF-8 sequences are also valid byte pairs there and
    // would come out as other characters.
    if (is_utf8(bytes)) return {with_line_feeds(bytes), Encoding::utf8};
    if (const auto gbk = core::decode_code_page_936(bytes)) return {with_line_feeds(core::to_utf8(*gbk)), Encoding::gbk};
    return {with_line_feeds(core::text_from_native_bytes(bytes)), Encoding::utf8};
}

ListTable read_list_table(std::string_view text) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    ListTable table;
    if (text.empty()) return table;
    // The separator of the first line that holds anything.
    char separator = ',';
    {
        std::size_t start = 0;
        while (start < text.size() && is_line_break(text[start])) ++start;
        const std::size_t end = text.find_first_of("\r\n", start);
        // A tab in that line makes commas ordinary characters of the cells.
        if (text.substr(start, end - start).find('\t') != std::string_view::npos) separator = '\t';
    }
    if (auto records = read_records(text, separator)) {
        bool pairs = false;
        for (const Record& r : *records) {
            if (is_blank(r)) continue;
            // One record with a single cell is enough to refuse pairs: "a,b" followed by "c" is
            // read as two names, "a,b" and "c".
            pairs = r.size() >= 2;
            if (!pairs) break;
        }
        if (pairs) {
            table.pairs = true;
            std::size_t first = 0;
            while (first < records->size() && is_blank((*records)[first])) ++first;
            // The first cell alone decides whether the row is a header.
            if (first < records->size() && is_title((*records)[first][0])) {
                table.header = true;
                ++first;
            }
            table.renames.reserve(records->size() - first);
            for (std::size_t k = first; k < records->size(); ++k) {
                Record& r = (*records)[k];
                if (is_blank(r)) continue;
                // The test for pairs above ensures that r[1] exists; cells past the second are
                // ignored. An old name given twice keeps its last new name, while rows counts both
                // lines, so rows can exceed the size of renames.
                table.renames.insert_or_assign(std::move(r[0]), std::move(r[1]));
                ++table.rows;
            }
            return table;
        }
    }
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && !is_line_break(text[end])) ++end;
        // An empty line becomes an empty name here, whereas the pairs skip it.
        table.names.push_back(name_of_line(text.substr(i, end - i)));
        i = end < text.size() ? after_break(text, end) : end;
    }
    if (!table.names.empty() && is_title(table.names.front())) {
        table.header = true;
        table.names.erase(table.names.begin());
    }
    // Counted after the header is removed, so rows covers the names alone.
    table.rows = table.names.size();
    return table;
}

void append_csv_row(std::string& out, std::span<const std::string_view> cells) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k) out.push_back(',');
        const std::string_view cell = cells[k];
        // Spaces or tabs at either end are quoted as well, so that they stay visibly part of the
        // cell; an empty cell is written as nothing.
        const bool quoted = cell.find_first_of(",\"\r\n") != std::string_view::npos ||
                            (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t' || cell.back() == ' ' ||
                                               cell.back() == '\t'));
        if (!quoted) {
            out.append(cell);
            continue;
        }
        out.push_back('"');
        for (const char c : cell) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    out.append("\r\n");
}

}  // namespace rules
