#pragma once

#include <cstddef>
#include <utility>
#include <variant>

// For the one file that defines a closed set's out-of-line constructor: building the variant there
// instantiates its construction, and with it the destruction of every case, once for the program
// instead of once in every file that makes a case.
namespace ombrivale::state {

// The variant holding the case at `source`, moved out of it; `index` is the case's place among the
// alternatives (case_index) and `source` points to an object of exactly that type.
template <class Variant>
Variant moved_case(std::size_t index, void* source) {
    return [&]<class... Cases>(std::type_identity<std::variant<Cases...>>) {
        using Make = Variant (*)(void*);
        static constexpr Make make[] = {
            +[](void* from) { return Variant(std::in_place_type<Cases>, std::move(*static_cast<Cases*>(from))); }...};
        return make[index](source);
    }(std::type_identity<Variant>{});
}

}  // namespace ombrivale::state
