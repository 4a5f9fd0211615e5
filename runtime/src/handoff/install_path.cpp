#include "handoff/install_path.h"

#include <cstdlib>
#include <system_error>

#include "update/install.h"

namespace ombrivale::runtime::install_path {

namespace {

// The folder made when the link has none of its own.
constexpr std::string_view default_folder = "/usr/local/bin";

// The script the administrator's shell runs; its three paths come in as $1, $2 and $3.
constexpr std::string_view link_script = R"(mkdir -p "$1" && ln -sfnT "$2" "$3")";

std::vector<std::string> components(const std::filesystem::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : path)
        if (!part.empty() && part != ".") parts.push_back(part.string());
    return parts;
}

// Where an update being installed is unpacked, in $TMPDIR or /tmp: a program there runs from a
// tree that is about to be removed.
bool in_update_extraction(const std::string& program) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::filesystem::path bases[] = {"/tmp", tmpdir != nullptr ? tmpdir : ""};
    for (const std::filesystem::path& base : bases)
        if (!base.empty() && program.starts_with((base / update::extraction_folder_prefix).string())) return true;
    return false;
}

}  // namespace

bool is_unstable_location(const std::filesystem::path& program) {
    const std::string text = program.string();
    // A mounted disk image, a translocated copy, a mounted AppImage, an update being installed.
    return text.starts_with("/Volumes/") || text.find("/AppTranslocation/") != std::string::npos ||
           text.starts_with("/tmp/.mount_") || in_update_extraction(text);
}

bool already_installed(const std::filesystem::path& program, const std::filesystem::path& link) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return !error && components(target) == components(program);
}

std::vector<std::string> link_command(const std::filesystem::path& program, const std::filesystem::path& link) {
    const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : default_folder;
    return {"/bin/sh", "-c", std::string(link_script), "sh", folder.string(), program.string(), link.string()};
}

Result<void> run_install(platform::Elevation& elevation, const std::filesystem::path& program,
                         const std::filesystem::path& link) {
    if (is_unstable_location(program)) return fail(std::string(unstable_refusal));
    if (already_installed(program, link)) return {};
    return elevation.run(link_command(program, link));
}

}  // namespace ombrivale::runtime::install_path
