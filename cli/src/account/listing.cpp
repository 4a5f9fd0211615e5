#include "account/listing.h"

#include <algorithm>

#include "deep_link/deep_link.h"

namespace ombrivale::cli {
namespace {

using nlohmann::ordered_json;

constexpr std::size_t min_column_width = 4;
// "Indisponível", the longer availability word.
constexpr std::size_t status_width = 12;

std::string_view kind_label(api::ConnectionKind kind) {
    switch (kind) {
        case api::ConnectionKind::Desktop: return "área de trabalho";
        case api::ConnectionKind::App: return "aplicação";
        case api::ConnectionKind::Terminal: return "terminal";
    }
    return "";
}

std::string_view availability(bool online) { return online ? "Disponível" : "Indisponível"; }

// Unicode scalar values in well-formed UTF-8: every byte but the continuation bytes starts one.
std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
}

void put_padded(std::ostream& out, std::string_view text, std::size_t width) {
    out << text;
    for (std::size_t n = char_count(text); n < width; ++n) out << ' ';
}

template <class Text>
std::size_t column_width(const std::vector<api::Access>& accesses, Text text_of) {
    std::size_t width = min_column_width;
    for (const auto& access : accesses) width = std::max(width, char_count(text_of(access)));
    return width;
}

void put_row(std::ostream& out, std::string_view mark, std::string_view name, std::size_t name_width,
             std::string_view kind, std::size_t kind_width, std::string_view status, std::string_view id) {
    out << mark << "  ";
    put_padded(out, name, name_width);
    out << "  ";
    put_padded(out, kind, kind_width);
    out << "  ";
    put_padded(out, status, status_width);
    out << "  " << id << '\n';
}

ordered_json optional_text(const std::optional<std::string>& text) { return text ? ordered_json(*text) : nullptr; }

ordered_json credential_json(const std::optional<api::CredentialRef>& credential) {
    if (!credential) return nullptr;
    return {{"id", credential->id}, {"username", credential->username}, {"domain", credential->domain}};
}

ordered_json category_json(const std::optional<api::CategoryRef>& category) {
    if (!category) return nullptr;
    return {{"id", category->id}, {"name", category->name}, {"position", category->position}};
}

// Service texts are read as well-formed UTF-8; replacing rather than throwing keeps a listing
// printable should one ever slip through.
std::string compact(const ordered_json& value) {
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace

void print_accesses(const std::vector<api::Access>& accesses, std::ostream& out) {
    const std::size_t name_width = column_width(accesses, [](const api::Access& a) { return std::string_view(a.name); });
    const std::size_t kind_width = column_width(accesses, [](const api::Access& a) { return kind_label(a.type); });
    put_row(out, " ", "NOME", name_width, "TIPO", kind_width, "STATUS", "ID");
    for (const auto& access : accesses)
        put_row(out, access.favorite ? "★" : " ", access.name, name_width, kind_label(access.type), kind_width,
                availability(access.online), access.id);
}

ordered_json accesses_json(const api::Access& access, std::string_view workspace) {
    return {
        {"id", access.id},
        {"name", access.name},
        {"type", api::json_text(access.type)},
        {"platform", optional_text(access.platform)},
        {"online", access.online},
        {"favorite", access.favorite},
        {"credential", credential_json(access.credential)},
        {"category", category_json(access.category)},
        {"link", optional_text(deep_link::build(workspace, access.id))},
    };
}

std::string accesses_json_line(const std::vector<api::Access>& accesses, std::string_view workspace) {
    auto list = ordered_json::array();
    for (const auto& access : accesses) list.push_back(accesses_json(access, workspace));
    return compact(list);
}

void print_workspaces(const std::vector<api::Workspace>& workspaces, const std::optional<std::string>& marked,
                      std::ostream& out) {
    for (const auto& workspace : workspaces)
        out << (workspace.alias == marked ? '*' : ' ') << ' ' << workspace.alias << "  " << workspace.name.value_or("")
            << '\n';
}

std::string workspaces_json_line(const std::vector<api::Workspace>& workspaces,
                                 const std::optional<std::string>& marked) {
    auto list = ordered_json::array();
    for (const auto& workspace : workspaces)
        list.push_back({{"alias", workspace.alias}, {"name", optional_text(workspace.name)},
                        {"current", workspace.alias == marked}});
    return compact(list);
}

}  // namespace ombrivale::cli
