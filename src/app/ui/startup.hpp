#pragma once
// The program's start and its one fatal failure path.
#include <functional>

#include "ui/prompts.hpp"

namespace app {

// Runs `body` (build the main window, run the event loop). When it fails,
// shows "程序错误" through `prompts` (when there are any), writes the console
// line and the trace, and returns 1; otherwise returns 0.
int run_guarded(ui::Prompts* prompts, const std::function<void()>& body);

}  // namespace app
