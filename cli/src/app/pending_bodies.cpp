// Command bodies that are not written yet. Each answers with a plain error until its own source
// file takes its place; delete a body here when that file defines it.
#include "account/account.h"
#include "connect/connect.h"
#include "credential/credential.h"

namespace ombrivale::cli {
namespace {
std::unexpected<Error> not_available() { return fail("ainda não disponível"); }
}  // namespace

Result<void> login(const Config&, std::ostream&, std::ostream&) { return not_available(); }
Result<void> logout(const Config&, std::ostream&) { return not_available(); }
Result<void> ls(const Config&, const std::optional<std::string>&, bool, std::ostream&) { return not_available(); }
Result<void> workspace_ls(const Config&, const std::optional<std::string>&, bool, std::ostream&) {
    return not_available();
}
Result<void> workspace_use(const Config&, const std::string&, std::ostream&) { return not_available(); }

Result<int> connect(const Config&, const std::optional<std::string>&, const cmd::Connect&, std::ostream&,
                    std::ostream&) {
    return not_available();
}

Result<void> credential::run(const Config&, const std::optional<std::string>&, const CredentialCmd&, std::ostream&,
                             std::ostream&) {
    return not_available();
}

}  // namespace ombrivale::cli
