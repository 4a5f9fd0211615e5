#include "account/listing.h"

#include "app/json_text.h"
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

void put_credential(std::string& out, const std::optional<api::CredentialRef>& credential) {
    if (!credential) {
        out += "null";
        return;
    }
    out += R"({"id":)";
    append_json_string(out, credential->id);
    out += R"(,"username":)";
    append_json_string(out, credential->username);
    out += R"(,"domain":)";
    append_json_string(out, credential->domain);
    out += '}';
}

void put_category(std::string& out, const std::optional<api::CategoryRef>& category) {
    if (!category) {
        out += "null";
        return;
    }
    out += R"({"id":)";
    append_json_string(out, category->id);
    out += R"(,"name":)";
    append_json_string(out, category->name);
    out += R"(,"position":)";
    append_json_integer(out, category->position);
    out += '}';
}

// A link holds nothing JSON escapes, so it is written in place without a copy of its own.
void put_link(std::string& out, std::string_view workspace, std::string_view id) {
    out += '"';
    if (deep_link::append(out, workspace, id)) {
        out += '"';
        return;
    }
    out.pop_back();
    out += "null";
}

void put_workspace(std::string& out, const api::Workspace& workspace, const std::optional<std::string>& marked) {
    out += R"({"alias":)";
    append_json_string(out, workspace.alias);
    out += R"(,"name":)";
    append_json_optional(out, workspace.name);
    out += R"(,"current":)";
    append_json_bool(out, workspace.alias == marked);
    out += '}';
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

void accesses_json(std::string& out, const api::Access& access, std::string_view workspace) {
    out += R"({"id":)";
    append_json_string(out, access.id);
    out += R"(,"name":)";
    append_json_string(out, access.name);
    out += R"(,"type":)";
    append_json_string(out, api::json_text(access.type));
    out += R"(,"platform":)";
    append_json_optional(out, access.platform);
    out += R"(,"online":)";
    append_json_bool(out, access.online);
    out += R"(,"favorite":)";
    append_json_bool(out, access.favorite);
    out += R"(,"credential":)";
    put_credential(out, access.credential);
    out += R"(,"category":)";
    put_category(out, access.category);
    out += R"(,"link":)";
    put_link(out, workspace, access.id);
    out += '}';
}

void print_accesses_json(const std::vector<api::Access>& accesses, std::string_view workspace, std::ostream& out) {
    // One buffer serves every access: it grows to the longest and is reused.
    std::string item;
    out << '[';
    for (const auto& access : accesses) {
        item.clear();
        if (&access != &accesses.front()) item += ',';
        accesses_json(item, access, workspace);
        out << item;
    }
    out << "]\n";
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
    return json_array(workspaces, [&](std::string& out, const api::Workspace& workspace) {
        put_workspace(out, workspace, marked);
    });
}

}  // namespace ombrivale::cli
