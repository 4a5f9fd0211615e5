#pragma once

#include <string>

#include "connect/logon_report.h"
#include "connect/terminal_access.h"
#include "conversation/outcome.h"
#include "error/error.h"
#include "terminal/session.h"

// One command on a terminal access, for scripts: remote standard output and error arrive apart on
// ours, our standard input goes to the command once the agent confirmed execution mode, and Ctrl-C
// ends the conversation here (the outcome then carries status 130).
namespace ombrivale::cli::execution {

// Runs the command on the session and converses until the agent reports its end. Nothing is
// printed but the command's own output, on standard output and standard error.
Result<conversation::Outcome> run(ombrivale::terminal::TerminalSession session, const std::string& sealed_credential,
                                  const terminal_access::ExecutionRequest& request,
                                  const terminal_access::ReportContext& report);

}  // namespace ombrivale::cli::execution
