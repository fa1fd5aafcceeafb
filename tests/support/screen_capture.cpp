/*
 * Copies a rectangle of the screen into plain RGB values, with one grab_screen for Windows and one
 * for X11, chosen at compile time. Both clip the request first and return an image without pixels
 * when nothing of it is left, which keeps the empty optional for a screen that cannot be read. The
 * image carries the clipped origin and at() subtracts it, so callers use screen coordinates
 * throughout.
 */
#include "support/screen_capture.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testsupport {

bool Rgb::close_to(const Rgb& other, int tolerance) const {
    return std::abs(r - other.r) <= tolerance && std::abs(g - other.g) <= tolerance &&
           std::abs(b - other.b) <= tolerance;
}

std::string Rgb::hex() const {
    // Room for '#', six digits and the NUL; masking holds each channel to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r & 0xff, g & 0xff, b & 0xff);
    return text;
}

std::optional<Rgb> ScreenImage::at(int x, int y) const {
    // The right and bottom edges are exclusive. With left 10, top 20 and width 5, the point (12,
    // 21) is pixel 1 * 5 + 2 = 7.
    if (x < left || y < top || x >= left + width || y >= top + height) return std::nullopt;
    return pixels[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x - left)];
}

namespace {

struct Clipped {
    int left, top, width, height;
};

// The rectangle cut to the screen's bounds; none when nothing of it is left.
std::optional<Clipped> clip(int left, int top, int width, int height, int screen_left, int screen_top,
                            int screen_width, int screen_height) {
    // Works on edges, not sizes: left -5 and width 20 on a screen starting at 0 give x0 = 0 and x1
    // = 15, so 15 columns remain.
    const int x0 = std::max(left, screen_left), y0 = std::max(top, screen_top);
    const int x1 = std::min(left + width, screen_left + screen_width);
    const int y1 = std::min(top + height, screen_top + screen_height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Clipped{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

#ifdef _WIN32

std::optional<ScreenImage> grab_screen(int left, int top, int width, int height) {
    // The virtual screen covers all monitors, and its origin is negative when one lies left of or
    // above the primary.
    auto area = clip(left, top, width, height, GetSystemMetrics(SM_XVIRTUALSCREEN),
                     GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     GetSystemMetrics(SM_CYVIRTUALSCREEN));
    if (!area) return ScreenImage{left, top, 0, 0, {}};

    HDC screen = GetDC(nullptr);
    if (!screen) return std::nullopt;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = area->width;
    info.bmiHeader.biHeight = -area->height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // Four bytes a pixel leave no padding between rows, so the copy loop can treat the bitmap as
    // one flat array.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap owns the memory behind `bits`, so the pixels have to be copied out before
    // DeleteObject.
    HBITMAP bitmap = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    std::optional<ScreenImage> image;
    if (bitmap) {
        HGDIOBJ before = SelectObject(memory, bitmap);
        // CAPTUREBLT: layered windows count too, as the screen shows them.
        if (BitBlt(memory, 0, 0, area->width, area->height, screen, area->left, area->top, SRCCOPY | CAPTUREBLT)) {
            // GDI may batch its drawing; the flush completes the copy before the bits are read
            // directly.
            GdiFlush();
            image = ScreenImage{area->left, area->top, area->width, area->height, {}};
            const auto* bgra = static_cast<const unsigned char*>(bits);
            const std::size_t count = static_cast<std::size_t>(area->width) * static_cast<std::size_t>(area->height);
            image->pixels.reserve(count);
            // Each pixel is stored as blue, green, red and an unused byte, hence the reversed
            // indices.
            for (std::size_t i = 0; i < count; ++i)
                image->pixels.push_back({bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]});
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the earlier
        // one goes back first.
        SelectObject(memory, before);
        DeleteObject(bitmap);
    }
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

#else

namespace {

// A channel of a pixel as 0..255, whatever width its mask gives it.
int channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no set bit, and the search below would not end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    // Mask 0xF800 gives shift 11 and width_mask 31; a field of 31 scales to 255, one of 16 to 16 *
    // 255 / 31 = 131.
    const unsigned long width_mask = mask >> shift;
    const unsigned long value = pixel >> shift & width_mask;
    return static_cast<int>(value * 255 / width_mask);
}

int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::optional<ScreenImage> grab_screen(int left, int top, int width, int height) {
    // A connection of its own: Tk's drawing has reached the server once Tk's
    // `update` has returned (it syncs its display), whichever client reads.
    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) return std::nullopt;
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes root_area{};
    if (!XGetWindowAttributes(display.get(), root, &root_area)) return std::nullopt;
    auto area = clip(left, top, width, height, 0, 0, root_area.width, root_area.height);
    if (!area) return ScreenImage{left, top, 0, 0, {}};

    // Xlib's default handler ends the process; a failed grab is an answer here.
    auto* before = XSetErrorHandler(ignore_error);
    XImage* raw = XGetImage(display.get(), root, area->left, area->top, static_cast<unsigned>(area->width),
                            static_cast<unsigned>(area->height), AllPlanes, ZPixmap);
    // XGetImage waits for the server's reply, so its error has already been handled here. The
    // handler is shared by the whole process, Tk's connection included, and is therefore replaced
    // only for this one call.
    XSetErrorHandler(before);
    if (!raw) return std::nullopt;
    // XDestroyImage is a macro, so a lambda wraps it to serve as the deleter.
    std::unique_ptr<XImage, int (*)(XImage*)> ximage(raw, [](XImage* i) { return XDestroyImage(i); });

    ScreenImage image{area->left, area->top, area->width, area->height, {}};
    image.pixels.reserve(static_cast<std::size_t>(area->width) * static_cast<std::size_t>(area->height));
    for (int y = 0; y < area->height; ++y)
        for (int x = 0; x < area->width; ++x) {
            const unsigned long p = XGetPixel(raw, x, y);
            image.pixels.push_back({channel(p, raw->red_mask), channel(p, raw->green_mask), channel(p, raw->blue_mask)});
        }
    return image;
}

#endif

}  // namespace testsupport
