/*
 * Builds and launches a one-off shell script that runs the command-line program's connect for an
 * access. open validates the workspace and id, connect_script quotes them into the script text,
 * write_script places it under a unique name in a fresh private folder as an owner-only
 * executable, and the emulator runs that path. Validation happens before any file is written.
 */
#include "handoff/terminal_opener.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "api/connection.h"
#include "error/os_error.h"
#include "fs/descriptor.h"
#include "fs/private_folder.h"
#include "handoff/shell_quote.h"
#include "platform/sibling_exe.h"

namespace ombrivale::runtime::terminal_opener {

namespace {

constexpr std::string_view write_failed = "não foi possível gravar o .command";

// "ombrivale-terminal-{pid}-{nanoseconds since 1970}.command".
std::string script_name() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before 1970 would give a negative count; clamping to 0 keeps a minus sign out of
    // the name.
    const auto nanoseconds = std::max<std::int64_t>(0, std::chrono::nanoseconds(since_epoch).count());
    // Process id plus nanoseconds make a repeated name unlikely; a repeat would fail on O_EXCL
    // rather than overwrite a file.
    return "ombrivale-terminal-" + std::to_string(::getpid()) + "-" + std::to_string(nanoseconds) + ".command";
}

// A file that did not exist before, never reached through a link.
Result<fs::UniqueFd> create_new_file(const std::filesystem::path& path) {
    // O_EXCL refuses a file that already exists and O_NOFOLLOW a symbolic link at the path; the
    // mode asks for owner read, write and execute only.
    fs::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU));
    if (file.get() < 0) return os_error(errno);
    return file;
}

Result<std::filesystem::path> write_script(std::string_view text) {
    const std::string context(write_failed);
    const std::filesystem::path folder =
        OMB_TRY_CTX(fs::make_private_folder(fs::scratch_root(), "ombrivale-terminal-"), context);
    std::filesystem::path path = folder / script_name();
    const fs::UniqueFd file = OMB_TRY_CTX(create_new_file(path), context);
    OMB_TRY_CTX(fs::write_all(file.get(), {reinterpret_cast<const unsigned char*>(text.data()), text.size()}), context);
    // The umask may have taken the execute bit, which the emulator needs.
    if (::fchmod(file.get(), S_IRWXU) != 0) return os_error(errno);
    return path;
}

}  // namespace

Result<std::filesystem::path> command_line_program() { return platform::sibling_exe("ombrivale"); }

std::string connect_script(const std::filesystem::path& program, std::string_view access_id,
                           std::string_view workspace) {
    // Example: program /opt/o, workspace acme and id db1 give "#!/bin/sh\nexec '/opt/o' connect
    // --workspace 'acme' -- 'db1'\n"; exec replaces the shell with the program.
    return "#!/bin/sh\nexec " + shell_quote(program.string()) + " connect --workspace " + shell_quote(workspace) +
           " -- " + shell_quote(access_id) + "\n";
}

Result<void> open(platform::TerminalEmulator& emulator, const Result<std::filesystem::path>& program,
                  std::string_view access_id, std::string_view workspace) {
    // Checked before the program lookup, so an invalid segment fails with its own message even
    // when the program is missing.
    OMB_TRY(api::connection::segment("Workspace inválido", workspace));
    OMB_TRY(api::connection::segment("Conexão inválida", access_id));
    if (!program) return fail(program.error().context("não foi possível localizar o ombrivale"));
    const std::filesystem::path script = OMB_TRY(write_script(connect_script(*program, access_id, workspace)));
    // Only the emulator's start is awaited, and its failure gets its own context.
    OMB_TRY_CTX(emulator.run(script), "não foi possível abrir o Terminal");
    return {};
}

}  // namespace ombrivale::runtime::terminal_opener
