#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "api/credential/records.h"

// What the credential commands print: the table and the JSON of the listing, and a public key.
namespace ombrivale::cli::credential {

// The fingerprint line, then the key line, each with its controls shown as escapes (the key keeps
// its line breaks); a line whose value is absent is left out.
void print_public_key(std::ostream& out, const std::optional<std::string>& fingerprint,
                      const std::optional<std::string>& public_key);

// A header and one line per credential, in the order given; columns are padded by characters,
// never cut, so a long value widens its column rather than losing its end.
void print_credentials(std::ostream& out, const std::vector<api::credential::StoredCredential>& credentials);

// One element of `credential ls --json` as a compact JSON object; scripts rely on its keys and
// their order.
std::string credentials_json(const api::credential::StoredCredential& credential);

// The whole `credential ls --json` line, without the final newline.
std::string credentials_json_line(const std::vector<api::credential::StoredCredential>& credentials);

}  // namespace ombrivale::cli::credential
