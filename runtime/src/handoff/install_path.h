#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.h"
#include "platform/elevation.h"

// Linking the command-line program into the PATH, behind the administrator prompt.
namespace ombrivale::runtime::install_path {

// Where every terminal of every user finds the command-line program.
inline constexpr std::string_view default_link = "/usr/local/bin/ombrivale";

inline constexpr std::string_view unstable_refusal =
    "Arraste o Ombrivale para a pasta Aplicativos antes de instalar no PATH.";

// Whether `program` runs from a place that goes away (a mounted image or a translocated copy), so
// a link to it would soon dangle.
bool is_unstable_location(const std::filesystem::path& program);

// Whether `link` is already a symbolic link whose own target is `program`, compared component by
// component (a doubled or trailing "/" does not matter; a relative target never equals an absolute
// program path).
bool already_installed(const std::filesystem::path& program, const std::filesystem::path& link);

// The command the administrator runs: it creates the link's folder when missing and makes `link`
// point to `program`. The paths are arguments of a fixed script, never part of its text, so no
// path can change what the script does. `ln -T` replaces what is at `link` rather than entering a
// folder of that name.
std::vector<std::string> link_command(const std::filesystem::path& program, const std::filesystem::path& link);

// Links `program` at `link` unless it is linked there already, through `elevation`, and waits for
// the prompt and the command. The error is a text for the user.
Result<void> run_install(platform::Elevation& elevation, const std::filesystem::path& program,
                         const std::filesystem::path& link = default_link);

}  // namespace ombrivale::runtime::install_path
