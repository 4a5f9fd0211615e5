#include "connect/exit_status.h"

#include <cstdint>

#include "text/visible.h"

namespace ombrivale::cli::terminal_access {
namespace {

// The remote status in the 0-255 a process can exit with: its low 8 bits (-1 gives 255), except
// that a failure never turns into success. A status of 256, say, would otherwise read as 0 to
// the calling script; it gives 1, the plain failure.
int local_status(std::int64_t remote) {
    const int low_bits = static_cast<int>(static_cast<std::uint64_t>(remote) & 0xFF);
    return remote != 0 && low_bits == 0 ? 1 : low_bits;
}

}  // namespace

Result<int> exit_status(const conversation::Outcome& outcome) {
    if (outcome.logon_failed && !outcome.output_seen) return fail("O alvo recusou a credencial.");
    if (outcome.exit) return local_status(*outcome.exit);
    if (!outcome.reason) return 0;
    if (*outcome.reason == "IDLE") return fail("Sessão encerrada por inatividade (60 min sem tráfego).");
    if (*outcome.reason == "COMMAND_MISMATCH")
        return fail("O agente recusou o comando: ele não bate com o que a api autorizou.");
    return fail("Sessão encerrada: " + text::visible(*outcome.reason) + ".");
}

}  // namespace ombrivale::cli::terminal_access
