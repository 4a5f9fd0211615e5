#include "api/connection.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "api/answer.h"
#include "api/client.h"
#include "error/login_required.h"
#include "log/log.h"
#include "net/http.h"
#include "secret/secret.h"

namespace ombrivale::api {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view log_target = "ombrivale_core::api::connection";

// Lets nlohmann's serializer write into a wiping buffer rather than into a std::string that
// reallocates as it grows.
class SecretOutput final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    explicit SecretOutput(SecretWriter& out) : out_(out) {}
    void write_character(char c) override { out_.append(c); }
    void write_characters(const char* text, std::size_t length) override { out_.append({text, length}); }

private:
    SecretWriter& out_;
};

// nlohmann's serializer keeps each escaped text in a scratch buffer of its own on the way out; it
// lives in storage of ours so that buffer can be wiped once the serializer is gone.
class WipedSerializer {
public:
    using Serializer = nlohmann::detail::serializer<Json>;

    // Invalid UTF-8 is written as replacement characters rather than aborting the call.
    explicit WipedSerializer(SecretWriter& out)
        : serializer_(new(storage_)
                          Serializer(std::make_shared<SecretOutput>(out), ' ', Json::error_handler_t::replace)) {}
    ~WipedSerializer() {
        serializer_->~Serializer();
        ::explicit_bzero(storage_, sizeof storage_);
    }
    WipedSerializer(const WipedSerializer&) = delete;
    WipedSerializer& operator=(const WipedSerializer&) = delete;

    // As `dump(2)` writes it: one member per line, two spaces per level, UTF-8 as it is.
    void write(const Json& value) { serializer_->dump(value, true, false, 2); }

private:
    alignas(Serializer) unsigned char storage_[sizeof(Serializer)];
    Serializer* serializer_;
};

// The body may hold a password or a private key: no copy of it is left behind.
SecretString body_text(const Json& body) {
    SecretWriter out;
    WipedSerializer(out).write(body);
    return std::move(out).finish();
}

}  // namespace

Result<Json> Client::send(std::string_view method, std::string_view path, const Json& body) const {
    net::Request request = make_request(method == "PUT" ? "PUT" : "POST", path);
    request.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    request.body = body_text(body);
    const net::Response response = OMB_TRY(deliver(request, max_answer_bytes));
    log::info(log_target, std::string(method) + " " + std::string(path) + " " + net::status_text(response.status));

    if (response.status == 401) return fail(LoginRequired::expired());
    if (response.status == 204) return Json(nullptr);
    Json answer = response.body ? read_answer_value(*response.body) : Json(nullptr);
    if (response.status >= 200 && response.status <= 299) return answer;
    return fail(refusal(response.status, answer));
}

}  // namespace ombrivale::api
