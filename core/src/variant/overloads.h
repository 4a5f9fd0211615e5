#pragma once

namespace ombrivale {

// One callable made of one lambda per alternative, for std::visit. Without a generic case among
// them, an alternative that nobody handles fails to compile instead of reaching an `else`.
template <class... Cases>
struct Overloads : Cases... {
    using Cases::operator()...;
};
// Spelled out for clang 16, which deduces no aggregate's arguments by itself.
template <class... Cases>
Overloads(Cases...) -> Overloads<Cases...>;

}  // namespace ombrivale
