#include "rename/core/taken_numbers.hpp"

#include <algorithm>

#include "core/file_name_parts.hpp"
#include "core/unicode_text.hpp"

namespace renaming {

namespace {

std::string key_of(std::string_view folder, std::string_view name) {
    std::string key(folder);
    key.push_back('\0');
    if (core::is_ascii(name)) {
        for (char c : name) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
        return key;
    }
    std::u32string cps = core::to_code_points(name);
    for (char32_t& cp : cps) cp = core::fold_case(cp);
    return key + core::to_utf8(cps);
}

}  // namespace

std::string folded_name(std::string_view name) { return key_of({}, name).substr(1); }

bool same_folded_name(std::string_view a, std::string_view b) { return key_of({}, a) == key_of({}, b); }

std::string numbered_name(std::string_view name, unsigned long long n) {
    const core::NameParts parts = core::split_name(name);
    std::string out(parts.stem);
    out += '_';
    out += std::to_string(n);
    out += parts.suffix;
    return out;
}

std::optional<std::pair<std::string, unsigned long long>> split_numbered(std::string_view name) {
    const core::NameParts parts = core::split_name(name);
    const std::string_view stem = parts.stem;
    const auto underscore = stem.rfind('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    const std::string_view digits = stem.substr(underscore + 1);
    // At most 19 digits always fit; longer ones are never built by a batch.
    if (digits.empty() || digits.size() > 19 || digits[0] == '0') return std::nullopt;
    unsigned long long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned long long>(c - '0');
    }
    std::string base(stem.substr(0, underscore));
    base += parts.suffix;
    return std::make_pair(std::move(base), n);
}

unsigned long long TakenNumbers::first_untried(std::string_view folder, std::string_view name) const {
    auto found = known_.find(key_of(folder, name));
    if (found == known_.end()) return 1;
    for (const Known& k : found->second)
        if (k.name == name) return k.next;
    return 1;
}

void TakenNumbers::taken_below(std::string_view folder, std::string_view name, unsigned long long next) {
    auto& spellings = known_[key_of(folder, name)];
    for (Known& k : spellings)
        if (k.name == name) {
            k.next = next;
            return;
        }
    spellings.push_back({std::string(name), next});
}

void TakenNumbers::freed(std::string_view folder, std::string_view name) {
    if (known_.empty()) return;
    auto numbered = split_numbered(name);
    if (!numbered) return;
    auto found = known_.find(key_of(folder, numbered->first));
    if (found == known_.end()) return;
    for (Known& k : found->second) k.next = std::min(k.next, numbered->second);
}

}  // namespace renaming
