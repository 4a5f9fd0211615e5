#include "connect/target.h"

#include <algorithm>
#include <string>
#include <vector>

#include "connect/labels.h"
#include "connect/resolve.h"
#include "prompt/prompt.h"
#include "text/unicode.h"
#include "text/visible.h"

namespace ombrivale::cli {
namespace {

std::string quoted(std::string_view text) { return "\"" + text::visible(text) + "\""; }

Result<const api::Access*> choose(const std::vector<const api::Access*>& candidates, std::string_view query) {
    std::vector<std::string> items;
    for (const api::Access* access : candidates) items.push_back(candidate_text(*access));
    const std::size_t chosen = OMB_TRY(prompt::select("Mais de um acesso corresponde a " + quoted(query), items));
    return candidates[chosen];
}

std::unexpected<Error> ambiguous(const std::vector<const api::Access*>& candidates, std::string_view query) {
    std::string lines;
    for (const api::Access* access : candidates) {
        if (!lines.empty()) lines += '\n';
        lines += "  " + candidate_text(*access);
    }
    return fail("Mais de um acesso corresponde a " + quoted(query) + ":\n" + lines + "\nUse o nome completo ou o id.");
}

}  // namespace

Result<const api::Access*> link_target(std::span<const api::Access> catalog, std::string_view link_workspace,
                                       std::string_view link_id) {
    const auto found = std::ranges::find(catalog, link_id, &api::Access::id);
    if (found == catalog.end()) return fail("O acesso do link não existe no workspace " + quoted(link_workspace) + ".");
    return &*found;
}

Result<const api::Access*> command_target(std::span<const api::Access> catalog, std::string_view query) {
    const auto by_id = std::ranges::find(catalog, query, &api::Access::id);
    if (by_id != catalog.end()) return &*by_id;

    const std::string wanted = text::lowercase(query);
    std::vector<const api::Access*> named;
    for (const api::Access& access : catalog)
        if (text::lowercase(access.name) == wanted) named.push_back(&access);
    if (named.size() == 1) return named.front();
    if (named.empty())
        return fail("Nenhum acesso tem o id ou o nome exato " + quoted(query) +
                    ". Com -c, use o id, o nome exato ou o link do acesso (veja `ombrivale ls --json`).");
    return fail("Mais de um acesso se chama " + quoted(query) + ". Com -c, use o id ou o link do acesso.");
}

Result<const api::Access*> pick(std::span<const api::Access> catalog, std::string_view query, bool stdin_is_tty) {
    const Resolution resolution = resolve(catalog, query);
    if (const auto* found = std::get_if<Resolution::Found>(&resolution.value)) return found->access;
    if (const auto* several = std::get_if<Resolution::Ambiguous>(&resolution.value)) {
        if (stdin_is_tty) return choose(several->accesses, query);
        return ambiguous(several->accesses, query);
    }
    return fail("Nenhum acesso corresponde a " + quoted(query) + ".");
}

}  // namespace ombrivale::cli
