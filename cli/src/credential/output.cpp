#include "credential/output.h"

#include <cstddef>
#include <string_view>

#include "app/table_text.h"

namespace ombrivale::cli::credential {
namespace {

using api::credential::CredentialKind;
using api::credential::StoredCredential;

constexpr std::size_t min_name_width = 8;
constexpr std::size_t kind_width = 5;
constexpr std::size_t last_used_width = 20;
constexpr std::string_view column_gap = "  ";

void write_padded(std::ostream& out, std::string_view text, std::size_t width) {
    put_padded(out, text, width);
    out << column_gap;
}

std::string_view kind_label(CredentialKind kind) { return kind == CredentialKind::Password ? "senha" : "chave"; }

}  // namespace

void print_public_key(std::ostream& out, const std::optional<std::string>& fingerprint,
                      const std::optional<std::string>& public_key) {
    if (fingerprint) out << "Impressão digital: " << *fingerprint << '\n';
    if (public_key) out << *public_key << '\n';
}

void print_credentials(std::ostream& out, const std::vector<StoredCredential>& credentials) {
    const std::size_t user_width =
        column_width(credentials, min_name_width, [](const StoredCredential& c) { return c.username; });
    const std::size_t domain_width =
        column_width(credentials, min_name_width, [](const StoredCredential& c) { return c.domain; });

    write_padded(out, "USUÁRIO", user_width);
    write_padded(out, "DOMÍNIO", domain_width);
    write_padded(out, "TIPO", kind_width);
    write_padded(out, "ÚLTIMO USO", last_used_width);
    out << "ID\n";
    for (const StoredCredential& credential : credentials) {
        write_padded(out, credential.username, user_width);
        write_padded(out, credential.domain, domain_width);
        write_padded(out, kind_label(credential.kind), kind_width);
        write_padded(out, credential.last_used_at.value_or("nunca"), last_used_width);
        put_cell(out, credential.id);
        out << '\n';
    }
}

nlohmann::ordered_json credentials_json(const StoredCredential& credential) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = credential.id;
    json["username"] = credential.username;
    json["domain"] = credential.domain;
    json["kind"] = api::credential::json_text(credential.kind);
    json["lastUsed"] = credential.last_used_at ? nlohmann::ordered_json(*credential.last_used_at) : nullptr;
    return json;
}

}  // namespace ombrivale::cli::credential
