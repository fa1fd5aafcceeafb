/*
 * Checks how the DPI that text is drawn at is worked out from what the desktop says. One test
 * reads a value out of resource database text, the other multiplies such a value by two scale
 * factors given as text. Nothing usable is an empty optional on both sides, so a parsed result can
 * go straight into the calculation.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/desktop_dpi.hpp"

namespace {

TEST(DesktopDpi, XftDpiIsReadFromTheResourceDatabase) {
    EXPECT_EQ(platform::xft_dpi("Xft.antialias:\t1\nXft.dpi:\t144\nXcursor.size:\t24\n"), 144.0);
    EXPECT_EQ(platform::xft_dpi("Xft.dpi: 120.5"), 120.5);
    EXPECT_EQ(platform::xft_dpi("Xft.dpi:\t96\nXft.dpi:\t192\n"), 192.0);  // the last one counts
    EXPECT_EQ(platform::xft_dpi("Xcursor.size:\t24\n"), std::nullopt);
    EXPECT_EQ(platform::xft_dpi("Xft.dpi:\tlarge\n"), std::nullopt);
    EXPECT_EQ(platform::xft_dpi("Xft.dpi:\t0\n"), std::nullopt);
    EXPECT_EQ(platform::xft_dpi("Emacs.dpi:\t144\n"), std::nullopt);
    EXPECT_EQ(platform::xft_dpi(""), std::nullopt);
}

TEST(DesktopDpi, XftDpiAndGdkScalesMultiplyAsGtkDrawsText) {
    struct Case {
        const char* name;
        std::optional<double> xft;
        const char* gdk_scale;
        const char* gdk_dpi_scale;
        std::optional<double> want;
    };
    // Without an Xft value a usable scale starts from 96: 96 × 2 = 192, or 96 × 1.5 = 144.
    // Opposite scales cancel: 192 × 2 × 0.5 = 192. With neither, the answer stays empty instead of
    // becoming 96.
    const Case cases[] = {
        {"nothing said: the toolkit's own reckoning", std::nullopt, nullptr, nullptr, std::nullopt},
        {"a desktop at 150 %", 144.0, nullptr, nullptr, 144.0},
        {"GDK_SCALE=2 on a plain X server", std::nullopt, "2", nullptr, 192.0},
        {"GDK_SCALE=2 with Xft.dpi 96", 96.0, "2", nullptr, 192.0},
        {"2x widgets, text undone to 1x on a 192 desktop", 192.0, "2", "0.5", 192.0},
        {"text at 150 %", std::nullopt, nullptr, "1.5", 144.0},
        {"a GDK_SCALE that is no whole factor is ignored", 120.0, "1.5", nullptr, 120.0},
        {"rubbish is ignored", std::nullopt, "two", "-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::desktop_dpi_from(c.xft, c.gdk_scale, c.gdk_dpi_scale), c.want) << c.name;
}

}  // namespace
