// OpenCC's conversions. Its configuration and dictionaries are read here,
// each file opened by the platform (wide paths on Windows: OpenCC's own
// loader opens narrow ones, which fail in a folder the ANSI code page cannot
// spell), and OpenCC reads each dictionary from the open stream.
//
// The conversion itself follows OpenCC's Converter step for step (maximum
// matching segmentation, then each dictionary of the chain over each
// segment, a group's first dictionary that matches winning), over tables
// made from the dictionaries' entries once: OpenCC copies every key it
// compares and allocates per segment, three times slower on a short name.
// tests/services/opencc_conversion_test.cpp holds the two side by side.
#include <opencc/DartsDict.hpp>
#include <opencc/DictEntry.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/TextDict.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/file_names.hpp"
#include "platform/services/file_reading.hpp"
#include "platform/services/resources.hpp"
#include "rules/services/lexicons.hpp"

namespace rules {

namespace {

constexpr char32_t kNotAChar = 0xFFFFFFFF;

struct Unit {
    char32_t code;  // kNotAChar: a byte that begins no UTF-8 sequence
    std::size_t size;
};

// The character at `at`, strictly: a byte of no well-formed sequence (a
// file name's stray byte, a stand-in's encoding) is a unit of its own that
// no key contains, so it passes unchanged.
Unit unit_at(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return {b0, 1};
    std::size_t size;
    char32_t code;
    unsigned char low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) size = 2, code = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        size = 3, code = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        size = 4, code = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else
        return {kNotAChar, 1};
    if (at + size > text.size()) return {kNotAChar, 1};
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char b = byte(i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return {kNotAChar, 1};
        code = (code << 6) | (b & 0x3F);
    }
    return {code, size};
}

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// One dictionary: each key with its first value, found by the longest key
// that begins a text.
class Table {
public:
    explicit Table(const opencc::Dict& dict) {
        const opencc::LexiconPtr lexicon = dict.GetLexicon();
        std::vector<std::pair<std::string, std::string>> entries;
        entries.reserve(lexicon->Length());
        std::size_t bytes = 0;
        for (const auto& entry : *lexicon) {
            entries.emplace_back(entry->Key(), entry->GetDefault());
            bytes += entries.back().first.size() + entries.back().second.size();
        }
        // One block for every text, so the maps hold views into it.
        text_.reserve(bytes);
        for (const auto& [key, value] : entries) {
            text_.append(key).append(value);
        }
        std::size_t at = 0;
        for (const auto& [key, value] : entries) {
            const std::string_view k(text_.data() + at, key.size());
            const std::string_view v(text_.data() + at + key.size(), value.size());
            at += key.size() + value.size();
            add(k, v);
        }
        for (auto& [pair, sizes] : sizes_) std::sort(sizes.rbegin(), sizes.rend());
    }

    // The longest key that begins `text`: its size in bytes, and its value; 0 when none does.
    std::size_t match(std::string_view text, std::string_view& value) const {
        const Unit first = unit_at(text, 0);
        if (first.code == kNotAChar) return 0;
        if (!words_.empty() && first.size < text.size()) {
            const Unit second = unit_at(text, first.size);
            if (second.code != kNotAChar) {
                if (const auto sizes = sizes_.find(pair(first.code, second.code)); sizes != sizes_.end())
                    for (const std::uint16_t size : sizes->second) {
                        if (size > text.size()) continue;
                        if (const auto word = words_.find(text.substr(0, size)); word != words_.end()) {
                            value = word->second;
                            return size;
                        }
                    }
            }
        }
        if (const auto c = chars_.find(first.code); c != chars_.end()) {
            value = c->second;
            return first.size;
        }
        return 0;
    }

    // Whether a key is ASCII alone, so that an ASCII text could change.
    bool has_ascii_key() const { return ascii_key_; }

private:
    static std::uint64_t pair(char32_t a, char32_t b) { return (std::uint64_t{a} << 32) | b; }

    void add(std::string_view key, std::string_view value) {
        if (key.empty() || key.size() > 0xFFFF) return;
        ascii_key_ = ascii_key_ || is_ascii(key);
        const Unit first = unit_at(key, 0);
        if (first.code == kNotAChar) return;  // no text matches it
        if (first.size == key.size()) {
            chars_.emplace(first.code, value);
            return;
        }
        const Unit second = unit_at(key, first.size);
        if (second.code == kNotAChar) return;
        if (!words_.emplace(key, value).second) return;
        std::vector<std::uint16_t>& sizes = sizes_[pair(first.code, second.code)];
        if (std::find(sizes.begin(), sizes.end(), key.size()) == sizes.end())
            sizes.push_back(static_cast<std::uint16_t>(key.size()));
    }

    std::string text_;
    bool ascii_key_ = false;
    std::unordered_map<char32_t, std::string_view> chars_;       // keys of one character
    std::unordered_map<std::string_view, std::string_view> words_;  // keys of two or more
    // The sizes of the longer keys by their first two characters, longest first.
    std::unordered_map<std::uint64_t, std::vector<std::uint16_t>> sizes_;
};

// A group of dictionaries (or one): the first that matches gives the match.
using Group = std::vector<const Table*>;

std::size_t match(const Group& group, std::string_view text, std::string_view& value) {
    for (const Table* table : group)
        if (const std::size_t size = table->match(text, value)) return size;
    return 0;
}

class OpenccConversion final : public TextConversion {
public:
    OpenccConversion(std::vector<std::unique_ptr<Table>> tables, Group segmentation, std::vector<Group> chain)
        : tables_(std::move(tables)), segmentation_(std::move(segmentation)), chain_(std::move(chain)) {
        for (const auto& table : tables_) ascii_passes_ = ascii_passes_ && !table->has_ascii_key();
    }

    std::string convert(std::string_view text) const override {
        // Where no key is ASCII alone (OpenCC's own data) such a text stays as it is.
        if (ascii_passes_ && is_ascii(text)) return std::string(text);
        std::string now(text), next;
        std::vector<std::size_t> ends, next_ends;  // where each segment of `now` ends
        segment(text, ends);
        for (const Group& group : chain_) {
            next.clear();
            next_ends.clear();
            std::size_t start = 0;
            for (const std::size_t end : ends) {
                const std::string_view piece(now.data() + start, end - start);
                for (std::size_t at = 0; at < piece.size();) {
                    std::string_view value;
                    if (const std::size_t size = match(group, piece.substr(at), value)) {
                        next.append(value);
                        at += size;
                    } else {
                        const std::size_t one = unit_at(piece, at).size;
                        next.append(piece.substr(at, one));
                        at += one;
                    }
                }
                next_ends.push_back(next.size());
                start = end;
            }
            now.swap(next);
            ends.swap(next_ends);
        }
        return now;
    }

private:
    // Maximum matching: each longest key a segment of its own, the text between keys another.
    void segment(std::string_view text, std::vector<std::size_t>& ends) const {
        std::size_t plain = 0;  // where the text after the last key began
        for (std::size_t at = 0; at < text.size();) {
            std::string_view value;
            if (const std::size_t size = match(segmentation_, text.substr(at), value)) {
                if (at > plain) ends.push_back(at);
                at += size;
                ends.push_back(at);
                plain = at;
            } else {
                at += unit_at(text, at).size;
            }
        }
        if (text.size() > plain) ends.push_back(text.size());
    }

    std::vector<std::unique_ptr<Table>> tables_;
    Group segmentation_;
    std::vector<Group> chain_;
    bool ascii_passes_ = true;
};

struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a configuration's dictionaries, each file once.
class Loader {
public:
    explicit Loader(platform::Path folder) : folder_(std::move(folder)) {}

    Group group(const nlohmann::json& dict) {
        const std::string type = dict.at("type").get<std::string>();
        Group out;
        if (type == "group") {
            for (const auto& member : dict.at("dicts")) {
                const Group inner = group(member);  // a group in a group reads as its members in turn
                out.insert(out.end(), inner.begin(), inner.end());
            }
            return out;
        }
        out.push_back(&table(type, dict.at("file").get<std::string>()));
        return out;
    }

    std::vector<std::unique_ptr<Table>> take() { return std::move(tables_); }

private:
    const Table& table(const std::string& type, const std::string& file) {
        if (auto found = by_file_.find(file); found != by_file_.end()) return *found->second;
        // A bare file name of the data folder, nothing that leads out of it.
        if (file.empty() || file.front() == '.' || file.find_first_of("/\\:") != std::string::npos)
            throw Unreadable("not a file of the data folder: " + file);
        const platform::CStream stream = platform::open_c_stream(folder_ / platform::text_to_path(file));
        if (!stream) throw Unreadable("cannot open " + file);
        std::shared_ptr<opencc::Dict> dict;
        if (type == "ocd2") {
            // Told apart here: OpenCC leaks its buffer when it refuses the header.
            static constexpr std::string_view kHeader = "OPENCC_MARISA_0.2.5";
            char header[kHeader.size()];
            if (std::fread(header, 1, sizeof header, stream.get()) != sizeof header ||
                std::string_view(header, sizeof header) != kHeader || std::fseek(stream.get(), 0, SEEK_SET) != 0)
                throw Unreadable("not a dictionary: " + file);
            dict = opencc::MarisaDict::NewFromFile(stream.get());
        }
        else if (type == "ocd") dict = opencc::DartsDict::NewFromFile(stream.get());
        else if (type == "text") dict = opencc::TextDict::NewFromFile(stream.get());
        else throw Unreadable("unknown dictionary type " + type);
        tables_.push_back(std::make_unique<Table>(*dict));
        by_file_.emplace(file, tables_.back().get());
        return *tables_.back();
    }

    platform::Path folder_;
    std::vector<std::unique_ptr<Table>> tables_;
    std::map<std::string, const Table*> by_file_;
};

bool is_configuration_name(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

std::unique_ptr<TextConversion> open_conversion(const std::filesystem::path& folder, std::string_view name) {
    if (!is_configuration_name(name)) return nullptr;
    const platform::SmallFile config =
        platform::read_regular_file(folder / platform::text_to_path(std::string(name) + ".json"), 1 << 20,
                                    platform::Links::follow);
    if (config.status != platform::SmallFile::Status::ok) return nullptr;
    // OpenCC throws on a damaged dictionary (and marisa on a damaged trie),
    // the JSON reader on a damaged configuration: each means no conversion.
    try {
        const nlohmann::json json = nlohmann::json::parse(config.content);
        Loader loader(folder);
        const auto& segmentation = json.at("segmentation");
        if (segmentation.at("type").get<std::string>() != "mmseg") return nullptr;
        Group segmenting = loader.group(segmentation.at("dict"));
        std::vector<Group> chain;
        for (const auto& step : json.at("conversion_chain")) chain.push_back(loader.group(step.at("dict")));
        return std::make_unique<OpenccConversion>(loader.take(), std::move(segmenting), std::move(chain));
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<TextConversion> open_conversion(std::string_view name) {
    return open_conversion(platform::opencc_data_folder(), name);
}

}  // namespace rules
