#pragma once
// Lists of names as people bring them: a text file saved by Notepad or a
// spreadsheet, or the preview's own export, in whatever encoding and line
// ending it came; and the CSV the preview is exported as.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rules {

// The text of a list file, UTF-8 with "\n" ending each line:
//  - a byte order mark decides: UTF-8 (EF BB BF), UTF-16 LE (FF FE) or BE (FE FF),
//    the mark itself dropped; an unpaired surrogate reads as U+FFFD;
//  - without one, UTF-8 when the bytes are UTF-8 (the stand-ins of names that
//    are not UTF-8, as the export writes them, count as UTF-8), else GBK
//    (code page 936, as Chinese Excel and Notepad save), else UTF-8 with
//    every stray byte as its stand-in;
//  - CRLF and a lone CR become "\n".
struct DecodedText {
    enum class Encoding { utf8, utf8_bom, utf16_le, utf16_be, gbk };
    std::string text;
    Encoding encoding = Encoding::utf8;
};
DecodedText decode_list_text(std::string_view bytes);

// A list as the rule reads it. One of two forms:
//  - pairs: a CSV or TSV whose every row has two cells or more (old name,
//    new name; further cells, such as the export's, are ignored): a row per
//    old name, the last row of a name winning. Rows are CSV records: quoted
//    cells may hold commas, doubled quotes and line breaks; blank rows are
//    skipped;
//  - names: anything else, one name per line, blank lines included. A line
//    that is one quoted cell (as a spreadsheet saves a name with a comma) is
//    that cell; any other line is taken as it stands.
// The separator is a tab when the first non-blank line has one, else a comma.
// The first row is a header, and skipped, when its first cell (blanks around
// it aside, ASCII letters in any case) is a column title: 原名称, 旧名称,
// 原文件名, 文件名, 名称, 新名称, 新文件名, old name, new name, name,
// file name, filename, original name. Any other first row is data: in the
// pairs form a title row that names no file renames nothing anyway.
// A final line break ends the last line; it begins no other.
struct ListTable {
    bool pairs = false;
    bool header = false;
    std::vector<std::string> names;                        // names form, line by line
    std::unordered_map<std::string, std::string> renames;  // pairs form: old name -> new name
    std::size_t rows = 0;  // lines (names) or rows with an old name (pairs), the header not counted
};
ListTable read_list_table(std::string_view text);

// CSV as Excel reads and writes it: a byte order mark first (UTF-8, so Excel
// opens Chinese correctly), CRLF after each row, a cell quoted when it holds
// a comma, a quote, a line break or blanks at either end, its quotes doubled.
void append_csv_row(std::string& out, std::span<const std::string_view> cells);
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace rules
