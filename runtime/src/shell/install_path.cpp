#include "shell/install_path.h"

#include <system_error>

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

}  // namespace

bool is_unstable_location(const std::filesystem::path& program) {
    const std::string text = program.string();
    // A mounted disk image, a translocated copy, a mounted AppImage.
    return text.starts_with("/Volumes/") || text.find("/AppTranslocation/") != std::string::npos ||
           text.starts_with("/tmp/.mount_");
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
