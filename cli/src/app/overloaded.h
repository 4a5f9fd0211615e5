#pragma once

namespace ombrivale::cli {

// One visitor for std::visit built from several lambdas, one per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for clang 16, which does not deduce an aggregate's arguments by itself yet.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace ombrivale::cli
