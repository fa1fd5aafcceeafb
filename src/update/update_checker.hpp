#pragma once
// Asks the update server for the latest version record and offers it.
#include <string>

#include "ui/interp.hpp"
#include "ui/prompts.hpp"

namespace update {

class UpdateChecker {
public:
    UpdateChecker(tk::Interp& tcl, ui::Prompts& prompts, const std::string& root_path,
                  std::string current_version);
    bool check_for_updates(bool silent = false);
    // The on-demand check: runs check_for_updates(false) on a worker thread.
    void check_in_background();
};

}  // namespace update
