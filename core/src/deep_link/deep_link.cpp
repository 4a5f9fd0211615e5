/*
 * Converts between access links and their workspace and id parts, with both directions using the
 * connection module's segment checks, so that building and parsing agree.
 */
#include "deep_link/deep_link.h"

#include "api/connection.h"

namespace ombrivale::deep_link {

std::optional<Link> parse(std::string_view text) {
    if (!text.starts_with(prefix)) return std::nullopt;
    auto rest = text.substr(prefix.size());
    // Splits at the first slash, so the workspace can never contain one; whatever follows is all
    // judged as the id.
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto workspace = api::connection::segment("Workspace inválido", rest.substr(0, slash));
    if (!workspace) return std::nullopt;
    auto id = api::connection::segment("Conexão inválida", rest.substr(slash + 1));
    if (!id) return std::nullopt;
    return Link{std::move(*workspace), std::move(*id)};
}

std::optional<std::string> build(std::string_view workspace, std::string_view id) {
    std::string text;
    if (!append(text, workspace, id)) return std::nullopt;
    return text;
}

// Each part passes the check `parse` makes of it, so the link parses back to the same parts.
bool append(std::string& out, std::string_view workspace, std::string_view id) {
    // Both parts are checked before anything is appended, which leaves `out` unchanged on refusal.
    if (!api::connection::is_segment(workspace) || !api::connection::is_segment(id)) return false;
    out.append(prefix).append(workspace).append("/").append(id);
    return true;
}

}  // namespace ombrivale::deep_link
