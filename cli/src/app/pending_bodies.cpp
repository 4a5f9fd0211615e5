// Command bodies that are not written yet. Each answers with a plain error until its own source
// file takes its place; delete a body here when that file defines it.
#include "account/account.h"
#include "connect/connect.h"

namespace ombrivale::cli {
namespace {
std::unexpected<Error> not_available() { return fail("ainda não disponível"); }
}  // namespace

Result<int> connect(const Config&, const std::optional<std::string>&, const cmd::Connect&, std::ostream&,
                    std::ostream&) {
    return not_available();
}

}  // namespace ombrivale::cli
