#include "platform/core/desktop_dpi.hpp"

#include <charconv>
#include <cmath>

namespace platform {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A positive finite number that is the whole text, or none.
std::optional<double> positive_number(std::string_view text) {
    text = trimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> xft_dpi(std::string_view resources) {
    std::optional<double> found;
    while (!resources.empty()) {
        const auto eol = resources.find('\n');
        std::string_view line = resources.substr(0, eol);
        resources = eol == std::string_view::npos ? std::string_view() : resources.substr(eol + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // "Xft.dpi" or the same resource for every program ("*dpi" does not name Xft).
        const auto name = trimmed(line.substr(0, colon));
        if (name != "Xft.dpi" && name != "Xft*dpi" && name != "*Xft.dpi") continue;
        found = positive_number(line.substr(colon + 1));  // the last one written counts, as in xrdb
    }
    return found;
}

std::optional<double> desktop_dpi_from(std::optional<double> xft, const char* gdk_scale, const char* gdk_dpi_scale) {
    std::optional<double> scale;
    if (gdk_scale) {
        // GTK takes a whole factor of 1 or more.
        if (auto v = positive_number(gdk_scale); v && *v >= 1 && std::floor(*v) == *v) scale = *v;
    }
    const auto text_scale = gdk_dpi_scale ? positive_number(gdk_dpi_scale) : std::nullopt;
    if (!xft && !scale && !text_scale) return std::nullopt;
    return xft.value_or(96.0) * scale.value_or(1.0) * text_scale.value_or(1.0);
}

}  // namespace platform
