#include "web/app_page_url.h"

#include "api/connection.h"

namespace ombrivale::web {

std::optional<std::string> app_page_url(std::string_view base, std::string_view workspace, bool english) {
    if (!api::connection::segment("Workspace inválido", workspace)) return std::nullopt;
    while (base.ends_with('/')) base.remove_suffix(1);
    std::string url(base);
    if (english) url += "/en";
    url.append("/w/").append(workspace).append("/app#agentes");
    return url;
}

}  // namespace ombrivale::web
