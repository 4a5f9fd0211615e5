#include "update/bundle_version.h"

#include <plist/plist.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "fs/read_file.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace ombrivale::update {

namespace {

// A bundle's Info.plist holds a few keys; this leaves room for any the build adds.
constexpr std::size_t max_info_plist_bytes = 1024 * 1024;

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistDeleter>;

std::optional<std::string> short_version(std::string_view document) {
    if (document.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    plist_t parsed = nullptr;
    plist_from_memory(document.data(), static_cast<std::uint32_t>(document.size()), &parsed);
    const Plist root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
    const plist_t item = plist_dict_get_item(root.get(), "CFBundleShortVersionString");
    if (!item || plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(item, &length);
    if (!text) return std::nullopt;
    return std::string(text::trim_white_space(text::lossy_utf8(std::string_view(text, length))));
}

}  // namespace

Result<std::string> bundle_version(const std::filesystem::path& info_plist) {
    const std::string shown = text::lossy_utf8(info_plist.string());
    const auto document = fs::read_file(info_plist, max_info_plist_bytes);
    if (!document) return fail(Error::msg(document.error().message()).context("falha ao ler a versão de " + shown));
    auto version = short_version(*document);
    if (!version) return fail("não foi possível ler CFBundleShortVersionString de " + shown);
    return std::move(*version);
}

}  // namespace ombrivale::update
