#pragma once

#include <string_view>

// The translation tables' JSON text, compiled in from en.json and pt.json beside this header.
namespace ombrivale::i18n::tables {

std::string_view en();
std::string_view pt();

}  // namespace ombrivale::i18n::tables
