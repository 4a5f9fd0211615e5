#pragma once

#include <string>

#include "interface/action.h"

namespace ombrivale::desktop::testing {

// An action as the tests name it: "searchChanged(ab)", "panelToggled", "viewChanged(list)".
std::string action_text(const interface::Action& action);

}  // namespace ombrivale::desktop::testing
