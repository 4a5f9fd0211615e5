#include "credential/output.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace ombrivale::cli::credential {
namespace {

using api::credential::CredentialKind;
using api::credential::StoredCredential;

constexpr std::size_t min_name_width = 8;
constexpr std::size_t kind_width = 5;
constexpr std::size_t last_used_width = 20;
constexpr std::string_view column_gap = "  ";

// Unicode scalar values: the service's texts came through a JSON reader, so they are valid UTF-8
// and every byte that is not a continuation byte starts one character.
std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void write_padded(std::ostream& out, std::string_view text, std::size_t width) {
    out << text;
    for (std::size_t n = char_count(text); n < width; ++n) out << ' ';
    out << column_gap;
}

template <class Field>
std::size_t column_width(const std::vector<StoredCredential>& credentials, Field field) {
    std::size_t width = min_name_width;
    for (const StoredCredential& credential : credentials) width = std::max(width, char_count(field(credential)));
    return width;
}

std::string_view kind_label(CredentialKind kind) { return kind == CredentialKind::Password ? "senha" : "chave"; }

}  // namespace

void print_public_key(std::ostream& out, const std::optional<std::string>& fingerprint,
                      const std::optional<std::string>& public_key) {
    if (fingerprint) out << "Impressão digital: " << *fingerprint << '\n';
    if (public_key) out << *public_key << '\n';
}

void print_credentials(std::ostream& out, const std::vector<StoredCredential>& credentials) {
    const std::size_t user_width = column_width(credentials, [](const StoredCredential& c) { return c.username; });
    const std::size_t domain_width = column_width(credentials, [](const StoredCredential& c) { return c.domain; });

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
        out << credential.id << '\n';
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
