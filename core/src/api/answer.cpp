#include "api/answer.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "api/connection.h"

namespace ombrivale::api {

namespace {

using Json = nlohmann::ordered_json;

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

}  // namespace

Json read_answer_value(std::string_view text) {
    AnswerBuilder builder;
    if (!Json::sax_parse(text, &builder)) return nullptr;
    return std::move(builder).take();
}

namespace {

const std::string* text_member(const Json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    const auto member = value.find(key);
    if (member == value.end() || !member->is_string()) return nullptr;
    return &member->get_ref<const std::string&>();
}

}  // namespace

Error refusal(std::uint16_t status, const Json& answer) {
    const std::string* code = text_member(answer, "code");
    if (code && *code == "EXECUTION_UNSUPPORTED") {
        const std::string* min_version = text_member(answer, "minAgentVersion");
        return Error::of(
            connection::ExecutionUnsupported(min_version ? std::optional<std::string>(*min_version) : std::nullopt));
    }
    return Error::of(connection::ApiError(status, code ? *code : "sem código"));
}

}  // namespace ombrivale::api
