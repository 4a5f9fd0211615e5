#pragma once

namespace ombrivale::runtime {

// One callable made of several lambdas, for std::visit with one case per alternative: without a
// generic case among them, an alternative nobody handles does not compile.
template <class... Cases>
struct Overloads : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloads(Cases...) -> Overloads<Cases...>;

}  // namespace ombrivale::runtime
