// Layouts at a new DPI: the scale of the desktop, and every size of a
// window laid out again from its 96-dpi value.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/services/screen_dpi.hpp"
#include "ui/window.hpp"

namespace ui {

double layout_scale(tk::Interp& tcl) {
    // tk scaling is pixels per point: 96 dpi is 4/3.
    const double exact = tcl.call({"tk", "scaling"}).as_double() * 72.0 / 96.0;
    return std::max(1.0, std::round(exact * 4.0) / 4.0);
}

namespace {

// A whole number that is the whole text, or none ("3m", "", "0.5" are not).
std::optional<long> whole(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    try {
        const long v = std::stol(text, &used);
        if (used == text.size()) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

long rescaled(long v, double from, double to) {
    return scaled(to, static_cast<int>(std::lround(static_cast<double>(v) / from)));
}

// A size or a pair of pads at the new scale; none where it holds anything else.
std::optional<tk::Obj> rescaled_value(const tk::Obj& value, double from, double to) {
    std::vector<tk::Obj> out;
    for (const auto& part : value.elements()) {
        auto v = whole(part.str());
        if (!v) return std::nullopt;
        out.emplace_back(rescaled(*v, from, to));
    }
    if (out.empty()) return std::nullopt;
    if (out.size() == 1) return out.front();
    return tk::Obj::list(out);
}

// Options in pixels on every class that has them.
const std::set<std::string> kPixelOptions{"-padx", "-pady", "-borderwidth", "-highlightthickness", "-wraplength",
                                          "-length", "-sashwidth", "-sashpad"};
// Classes whose -width and -height are pixels, not characters or lines.
const std::set<std::string> kPixelBoxes{"Frame", "Labelframe", "Canvas", "Panedwindow", "TFrame", "TLabelframe"};

void rescale_options(tk::Interp& tcl, const std::string& w, const std::string& kind, double from, double to) {
    std::vector<tk::Obj> changes{w, "configure"};
    for (const auto& option : tcl.call({w, "configure"}).elements()) {
        const auto fields = option.elements();
        if (fields.size() != 5) continue;  // an alias such as -bd
        const std::string name = fields[0].str();
        const bool pixels = kPixelOptions.count(name) || (kPixelBoxes.count(kind) && (name == "-width" || name == "-height"));
        // A default is the toolkit's own and was never scaled.
        if (!pixels || fields[4].str() == fields[3].str()) continue;
        if (auto v = rescaled_value(fields[4], from, to)) changes.insert(changes.end(), {name, *v});
    }
    if (changes.size() > 2) tcl.call(changes);
}

// The pads and places its geometry manager gave the widget.
void rescale_slave(tk::Interp& tcl, const std::string& w, double from, double to) {
    const std::string manager = tcl.call({"winfo", "manager", w}).str();
    if (manager == "pack" || manager == "grid" || manager == "place") {
        static const std::set<std::string> pads{"-padx", "-pady", "-ipadx", "-ipady"};
        static const std::set<std::string> places{"-x", "-y", "-width", "-height"};
        const auto& sized = manager == "place" ? places : pads;
        const auto info = tcl.call({manager, "info", w}).elements();
        std::vector<tk::Obj> changes{manager, "configure", w};
        for (std::size_t i = 0; i + 1 < info.size(); i += 2) {
            const std::string name = info[i].str();
            if (!sized.count(name)) continue;
            if (auto v = rescaled_value(info[i + 1], from, to)) changes.insert(changes.end(), {name, *v});
        }
        if (changes.size() > 3) tcl.call(changes);
    } else if (manager == "panedwindow") {
        const std::string paned = tcl.call({"winfo", "parent", w}).str();
        std::vector<tk::Obj> changes{paned, "paneconfigure", w};
        for (const char* name : {"-minsize", "-padx", "-pady", "-width", "-height"}) {
            const auto value = tcl.call({paned, "panecget", w, name});
            if (auto v = whole(value.str()); v && *v != 0) changes.insert(changes.end(), {name, rescaled(*v, from, to)});
        }
        if (changes.size() > 3) tcl.call(changes);
    }
}

// A table's columns. Those that stretch are wider (or narrower) than asked
// by what the table's own width added; that part is taken out before the
// columns are scaled, and the table then asks for its new width and
// stretches them again.
void rescale_columns(tk::Interp& tcl, const std::string& w, double from, double to) {
    auto renew_request = [&] { tcl.call({w, "configure", "-height", tcl.call({w, "cget", "-height"})}); };
    auto columns = tcl.call({w, "cget", "-columns"}).strings();
    const auto show = tcl.call({w, "cget", "-show"}).strings();
    if (std::find(show.begin(), show.end(), "tree") != show.end()) columns.insert(columns.begin(), "#0");
    struct Column {
        std::string id;
        double width;
        bool stretches;
    };
    std::vector<Column> shown;
    double stretching = 0;
    for (const auto& c : columns) {
        const Column col{c, tcl.call({w, "column", c, "-width"}).as_double(), tcl.call({w, "column", c, "-stretch"}).as_bool()};
        if (col.stretches) stretching += col.width;
        shown.push_back(col);
    }
    const double asked = tcl.call({"winfo", "reqwidth", w}).as_double();
    renew_request();
    const double surplus = tcl.call({"winfo", "reqwidth", w}).as_double() - asked;
    for (const auto& c : shown) {
        const double base = c.width - (c.stretches && stretching > 0 ? surplus * c.width / stretching : 0);
        tcl.call({w, "column", c.id, "-width", rescaled(std::lround(base), from, to)});
        tcl.call({w, "column", c.id, "-minwidth", rescaled(tcl.call({w, "column", c.id, "-minwidth"}).as_int(), from, to)});
    }
    renew_request();
}

void rescale_content(tk::Interp& tcl, const std::string& w, const std::string& kind, double from, double to) {
    if (kind == "Treeview") {
        rescale_columns(tcl, w, from, to);
    } else if (kind == "Canvas") {
        for (const auto& item : tcl.call({w, "find", "all"}).strings()) {
            if (tcl.call({w, "type", item}).str() != "window") continue;
            for (const char* name : {"-width", "-height"})
                if (auto v = whole(tcl.call({w, "itemcget", item, name}).str()); v && *v != 0)
                    tcl.call({w, "itemconfigure", item, name, rescaled(*v, from, to)});
        }
    } else if (kind == "Panedwindow") {
        const auto panes = tcl.call({w, "panes"}).elements().size();
        for (std::size_t i = 0; i + 1 < panes; ++i) {
            const auto at = tcl.call({w, "sash", "coord", static_cast<long>(i)}).strings();
            if (at.size() != 2) continue;
            auto x = whole(at[0]), y = whole(at[1]);
            if (x && y)
                tcl.call({w, "sash", "place", static_cast<long>(i), rescaled(*x, from, to), rescaled(*y, from, to)});
        }
    }
}

}  // namespace

void rescale_layout(tk::Interp& tcl, const std::string& window, double from, double to,
                    const std::string& size_at_from) {
    if (from == to || !tcl.widget_exists(window)) return;
    std::vector<std::string> widgets{window};
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        for (auto& child : tcl.call({"winfo", "children", widgets[i]}).strings()) {
            // Another window, or a menu (the system's own on Windows).
            if (tcl.call({"winfo", "toplevel", child}).str() != window) continue;
            if (tcl.call({"winfo", "class", child}).str() == "Menu") continue;
            widgets.push_back(std::move(child));
        }
    }
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        const auto& w = widgets[i];
        const std::string kind = tcl.call({"winfo", "class", w}).str();
        rescale_options(tcl, w, kind, from, to);
        rescale_slave(tcl, w, from, to);
    }
    rescale_options(tcl, window, "Toplevel", from, to);
    // The window's size, where it has one: the place stays where the system put it.
    const std::string geometry = size_at_from.empty() ? tcl.call({"wm", "geometry", window}).str() : size_at_from;
    const auto x = geometry.find('x'), plus = geometry.find_first_of("+-", x);
    const auto w = whole(geometry.substr(0, x)), h = whole(geometry.substr(x + 1, plus - x - 1));
    if (w && h && *w > 1 && *h > 1)
        tcl.call({"wm", "geometry", window,
                  std::to_string(rescaled(*w, from, to)) + "x" + std::to_string(rescaled(*h, from, to))});
    tcl.call({"update", "idletasks"});
    // Columns and sashes once the new sizes have been laid out.
    for (const auto& w : widgets) {
        if (!tcl.widget_exists(w)) continue;
        rescale_content(tcl, w, tcl.call({"winfo", "class", w}).str(), from, to);
    }
}

bool follow_desktop_dpi(tk::Interp& tcl) {
    std::string screen;
    try {
        screen = tcl.call({"winfo", "screen", "."}).str();
    } catch (const std::exception&) {
    }
    const auto dpi = platform::desktop_dpi(screen);
    if (!dpi) return false;
    tcl.call({"tk", "scaling", *dpi / 72.0});
    return true;
}

}  // namespace ui
