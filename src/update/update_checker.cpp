#include "update/update_checker.hpp"

namespace update {

UpdateChecker::UpdateChecker(tk::Interp&, ui::Prompts&, const std::string&, std::string) {}

bool UpdateChecker::check_for_updates(bool) { return false; }

void UpdateChecker::check_in_background() {}

}  // namespace update
