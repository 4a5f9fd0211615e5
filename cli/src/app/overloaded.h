#pragma once

namespace ombrivale::cli {

// One visitor for std::visit built from several lambdas, one per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace ombrivale::cli
