/*
 * Turns the argument list into an exit status. When the parser ends the run itself, its own texts
 * and status go straight through. Otherwise the parsed Cli picks one of three paths: `skill` and
 * `completion` are answered on the spot, and every other command gets the log set up before it
 * goes to `run`. A failure on any path is printed once on `err` through `report_failure`.
 */
#include "app/entry.h"

#include <variant>

#include "app/command_tree.h"
#include "app/dispatch.h"
#include "completion/completion.h"
#include "log/init_log.h"
#include "log/log.h"
#include "skill/guide.h"
#include "skill/install.h"
#include "text/visible.h"

namespace ombrivale::cli {
namespace {

// Every failure reported from here exits with this status, whether it came from installing the
// skill or from a command body.
constexpr int failure_status = 255;

// An error can carry what a service or a file said: it reaches the terminal without its controls.
int report_failure(const Error& error, std::ostream& err) {
    err << text::visible_lines(error.what()) << '\n';
    return failure_status;
}

int run_skill(const cmd::Skill& skill, std::ostream& out, std::ostream& err) {
    // Without a subcommand, `skill` prints the guide; with any subcommand it installs, and the
    // install writes its progress to `out`.
    if (!skill.sub) {
        out << skill::guide();
        return 0;
    }
    auto installed = skill::install(out);
    return installed ? 0 : report_failure(installed.error(), err);
}

int run_with_log(const Cli& cli, const platform::Services& services, std::ostream& out, std::ostream& err) {
    // The log starts before `run` so that both the command body and the failure line below can
    // write to it.
    init_log();
    auto status = run(cli, services, out, err);
    if (status) return *status;
    // The log gets the error text as it is; only the copy on the terminal goes through
    // visible_lines.
    log::error("ombrivale_cli", status.error().what());
    return report_failure(status.error(), err);
}

}  // namespace

int entry(const std::vector<std::string>& args, const platform::Services& services, std::ostream& out,
          std::ostream& err) {
    auto parsed = parse_command_line(args);
    // The parser ended the run itself: its texts and status pass through unchanged, with no log
    // and no command.
    if (auto* answer = std::get_if<ParserExit>(&parsed)) {
        out << answer->out;
        err << answer->err;
        return answer->status;
    }
    const Cli& cli = std::get<Cli>(parsed);
    if (auto* skill = std::get_if<cmd::Skill>(&cli.cmd)) return run_skill(*skill, out, err);
    if (auto* completion = std::get_if<cmd::Completion>(&cli.cmd)) {
        out << completion::script(*command_tree(), completion->shell);
        return 0;
    }
    return run_with_log(cli, services, out, err);
}

}  // namespace ombrivale::cli
