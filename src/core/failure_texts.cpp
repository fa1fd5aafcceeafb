/*
 * Builds the line in one pass over the bytes, then trims its end in rounds and its front last.
 */
#include "core/failure_texts.hpp"

namespace core {

std::string tidy_system_message(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            // "\r\n" leaves one blank, and breaks at the very start leave none.
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
            continue;
        }
        out.push_back(c);
    }
    const std::string_view full_stop = "。";
    // Blanks and stops can alternate, so rounds go on until one removes nothing: "Busy. 。" loses 。
    // first, then the blank and the dot.
    for (bool trimmed = true; trimmed && !out.empty();) {
        trimmed = false;
        while (!out.empty() && (out.back() == ' ' || out.back() == '.')) {
            out.pop_back();
            trimmed = true;
        }
        // Several bytes in UTF-8, so it is matched and cut whole.
        if (out.size() >= full_stop.size() && std::string_view(out).substr(out.size() - full_stop.size()) == full_stop) {
            out.resize(out.size() - full_stop.size());
            trimmed = true;
        }
    }
    std::size_t start = 0;
    while (start < out.size() && out[start] == ' ') ++start;
    return out.substr(start);
}

}  // namespace core
