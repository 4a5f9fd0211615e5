/*
 * Builds the texts connect shows for accesses and identities, and splits a typed identity into
 * domain and user.
 */
#include "connect/labels.h"

#include "text/visible.h"

namespace ombrivale::cli {

std::string_view kind_label(api::ConnectionKind kind) {
    switch (kind) {
        case api::ConnectionKind::Desktop: return "área de trabalho";
        case api::ConnectionKind::App: return "aplicação";
        case api::ConnectionKind::Terminal: return "terminal";
    }
    // Reached only for a kind value outside the three cases, which gets an empty label.
    return "";
}

std::string identity_label(std::string_view username, std::string_view domain) {
    if (domain.empty()) return std::string(username);
    return std::string(domain) + "\\" + std::string(username);
}

// Only the first backslash splits: A\b\c gives domain A and username b\c, and \b gives an empty
// domain rather than none. Both views point into text, which must outlive the result.
TypedIdentity split_identity(std::string_view text) {
    const std::size_t backslash = text.find('\\');
    if (backslash == std::string_view::npos) return {std::nullopt, text};
    return {text.substr(0, backslash), text.substr(backslash + 1)};
}

std::string candidate_text(const api::Access& access) {
    return text::visible(access.name) + " (" + std::string(kind_label(access.type)) + ", id " +
           text::visible(access.id) + ")";
}

std::string no_credential_in_use(std::string_view access_name) {
    return "\"" + text::visible(access_name) +
           "\" não tem credencial em uso: escolha uma guardada com `-l <usuário>` (veja `ombrivale credential ls`), "
           "guarde uma com `ombrivale credential set`, ou rode num terminal para digitá-la.";
}

}  // namespace ombrivale::cli
