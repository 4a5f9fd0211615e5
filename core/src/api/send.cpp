#include "api/connection.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "api/client.h"
#include "error/login_required.h"
#include "log/log.h"
#include "net/http.h"
#include "secret/secret.h"

namespace ombrivale::api {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view log_target = "ombrivale_core::api::connection";

// The record reader refuses a 128th level; an answer value follows the same rule, which also keeps
// every later walk over the value (dump, copy) far from the stack's limit.
constexpr std::size_t max_nesting = 127;

// Builds an answer value as the record readers see one: a key repeated in an object keeps its first
// place and takes the last value. Members are appended with an index per object instead of through
// ordered_json's own insert, whose linear search turns a body of a million keys into minutes of work.
class AnswerBuilder {
public:
    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(Json::number_integer_t value) { return place(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(value); }
    bool string(Json::string_t& value) { return place(std::move(value)); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

    bool key(Json::string_t& name) {
        Container& object = open_.back();
        auto& members = object.value->get_ref<Json::object_t&>();
        const auto [known, added] = object.key_index.try_emplace(name, members.size());
        if (added) members.emplace_back(std::move(name), nullptr);
        object.member = &(members.begin() + static_cast<std::ptrdiff_t>(known->second))->second;
        return true;
    }

    Json take() && { return std::move(root_); }

private:
    struct Container {
        Json* value;
        std::unordered_map<std::string, std::size_t> key_index;  // objects only
        Json* member = nullptr;                                  // the slot of the last key read
    };

    Json* next_slot() {
        if (open_.empty()) return &root_;
        Container& innermost = open_.back();
        if (innermost.value->is_object()) return innermost.member;
        innermost.value->push_back(nullptr);
        return &innermost.value->back();
    }

    bool place(Json value) {
        *next_slot() = std::move(value);
        return true;
    }

    bool open(Json empty) {
        if (open_.size() >= max_nesting) return false;
        Json* slot = next_slot();
        *slot = std::move(empty);
        open_.push_back(Container{slot, {}, nullptr});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    Json root_;
    std::vector<Container> open_;
};

// Any reading failure (empty, not JSON, too deep) leaves null: a write's answer is informative only.
Json read_answer_value(std::string_view text) {
    AnswerBuilder builder;
    if (!Json::sax_parse(text, &builder)) return nullptr;
    return std::move(builder).take();
}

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
        : serializer_(new(storage_) Serializer(std::make_shared<SecretOutput>(out), ' ',
                                                Json::error_handler_t::replace)) {}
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

const std::string* text_member(const Json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    const auto member = value.find(key);
    if (member == value.end() || !member->is_string()) return nullptr;
    return &member->get_ref<const std::string&>();
}

Error refusal(std::uint16_t status, const Json& answer) {
    const std::string* code = text_member(answer, "code");
    if (code && *code == "EXECUTION_UNSUPPORTED") {
        const std::string* min_version = text_member(answer, "minAgentVersion");
        return Error::of(connection::ExecutionUnsupported(
            min_version ? std::optional<std::string>(*min_version) : std::nullopt));
    }
    return Error::of(connection::ApiError(status, code ? *code : "sem código"));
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
