#include "credential/output.h"

#include <cstddef>
#include <string_view>

#include "app/json_text.h"
#include "app/table_text.h"
#include "text/visible.h"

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
    if (fingerprint) out << "Impressão digital: " << text::visible(*fingerprint) << '\n';
    // Line breaks stay: they cannot act on a terminal, and a key written on several lines is
    // still the key.
    if (public_key) out << text::visible_lines(*public_key) << '\n';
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

std::string credentials_json(const StoredCredential& credential) {
    std::string out = R"({"id":)";
    append_json_string(out, credential.id);
    out += R"(,"username":)";
    append_json_string(out, credential.username);
    out += R"(,"domain":)";
    append_json_string(out, credential.domain);
    out += R"(,"kind":)";
    append_json_string(out, api::credential::json_text(credential.kind));
    out += R"(,"lastUsed":)";
    append_json_optional(out, credential.last_used_at);
    out += '}';
    return out;
}

std::string credentials_json_line(const std::vector<StoredCredential>& credentials) {
    return json_array(credentials, [](std::string& out, const StoredCredential& credential) {
        out += credentials_json(credential);
    });
}

}  // namespace ombrivale::cli::credential
