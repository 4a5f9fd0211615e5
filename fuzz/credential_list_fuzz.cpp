// Arbitrary bytes through the readers of the stored credentials: the list answer's body, read from
// its text, and a saving call's answer, read from the value the text parses to. A refused list
// names a place inside the input; an accepted list or record, written back as JSON, reads back
// equal.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/credential/records_json.h"
#include "invariants.h"

namespace credential = ombrivale::api::credential;
using nlohmann::ordered_json;

namespace {

template <class T>
ordered_json optional_json(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json origin_json(const std::optional<credential::CredentialOrigin>& origin) {
    if (!origin) return nullptr;
    return *origin == credential::CredentialOrigin::Imported ? "imported" : "generated";
}

// The fields a saved credential shares with a stored one, in the answer's order.
ordered_json saved_fields(const auto& record) {
    return {{"id", record.id},
            {"username", record.username},
            {"domain", record.domain},
            {"kind", std::string(credential::json_text(record.kind))},
            {"origin", origin_json(record.origin)},
            {"publicKey", optional_json(record.public_key)},
            {"fingerprint", optional_json(record.fingerprint)}};
}

std::string list_body(const std::vector<credential::StoredCredential>& list) {
    ordered_json items = ordered_json::array();
    for (const credential::StoredCredential& stored : list) {
        ordered_json item = saved_fields(stored);
        item["createdAt"] = stored.created_at;
        item["updatedAt"] = stored.updated_at;
        item["lastUsedAt"] = optional_json(stored.last_used_at);
        items.push_back(std::move(item));
    }
    return ordered_json{{"items", std::move(items)}}.dump();
}

void check_saved(std::string_view input) {
    const ordered_json value = ordered_json::parse(input, nullptr, false);
    if (value.is_discarded()) return;
    const auto saved = credential::read_saved_credential(value);
    if (!saved) {
        if (saved.error().what().empty()) ombrivale::fuzz::broken("refusal without text", input);
        return;
    }
    const ordered_json written = saved_fields(*saved);
    const auto again = credential::read_saved_credential(written);
    if (!again) ombrivale::fuzz::broken("written record unreadable", again.error().what());
    if (!(*again == *saved)) ombrivale::fuzz::broken("written record reads differently", written.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    ombrivale::fuzz::check_round_trip(input, credential::read_credential_list_body, list_body);
    check_saved(input);
    return 0;
}
