/*
 * Implements the client's catalog, icon and favorite calls and the plumbing beneath them. Each
 * request comes from `make_request`, which joins the base URL and the path and adds the bearer
 * token. It is sent by `deliver` on a fresh agent, its status is logged, and then mapped. A 401
 * becomes an expired login, 403 and 404 count as not found, and any other status outside the
 * accepted ones becomes a generic message. Reads go through `fetch` and `get`; writes whose answer
 * is ignored go through `write_unread` and `check_write`.
 */
#include "api/client.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "api/access_json.h"
#include "api/connection.h"
#include "api/denied.h"
#include "error/login_required.h"
#include "log/log.h"

namespace ombrivale::api {

namespace {

constexpr std::string_view log_target = "ombrivale_core::api";

// Both statuses count as not found, so callers never tell a forbidden access from a missing one.
bool is_not_found(std::uint16_t status) { return status == 403 || status == 404; }

void log_answer(std::string_view line_start, std::string_view path, std::uint16_t status) {
    log::info(log_target, std::string(line_start) + std::string(path) + " " + net::status_text(status));
}

std::unexpected<Error> unexpected_status(std::uint16_t status, std::string_view path) {
    return fail("a api respondeu " + net::status_text(status) + " em " + std::string(path));
}

// The header's media type as sent, without its parameters; a header that is not plain visible
// ASCII counts as missing.
std::string content_type_of(const net::Response& response) {
    const auto header = response.header("Content-Type");
    const auto readable = [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); };
    // For example, "image/png; charset=x" gives "image/png", and a header holding a byte such as
    // 0x7f gives "application/octet-stream".
    if (!header || !std::ranges::all_of(*header, readable)) return "application/octet-stream";
    // When there is no ';', `find` returns npos and the whole header is kept.
    return std::string(header->substr(0, header->find(';')));
}

}  // namespace

Result<Context> Client::context() const {
    Ctx ctx = OMB_TRY(get("/api/v1/me/context", read_context_body));
    return context_from(std::move(ctx));
}

Result<std::vector<Access>> Client::catalog(std::string_view workspace) const {
    const std::string alias = OMB_TRY(connection::segment("Workspace inválido", workspace));
    // `fetch` turns 403 and 404 into `Denied`, and only that error is replaced by the workspace
    // message. Every other failure passes through unchanged.
    auto items = get("/api/v1/workspaces/" + alias + "/catalog", read_catalog_body);
    if (!items && items.error().is<Denied>()) return fail("Workspace \"" + alias + "\" não encontrado ou sem acesso.");
    return items;
}

Result<std::optional<Icon>> Client::icon(std::string_view workspace, std::string_view access_id) const {
    const std::string path = OMB_TRY(connection::connection_path(workspace, access_id, "/icon"));
    // The icon call skips `fetch` because it needs the response headers as well as the raw body.
    net::Response response = OMB_TRY(deliver(make_request("GET", path), max_answer_bytes));
    log_answer("GET ", path, response.status);

    // The not-found check comes before the 401 check, so a 403 gives an absent icon, not an error.
    if (is_not_found(response.status)) return std::optional<Icon>();
    if (response.status == 401) return fail(LoginRequired::expired());
    if (response.status != 200) return unexpected_status(response.status, path);
    // The status was 200 but the body could not be read, so its own error is returned.
    if (!response.body) return fail(std::move(response.body).error());
    return Icon{std::move(*response.body), content_type_of(response)};
}

Result<void> Client::favorite(std::string_view workspace, std::string_view access_id) const {
    const std::string path = OMB_TRY(connection::connection_path(workspace, access_id, "/favorite"));
    net::Request request = make_request("POST", path);
    // Favoriting sends an empty body, while unfavoriting sends none at all.
    request.body = SecretString();
    return write_unread(request, path);
}

Result<void> Client::unfavorite(std::string_view workspace, std::string_view access_id) const {
    const std::string path = OMB_TRY(connection::connection_path(workspace, access_id, "/favorite"));
    return write_unread(make_request("DELETE", path), path);
}

Result<std::string> Client::fetch(std::string_view path) const {
    net::Response response = OMB_TRY(deliver(make_request("GET", path), max_answer_bytes));
    log_answer("GET ", path, response.status);

    // The body is passed on as a result, so a body that failed to read returns its error even
    // after a success status.
    if (net::is_success(response.status)) return std::move(response.body);
    if (is_not_found(response.status)) return fail(Denied());
    if (response.status == 401) return fail(LoginRequired::expired());
    return unexpected_status(response.status, path);
}

// The log line begins with the path because there is no method prefix.
Result<void> Client::check_write(std::uint16_t status, std::string_view path) {
    log_answer("", path, status);

    if (net::is_success(status)) return {};
    if (status == 401) return fail(LoginRequired::expired());
    // Unlike `fetch`, a write gives a message here rather than `Denied`.
    if (is_not_found(status)) return fail("Conexão não encontrada ou sem acesso.");
    return unexpected_status(status, path);
}

Result<void> Client::write_unread(const net::Request& request, std::string_view path) const {
    // A limit of 0 leaves the answer body unread.
    const net::Response response = OMB_TRY(deliver(request, 0));
    return check_write(response.status, path);
}

net::Request Client::make_request(std::string method, std::string_view path) const {
    std::string url = config_.api_url.href();
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += path;
    // What the service answers a GET (the context, the catalog, icons, stored credentials' names
    // and public keys) holds no secret; the answers to writes may (a terminal's token).
    const bool secret_answer = method != "GET";
    return net::Request{
        .method = std::move(method),
        .url = std::move(url),
        .headers = {{"Authorization", "Bearer " + token_}},
        .body = std::nullopt,
        .secret_answer = secret_answer,
    };
}

Result<net::Response> Client::deliver(const net::Request& request, std::size_t body_limit) const {
    // A new agent is built per call, which is what lets calls run at once on different threads.
    return net::agent_with_timeout(time_limit_, stop_, connections_).send(request, body_limit);
}

}  // namespace ombrivale::api
