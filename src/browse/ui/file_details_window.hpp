#pragma once
// The details of one file of the list: a small window over the main window.
#include <string>
#include <vector>

#include "browse/core/file_details_texts.hpp"
#include "ui/interp.hpp"
#include "ui/window.hpp"

namespace browse {

class FileDetailsWindow {
public:
    // Builds the window on `parent`, transient to it and centred over it,
    // with one line per entry of `lines`; returns once it is shown. The
    // caller holds it; at most one exists at a time (its path is fixed).
    FileDetailsWindow(tk::Interp& tcl, const std::string& parent, const std::vector<DetailLine>& lines);
    ~FileDetailsWindow();  // closes the window if it is still open
    FileDetailsWindow(const FileDetailsWindow&) = delete;
    FileDetailsWindow& operator=(const FileDetailsWindow&) = delete;

    bool is_open() const { return window_.is_open(); }
    void close() { window_.close(); }

    // Widget paths, for looking at the window from outside (tests).
    struct Widgets {
        std::string dialog;
        std::vector<std::string> captions;
        std::vector<std::string> values;  // read-only entries, in the order of the lines
        std::string close_btn;
    };
    const Widgets& widgets() const { return w_; }

private:
    void create_widgets(const std::vector<DetailLine>& lines);
    void center_over(const std::string& parent);

    tk::Interp& tcl_;
    Widgets w_;
    ui::Window window_;
    tk::Obj font_12, font_16;
};

}  // namespace browse
