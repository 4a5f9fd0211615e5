#include "session_launch/launch.h"

#include <unistd.h>

#include <cerrno>
#include <tuple>
#include <utility>
#include <vector>

#include "fs/descriptor.h"
#include "identity/stored.h"
#include "log/log.h"
#include "platform/process.h"
#include "session_launch/opening.h"

namespace ombrivale::session_launch {

namespace {

constexpr std::string_view log_target = "ombrivale_core::session_launch";

void send_request(fs::UniqueFd input, const Opening& opening) {
    const SecretString request = opening.line();
    // A child that will not take its request is told so by the end of its input, not by us: a
    // failed write is left at that.
    std::ignore = fs::write_all(input.get(), request.view());
}

// The stored login's JSON, as it is kept in the vault; none when no login is stored.
Result<std::optional<SecretString>> stored_grant(platform::Keychain& keychain) {
    const std::optional<identity::Stored> stored = OMB_TRY(identity::load_stored(keychain));
    if (!stored) return std::optional<SecretString>();
    return std::optional<SecretString>(identity::stored_json(*stored));
}

std::optional<std::string_view> view_of(const std::optional<SecretString>& grant) {
    if (!grant) return std::nullopt;
    return grant->view();
}

std::vector<std::string> arguments(const Config& config, std::string_view workspace, std::string_view connection) {
    return {"--api-url",   config.api_url.href(),  "--issuer",     config.issuer.href(),
            "--workspace", std::string(workspace), "--connection", std::string(connection)};
}

}  // namespace

Result<LaunchedSession> launch(platform::SessionProgram& program, const Config& config, Destination destination,
                               const std::optional<WindowIdentity>& window, const api::connection::Logon& logon,
                               platform::Keychain& keychain) {
    ignore_sigpipe();
    std::optional<SecretString> grant = OMB_TRY(stored_grant(keychain));
    platform::ChildPipes pipes =
        OMB_TRY(program.start(arguments(config, destination.workspace, destination.connection)));
    log::info(log_target, "sessão lançada para a conexão " + std::string(destination.connection));

    // Dropping our end of the input right after the one line lets the child see its end.
    send_request(std::move(pipes.input), Opening{window, view_of(grant), logon});
    // The first reply may come only when the remote session is up; the login need not wait in
    // memory that long.
    grant.reset();

    LineReader replies(std::move(pipes.output));
    const std::optional<std::string> first_line = OMB_TRY(replies.read_line());
    Reply first_reply = first_line ? read_reply(*first_line) : Reply{};
    return LaunchedSession{std::move(replies), std::move(first_reply)};
}

}  // namespace ombrivale::session_launch
