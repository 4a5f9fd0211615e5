#include "app/dispatch.h"

#include <variant>

#include "account/account.h"
#include "config/config.h"
#include "connect/connect.h"
#include "credential/credential.h"
#include "log/log.h"
#include "variant/overloads.h"

namespace ombrivale::cli {
namespace {

constexpr const char* log_target = "ombrivale_cli";

// The line that marks a command reaching its body; written only once the configuration is valid.
void log_command(const char* message) { log::info(log_target, message); }

Result<int> exit_zero(Result<void> done) {
    if (!done) return std::unexpected(std::move(done).error());
    return 0;
}

Result<int> run_workspace(const Config& config, const platform::Services& services, const Cli& cli,
                          const WorkspaceCmd& sub, std::ostream& out) {
    return std::visit(Overloads{
                          [&](const workspace_cmd::Ls& ls) {
                              log_command("comando: workspace ls");
                              return exit_zero(workspace_ls(config, services, cli.workspace, ls.json, out));
                          },
                          [&](const workspace_cmd::Use& use) {
                              log_command("comando: workspace use");
                              return exit_zero(workspace_use(config, services, use.alias, out));
                          },
                      },
                      sub);
}

}  // namespace

Result<int> run(const Cli& cli, const platform::Services& services, std::ostream& out, std::ostream& err) {
    auto config = OMB_TRY(Config::make(cli.api_url, cli.issuer));
    return std::visit(
        Overloads{
            [&](const cmd::Login&) {
                log_command("comando: login");
                return exit_zero(login(config, services, out, err));
            },
            [&](const cmd::Logout&) {
                log_command("comando: logout");
                return exit_zero(logout(services, out, err));
            },
            [&](const cmd::Ls& ls_cmd) {
                log_command("comando: ls");
                return exit_zero(ls(config, services, cli.workspace, ls_cmd.json, out));
            },
            [&](const cmd::Connect& args) {
                log_command("comando: connect");
                return connect(config, services, cli.workspace, args, out, err);
            },
            [&](const cmd::Workspace& workspace) { return run_workspace(config, services, cli, workspace.sub, out); },
            [&](const cmd::Credential& credential) {
                return exit_zero(credential::run(config, services, cli.workspace, credential.sub, out, err));
            },
            [&](const cmd::AddToUserPath&) -> Result<int> { return fail("comando só existe no Windows"); },
            [&](const cmd::RemoveFromUserPath&) -> Result<int> { return fail("comando só existe no Windows"); },
            [&](const cmd::Skill&) -> Result<int> { return fail("skill é tratado na entrada do programa"); },
            [&](const cmd::Completion&) -> Result<int> { return fail("completion é tratado na entrada do programa"); },
        },
        cli.cmd);
}

}  // namespace ombrivale::cli
