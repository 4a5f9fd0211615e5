#include "account/listing.h"

#include "app/table_text.h"
#include "connect/labels.h"
#include "deep_link/deep_link.h"

namespace ombrivale::cli {
namespace {

constexpr std::size_t min_column_width = 4;
// "Indisponível", the longer availability word.
constexpr std::size_t status_width = 12;

std::string_view availability(bool online) { return online ? "Disponível" : "Indisponível"; }

void put_row(std::ostream& out, std::string_view mark, std::string_view name, std::size_t name_width,
             std::string_view kind, std::size_t kind_width, std::string_view status, std::string_view id) {
    out << mark << "  ";
    put_padded(out, name, name_width);
    out << "  ";
    put_padded(out, kind, kind_width);
    out << "  ";
    put_padded(out, status, status_width);
    out << "  ";
    put_cell(out, id);
    out << '\n';
}

// Quotes, backslashes and control characters escaped as JSON requires; everything else as is.
void put_text(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void put_optional_text(std::string& out, const std::optional<std::string>& text) {
    if (text)
        put_text(out, *text);
    else
        out += "null";
}

void put_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void put_credential(std::string& out, const std::optional<api::CredentialRef>& credential) {
    if (!credential) {
        out += "null";
        return;
    }
    out += R"({"id":)";
    put_text(out, credential->id);
    out += R"(,"username":)";
    put_text(out, credential->username);
    out += R"(,"domain":)";
    put_text(out, credential->domain);
    out += '}';
}

void put_category(std::string& out, const std::optional<api::CategoryRef>& category) {
    if (!category) {
        out += "null";
        return;
    }
    out += R"({"id":)";
    put_text(out, category->id);
    out += R"(,"name":)";
    put_text(out, category->name);
    out += R"(,"position":)";
    out += std::to_string(category->position);
    out += '}';
}

void put_workspace(std::string& out, const api::Workspace& workspace, const std::optional<std::string>& marked) {
    out += R"({"alias":)";
    put_text(out, workspace.alias);
    out += R"(,"name":)";
    put_optional_text(out, workspace.name);
    out += R"(,"current":)";
    put_bool(out, workspace.alias == marked);
    out += '}';
}

// `[a,b,...]` with `put_item(out, item)` writing each element.
template <class Item, class PutItem>
std::string json_array(const std::vector<Item>& items, PutItem put_item) {
    std::string out = "[";
    for (const auto& item : items) {
        if (out.size() > 1) out += ',';
        put_item(out, item);
    }
    out += ']';
    return out;
}

}  // namespace

void print_accesses(const std::vector<api::Access>& accesses, std::ostream& out) {
    const std::size_t name_width =
        column_width(accesses, min_column_width, [](const api::Access& a) { return std::string_view(a.name); });
    const std::size_t kind_width =
        column_width(accesses, min_column_width, [](const api::Access& a) { return kind_label(a.type); });
    put_row(out, " ", "NOME", name_width, "TIPO", kind_width, "STATUS", "ID");
    for (const auto& access : accesses)
        put_row(out, access.favorite ? "★" : " ", access.name, name_width, kind_label(access.type), kind_width,
                availability(access.online), access.id);
}

std::string accesses_json(const api::Access& access, std::string_view workspace) {
    std::string out = R"({"id":)";
    put_text(out, access.id);
    out += R"(,"name":)";
    put_text(out, access.name);
    out += R"(,"type":)";
    put_text(out, api::json_text(access.type));
    out += R"(,"platform":)";
    put_optional_text(out, access.platform);
    out += R"(,"online":)";
    put_bool(out, access.online);
    out += R"(,"favorite":)";
    put_bool(out, access.favorite);
    out += R"(,"credential":)";
    put_credential(out, access.credential);
    out += R"(,"category":)";
    put_category(out, access.category);
    out += R"(,"link":)";
    put_optional_text(out, deep_link::build(workspace, access.id));
    out += '}';
    return out;
}

std::string accesses_json_line(const std::vector<api::Access>& accesses, std::string_view workspace) {
    return json_array(accesses, [&](std::string& out, const api::Access& access) { out += accesses_json(access, workspace); });
}

void print_workspaces(const std::vector<api::Workspace>& workspaces, const std::optional<std::string>& marked,
                      std::ostream& out) {
    for (const auto& workspace : workspaces) {
        out << (workspace.alias == marked ? '*' : ' ') << ' ';
        put_cell(out, workspace.alias);
        out << "  ";
        put_cell(out, workspace.name.value_or(""));
        out << '\n';
    }
}

std::string workspaces_json_line(const std::vector<api::Workspace>& workspaces,
                                 const std::optional<std::string>& marked) {
    return json_array(workspaces,
                      [&](std::string& out, const api::Workspace& workspace) { put_workspace(out, workspace, marked); });
}

}  // namespace ombrivale::cli
