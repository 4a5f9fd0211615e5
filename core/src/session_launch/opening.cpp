#include "session_launch/opening.h"

#include <string>
#include <variant>

namespace ombrivale::session_launch {

namespace {

using api::connection::Logon;

// Room for everything but the grant and the icon, whose lengths are known up front.
constexpr std::size_t room_for_the_rest = 8192;

// Writes compact JSON into one block sized up front. Should a long name or password overflow it,
// the text moves to a larger block and the old one is wiped first, so no copy of the request is
// ever left behind.
class RequestWriter {
public:
    explicit RequestWriter(std::size_t capacity) : text_(capacity) {}

    void append(std::string_view more) { text_.append(more); }

    // Compact JSON string; only what JSON requires is escaped, UTF-8 goes through as it is.
    void append_string(std::string_view text) {
        append("\"");
        std::size_t plain = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            append(text.substr(plain, i - plain));
            append_escape(c);
            plain = i + 1;
        }
        append(text.substr(plain));
        append("\"");
    }

    // `"key":`, preceded by the comma every member but the first needs.
    void append_key(std::string_view key) {
        append(text_.size() > 1 ? ",\"" : "\"");
        append(key);
        append("\":");
    }

    SecretString finish() && { return std::move(text_).finish(); }

private:
    void append_escape(unsigned char c) {
        switch (c) {
            case '"': return append("\\\"");
            case '\\': return append("\\\\");
            case '\b': return append("\\b");
            case '\f': return append("\\f");
            case '\n': return append("\\n");
            case '\r': return append("\\r");
            case '\t': return append("\\t");
            default: {
                constexpr char hex[] = "0123456789abcdef";
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf]};
                return append({escape, sizeof escape});
            }
        }
    }

    SecretWriter text_;
};

void write_window(RequestWriter& out, const WindowIdentity& window) {
    out.append_key("kind");
    out.append_string(api::json_text(window.kind));
    out.append_key("name");
    out.append_string(window.name);
    if (window.icon) {
        out.append_key("icon");
        out.append_string(*window.icon);
    }
}

// Written here rather than through `Logon::json`: the session program reads a compact line, and
// the JSON value would be one more copy of the password.
void write_logon(RequestWriter& out, const Logon::Stored& stored) {
    out.append_key("credentialId");
    out.append_string(stored.credential_id);
}

void write_logon(RequestWriter& out, const Logon::Typed& typed) {
    out.append_key("username");
    out.append_string(typed.username);
    out.append_key("domain");
    out.append_string(typed.domain);
    out.append_key("password");
    out.append_string(typed.password.view());
    out.append_key("store");
    out.append(typed.store ? "true" : "false");
}

std::size_t capacity_for(const Opening& opening) {
    std::size_t capacity = room_for_the_rest;
    if (opening.grant) capacity += opening.grant->size();
    if (opening.window && opening.window->icon) capacity += opening.window->icon->size();
    return capacity;
}

}  // namespace

SecretString Opening::line() const {
    RequestWriter out(capacity_for(*this));
    out.append("{");
    if (window) write_window(out, *window);
    if (grant) {
        out.append_key("grant");
        out.append(*grant);
    }
    std::visit([&](const auto& form) { write_logon(out, form); }, logon.value);
    out.append("}\n");
    return std::move(out).finish();
}

}  // namespace ombrivale::session_launch
