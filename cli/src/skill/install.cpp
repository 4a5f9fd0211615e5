#include "skill/install.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "error/os_error.h"
#include "fs/descriptor.h"
#include "skill/guide.h"
#include "text/utf8.h"

namespace ombrivale::cli::skill {
namespace fs = std::filesystem;
namespace {

using UniqueFd = ::ombrivale::fs::UniqueFd;

struct Agent {
    const char* name;
    fs::path probe;   // the agent is on this machine when this is a folder
    fs::path skills;  // where it reads skills from
};

std::vector<Agent> agents(const Places& places) {
    const fs::path claude = places.claude_config_dir.value_or(places.home / ".claude");
    const fs::path config = places.xdg_config_home.value_or(places.home / ".config");
    return {
        {"Claude Code", claude, claude / "skills"},
        {"Windsurf", places.home / ".codeium/windsurf", places.home / ".codeium/windsurf/skills"},
        {"Goose", config / "goose", config / "goose/skills"},
        {"Kiro", places.home / ".kiro", places.home / ".kiro/skills"},
    };
}

std::string display(const fs::path& path) { return text::lossy_utf8(path.native()); }

std::optional<fs::path> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> home_from_password_database() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::nullopt;
    return fs::path(found->pw_dir);
}

Result<void> create_folders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(ec.message());
    return {};
}

std::string temporary_name() {
    std::random_device random;
    return ".SKILL.md." + std::to_string(::getpid()) + "." + std::to_string(random()) + ".tmp";
}

// Writes the guide as `folder`/SKILL.md without following a symbolic link: the folder is opened
// with O_NOFOLLOW, and the file is a new one renamed over whatever SKILL.md was, link or not. A
// folder that is itself a link fails with the system's error instead of writing somewhere else.
Result<void> write_guide(const fs::path& folder) {
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0) return os_error(errno);
    const std::string temporary = temporary_name();
    UniqueFd file(::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.get() < 0) return os_error(errno);
    Result<void> written = ombrivale::fs::write_all(file.get(), guide());
    if (Result<void> closed = file.close(); written && !closed) written = std::move(closed);
    if (written && ::renameat(dir.get(), temporary.c_str(), dir.get(), "SKILL.md") != 0) written = os_error(errno);
    if (!written) ::unlinkat(dir.get(), temporary.c_str(), 0);
    return written;
}

// A link to the canonical folder where the target is free; a copy of the guide where something
// real is already there or the link cannot be made. A link at the target is replaced whatever it
// pointed to.
Result<void> place_for(const Agent& agent, const fs::path& target, const fs::path& canonical) {
    OMB_TRY(create_folders(agent.skills));
    std::error_code ec;
    auto status = fs::symlink_status(target, ec);
    if (fs::is_symlink(status)) {
        if (fs::remove(target, ec); ec) return fail(ec.message());
        status = fs::file_status(fs::file_type::not_found);
    } else if (ec && status.type() != fs::file_type::not_found) {
        return fail(ec.message());
    }
    if (status.type() == fs::file_type::not_found) {
        fs::create_directory_symlink(canonical, target, ec);
        if (!ec) return {};
    }
    OMB_TRY(create_folders(target));
    return write_guide(target);
}

}  // namespace

Result<Places> places_from_environment() {
    auto home = absolute_variable("HOME");
    if (!home) home = home_from_password_database();
    if (!home) return fail("não achei a pasta do usuário");
    return Places{*home, absolute_variable("CLAUDE_CONFIG_DIR"), absolute_variable("XDG_CONFIG_HOME")};
}

Result<void> install(const Places& places, std::ostream& out) {
    const fs::path canonical = places.home / ".agents/skills/ombrivale";
    // The system's error alone ("Permission denied") would not say where.
    const std::string context = "instalar a skill em " + display(canonical);
    OMB_TRY_CTX(create_folders(canonical), context);
    OMB_TRY_CTX(write_guide(canonical), context);
    out << display(canonical / "SKILL.md")
        << "  (Codex, Cursor, Gemini CLI, GitHub Copilot, OpenCode e outros que leem ~/.agents/skills)\n";

    for (const auto& agent : agents(places)) {
        std::error_code ec;
        if (!fs::is_directory(agent.probe, ec)) continue;
        const fs::path target = agent.skills / "ombrivale";
        OMB_TRY_CTX(place_for(agent, target, canonical),
                    "instalar a skill para o " + std::string(agent.name) + " em " + display(target));
        out << display(target) << "  (" << agent.name << ")\n";
    }
    out << "Rode de novo depois de atualizar o app, para a skill acompanhar a CLI.\n";
    return {};
}

Result<void> install(std::ostream& out) {
    auto places = OMB_TRY(places_from_environment());
    return install(places, out);
}

}  // namespace ombrivale::cli::skill
