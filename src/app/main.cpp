#include <iostream>
#include <memory>

#include "app/core/command_line.hpp"
#include "app/ui/file_rename_tool.hpp"
#include "app/ui/startup.hpp"
#include "platform/services/diagnostic_log.hpp"
#include "platform/services/known_folders.hpp"
#include "platform/services/command_line.hpp"
#include "rename/services/preset_file.hpp"
#include "ui/interp.hpp"
#include "ui/prompts.hpp"
#include "ui/window.hpp"
#include "update/services/https_client.hpp"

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
        tool.open_paths_when_shown(command_line.paths);
        tool.run();
    });
}
