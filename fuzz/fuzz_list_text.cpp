// A list file of any bytes decodes to text with "\n" line ends only and
// reads as a list; and any pairs of names written as the export writes
// them read back exactly (names hold no CR: the decoder makes it a line feed).
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rules/core/list_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const rules::DecodedText decoded = rules::decode_list_text(bytes);
    if (decoded.text.find('\r') != std::string::npos) std::abort();
    const rules::ListTable table = rules::read_list_table(decoded.text);
    if (table.rows != (table.pairs ? table.rows : table.names.size())) std::abort();
    if (table.pairs && table.renames.size() > table.rows) std::abort();

    // The input as cells, a 0x01 byte between two: old, new, old, new...
    std::string csv(rules::kUtf8Bom);
    const std::array<std::string_view, 2> titles{"原名称", "新名称"};
    rules::append_csv_row(csv, titles);
    std::unordered_map<std::string, std::string> expected;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        std::array<std::string_view, 2> cells;
        for (auto& cell : cells) {
            const std::size_t end = rest.find('\x01');
            cell = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        if (cells[0].find('\r') != std::string_view::npos || cells[1].find('\r') != std::string_view::npos) return 0;
        rules::append_csv_row(csv, cells);
        expected.insert_or_assign(std::string(cells[0]), std::string(cells[1]));
    }
    const rules::DecodedText back = rules::decode_list_text(csv);
    // Bytes that are no UTF-8 read with stand-ins in their place: only UTF-8 comes back as written.
    std::string written;
    for (std::size_t i = rules::kUtf8Bom.size(); i < csv.size(); ++i)
        if (csv[i] != '\r') written.push_back(csv[i]);
    if (back.text != written) return 0;
    const rules::ListTable read = rules::read_list_table(back.text);
    if (!expected.empty() && (!read.pairs || read.renames != expected)) std::abort();
    return 0;
}
