#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "error/error.h"

namespace ombrivale::cli::skill {

// The folders the installer may write below, as the environment names them.
struct Places {
    std::filesystem::path home;
    std::optional<std::filesystem::path> claude_config_dir;  // CLAUDE_CONFIG_DIR
    std::optional<std::filesystem::path> xdg_config_home;    // XDG_CONFIG_HOME
};

// HOME (else the password database) and the two agent variables; a variable that is empty or
// relative counts as unset, so nothing lands below the working directory.
Result<Places> places_from_environment();

// Writes the guide to ~/.agents/skills/ombrivale/SKILL.md and links (or copies) that folder into
// the skills folder of each agent found on this machine, printing one line per place.
Result<void> install(const Places& places, std::ostream& out);
Result<void> install(std::ostream& out);

}  // namespace ombrivale::cli::skill
