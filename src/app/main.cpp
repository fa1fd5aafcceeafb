#include <system_error>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/command_line.hpp"
#include "app/ui/file_rename_tool.hpp"
#include "app/ui/startup.hpp"
#include "platform/services/diagnostic_log.hpp"
#include "platform/services/append_file.hpp"
#include "platform/services/gather.hpp"
#include "platform/services/known_folders.hpp"
#include "platform/services/command_line.hpp"
#include "rename/services/preset_file.hpp"
#include "rules/services/lexicons.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"
#include "ui/window.hpp"
#include "update/services/https_client.hpp"

namespace {

// The test seam of platform::opened_paths_record: a file of its own for each
// process, "1.txt" onwards, so processes started together never share one.
int record_opened(const platform::Path& folder, const std::vector<std::string>& paths) {
    std::string text;
    for (const auto& path : paths) text += path + "\n";
    for (int n = 1;; ++n) {
        try {
            auto file = platform::AppendFile::create_new(folder / platform::text_to_path(std::to_string(n) + ".txt"));
            file.append(text);
            return 0;
        } catch (const std::system_error& e) {
            if (e.code() != std::errc::file_exists || n >= 10000) {
                std::cerr << "filora: " << e.what() << std::endl;
                return 1;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto command_line = app::parse_command_line(platform::command_line_args(argc, argv),
                                                      platform::current_dir_text());
    switch (command_line.action) {
        case app::CommandLine::Action::help: platform::write_console_text(app::usage_text(), false); return 0;
        case app::CommandLine::Action::version: platform::write_console_text(app::version_text(), false); return 0;
        case app::CommandLine::Action::bad_option:
            platform::write_console_text("filora: unknown option " + command_line.bad_option + "\n" +
                                             "Try 'filora --help' for more information.\n",
                                         true);
            return 2;
        case app::CommandLine::Action::open: break;
    }
    // Where no console shows them (Windows), the diagnostic lines go to a log too.
    platform::start_diagnostic_log(platform::app_state_dir());

    std::vector<std::string> paths = command_line.paths;
    if (command_line.gather && !paths.empty()) {
        paths = platform::gather_paths(paths);
        if (paths.empty()) return 0;  // another process of the selection opens them
    }
    if (const auto record = platform::opened_paths_record()) return record_opened(*record, paths);
    // Only offered here; each dictionary is read when a rule first asks.
    rules::provide_lexicons(&rules::service_lexicons());

    // Before any thread starts, unless the first request may do it: the
    // window then shows without loading the TLS stack first.
    if (!update::https_init_can_wait()) update::init_https();

    std::unique_ptr<tk::Interp> tcl;
    try {
        tcl = std::make_unique<tk::Interp>();
    } catch (const tk::NoDisplayError& e) {
        std::cerr << "澄序·批量文件重命名工具 needs a graphical desktop: " << e.what()
                  << "\n(no X display found; set DISPLAY or start it from a desktop session)" << std::endl;
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "Tcl/Tk could not start: " << e.what() << std::endl;
        return 1;
    }
    // A desktop that states its scale (Xft.dpi, GDK_SCALE; the system DPI) gets the layout at it.
    try {
        ui::follow_desktop_dpi(*tcl);
    } catch (const std::exception&) {
    }
    ui::TkPrompts prompts(*tcl);
    return app::run_guarded(&prompts, [&] {
        // The released update server and waits.
        app::FileRenameTool::Settings settings;
        settings.journal_folder = platform::app_state_dir();
        settings.presets_file = renaming::default_presets_file();
        app::FileRenameTool tool(*tcl, prompts, settings);
        tool.open_paths_when_shown(paths);
        tool.run();
    });
}
