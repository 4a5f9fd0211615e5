#include "account/workspace.h"

#include "local_state/state_file.h"

namespace ombrivale::cli {

Result<std::vector<api::Workspace>> workspaces(const api::Client& client) {
    auto context = OMB_TRY(client.context());
    return std::move(context.workspaces);
}

Result<std::string> workspace(const std::optional<std::string>& chosen, const api::Client& client) {
    auto current = OMB_TRY(local_state::current_workspace());
    if (chosen) return *chosen;
    if (current) return std::move(*current);
    const auto listed = OMB_TRY(workspaces(client));
    if (listed.empty())
        return fail("Você não tem workspace no Ombrivale. Peça acesso a quem administra a sua organização.");
    if (listed.size() > 1)
        return fail("Escolha o workspace com `ombrivale workspace use <alias>` (veja `ombrivale workspace ls`).");
    return listed.front().alias;
}

}  // namespace ombrivale::cli
