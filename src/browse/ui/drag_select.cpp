/*
 * Turns pointer events on a Tk treeview into a growing and shrinking range of selected rows. A
 * press fixes the anchor and takes the row map for the drag; motion then either selects up to the
 * row under the pointer or, past an edge, scrolls, with a timer repeating the step while the
 * pointer rests. Both ways end in select_to, which compares the new range with the last one and
 * tells Tk what changed. release ends the drag and raises a counter by which timers of earlier
 * drags are recognised.
 */
#include "browse/ui/drag_select.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "browse/core/file_rows.hpp"

namespace browse {

namespace {

constexpr int kScrollPeriodMs = 50;

// A binding's command that takes the pointer's %x %y.
std::string pointer_command(ui::Window& window, std::function<void(int, int)> fn, const std::string& hint) {
    return window.command(tk::Callback([fn = std::move(fn)](const tk::Args& args) {
                              if (args.size() >= 2)
                                  fn(static_cast<int>(args[0].as_int()), static_cast<int>(args[1].as_int()));
                          }),
                          hint);
}

}  // namespace

std::size_t DragSelect::add_ids(tk::ListBuilder& ids, std::size_t from, std::size_t to,
                                const std::vector<bool>& skip) const {
    char id[24] = "f";
    std::size_t n = 0;
    for (std::size_t k = from; k <= to && k < map_.order->size(); ++k) {
        if (k < skip.size() && skip[k]) continue;
        // Row k shows item order[k], so with order 2, 0, 1 row 0 has the id f2; row_of goes the
        // other way through rows.
        const auto end = std::to_chars(id + 1, id + sizeof id, (*map_.order)[k]).ptr;
        ids.add(std::string_view(id, static_cast<std::size_t>(end - id)));
        ++n;
    }
    return n;
}

std::optional<std::size_t> DragSelect::row_of(const std::string& id) const {
    const auto item = file_row_index(id);
    if (!item || !map_.rows || *item >= map_.rows->size()) return std::nullopt;
    return (*map_.rows)[*item];
}

DragSelect::DragSelect(ui::Window& window, std::string tree, std::function<RowMap()> row_map)
    : window_(window), tcl_(window.tcl()), tree_(std::move(tree)), row_map_(std::move(row_map)) {
    auto bind = [&](const char* event, const std::string& command, bool with_pointer) {
        tcl_.call({"bind", tree_, event,
                   (with_pointer ? tk::Obj::list({command, "%x", "%y"}) : tk::Obj::list({command})).str()});
    };
    // Tk runs only the most specific match among a widget's own bindings, so a press with Ctrl or
    // Shift does not also reach this one.
    bind("<ButtonPress-1>", pointer_command(window_, [this](int x, int y) { press(x, y, false); }, "drag_press"),
         true);
    bind("<Control-ButtonPress-1>",
         pointer_command(window_, [this](int x, int y) { press(x, y, true); }, "drag_press_add"), true);
    // Shift+click extends from Tk's anchor; it starts no drag.
    bind("<Shift-ButtonPress-1>", window_.command([this] { release(); }, "drag_shift"), false);
    bind("<B1-Motion>", pointer_command(window_, [this](int x, int y) { motion(x, y); }, "drag_motion"), true);
    bind("<ButtonRelease-1>", window_.command([this] { release(); }, "drag_release"), false);
}

void DragSelect::press(int x, int y, bool adding) {
    release();
    const std::string region = tcl_.call({tree_, "identify", "region", x, y}).str();
    if (region != "cell" && region != "tree") return;
    // row_of reads map_, so the map must be taken before the pressed item is looked up.
    map_ = row_map_();
    rows_ = map_.order ? map_.order->size() : 0;
    auto row = row_of(tcl_.call({tree_, "identify", "item", x, y}).str());
    if (!row || *row >= rows_) return;
    pressed_ = true;
    adding_ = adding;
    anchor_ = *row;
    x_ = x;
    y_ = y;
    kept_.clear();
    if (adding) {
        // Read before Tk's own Ctrl+click toggles the pressed row.
        kept_.assign(rows_, false);
        for (const auto& id : tcl_.call({tree_, "selection"}).elements())
            if (auto k = row_of(id.str()); k && *k < rows_) kept_[*k] = true;
    }
}

void DragSelect::release() {
    pressed_ = false;
    range_.reset();
    kept_.clear();
    scrolling_ = 0;
    // A timer holds the count it was started with, so raising it makes tick drop one that is still
    // pending.
    ++drag_;
}

// -1 above the rows (over the headings or beyond the top), +1 beyond the bottom, else 0.
int DragSelect::edge_of(int x, int y) {
    if (y < 0 || tcl_.call({tree_, "identify", "region", std::max(x, 0), y}).str() == "heading") return -1;
    if (y >= tcl_.call({"winfo", "height", tree_}).as_int()) return 1;
    return 0;
}

std::optional<std::size_t> DragSelect::row_at(int y) {
    return row_of(tcl_.call({tree_, "identify", "row", 0, y}).str());
}

void DragSelect::motion(int x, int y) {
    if (!pressed_) return;
    x_ = x;
    y_ = y;
    scrolling_ = edge_of(x, y);
    if (scrolling_ != 0) {
        scroll_step();
        // Tk sends no motion events while the pointer rests, so the timer carries the scrolling
        // on; tick_armed_ keeps further motions from starting a second one.
        if (!tick_armed_) {
            tick_armed_ = true;
            window_.after(kScrollPeriodMs, [this, drag = drag_] { tick(drag); });
        }
        return;
    }
    if (auto row = row_at(y)) {
        select_to(*row);
    } else if (y > 0 && tcl_.call({tree_, "identify", "region", std::max(x, 0), y}).str() == "nothing") {
        // The empty space below the last row.
        if (rows_ > 0) select_to(rows_ - 1);
    }
}

void DragSelect::tick(unsigned drag) {
    tick_armed_ = false;
    if (!pressed_ || scrolling_ == 0 || drag != drag_) return;
    scroll_step();
    tick_armed_ = true;
    window_.after(kScrollPeriodMs, [this, drag] { tick(drag); });
}

void DragSelect::scroll_step() {
    if (rows_ == 0) return;
    // Farther beyond the edge, faster: one more row per 20 pixels.
    const int height = static_cast<int>(tcl_.call({"winfo", "height", tree_}).as_int());
    const int beyond = scrolling_ < 0 ? std::max(-y_, 0) : std::max(y_ - height + 1, 0);
    // With a height of 300 and 20 pixels per step, y = 345 is 46 pixels beyond, which gives 1 + 2
    // = 3 rows; the cap is 20.
    const int units = std::min(1 + beyond / window_.px(20), 20);
    tcl_.call({tree_, "yview", "scroll", scrolling_ * units, "units"});
    // yview gives the top and bottom of the view as fractions of the list: with 200 rows, 0.25 and
    // 0.35 stand for row 50 as the first shown and, the bottom being exclusive, row 69 as the
    // last.
    const auto view = tcl_.call({tree_, "yview"}).elements();
    const double n = static_cast<double>(rows_);
    if (scrolling_ < 0) {
        select_to(static_cast<std::size_t>(std::llround(view.at(0).as_double() * n)));
    } else {
        const auto below = std::llround(view.at(1).as_double() * n);
        select_to(below > 0 ? static_cast<std::size_t>(below - 1) : 0);
    }
}

// One selection call: the rows that joined or left the range, or the whole
// selection where some did each.
void DragSelect::select_to(std::size_t row) {
    if (rows_ == 0) return;
    row = std::min(row, rows_ - 1);
    const std::size_t lo = std::min(anchor_, row), hi = std::max(anchor_, row);
    if (range_ && range_->first == lo && range_->second == hi) return;
    if (!range_ && lo == hi) return;  // still on the pressed row: Tk's click stands
    tk::ListBuilder add, remove;
    std::size_t adds = 0, removes = 0;
    if (!range_) {
        // The pressed row is added too, since a Ctrl click may just have toggled it off.
        adds = add_ids(add, lo, hi);
    } else {
        // Both ranges contain the anchor, so they differ only at their ends. With the anchor at 5,
        // going from rows 5-8 to row 3 adds 3-4 and removes 6-8; rows selected before a Ctrl press
        // are not removed.
        const auto [old_lo, old_hi] = *range_;
        if (lo < old_lo) adds += add_ids(add, lo, old_lo - 1);
        if (hi > old_hi) adds += add_ids(add, old_hi + 1, hi);
        if (old_lo < lo) removes += add_ids(remove, old_lo, lo - 1, kept_);
        if (old_hi > hi) removes += add_ids(remove, hi + 1, old_hi, kept_);
    }
    range_ = {lo, hi};
    // Both happen only when the pointer crosses the anchor; set replaces the whole selection, so
    // the kept rows must be listed again.
    if (adds && removes) {
        tk::ListBuilder all;
        for (std::size_t k = 0; k < rows_; ++k)
            if ((k >= lo && k <= hi) || (k < kept_.size() && kept_[k])) add_ids(all, k, k);
        tcl_.call({tree_, "selection", "set", all.build()});
    } else if (adds) {
        tcl_.call({tree_, "selection", "add", add.build()});
    } else if (removes) {
        tcl_.call({tree_, "selection", "remove", remove.build()});
    }
}

}  // namespace browse
