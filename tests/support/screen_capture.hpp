#pragma once
// Reads back what the screen shows: Xlib's XGetImage on the root window of
// the display on X11, a GDI copy of the screen on Windows. Either way one
// window drawn over another reads as the one on top, as a user sees it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct Rgb {
    int r = 0, g = 0, b = 0;

    static Rgb from_hex(std::uint32_t rrggbb) {
        return {static_cast<int>(rrggbb >> 16 & 0xff), static_cast<int>(rrggbb >> 8 & 0xff),
                static_cast<int>(rrggbb & 0xff)};
    }
    // Every channel within `tolerance` of the other's: visuals may round a colour.
    // (Not "near": windows.h defines that as a macro.)
    bool close_to(const Rgb& other, int tolerance) const;
    std::string hex() const;  // "#rrggbb"
};

// A rectangle of the screen, in screen coordinates.
struct ScreenImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<Rgb> pixels;  // row after row

    // The pixel at screen position (x, y); none outside the rectangle.
    std::optional<Rgb> at(int x, int y) const;
};

// Copies the part of the rectangle that lies on the screen; none when the
// screen cannot be read at all (no display, a failing grab).
std::optional<ScreenImage> grab_screen(int left, int top, int width, int height);

inline std::optional<Rgb> pixel_at(int x, int y) {
    auto image = grab_screen(x, y, 1, 1);
    return image ? image->at(x, y) : std::nullopt;
}

}  // namespace testsupport
