#pragma once
// Selecting a range of the file list by dragging over it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/interp.hpp"
#include "ui/window.hpp"

namespace browse {

// A press on a row anchors the range; moving over other rows selects from
// the anchor to the row under the pointer, and moving back shrinks it. With
// Ctrl held at the press the range is added to the selection there was.
// Beyond the top or bottom edge the list scrolls while the button is held.
// Each move changes the selection with one call at most, so the list
// reports one <<TreeviewSelect>> per move. A plain click, Shift+click and
// Ctrl+click stay Tk's own: nothing changes until the pointer reaches
// another row.
class DragSelect {
public:
    // Which item each row shows: row k is item "f{order[k]}", and item
    // "f{i}" is on row rows[i]. Both belong to the holder and last while it does.
    struct RowMap {
        const std::vector<std::uint32_t>* order;
        const std::vector<std::uint32_t>* rows;
    };
    // Binds on `tree`, whose rows are as row_map() says at the press. The
    // bindings and the scrolling timer are `window`'s, and call this object:
    // it must stay while the window serves events (its holder is the
    // window's own class).
    DragSelect(ui::Window& window, std::string tree, std::function<RowMap()> row_map);
    DragSelect(const DragSelect&) = delete;
    DragSelect& operator=(const DragSelect&) = delete;

private:
    void press(int x, int y, bool adding);
    void motion(int x, int y);
    void release();
    // Scrolls one step toward the edge the pointer is beyond and selects to
    // the row that came into view there.
    void scroll_step();
    void tick(unsigned drag);
    void select_to(std::size_t row);
    std::optional<std::size_t> row_at(int y);
    // The row of an item id, if it is one of the list's.
    std::optional<std::size_t> row_of(const std::string& id) const;
    // Appends the ids of rows [from, to], skipping those `skip` marks; how many went in.
    std::size_t add_ids(tk::ListBuilder& ids, std::size_t from, std::size_t to, const std::vector<bool>& skip = {}) const;
    int edge_of(int x, int y);

    ui::Window& window_;
    tk::Interp& tcl_;
    const std::string tree_;
    std::function<RowMap()> row_map_;
    RowMap map_{};  // as at the press

    bool pressed_ = false;
    bool adding_ = false;
    std::size_t rows_ = 0;
    std::size_t anchor_ = 0;
    std::optional<std::pair<std::size_t, std::size_t>> range_;  // selected by this drag so far
    std::vector<bool> kept_;                                    // selected before a Ctrl press
    int x_ = 0, y_ = 0;                                         // the pointer, last seen
    int scrolling_ = 0;                                         // -1 up, +1 down
    bool tick_armed_ = false;
    unsigned drag_ = 0;  // which press a timer belongs to
};

}  // namespace browse
