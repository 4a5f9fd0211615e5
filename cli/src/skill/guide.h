#pragma once

#include <string_view>

namespace ombrivale::cli::skill {

// The guide for AI coding agents (SKILL.md), printed and installed byte for byte as stored.
std::string_view guide();

}  // namespace ombrivale::cli::skill
