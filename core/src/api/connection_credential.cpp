// `Client::set_connection_credential`, of `api::connection`.
#include "api/client.h"
#include "api/connection.h"
#include "json/value.h"

namespace ombrivale::api {

Result<void> Client::set_connection_credential(std::string_view workspace, std::string_view connection_id,
                                               std::string_view credential_id) const {
    // The credential id travels in the body, so it needs no segment check.
    const std::string path = OMB_TRY(connection::connection_path(workspace, connection_id, "/credential"));
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["credentialId"] = credential_id;
    OMB_TRY(send("PUT", path, body));
    return {};
}

}  // namespace ombrivale::api
