#pragma once
// A tooltip over the rows of a ttk::treeview: where the pointer rests on a
// row, a small box beside it shows that row's text. The text is asked of the
// owner by item id, so nothing per row is kept in Tcl.
#include <functional>
#include <string>

#include "ui/window.hpp"

namespace ui {

// Binds the tips to `tree`, a widget of `window`; `text` gives an item's tip,
// empty for none. Returns the path of the label that shows the text.
std::string bind_row_tips(Window& window, const std::string& tree, const tk::Obj& font,
                          std::function<std::string(const std::string& item)> text);

}  // namespace ui
