#pragma once

#include <ostream>
#include <string>

#include "connect/logon_report.h"
#include "conversation/outcome.h"
#include "error/error.h"
#include "terminal/session.h"

// The interactive shell of a terminal access: like a remote shell client, keys go out as typed,
// remote output comes straight to the screen, and window-size changes follow the local terminal.
namespace ombrivale::cli::remote_shell {

// Opens a shell on the session and converses until it ends, the gateway closes, or the user types
// the escape or closes standard input. The local terminal is in raw mode meanwhile and restored
// however the conversation ends; the closing line is printed on `out` before this returns.
Result<conversation::Outcome> run(ombrivale::terminal::TerminalSession session, const std::string& term,
                                  const std::string& sealed_credential, const std::string& access_name,
                                  const terminal_access::ReportContext& report, std::ostream& out);

}  // namespace ombrivale::cli::remote_shell
