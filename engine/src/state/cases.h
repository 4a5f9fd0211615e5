#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <variant>

namespace ombrivale::state {

// True when C is exactly one of the alternatives of the variant: the engine's closed sets (actions,
// effects, statuses) are built from any one of their cases, and from nothing that merely converts.
template <class C, class Variant>
struct is_case_of : std::false_type {};

template <class C, class... Cases>
struct is_case_of<C, std::variant<Cases...>> : std::bool_constant<(std::same_as<C, Cases> || ...)> {};

template <class C, class Variant>
concept case_of = is_case_of<std::remove_cvref_t<C>, Variant>::value;

template <class C, class... Cases>
consteval std::size_t index_among(std::type_identity<std::variant<Cases...>>) {
    constexpr bool found[] = {std::same_as<C, Cases>...};
    std::size_t index = 0;
    while (!found[index]) ++index;
    return index;
}

// Where the case C stands among the alternatives of the variant.
template <class C, class Variant>
inline constexpr std::size_t case_index = index_among<C>(std::type_identity<Variant>{});

}  // namespace ombrivale::state
